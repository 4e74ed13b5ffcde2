#pragma once
// Object lists by device id (the live lists) or by device type id (the
// templates); also the whole content of a library file with its head texts.
//
// Lists keep insertion order; several lists may share a key (a file may hold
// two lists of one device type), and lookups give the first of them.

#include "model/ObjectList.h"
#include "model/OrderedMap.h"

#include <cstdint>
#include <memory>
#include <string>

class DeviceObjectMap {
public:
    std::string version;
    std::string comment;
    std::string title;
    std::string intern_version; // "LIB_A" for preset, "SPKLIB_A" for speaker libraries

    DeviceObjectMap() = default;
    DeviceObjectMap(const DeviceObjectMap& other);
    DeviceObjectMap(const DeviceObjectMap& other, int) : DeviceObjectMap(other) {}
    DeviceObjectMap& operator=(const DeviceObjectMap& other);
    DeviceObjectMap(DeviceObjectMap&&) noexcept = default;
    DeviceObjectMap& operator=(DeviceObjectMap&&) noexcept = default;
    virtual ~DeviceObjectMap() = default;

    int GetCount() const { return lists_.GetCount(); }
    uint32_t GetKey(int i) const { return lists_.GetKey(i); }
    ObjectList& operator[](int i) { return lists_[i]; }
    const ObjectList& operator[](int i) const { return lists_[i]; }

    int FindIndex(uint32_t key) const { return lists_.Find(key); }
    ObjectList* Find(uint32_t key) { return lists_.FindPtr(key); }
    const ObjectList* Find(uint32_t key) const { return lists_.FindPtr(key); }

    // Appends a list under the key (also when the key is already present).
    ObjectList& Add(uint32_t key, std::unique_ptr<ObjectList> list);
    ObjectList& Add(uint32_t key) { return Add(key, std::make_unique<ObjectList>()); }
    // Takes the list at position i out of the map.
    std::unique_ptr<ObjectList> Detach(int i) { return lists_.Detach(i); }
    // Removes every list under the key; the number removed.
    int RemoveKey(uint32_t key) { return lists_.RemoveKey(key); }
    void Clear() { lists_.Clear(); }

    // "DeviceObjectMap: \n", the count and every list with every object.
    virtual std::string Dump() const;

private:
    OrderedMap<uint32_t, ObjectList> lists_;
};
