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
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

template <class K, class V> class OrderedMap {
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
        auto it = index_.find(key);
        return it == index_.end() ? -1 : static_cast<int>(it->second);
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
        index_.try_emplace(key, keys_.size() - 1);
        return *values_.back();
    }

    // Replaces the value at position i; the key stays.
    V& Set(int i, std::unique_ptr<V> value)
    {
        values_[static_cast<size_t>(i)] = std::move(value);
        return *values_[static_cast<size_t>(i)];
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

    void Clear()
    {
        keys_.clear();
        values_.clear();
        index_.clear();
    }

    void Reserve(size_t n)
    {
        keys_.reserve(n);
        values_.reserve(n);
        index_.reserve(n);
    }

private:
    void Reindex()
    {
        index_.clear();
        for (size_t i = 0; i < keys_.size(); ++i)
            index_.try_emplace(keys_[i], i);
    }

    std::vector<K> keys_;
    std::vector<std::unique_ptr<V>> values_;
    std::unordered_map<K, size_t> index_;
};
