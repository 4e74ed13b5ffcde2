#include "foundation/ui/QtGuiThread.h"
#include "TestEvents.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
void PumpUntil(const std::function<bool()>& done, int ms)
{
    WaitUntil(done, ms);
}
} // namespace

TEST(QtGuiThread, WorkPostedFromOtherThreadsRunsQueuedOnTheGuiThreadInOrder)
{
    QtGuiThread svc;
    std::vector<int> seen;
    bool allOnGui = true;
    std::thread t([&] {
        for (int i = 0; i < 50; ++i)
            PostToGui([&, i] {
                allOnGui = allOnGui && IsGuiThread();
                seen.push_back(i);
            });
    });
    t.join();
    bool ranInline = false;
    PostToGui([&] { ranInline = true; });
    EXPECT_FALSE(ranInline); // queued even on the GUI thread
    PumpUntil([&] { return ranInline; }, 5000);
    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(allOnGui);
}

TEST(QtGuiThread, RepeatingTimeCallbackRunsUntilKilled)
{
    QtGuiThread svc;
    int n = 0, key = 0;
    SetTimeCallback(-5, [&] { ++n; }, &key);
    PumpUntil([&] { return n >= 3; }, 5000);
    EXPECT_GE(n, 3);
    KillTimeCallback(&key);
    const int after = n;
    PumpUntil([] { return false; }, 60);
    EXPECT_EQ(n, after);
}
