#include "foundation/Timer.h"

#include "foundation/Log.h"

#include <algorithm>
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
    // Copied, not moved: whether a tick source came is read after tick_ is made.
    : tick_(tick ? tick : TickSource(&Timer::SystemTick)), systemTick_(!tick)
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
    order_.clear();
    owners_.clear();
}

namespace {

// Heap order: a place sinks below one that is due earlier, or due at the same
// tick and inserted earlier. Ticks compare in signed 32-bit arithmetic, as
// everywhere in the timer, so the counter's wrap keeps the order.
struct DueLater {
    template <class S> bool operator()(const S& a, const S& b) const
    {
        const int32_t d = int32_t(a.due - b.due);
        return d > 0 || (d == 0 && a.seq > b.seq);
    }
};

} // namespace

void Timer::Insert(uint32_t due, int period, std::shared_ptr<std::function<void()>> action, const void* owner)
{
    const uint64_t seq = nextSeq_++;
    entries_.emplace(seq, Entry{due, period, std::move(action), owner, false});
    owners_[owner].push_back(seq);
    // Places of removed entries wait in the heap until they reach its top;
    // when they outnumber the live ones, the heap is rebuilt from the entries.
    if (order_.size() >= 64 && order_.size() > 2 * entries_.size()) {
        order_.clear();
        for (const auto& [s, e] : entries_)
            if (!e.fired)
                order_.push_back(Slot{e.due, s});
        std::make_heap(order_.begin(), order_.end(), DueLater());
        return;
    }
    order_.push_back(Slot{due, seq});
    std::push_heap(order_.begin(), order_.end(), DueLater());
}

void Timer::Unlink(const void* owner, uint64_t seq)
{
    auto o = owners_.find(owner);
    if (o == owners_.end())
        return;
    std::vector<uint64_t>& seqs = o->second;
    for (size_t i = 0; i < seqs.size(); ++i) {
        if (seqs[i] == seq) {
            seqs[i] = seqs.back();
            seqs.pop_back();
            break;
        }
    }
    if (seqs.empty())
        owners_.erase(o);
}

void Timer::PruneTop()
{
    while (!order_.empty()) {
        auto it = entries_.find(order_.front().seq);
        if (it != entries_.end() && !it->second.fired)
            return;
        std::pop_heap(order_.begin(), order_.end(), DueLater());
        order_.pop_back();
    }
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
    std::vector<std::shared_ptr<std::function<void()>>> removed;
    {
        std::lock_guard<std::mutex> g(lock_);
        auto o = owners_.find(owner);
        if (o == owners_.end())
            return;
        for (uint64_t seq : o->second) {
            auto it = entries_.find(seq);
            if (it == entries_.end())
                continue;
            removed.push_back(std::move(it->second.action));
            entries_.erase(it);
        }
        owners_.erase(o);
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

int Timer::BudgetAt(uint32_t now)
{
    PruneTop();
    int budget = systemTick_ ? maxSystemSleep : maxSleep;
    if (!order_.empty()) {
        const int32_t left = int32_t(order_.front().due - now);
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

    std::vector<uint64_t> fired;
    for (;;) {
        PruneTop();
        if (order_.empty() || int32_t(tick - order_.front().due) < 0)
            break;
        const uint64_t seq = order_.front().seq;
        std::pop_heap(order_.begin(), order_.end(), DueLater());
        order_.pop_back();
        auto it = entries_.find(seq);
        Entry& e = it->second;
        std::shared_ptr<std::function<void()>> action = e.action;
        runningOwner_ = e.owner;
        runningThread_ = std::this_thread::get_id();
        if (e.period < 0) {
            e.fired = true;
            fired.push_back(seq);
        } else {
            Unlink(e.owner, seq);
            entries_.erase(it);
        }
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

    // A repeating entry's next period counts from the end of this pass. They
    // are re-armed newest first, as they always were, which sets their order
    // among entries due at the same tick.
    const uint32_t now = tick_();
    std::sort(fired.begin(), fired.end(), [](uint64_t a, uint64_t b) { return a > b; });
    for (uint64_t seq : fired) {
        auto it = entries_.find(seq);
        if (it == entries_.end())
            continue; // removed while it ran
        const int period = it->second.period;
        const void* owner = it->second.owner;
        std::shared_ptr<std::function<void()>> action = std::move(it->second.action);
        Unlink(owner, seq);
        entries_.erase(it);
        const int span = period == INT32_MIN ? INT32_MAX : -period;
        Insert(now + uint32_t(span), period, std::move(action), owner);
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
