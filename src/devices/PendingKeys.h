#pragma once
// Object keys whose values were stored off the GUI thread and still have to
// be shown: a set without duplicates, in insertion order, guarded by its own
// lock. Transport threads add keys; the GUI thread takes them all at once and
// publishes them outside the lock.

#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

class PendingKeys {
public:
    // Adds the key unless it is already queued.
    void Queue(uint32_t key);
    // Every queued key in insertion order; the set is empty afterwards.
    std::vector<uint32_t> TakeAll();
    int GetCount() const;

private:
    // Up to this many keys the queue itself is searched: a device's live
    // values between two publications are a few dozen keys, and a search of
    // them costs less than a hashed set that allocates a node per key and
    // tick. Beyond it the set below is filled and used.
    static constexpr size_t kScanLimit = 64;

    mutable std::mutex lock_;
    std::vector<uint32_t> order_;
    std::unordered_set<uint32_t> index_;
};
