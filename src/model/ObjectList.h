#pragma once
// The parameter objects of one device with their head.
//
// Objects are kept in insertion order (files, dumps and selections follow it)
// and found by key; every key is held at most once. The list owns its
// objects; copying a list copies every object.

#include "model/ObjectO.h"
#include "model/ObjectT.h"
#include "model/OrderedMap.h"
#include "model/listinfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class ObjectList : public listinfo {
public:
    ObjectList() { type = -1; }
    ObjectList(const ObjectList& other);
    ObjectList& operator=(const ObjectList& other);
    // Moving leaves the source without objects.
    ObjectList(ObjectList&& other) noexcept;
    ObjectList& operator=(ObjectList&& other) noexcept;
    ~ObjectList() override = default;

    int GetType() const { return type; }

    int GetCount() const { return objects_.GetCount(); }
    uint32_t GetKey(int i) const { return objects_.GetKey(i); }
    ObjectO& operator[](int i) { return objects_[i]; }
    const ObjectO& operator[](int i) const { return objects_[i]; }

    int FindIndex(uint32_t key) const { return objects_.Find(key); }
    ObjectO* Find(uint32_t key) { return objects_.FindPtr(key); }
    const ObjectO* Find(uint32_t key) const { return objects_.FindPtr(key); }
    // The object under the key when it is an ObjectT<T>, else null. Every
    // received value passes here: the exact type is told by comparing type
    // identities, and only other types take the full cast.
    template <class T> ObjectT<T>* FindT(uint32_t key)
    {
        return AsT<ObjectT<T>>(Find(key));
    }
    template <class T> const ObjectT<T>* FindT(uint32_t key) const
    {
        return AsT<const ObjectT<T>>(Find(key));
    }

    // Takes ownership of the object under the key. Keys are unique: an object
    // already held under the key is replaced in its place. Returns the stored
    // object; a null pointer is refused (null result).
    ObjectO* AddObject(uint32_t key, std::unique_ptr<ObjectO> object);
    // Moves every object of `other`, in its order, to the end of this list
    // and leaves `other` empty; when this list already holds one of its keys,
    // nothing is moved and the result is false.
    bool AppendObjects(ObjectList& other);
    // Removes the object under the key; false when there is none.
    bool RemoveObject(uint32_t key);
    // Puts the object at position i (its key stays) and hands back the one it
    // replaces; a null object is refused (null result, nothing changes).
    std::unique_ptr<ObjectO> ExchangeObject(int i, std::unique_ptr<ObjectO> object)
    {
        return object ? objects_.Exchange(i, std::move(object)) : nullptr;
    }
    // Removes every object from position `count` on.
    void TruncateObjects(int count) { objects_.Truncate(count); }
    void Clear() { objects_.Clear(); }
    void Reserve(size_t count) { objects_.Reserve(count); }

    // Copies every object of `other`, in its order, into this list: an object
    // under the same key is replaced in place, others are appended. Objects
    // only this list holds stay.
    void CopyValuesFrom(const ObjectList& other);
    // Sets or clears the clean bit of every object whose flag word meets the mask.
    void SetDirty(uint32_t mask, bool clean);
    // Plain copies of the objects whose flag word meets `mask` and whose flag
    // word masked with `valueMask` equals `value`, in list order.
    std::vector<ObjectO> SelectObjects(uint32_t mask, uint32_t value, uint32_t valueMask) const;

    // "ObjectList: ", the head, the count and, with `full`, every object.
    virtual std::string Dump(bool full) const;
    std::string Dump() const override { return listinfo::Dump(); }

private:
    // Typed: ObjectT<T> or const ObjectT<T>; o: ObjectO* of the same constness.
    template <class Typed, class O> static Typed* AsT(O* o)
    {
        if (!o)
            return nullptr;
        if (typeid(*o) == typeid(Typed))
            return static_cast<Typed*>(o);
        return dynamic_cast<Typed*>(o);
    }

    void CopyObjectsFrom(const ObjectList& other);

    OrderedMap<uint32_t, ObjectO> objects_;
};
