#include "foundation/ManualGuiPump.h"

#include <algorithm>
#include <chrono>

ManualGuiPump::ManualGuiPump(bool install) : installed_(install), gui_(std::this_thread::get_id())
{
    if (installed_)
        InstallGuiThreadService(this);
}

ManualGuiPump::~ManualGuiPump()
{
    if (installed_ && GetGuiThreadService() == this)
        InstallGuiThreadService(nullptr);
}

bool ManualGuiPump::IsGuiThread() const
{
    return std::this_thread::get_id() == gui_;
}

void ManualGuiPump::Post(std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        queue_.push_back(std::move(fn));
    }
    posted_.notify_all();
}

void ManualGuiPump::SetTimeCallback(int ms, std::function<void()> fn, const void* id)
{
    std::lock_guard<std::mutex> g(lock_);
    if (id)
        std::erase_if(timers_, [id](const TimeEntry& e) { return e.id == id; });
    timers_.push_back({now_ + (ms < 0 ? -ms : ms), ms, std::move(fn), id, seq_++});
}

void ManualGuiPump::KillTimeCallback(const void* id)
{
    std::lock_guard<std::mutex> g(lock_);
    std::erase_if(timers_, [id](const TimeEntry& e) { return e.id == id; });
}

void ManualGuiPump::KillAllTimeCallbacks()
{
    std::lock_guard<std::mutex> g(lock_);
    std::erase_if(timers_, [](const TimeEntry& e) { return e.id != nullptr; });
}

int ManualGuiPump::RunPending()
{
    int n = 0;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (queue_.empty())
                return n;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        if (fn)
            fn();
        ++n;
    }
}

int ManualGuiPump::WaitAndRun(int timeoutMs)
{
    {
        std::unique_lock<std::mutex> g(lock_);
        posted_.wait_for(g, std::chrono::milliseconds(timeoutMs), [this] { return !queue_.empty(); });
    }
    return RunPending();
}

bool ManualGuiPump::RunUntil(const std::function<bool()>& pred, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        RunPending();
        if (pred())
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return pred();
        WaitAndRun(static_cast<int>(std::min<long long>(left.count(), 10)));
    }
}

bool ManualGuiPump::RunEachUntil(const std::function<bool()>& pred, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (pred())
            return true;
        std::function<void()> fn;
        {
            std::unique_lock<std::mutex> g(lock_);
            auto left = end - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero())
                return pred();
            posted_.wait_for(g, std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(10)),
                             [this] { return !queue_.empty(); });
            if (queue_.empty())
                continue;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        if (fn)
            fn();
    }
}

void ManualGuiPump::AdvanceTime(int ms, bool runPosted)
{
    const std::int64_t target = now_ + ms;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> g(lock_);
            auto it = std::min_element(timers_.begin(), timers_.end(), [](const TimeEntry& a, const TimeEntry& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            if (it == timers_.end() || it->due > target)
                break;
            now_ = it->due;
            if (it->period < 0) {
                fn = it->fn;
                it->due = now_ - it->period;
                it->seq = seq_++;
            } else {
                fn = std::move(it->fn);
                timers_.erase(it);
            }
        }
        if (fn)
            fn();
        if (runPosted)
            RunPending();
    }
    std::lock_guard<std::mutex> g(lock_);
    now_ = target;
}
