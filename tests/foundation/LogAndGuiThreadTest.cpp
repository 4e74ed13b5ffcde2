#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

TEST(Log, LinesAreGatedByTheGlobalLevel)
{
    std::vector<std::string> lines;
    SetLogSink([&](std::string_view l) { lines.emplace_back(l); });
    const int saved = LogLevel;
    LogLevel = LOG_NOTE;
    LogAt(LOG_WARNING, "a");
    LogAt(LOG_NOTE, "b");
    LogAt(LOG_INFO, "c");
    LogAlways("d");
    g_DebugLevel = LOG_NONE;
    DebugLogAt(LOG_WARNING, "e");
    LogLevel = saved;
    SetLogSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_STREQ(LogLevelName(4), "Warning");
    EXPECT_STREQ(LogLevelName(1), "EMERGE");
}

// Whoever replaces the sink may free what it writes to: a call under way on
// another thread ends before the replacement returns, and none follows it.
TEST(Log, ReplacingTheSinkWaitsForItsCallsUnderWay)
{
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, release = false;
    int calls = 0;
    SetLogSink([&](std::string_view) {
        std::unique_lock<std::mutex> g(m);
        ++calls;
        entered = true;
        cv.notify_all();
        cv.wait(g, [&] { return release; });
    });
    std::thread writer([] { LogAlways("held"); });
    {
        std::unique_lock<std::mutex> g(m);
        cv.wait(g, [&] { return entered; });
    }
    std::atomic<bool> replaced{false};
    std::thread replacer([&] {
        SetLogSink(nullptr);
        replaced = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(replaced.load());
    {
        std::lock_guard<std::mutex> g(m);
        release = true;
    }
    cv.notify_all();
    replacer.join();
    writer.join();
    EXPECT_TRUE(replaced.load());
    LogAlways("after");
    EXPECT_EQ(calls, 1);
}

TEST(ManualGuiPump, PostedWorkRunsOnlyOnTheGuiThreadInOrder)
{
    ManualGuiPump pump;
    std::vector<int> order;
    bool offGuiSeen = true;
    std::thread t([&] {
        offGuiSeen = IsGuiThread();
        for (int i = 0; i < 3; ++i)
            PostToGui([&order, i] { order.push_back(i); });
    });
    t.join();
    EXPECT_FALSE(offGuiSeen);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(pump.RunPending(), 3);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(IsGuiThread());
}

TEST(ManualGuiPump, TimeCallbacksFollowVirtualTime)
{
    ManualGuiPump pump;
    int once = 0, repeat = 0;
    int key = 0;
    SetTimeCallback(50, [&] { ++once; });
    SetTimeCallback(-100, [&] { ++repeat; }, &key);
    pump.AdvanceTime(49);
    EXPECT_EQ(once, 0);
    pump.AdvanceTime(1);
    EXPECT_EQ(once, 1);
    pump.AdvanceTime(250);
    EXPECT_EQ(repeat, 3);
    KillTimeCallback(&key);
    pump.AdvanceTime(1000);
    EXPECT_EQ(repeat, 3);
    EXPECT_EQ(once, 1);
}

// At a process's end every callback that can be killed goes; one armed
// without an id (which nothing can kill) still runs.
TEST(ManualGuiPump, KillingAllEndsEveryCallbackWithAnId)
{
    ManualGuiPump pump;
    int once = 0, repeat = 0, anonymous = 0;
    int a = 0, b = 0;
    SetTimeCallback(
        50, [&] { ++once; }, &a);
    SetTimeCallback(
        -10, [&] { ++repeat; }, &b);
    SetTimeCallback(50, [&] { ++anonymous; });
    pump.AdvanceTime(20);
    KillAllTimeCallbacks();
    pump.AdvanceTime(1000);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeat, 2);
    EXPECT_EQ(anonymous, 1);
}
