#pragma once
// A GUI-thread service for tests and tools without a window system: the thread
// that creates the pump is the GUI thread; posted work and time callbacks run
// only when that thread steps the pump. Time is virtual and advances only by
// AdvanceTime, so tests of timed behaviour do not depend on the machine's load.

#include "foundation/GuiThread.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class ManualGuiPump : public GuiThreadService {
public:
    // install: make this the process's service until destruction.
    explicit ManualGuiPump(bool install = true);
    ~ManualGuiPump() override;

    bool IsGuiThread() const override;
    void Post(std::function<void()> fn) override;
    void SetTimeCallback(int ms, std::function<void()> fn, const void* id) override;
    void KillTimeCallback(const void* id) override;
    void KillAllTimeCallbacks() override;

    // Runs the work posted so far (and what that work posts). Returns the number run.
    int RunPending();
    // Waits up to timeoutMs of real time until work is posted, then runs it.
    int WaitAndRun(int timeoutMs);
    // Runs pending work until pred() holds or timeoutMs of real time passed.
    bool RunUntil(const std::function<bool()>& pred, int timeoutMs);
    // As RunUntil, but checks pred() after each piece of work, so work that
    // other threads post meanwhile stays queued once pred() holds (a test
    // that stands for a GUI thread held up at that moment).
    bool RunEachUntil(const std::function<bool()>& pred, int timeoutMs);
    // Moves virtual time forward, firing due time callbacks in due order and,
    // unless runPosted is false, the work each of them posts.
    void AdvanceTime(int ms, bool runPosted = true);
    std::int64_t Now() const { return now_; }

private:
    struct TimeEntry {
        std::int64_t due;
        int period; // < 0 repeats
        std::function<void()> fn;
        const void* id;
        std::uint64_t seq;
    };

    bool installed_;
    std::thread::id gui_;
    mutable std::mutex lock_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
    std::vector<TimeEntry> timers_;
    std::int64_t now_ = 0;
    std::uint64_t seq_ = 0;
};
