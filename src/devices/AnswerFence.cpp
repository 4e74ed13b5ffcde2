#include "devices/AnswerFence.h"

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

void AnswerFence::Answer()
{
    std::lock_guard<std::mutex> g(lock_);
    // An answer with no read outstanding (a stray one) is not counted: it
    // would otherwise satisfy the next fence before its read has been sent.
    if (answered_ < sent_)
        ++answered_;
}

bool AnswerFence::IsAnswered(uint64_t n) const
{
    std::lock_guard<std::mutex> g(lock_);
    return n > lostUpTo_ && answered_ >= n;
}

void AnswerFence::ResetLink()
{
    std::lock_guard<std::mutex> g(lock_);
    lostUpTo_ = sent_;
    answered_ = sent_;
}
