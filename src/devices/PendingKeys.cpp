#include "devices/PendingKeys.h"

#include <algorithm>

void PendingKeys::Queue(uint32_t key)
{
    std::lock_guard<std::mutex> g(lock_);
    if (order_.size() < kScanLimit) {
        if (std::find(order_.begin(), order_.end(), key) == order_.end())
            order_.push_back(key);
        return;
    }
    if (index_.empty())
        index_.insert(order_.begin(), order_.end());
    if (index_.insert(key).second)
        order_.push_back(key);
}

std::vector<uint32_t> PendingKeys::TakeAll()
{
    std::vector<uint32_t> keys;
    std::lock_guard<std::mutex> g(lock_);
    keys.swap(order_);
    // The next round starts with room for as many keys as this one had.
    order_.reserve(std::min(keys.size(), kScanLimit));
    // Emptied only when this round used it: clear() zeroes every bucket,
    // even of an empty set, and this runs at every tick of every device,
    // mostly with a few keys. A set grown far beyond what this round used
    // (by a device's first full read) is given up rather than kept.
    if (index_.bucket_count() > 8 * (index_.size() + kScanLimit))
        std::unordered_set<uint32_t>().swap(index_);
    else if (!index_.empty())
        index_.clear();
    return keys;
}

int PendingKeys::GetCount() const
{
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(order_.size());
}
