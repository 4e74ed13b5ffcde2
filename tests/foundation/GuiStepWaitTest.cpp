#include "foundation/GuiThread.h"
#include "foundation/ManualGuiPump.h"

#include "TestWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A worker that hands one step to the GUI thread (the test's thread, which
// owns the pump) and keeps what the wait returned.
struct HandingWorker {
    std::atomic<int> runs{0};
    std::future<bool> result;

    void Start(
        const GuiStepOwner* owner, std::chrono::milliseconds startWait, std::function<void()> during = [] {})
    {
        result = std::async(std::launch::async, [this, owner, startWait, during] {
            return RunOnGuiAndWait(
                [this, during] {
                    during();
                    ++runs;
                },
                owner, startWait);
        });
    }
    bool Ended() const { return result.wait_for(0ms) == std::future_status::ready; }
};

} // namespace

// The test's GUI thread: a pump that tells when a step has been handed to it.
class WatchedPump : public GuiThreadService {
public:
    WatchedPump() { InstallGuiThreadService(this); }
    ~WatchedPump() override { Remove(); }
    void Remove()
    {
        if (GetGuiThreadService() == this)
            InstallGuiThreadService(nullptr);
    }
    bool IsGuiThread() const override { return pump->IsGuiThread(); }
    void Post(std::function<void()> fn) override
    {
        pump->Post(std::move(fn));
        ++posted;
    }
    void SetTimeCallback(int ms, std::function<void()> fn, const void* id) override
    {
        pump->SetTimeCallback(ms, std::move(fn), id);
    }
    void KillTimeCallback(const void* id) override { pump->KillTimeCallback(id); }
    void KillAllTimeCallbacks() override { pump->KillAllTimeCallbacks(); }

    std::optional<ManualGuiPump> pump{std::in_place, false};
    std::atomic<int> posted{0};
};

// The one rule for every step a worker hands over: it runs once on the GUI
// thread and the worker learns it did; otherwise it is dropped for good (not
// started in time, its owner closed, the service gone) and the worker goes on.
TEST(GuiStepWait, AStepRunsOnceOrIsDroppedForGood)
{
    struct Case {
        const char* what;
        std::chrono::milliseconds startWait;
        bool closeOwner;
        bool removeService;
        bool ran;
    };
    const Case cases[] = {
        {"started in time", 60000ms, false, false, true},
        {"not started in time", 1ms, false, false, false},
        {"owner closed while it waits", 60000ms, true, false, false},
        {"the service gone with the step queued", 60000ms, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchedPump gui;
        GuiStepOwner owner;
        HandingWorker worker;
        worker.Start(&owner, c.startWait);
        ASSERT_TRUE(WaitUntil([&] { return gui.posted.load() == 1; }));
        if (c.closeOwner)
            owner.Close();
        if (c.removeService) {
            gui.Remove();
            gui.pump.reset(); // the queued step goes with it, unrun
        }
        if (c.ran)
            EXPECT_TRUE(WaitUntil([&] {
                gui.pump->RunPending();
                return worker.Ended();
            }));
        else // the worker goes on without the GUI thread doing anything
            EXPECT_TRUE(WaitUntil([&] { return worker.Ended(); }));
        ASSERT_TRUE(worker.Ended());
        EXPECT_EQ(worker.result.get(), c.ran);
        if (gui.pump)
            gui.pump->RunPending(); // a dropped step stays dropped when the GUI thread comes to it
        EXPECT_EQ(worker.runs.load(), c.ran ? 1 : 0);
    }
}

// A step that has started is waited for to its end, past its owner's close:
// it may use what the waiting caller holds.
TEST(GuiStepWait, AStartedStepIsWaitedForToItsEnd)
{
    ManualGuiPump pump;
    GuiStepOwner owner;
    HandingWorker worker;
    bool endedWhileRunning = true;
    worker.Start(&owner, 60000ms, [&] {
        owner.Close();
        // Closing wakes the waiter; it must go on waiting for this step.
        endedWhileRunning = WaitUntil([&] { return worker.Ended(); }, 100);
    });
    ASSERT_TRUE(WaitUntil([&] {
        pump.RunPending();
        return worker.Ended();
    }));
    EXPECT_TRUE(worker.result.get());
    EXPECT_EQ(worker.runs.load(), 1);
    EXPECT_FALSE(endedWhileRunning);
}

TEST(GuiStepWait, OnTheGuiThreadOrWithoutAServiceTheStepRunsAtOnce)
{
    int runs = 0;
    EXPECT_TRUE(RunOnGuiAndWait([&] { ++runs; }));
    {
        ManualGuiPump pump;
        EXPECT_TRUE(RunOnGuiAndWait([&] { ++runs; }));
        GuiStepOwner closed;
        closed.Close();
        EXPECT_FALSE(RunOnGuiAndWait([&] { ++runs; }, &closed));
    }
    EXPECT_EQ(runs, 2);
}
