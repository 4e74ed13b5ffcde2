#include "foundation/Timer.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace {

// A timer without its thread, driven pass by pass at a tick the test sets.
struct ManualTimer {
    uint32_t now;
    Timer timer;
    explicit ManualTimer(uint32_t start) : now(start), timer([this] { return now; }, false) {}
    void At(uint32_t tick)
    {
        now = tick;
        timer.RunPass();
    }
};

const int ownerA = 0, ownerB = 0;

} // namespace

// Starts both just before and far from the wrap of the 32-bit tick.
class TimerTicks : public testing::TestWithParam<uint32_t> {};
INSTANTIATE_TEST_SUITE_P(Start, TimerTicks, testing::Values(1000u, 0xFFFFFFF0u, 0x7FFFFFF0u));

TEST_P(TimerTicks, OneShotRunsOnceWhenDue)
{
    const uint32_t t0 = GetParam();
    ManualTimer mt(t0);
    int runs = 0;
    mt.timer.Add(20, [&] { ++runs; }, &ownerA);
    mt.At(t0 + 19);
    EXPECT_EQ(runs, 0);
    mt.At(t0 + 20);
    EXPECT_EQ(runs, 1);
    mt.At(t0 + 1000);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(mt.timer.Count(), 0u);
}

TEST_P(TimerTicks, RepeatingRunsEveryPeriodFromTheEndOfItsPassUntilRemoved)
{
    const uint32_t t0 = GetParam();
    ManualTimer mt(t0);
    std::vector<uint32_t> at;
    mt.timer.Add(-100, [&] { at.push_back(mt.now); }, &ownerA);
    mt.At(t0 + 99);
    mt.At(t0 + 100);
    mt.At(t0 + 150);
    mt.At(t0 + 205); // late: the next period counts from here
    mt.At(t0 + 300);
    mt.At(t0 + 305);
    EXPECT_EQ(at, (std::vector<uint32_t>{t0 + 100, t0 + 205, t0 + 305}));
    mt.timer.Remove(&ownerA);
    mt.At(t0 + 1000);
    EXPECT_EQ(at.size(), 3u);
}

TEST(Timer, MostOverdueRunsFirstAndTiesGoToTheEarlierAdded)
{
    ManualTimer mt(0xFFFFFFE0u); // the due ticks straddle the wrap
    std::string order;
    mt.timer.Add(10, [&] { order += 'a'; }, &ownerA); // 30 ms overdue at +40
    mt.timer.Add(35, [&] { order += 'b'; }, &ownerA); // 5 ms overdue
    mt.timer.Add(20, [&] { order += 'c'; }, &ownerB); // 20 ms overdue, added before d
    mt.timer.Add(20, [&] { order += 'd'; }, &ownerB);
    mt.timer.Add(41, [&] { order += 'x'; }, &ownerB); // not due yet
    mt.At(0xFFFFFFE0u + 40);
    EXPECT_EQ(order, "acdb");
}

TEST(Timer, RemoveFromInsideAnActionStopsEveryLaterRun)
{
    ManualTimer mt(0);
    int runs = 0, other = 0;
    mt.timer.Add(-10, [&] {
        ++runs;
        mt.timer.Remove(&ownerA);
    }, &ownerA);
    mt.timer.Add(15, [&] { ++other; }, &ownerA);
    mt.timer.Add(15, [&] { ++other; }, &ownerB);
    mt.At(10);
    mt.At(20);
    mt.At(30);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(other, 1); // only ownerB's
    mt.timer.Remove(&runs); // an owner without entries: nothing happens
    EXPECT_EQ(mt.timer.Count(), 0u);
}

TEST(Timer, ActionsMayAddTimersThatRunInTheSamePassWhenDue)
{
    ManualTimer mt(0);
    std::string order;
    mt.timer.Add(5, [&] {
        order += 'a';
        mt.timer.Add(0, [&] { order += 'b'; }, &ownerA);
        mt.timer.Add(5, [&] { order += 'c'; }, &ownerA);
    }, &ownerA);
    mt.At(5);
    EXPECT_EQ(order, "ab");
    mt.At(10);
    EXPECT_EQ(order, "abc");
}

// The worker sleeps until the earliest due entry; with the test's tick source
// it looks again every 10 ms at most.
struct BudgetCase {
    const char* what;
    std::vector<int> delays; // Add(delay) at t0, in order
    uint32_t passAt;         // the pass runs at t0 + passAt
    int budget;              // what the pass returns
};

