#pragma once
// The process-wide timer service.
//
// Runs short actions after a delay, once or repeatedly, on one thread of its
// own (delayed flushes and keep-alives of the packet builders). The thread
// sleeps until the earliest due entry, and an entry added with an earlier due
// time wakes it, so an action runs within a tick of its due time; in each
// pass it runs every due action, most overdue first, outside its lock, so an
// action may add and remove timers, its own included. Due times are 32-bit
// millisecond ticks compared in signed 32-bit arithmetic, so the wrap of the
// tick counter is harmless.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class Timer {
public:
    using TickSource = std::function<uint32_t()>;

    // The single instance, created on first use, destroyed at program exit.
    static Timer& Get();

    // tick: the millisecond tick (default: the monotonic clock). startThread
    // false makes a timer that runs only when RunPass is called (tests drive
    // it with their own tick).
    explicit Timer(TickSource tick = nullptr, bool startThread = true);
    virtual ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // ms >= 0: runs action once, ms from now; ms < 0: every -ms until removed.
    void Add(int ms, std::function<void()> action, const void* owner);

    // Removes every entry of owner. Once it returns, no action of owner runs
    // again, except one that the timer thread has already taken to run at
    // this moment: that one finishes (and, if repeating, is not re-armed).
    // Callable from anywhere, also from inside an action of owner.
    void Remove(const void* owner);

    // Like Remove, and when called off the timer thread also waits until an
    // action of owner that is running has finished, so the owner may be
    // destroyed right after. Must not be called while holding a lock that
    // the owner's actions take.
    void RemoveAndWait(const void* owner);

    // One pass of the timer thread: runs what is due at the current tick and
    // re-arms repeating entries. Returns the sleep budget in ms: the time
    // until the earliest due entry, capped at 10 with a tick source of the
    // caller's (which moves without waking the thread) and at 1,000 with the
    // system's; 0 when an entry fell due while the pass ran, 1 when one is
    // due within the tick just served.
    int RunPass();

    // The system's millisecond tick, wrapping after 49.7 days.
    static uint32_t SystemTick();

    // Number of scheduled entries.
    size_t Count() const;

private:
    struct Entry {
        uint32_t due;
        int period;
        std::shared_ptr<std::function<void()>> action; // shared: a removed entry's running action lives on
        const void* owner;
        bool fired;
    };
    // A place in the due order: earliest due first, then order of insertion
    // (the sequence number, which also names the entry).
    struct Slot {
        uint32_t due;
        uint64_t seq;
    };

    void Insert(uint32_t due, int period, std::shared_ptr<std::function<void()>> action, const void* owner);
    // Takes an entry out of its owner's list (the entry itself stays).
    void Unlink(const void* owner, uint64_t seq);
    // Drops the places of removed and running entries from the top of the
    // order, so the top is the earliest live entry; under the lock.
    void PruneTop();
    int BudgetAt(uint32_t now); // under the lock
    void Run();
    void Clear();

    // Longest sleep. With the system's clock nothing falls due unseen during
    // a sleep (an earlier entry wakes the thread), so an idle process does
    // not wake a hundred times a second; a tick source of a test moves while
    // the thread sleeps, so then the thread looks again every 10 ms.
    static constexpr int maxSleep = 10;
    static constexpr int maxSystemSleep = 1000;

    TickSource tick_;
    const bool systemTick_; // ticks are the steady clock's milliseconds: sleeps end on tick edges
    mutable std::mutex lock_;
    std::condition_variable wake_;    // ends the sleep: destruction, or an entry due earlier
    bool sleeping_ = false;
    uint32_t wakeTick_ = 0;           // the tick the sleeping worker wakes at
    uint64_t wakeups_ = 0;
    std::condition_variable actionDone_;
    bool running_ = true;
    uint32_t lastTick_ = 0;
    bool firstPass_ = true;
    // Entries by sequence number, their places in due order (a heap whose
    // places of removed entries are dropped lazily), and each owner's
    // entries: with a thousand devices, each with a batch flush and a
    // keep-alive, a scan of every entry per action or removal cost more than
    // the actions themselves.
    std::unordered_map<uint64_t, Entry> entries_;
    std::vector<Slot> order_;
    std::unordered_map<const void*, std::vector<uint64_t>> owners_;
    uint64_t nextSeq_ = 0;
    const void* runningOwner_ = nullptr; // owner of the action running now
    std::thread::id runningThread_;
    std::thread thread_;
};
