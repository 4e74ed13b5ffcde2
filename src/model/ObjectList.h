#pragma once
// The parameter objects of one device with their head.
//
// Objects are kept in insertion order (files, dumps and selections follow it)
// and found by key; every key is held at most once. The list owns its
// objects, and an object keeps its address while the list holds it
// (subscribers point at live objects).
//
// A device's list is a copy of its type's, and a thousand devices may hold
// one: a copy shares the order, the key index and every object's description
// with the list it was made from, and holds only each object's elements and
// flags, side by side in blocks of its own. What is shared is never changed:
// a list that adds or removes keys first takes its own order and index, an
// object that changes its description its own description.

#include "model/ObjectO.h"
#include "model/ObjectT.h"
#include "model/listinfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

class ObjectList : public listinfo {
public:
    ObjectList() : layout_(EmptyLayout()) { type = -1; }
    ObjectList(const ObjectList& other);
    ObjectList& operator=(const ObjectList& other);
    // Moving leaves the source without objects.
    ObjectList(ObjectList&& other) noexcept;
    ObjectList& operator=(ObjectList&& other) noexcept;
    ~ObjectList() override;

    int GetType() const { return type; }

    int GetCount() const { return static_cast<int>(layout_->keys.size()); }
    uint32_t GetKey(int i) const { return layout_->keys[static_cast<size_t>(i)]; }
    ObjectO& operator[](int i) { return *At(i); }
    const ObjectO& operator[](int i) const { return *At(i); }

    int FindIndex(uint32_t key) const
    {
        // A bulk read answers a run of objects in list order: the object
        // after the one found last is tried before the index, whose probes
        // miss the cache on a large list. Keys are unique, so a match there
        // is the answer; the position is only a guess and checked.
        const uint32_t next = next_.load(std::memory_order_relaxed);
        const std::vector<uint32_t>& keys = layout_->keys;
        if (next < keys.size() && keys[next] == key) {
            next_.store(next + 1, std::memory_order_relaxed);
            return static_cast<int>(next);
        }
        const int i = layout_->Find(key);
        if (i >= 0)
            next_.store(static_cast<uint32_t>(i) + 1, std::memory_order_relaxed);
        return i;
    }
    // Starts loading the part of the key index where `key` would be found:
    // a reader that knows a key well before it looks it up hides the cache
    // miss of a large list's index behind the work between.
    void PrefetchKey(uint32_t key) const;
    ObjectO* Find(uint32_t key)
    {
        const int i = FindIndex(key);
        return i < 0 ? nullptr : At(i);
    }
    const ObjectO* Find(uint32_t key) const
    {
        const int i = FindIndex(key);
        return i < 0 ? nullptr : At(i);
    }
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

    // Takes the object under the key (the list holds it in its own storage,
    // so the stored object is not the one handed over). Keys are unique: an
    // object already held under the key is replaced in its place. Returns the
    // stored object; a null pointer is refused (null result).
    ObjectO* AddObject(uint32_t key, std::unique_ptr<ObjectO> object);
    // The same, moving `object` itself into the list's storage (a reader
    // builds each object in place on its stack, with no heap block of its own).
    ObjectO* AddObject(uint32_t key, ObjectO&& object);
    // The same with a copy of `object`.
    ObjectO* AddCopy(uint32_t key, const ObjectO& object);
    // Moves every object of `other`, in its order, to the end of this list
    // and leaves `other` empty; when this list already holds one of its keys,
    // nothing is moved and the result is false.
    bool AppendObjects(ObjectList& other);
    // Removes the object under the key; false when there is none.
    bool RemoveObject(uint32_t key);
    // Puts the object at position i (its key stays) and hands back the one it
    // replaces; a null object is refused (null result, nothing changes).
    std::unique_ptr<ObjectO> ExchangeObject(int i, std::unique_ptr<ObjectO> object);
    // Removes every object from position `count` on.
    void TruncateObjects(int count);
    void Clear();
    void Reserve(size_t count);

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

public:
    // Room for any one object of the model.
    struct alignas(8) Slot {
        unsigned char bytes[40];
    };
    // The order, the keys and where each object lies in a list's storage:
    // shared by a list and its copies.
    struct Layout {
        std::vector<uint32_t> keys;  // by position
        std::vector<uint32_t> slotOf; // by position: the object's slot
        uint32_t slotCount = 0;      // slotOf in use, holes left by removals included

        int Find(uint32_t key) const
        {
            if (index.empty())
                return -1;
            for (size_t s = Home(key);; s = (s + 1) & mask) {
                const IndexEntry& e = index[s];
                if (e.position < 0)
                    return -1;
                if (e.key == key)
                    return e.position;
            }
        }
        void Add(uint32_t key, uint32_t slot);
        void Reindex(size_t entries);
        void Reserve(size_t n);

        // An open-addressed table of (key, position), at most half full: a
        // device's received values are stored and published by key a
        // thousand times a second.
        struct IndexEntry {
            uint32_t key;
            int position; // -1: empty
        };
        std::vector<IndexEntry> index;
        size_t mask = 0;
        int shift = 63;
        size_t Home(uint32_t key) const
        {
            // Fibonacci hashing: the top bits of the product mix every bit
            // of the key (object keys differ in their high half).
            return static_cast<size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> shift);
        }
    };

    // Whether this list and `other` share their order and keys (one made
    // from the other, neither changed since).
    bool SharesLayout(const ObjectList& other) const { return layout_ == other.layout_; }

private:
    static constexpr uint32_t kChunk = 64;

    ObjectO* SlotAt(uint32_t s) const
    {
        const Slot* p = s < firstChunk_ ? &chunks_[0][s]
                                        : &chunks_[1 + (s - firstChunk_) / kChunk][(s - firstChunk_) % kChunk];
        return reinterpret_cast<ObjectO*>(const_cast<Slot*>(p));
    }
    ObjectO* At(int i) const { return std::launder(SlotAt(layout_->slotOf[static_cast<size_t>(i)])); }
    // The layout, made this list's own first when another list shares it.
    Layout& MutableLayout();
    // A slot past the last one in use, with room made for it.
    uint32_t NewSlot();
    void DestroyAll() noexcept;
    void CopyObjectsFrom(const ObjectList& other);
    static const std::shared_ptr<Layout>& EmptyLayout();

    std::shared_ptr<Layout> layout_;
    // The position after the last one found (see FindIndex); readers on
    // several threads may look up one list, so it is atomic.
    mutable std::atomic<uint32_t> next_{0};
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    uint32_t firstChunk_ = 0; // slotOf in chunks_[0]; every later block holds kChunk
};

// Built into its caller: a call of a function whose only effect is a
// prefetch counts as having none, and the compiler drops it.
[[gnu::always_inline]] inline void ObjectList::PrefetchKey(uint32_t key) const
{
    const Layout& l = *layout_;
    if (!l.index.empty())
        __builtin_prefetch(l.index.data() + l.Home(key));
}