class TimerBudget : public testing::TestWithParam<BudgetCase> {};
INSTANTIATE_TEST_SUITE_P(Cases, TimerBudget,
                         testing::Values(BudgetCase{"nothing scheduled", {}, 0, 10},
                                         BudgetCase{"one shot soon", {3}, 0, 3},
                                         BudgetCase{"one shot later than the bound", {25}, 0, 10},
                                         BudgetCase{"the earliest of several", {7, 40, 2, 9}, 0, 2},
                                         BudgetCase{"repeating, before its first run", {-4}, 0, 4},
                                         BudgetCase{"repeating, re-armed by the pass", {-4}, 4, 4},
                                         BudgetCase{"one shot run, the next left", {4, 9}, 4, 5},
                                         BudgetCase{"partly elapsed", {20}, 13, 7},
                                         BudgetCase{"long period, repeating", {-1000}, 0, 10}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_P(TimerBudget, PassReturnsTheTimeToTheEarliestDueEntry)
{
    const BudgetCase& c = GetParam();
    SCOPED_TRACE(c.what);
    for (uint32_t t0 : {1000u, 0xFFFFFFFCu}) {
        ManualTimer mt(t0);
        int runs = 0;
        for (int d : c.delays)
            mt.timer.Add(d, [&] { ++runs; }, &ownerA);
        mt.now = t0 + c.passAt;
        EXPECT_EQ(mt.timer.RunPass(), c.budget) << t0;
    }
}

TEST(Timer, BudgetIsZeroWhenAnEntryFellDueDuringThePassAndOneAfterTheTickWasServed)
{
    ManualTimer mt(0);
    int late = 0;
    // The action takes 8 ms of the clock; the entry due at 12 is then overdue.
    mt.timer.Add(5, [&] { mt.now = 13; }, &ownerA);
    mt.timer.Add(12, [&] { ++late; }, &ownerA);
    mt.now = 5;
    EXPECT_EQ(mt.timer.RunPass(), 0);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(mt.timer.RunPass(), 10);
    EXPECT_EQ(late, 1);
    // An entry due now, added after the pass of this tick: the next tick.
    mt.timer.Add(0, [&] { ++late; }, &ownerA);
    EXPECT_EQ(mt.timer.RunPass(), 1);
    EXPECT_EQ(late, 1);
    mt.now = 14;
    mt.timer.RunPass();
    EXPECT_EQ(late, 2);
}

TEST(Timer, ThreadRunsADueActionOnceAndNotEarly)
{
    Timer timer;
    std::atomic<int> runs{0};
    std::atomic<long long> elapsedUs{0};
    const auto start = std::chrono::steady_clock::now();
    timer.Add(20, [&] {
        elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                        .count();
        ++runs;
    }, &ownerA);
    ASSERT_TRUE(WaitUntil([&] { return runs.load() == 1; }));
    // Due times are whole milliseconds of the tick, which was read up to one
    // millisecond before the action was added.
    EXPECT_GE(elapsedUs.load(), 19000);
    LetTimePass(50);
    EXPECT_EQ(runs.load(), 1);
}

TEST(Timer, AnEntryAddedWhileTheThreadSleepsWithNothingDueRunsOnTime)
{
    // With nothing due the thread sleeps up to a second; an entry added
    // meanwhile wakes it rather than waiting out the sleep.
    Timer timer;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::atomic<long long> elapsedMs{-1};
    const auto start = std::chrono::steady_clock::now();
    timer.Add(20, [&] {
        elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                        .count();
    }, &ownerA);
    ASSERT_TRUE(WaitUntil([&] { return elapsedMs.load() >= 0; }));
    EXPECT_LT(elapsedMs.load(), 600);
}

TEST(Timer, AfterRemoveOnlyTheRunningActionMayFinish)
{
    Timer timer;
    std::atomic<int> runs{0};
    timer.Add(-1, [&] { ++runs; }, &ownerA);
    ASSERT_TRUE(WaitUntil([&] { return runs.load() >= 3; }));
    timer.Remove(&ownerA);
    const int atRemove = runs.load();
    LetTimePass(50);
    EXPECT_LE(runs.load(), atRemove + 1);

    // RemoveAndWait: nothing runs after it returns.
    std::atomic<int> runsB{0};
    timer.Add(-1, [&] {
        ++runsB;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }, &ownerB);
    ASSERT_TRUE(WaitUntil([&] { return runsB.load() >= 3; }));
    timer.RemoveAndWait(&ownerB);
    const int atWait = runsB.load();
    LetTimePass(50);
    EXPECT_EQ(runsB.load(), atWait);
}

// Many owners that re-arm and drop their entries all the time (a batch flush
// replacing a keep-alive on every device): what is left runs, in due order,
// and nothing removed runs, also after the removed entries far outnumber
// the live ones.
TEST_P(TimerTicks, ManyOwnersRemovingAndReAddingKeepOnlyTheLiveEntriesInDueOrder)
{
    const uint32_t t0 = GetParam();
    ManualTimer mt(t0);
    constexpr int kOwners = 200;
    std::vector<int> owners(kOwners);
    std::vector<int> ran;
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < kOwners; ++i) {
            mt.timer.Remove(&owners[size_t(i)]);
            // Later rounds are due earlier, so stale places sit above live ones.
            mt.timer.Add(1000 - round * 100 + i % 7, [&ran, i] { ran.push_back(i); }, &owners[size_t(i)]);
        }
    }
    // Every third owner drops its last entry too.
    for (int i = 0; i < kOwners; i += 3)
        mt.timer.Remove(&owners[size_t(i)]);
    EXPECT_EQ(mt.timer.Count(), size_t(kOwners - (kOwners + 2) / 3));
    mt.At(t0 + 599); // the last round is due at 600..606
    EXPECT_TRUE(ran.empty());
    mt.At(t0 + 2000);
    std::vector<int> expected;
    for (int late = 0; late < 7; ++late)
        for (int i = 0; i < kOwners; ++i)
            if (i % 3 != 0 && i % 7 == late)
                expected.push_back(i);
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(mt.timer.Count(), 0u);
}
