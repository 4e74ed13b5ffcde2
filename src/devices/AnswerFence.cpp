#include "devices/AnswerFence.h"

#include <chrono>

uint64_t AnswerFence::Arm()
{
    std::lock_guard<std::mutex> g(lock_);
    return ++sent_;
}

void AnswerFence::Disarm(uint64_t n)
{
    std::lock_guard<std::mutex> g(lock_);
    if (n == sent_ && sent_ > answered_)
        --sent_;
}

uint64_t AnswerFence::Answer()
{
    std::lock_guard<std::mutex> g(lock_);
    // An answer with no read outstanding (a stray one) is not counted: it
    // would otherwise satisfy the next fence before its read has been sent.
    const uint64_t n = answered_ < sent_ ? ++answered_ : 0;
    changed_.notify_all();
    return n;
}

bool AnswerFence::IsAnswered(uint64_t n) const
{
    std::lock_guard<std::mutex> g(lock_);
    return n > lostUpTo_ && answered_ >= n;
}

bool AnswerFence::IsOutstanding(uint64_t n) const
{
    std::lock_guard<std::mutex> g(lock_);
    return n > lostUpTo_ && n > answered_ && n <= sent_;
}

void AnswerFence::ResetLink()
{
    std::lock_guard<std::mutex> g(lock_);
    lostUpTo_ = sent_;
    answered_ = sent_;
    changed_.notify_all();
}

bool AnswerFence::WaitAnswered(uint64_t n, int ms)
{
    std::unique_lock<std::mutex> g(lock_);
    changed_.wait_for(g, std::chrono::milliseconds(ms > 0 ? ms : 0),
                      [&] { return n <= lostUpTo_ || answered_ >= n; });
    return n > lostUpTo_ && answered_ >= n;
}
