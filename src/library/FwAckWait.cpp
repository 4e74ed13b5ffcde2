#include "library/FwAckWait.h"

#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;
}

void FwAckWait::Arm(int cls, int obj)
{
    std::lock_guard<std::mutex> g(lock_);
    armed_ = true;
    done_ = false;
    result_ = TIMEOUT;
    cls_ = cls;
    obj_ = obj;
}

FwAckWait::Result FwAckWait::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> g(lock_);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    Result r = TIMEOUT;
    if (cancelled_)
        r = CANCELLED;
    else if (lost_)
        r = LINK_LOST;
    else if (armed_) {
        cv_.wait_until(g, deadline, [&] { return done_ || lost_ || cancelled_; });
        r = done_ ? result_ : cancelled_ ? CANCELLED : lost_ ? LINK_LOST : TIMEOUT;
    }
    armed_ = false;
    done_ = false;
    return r;
}

bool FwAckWait::Pause(int ms)
{
    std::unique_lock<std::mutex> g(lock_);
    cv_.wait_for(g, std::chrono::milliseconds(ms < 0 ? 0 : ms), [&] { return lost_ || cancelled_; });
    return !lost_ && !cancelled_;
}

void FwAckWait::End(Result r)
{
    result_ = r;
    done_ = true;
    cv_.notify_all();
}

void FwAckWait::OnAck(int cls, int obj)
{
    std::lock_guard<std::mutex> g(lock_);
    if (armed_ && !done_ && cls == cls_ && obj == obj_)
        End(ACKED);
}

void FwAckWait::OnError(int cls, int obj, int)
{
    std::lock_guard<std::mutex> g(lock_);
    if (armed_ && !done_ && cls == cls_ && obj == obj_)
        End(ERROR_ENTRY);
}

void FwAckWait::OnValue(int cls, int obj)
{
    std::lock_guard<std::mutex> g(lock_);
    if (valueEndsWait_ && armed_ && !done_ && cls == cls_ && obj == obj_)
        End(VALUE_ENTRY);
}

void FwAckWait::OnLinkLost()
{
    std::lock_guard<std::mutex> g(lock_);
    lost_ = true;
    cv_.notify_all();
}

void FwAckWait::Cancel()
{
    std::lock_guard<std::mutex> g(lock_);
    cancelled_ = true;
    cv_.notify_all();
}

void FwAckWait::Reset()
{
    std::lock_guard<std::mutex> g(lock_);
    lost_ = false;
}

bool FwAckWait::IsLost() const
{
    std::lock_guard<std::mutex> g(lock_);
    return lost_;
}

void FwAckWait::Update(const std::function<void()>& fn)
{
    std::lock_guard<std::mutex> g(lock_);
    fn();
    cv_.notify_all();
}

bool FwAckWait::WaitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    std::unique_lock<std::mutex> g(lock_);
    return cv_.wait_for(g, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                        [&] { return pred() || lost_ || cancelled_; }) &&
           pred();
}
