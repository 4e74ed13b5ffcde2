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
    // A fresh set, not clear(): clearing zeroes every bucket the set ever
    // grew to (thousands once a device's whole model was read), and this
    // runs at every tick of every device, mostly with nothing queued.
    if (!index_.empty())
        std::unordered_set<uint32_t>().swap(index_);
    return keys;
}

int PendingKeys::GetCount() const
{
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(order_.size());
}
