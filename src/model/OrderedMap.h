#pragma once
// An owning map that keeps insertion order.
//
// Object lists and device maps are walked in the order their entries were
// added (files are written in that order, notifications follow it), while
// lookups go by key. Values live on the heap so their addresses stay put while
// the map grows: subscribers and handlers keep pointers to live objects.
//
// Several entries may share a key (a library file may hold two lists of one
// device type); `Find` gives the first of them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class K, class V> class OrderedMap {
    static_assert(std::is_integral_v<K>, "keys are ids: the index hashes integers");

public:
    OrderedMap() = default;
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;
    OrderedMap(const OrderedMap&) = delete;
    OrderedMap& operator=(const OrderedMap&) = delete;

    int GetCount() const { return static_cast<int>(keys_.size()); }
    bool IsEmpty() const { return keys_.empty(); }

    const K& GetKey(int i) const { return keys_[static_cast<size_t>(i)]; }
    V& operator[](int i) { return *values_[static_cast<size_t>(i)]; }
    const V& operator[](int i) const { return *values_[static_cast<size_t>(i)]; }
    V* GetPtr(int i) { return values_[static_cast<size_t>(i)].get(); }
    const V* GetPtr(int i) const { return values_[static_cast<size_t>(i)].get(); }

    // Index of the first entry under the key, -1 when there is none.
    int Find(const K& key) const
    {
        if (slots_.empty())
            return -1;
        for (size_t s = Home(key);; s = (s + 1) & mask_) {
            const Slot& slot = slots_[s];
            if (slot.index < 0)
                return -1;
            if (slot.key == key)
                return slot.index;
        }
    }
    V* FindPtr(const K& key)
    {
        int i = Find(key);
        return i < 0 ? nullptr : GetPtr(i);
    }
    const V* FindPtr(const K& key) const
    {
        int i = Find(key);
        return i < 0 ? nullptr : GetPtr(i);
    }

    // Appends an entry, also when the key is already present.
    V& Add(const K& key, std::unique_ptr<V> value)
    {
        keys_.push_back(key);
        values_.push_back(std::move(value));
        if (2 * keys_.size() > slots_.size())
            Reindex();
        else
            IndexFirst(key, static_cast<int>(keys_.size() - 1));
        return *values_.back();
    }

    // Replaces the value at position i; the key stays.
    V& Set(int i, std::unique_ptr<V> value)
    {
        values_[static_cast<size_t>(i)] = std::move(value);
        return *values_[static_cast<size_t>(i)];
    }

    // Puts value at position i and hands back the one it replaces.
    std::unique_ptr<V> Exchange(int i, std::unique_ptr<V> value)
    {
        std::swap(values_[static_cast<size_t>(i)], value);
        return value;
    }

    // Takes the value out of position i and closes the gap.
    std::unique_ptr<V> Detach(int i)
    {
        auto v = std::move(values_[static_cast<size_t>(i)]);
        keys_.erase(keys_.begin() + i);
        values_.erase(values_.begin() + i);
        Reindex();
        return v;
    }
    void Remove(int i) { Detach(i); }

    // Drops every entry from position `count` on.
    void Truncate(int count)
    {
        if (count < 0 || static_cast<size_t>(count) >= keys_.size())
            return;
        keys_.resize(static_cast<size_t>(count));
        values_.resize(static_cast<size_t>(count));
        Reindex();
    }

    // Removes every entry under the key; returns how many went.
    int RemoveKey(const K& key)
    {
        int removed = 0;
        for (size_t i = keys_.size(); i-- > 0;) {
            if (keys_[i] == key) {
                keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
                values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
                ++removed;
            }
        }
        if (removed)
            Reindex();
        return removed;
    }

    // Moves every entry of `other`, in its order, to the end; `other` is
    // left empty. Keys already present are appended too (see Add).
    void Append(OrderedMap&& other)
    {
        Reserve(keys_.size() + other.keys_.size());
        for (size_t i = 0; i < other.keys_.size(); ++i) {
            keys_.push_back(other.keys_[i]);
            values_.push_back(std::move(other.values_[i]));
            IndexFirst(keys_.back(), static_cast<int>(keys_.size() - 1));
        }
        other.Clear();
    }

    void Clear()
    {
        keys_.clear();
        values_.clear();
        slots_.clear();
        mask_ = 0;
        shift_ = 63;
    }

    void Reserve(size_t n)
    {
        keys_.reserve(n);
        values_.reserve(n);
        if (2 * n > slots_.size())
            Rehash(n);
    }

private:
    // The index is an open-addressed table of (key, first position) pairs,
    // at most half full: a lookup reads one or two neighbouring slots where
    // a node-based map chased two pointers per lookup (a device's received
    // values are stored and published by key a thousand times a second).
    struct Slot {
        K key;
        int index; // -1: empty
    };

    size_t Home(const K& key) const
    {
        // Fibonacci hashing: the top bits of the product mix every bit of the
        // key (object keys differ in their high half, device ids in the low).
        const uint64_t h = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> shift_);
    }

    // Records the position under the key unless the key already has one.
    void IndexFirst(const K& key, int index)
    {
        for (size_t s = Home(key);; s = (s + 1) & mask_) {
            Slot& slot = slots_[s];
            if (slot.index < 0) {
                slot = Slot{key, index};
                return;
            }
            if (slot.key == key)
                return;
        }
    }

    void Rehash(size_t entries)
    {
        size_t size = 16;
        int bits = 4;
        while (size < 2 * entries) {
            size *= 2;
            ++bits;
        }
        slots_.assign(size, Slot{K{}, -1});
        mask_ = size - 1;
        shift_ = 64 - bits;
        for (size_t i = 0; i < keys_.size(); ++i)
            IndexFirst(keys_[i], static_cast<int>(i));
    }

    void Reindex() { Rehash(keys_.size()); }

    std::vector<K> keys_;
    std::vector<std::unique_ptr<V>> values_;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    int shift_ = 63;
};
