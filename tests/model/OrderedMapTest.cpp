#include "model/OrderedMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

// The map against a plain vector of (key, value) pairs, the obvious model of
// an insertion-ordered multimap whose lookups find the first entry of a key.
template <class K> class Checked {
public:
    void Add(K key, int value)
    {
        map_.Add(key, std::make_unique<int>(value));
        model_.emplace_back(key, value);
    }
    void Detach(int i)
    {
        EXPECT_EQ(*map_.Detach(i), model_[size_t(i)].second);
        model_.erase(model_.begin() + i);
    }
    void RemoveKey(K key)
    {
        int n = 0;
        for (size_t i = model_.size(); i-- > 0;)
            if (model_[i].first == key) {
                model_.erase(model_.begin() + std::ptrdiff_t(i));
                ++n;
            }
        EXPECT_EQ(map_.RemoveKey(key), n);
    }
    void Clear()
    {
        map_.Clear();
        model_.clear();
    }
    void Reserve(size_t n) { map_.Reserve(n); }
    // Every key that was ever used, and some that never were.
    void Verify(const std::vector<K>& probes) const
    {
        ASSERT_EQ(map_.GetCount(), int(model_.size()));
        for (size_t i = 0; i < model_.size(); ++i) {
            EXPECT_EQ(map_.GetKey(int(i)), model_[i].first);
            EXPECT_EQ(map_[int(i)], model_[i].second);
        }
        for (K key : probes) {
            int first = -1;
            for (size_t i = 0; i < model_.size() && first < 0; ++i)
                if (model_[i].first == key)
                    first = int(i);
            EXPECT_EQ(map_.Find(key), first) << "key " << key;
            EXPECT_EQ(map_.FindPtr(key) != nullptr, first >= 0);
        }
    }
    int Count() const { return int(model_.size()); }

private:
    OrderedMap<K, int> map_;
    std::vector<std::pair<K, int>> model_;
};

template <class K> void RunOperations(std::vector<K> keyPool, unsigned seed)
{
    std::mt19937 rng(seed);
    Checked<K> m;
    m.Verify(keyPool); // empty: nothing found
    for (int step = 0; step < 3000; ++step) {
        const K key = keyPool[rng() % keyPool.size()];
        const unsigned op = rng() % 100;
        if (op < 70)
            m.Add(key, step);
        else if (op < 80 && m.Count() > 0)
            m.Detach(int(rng() % unsigned(m.Count())));
        else if (op < 88)
            m.RemoveKey(key);
        else if (op < 90)
            m.Reserve(rng() % 4000);
        else if (op == 90)
            m.Clear();
        if (step % 97 == 0)
            m.Verify(keyPool);
    }
    m.Verify(keyPool);
}

} // namespace

// Object keys (class << 16 | object) crowd a few high bits; device ids are
// small and signed; both must find the first entry of a key after every kind
// of change.
TEST(OrderedMapTest, LookupsFollowAddsRemovalsAndDuplicatesLikeAPlainList)
{
    std::vector<uint32_t> objectKeys;
    for (uint32_t cls : {1u, 6u, 8u, 61034u})
        for (uint32_t obj = 0; obj < 150; obj += 3)
            objectKeys.push_back(cls << 16 | obj);
    objectKeys.push_back(0xFFFFFFFFu);
    objectKeys.push_back(0);
    RunOperations(objectKeys, 1);

    std::vector<int> deviceIds;
    for (int id = -40; id < 400; id += 7)
        deviceIds.push_back(id);
    RunOperations(deviceIds, 2);
}
