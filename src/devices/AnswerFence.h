#pragma once
// Matches fence reads with their answers. The device answers in the order
// the entries were sent, so the n-th fence answer belongs to the n-th fence
// read; a wait is satisfied only by the answer to its own read, never by the
// late answer to an earlier read that already timed out.
//
// When the link goes down or comes back, the answers to the reads sent before
// will never arrive: those fences stay unanswered (their waits time out) and
// counting starts afresh for the new link.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class AnswerFence {
public:
    // A new fence read is about to be sent; its number.
    uint64_t Arm();
    // The read of fence n could not be sent: forget it.
    void Disarm(uint64_t n);
    // The answer to the oldest unanswered fence read arrived: that read's
    // number, 0 for a stray answer.
    uint64_t Answer();
    bool IsAnswered(uint64_t n) const;
    // The read of fence n went out on the present link and its answer has not
    // come yet: what the device sent before it is still arriving.
    bool IsOutstanding(uint64_t n) const;
    // Waits up to ms for the answer to fence n; true when it has arrived.
    bool WaitAnswered(uint64_t n, int ms);
    void ResetLink();

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    uint64_t sent_ = 0;
    uint64_t answered_ = 0;
    uint64_t lostUpTo_ = 0;
};
