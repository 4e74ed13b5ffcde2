#include "devices/PendingKeys.h"

void PendingKeys::Queue(uint32_t key)
{
    std::lock_guard<std::mutex> g(lock_);
    if (index_.insert(key).second)
        order_.push_back(key);
}

std::vector<uint32_t> PendingKeys::TakeAll()
{
    std::vector<uint32_t> keys;
    std::lock_guard<std::mutex> g(lock_);
    keys.swap(order_);
    index_.clear();
    return keys;
}

int PendingKeys::GetCount() const
{
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(order_.size());
}
