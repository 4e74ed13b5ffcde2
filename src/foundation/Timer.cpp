#include "foundation/Timer.h"

#include "foundation/Log.h"

#include <chrono>
#include <climits>

Timer& Timer::Get()
{
    static Timer timer;
    return timer;
}

uint32_t Timer::SystemTick()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

Timer::Timer(TickSource tick, bool startThread)
    : tick_(tick ? std::move(tick) : TickSource(&Timer::SystemTick)), systemTick_(!tick)
{
    if (startThread)
        thread_ = std::thread([this] { Run(); });
}

Timer::~Timer()
{
    {
        std::lock_guard<std::mutex> g(lock_);
        running_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    Clear();
}

void Timer::Clear()
{
    std::lock_guard<std::mutex> g(lock_);
    entries_.clear();
}

void Timer::Insert(uint32_t due, int period, std::shared_ptr<std::function<void()>> action, const void* owner)
{
    entries_.push_front(Entry{due, period, std::move(action), owner, false, nextSeq_++});
}

void Timer::Add(int ms, std::function<void()> action, const void* owner)
{
    const uint32_t now = tick_();
    const uint32_t span = ms < 0 ? 0u - uint32_t(ms) : uint32_t(ms);
    const uint32_t due = now + span;
    bool wake = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        Insert(due, ms, std::make_shared<std::function<void()>>(std::move(action)), owner);
        // The worker sleeps until the earliest entry it knew of; one due
        // before that must not wait out the rest of the sleep.
        if (sleeping_ && int32_t(due - wakeTick_) < 0) {
            ++wakeups_;
            wake = true;
        }
    }
    if (wake)
        wake_.notify_all();
}

void Timer::Remove(const void* owner)
{
    // Actions are destroyed outside the lock: their captures may own objects
    // whose destructors call back into the timer.
    std::list<Entry> removed;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            auto next = std::next(it);
            if (it->owner == owner)
                removed.splice(removed.end(), entries_, it);
            it = next;
        }
    }
}

void Timer::RemoveAndWait(const void* owner)
{
    Remove(owner);
    std::unique_lock<std::mutex> g(lock_);
    actionDone_.wait(g, [&] {
        return runningOwner_ != owner || runningThread_ == std::this_thread::get_id();
    });
}

size_t Timer::Count() const
{
    std::lock_guard<std::mutex> g(lock_);
    return entries_.size();
}

int Timer::BudgetAt(uint32_t now) const
{
    int budget = maxSleep;
    for (const Entry& e : entries_) {
        const int32_t left = int32_t(e.due - now);
        if (left < budget)
            budget = left;
    }
    if (budget > 0)
        return budget;
    // Due already: run it now, unless its tick is the one this pass served
    // (a pass serves each tick once); then the next tick is 1 ms away.
    return now == lastTick_ ? 1 : 0;
}

int Timer::RunPass()
{
    const uint32_t tick = tick_();
    std::unique_lock<std::mutex> g(lock_);
    if (!firstPass_ && tick == lastTick_)
        return BudgetAt(tick);
    firstPass_ = false;
    lastTick_ = tick;

    for (;;) {
        auto best = entries_.end();
        int32_t bestLate = 0;
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->fired)
                continue;
            const int32_t late = int32_t(tick - it->due);
            if (late < 0)
                continue;
            if (best == entries_.end() || late > bestLate || (late == bestLate && it->seq < best->seq)) {
                best = it;
                bestLate = late;
            }
        }
        if (best == entries_.end())
            break;
        std::shared_ptr<std::function<void()>> action = best->action;
        runningOwner_ = best->owner;
        runningThread_ = std::this_thread::get_id();
        if (best->period < 0)
            best->fired = true;
        else
            entries_.erase(best);
        g.unlock();
        try {
            if (*action)
                (*action)();
        } catch (...) {
            LogAt(LOG_CRITICAL, "Timer::RunPass: ERROR an action threw; ignored");
        }
        action.reset();
        g.lock();
        runningOwner_ = nullptr;
        runningThread_ = std::thread::id();
        actionDone_.notify_all();
    }

    // A repeating entry's next period counts from the end of this pass.
    const uint32_t now = tick_();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->fired) {
            ++it;
            continue;
        }
        const int span = it->period == INT32_MIN ? INT32_MAX : -it->period;
        Insert(now + uint32_t(span), it->period, std::move(it->action), it->owner);
        it = entries_.erase(it);
    }
    return BudgetAt(now);
}

void Timer::Run()
{
    using namespace std::chrono;
    std::unique_lock<std::mutex> g(lock_);
    while (running_) {
        g.unlock();
        RunPass();
        g.lock();
        if (!running_)
            break;
        // The budget is taken again at the tick the sleep starts from: the
        // pass may have taken long, and entries may have come meanwhile.
        const auto nowMs = duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
        const uint32_t now = systemTick_ ? uint32_t(nowMs.count()) : tick_();
        const int budget = BudgetAt(now);
        if (budget <= 0)
            continue;
        const uint64_t seen = wakeups_;
        auto woken = [&] { return !running_ || wakeups_ != seen; };
        sleeping_ = true;
        wakeTick_ = now + uint32_t(budget);
        if (systemTick_) {
            // Wake at the start of the due tick, not a whole budget after a
            // moment that may lie late in the current tick.
            const steady_clock::time_point edge{duration_cast<steady_clock::duration>(nowMs + milliseconds(budget))};
            wake_.wait_until(g, edge, woken);
        } else {
            wake_.wait_for(g, milliseconds(budget), woken);
        }
        sleeping_ = false;
    }
}
