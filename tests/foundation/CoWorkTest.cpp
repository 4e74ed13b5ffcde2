#include "foundation/CoWork.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Holds a job on the worker until opened.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<bool> entered{false};
    void Pass()
    {
        entered = true;
        WaitUntil([&] { return open.load(); }, kTestWait, WaitServing::Nothing);
    }
};

} // namespace

TEST(CoWork, JobsOfOneOwnerRunInOrderOnOneWorkerOneAtATime)
{
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::atomic<int> inFlight{0}, maxInFlight{0};
    {
        MyCoWork::CoWork work;
        for (int i = 0; i < 100; ++i)
            work.Do([&, i] {
                const int n = ++inFlight;
                if (n > maxInFlight)
                    maxInFlight = n;
                order.push_back(i);
                threads.insert(std::this_thread::get_id());
                --inFlight;
            });
        ASSERT_TRUE(WaitUntil([&] { return work.Unfinished() == 0; }));
    }
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
    EXPECT_EQ(maxInFlight.load(), 1);
}

TEST(CoWork, BeyondTheQueueLimitAJobRunsInTheCaller)
{
    MyCoWork::CoWork work;
    Gate gate;
    std::atomic<int> queuedRuns{0};
    work.Do([&] { gate.Pass(); });
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));
    for (int i = 0; i < MyCoWork::CoWork::MaxWaiting + 1; ++i) // 129 wait
        work.Do([&] { ++queuedRuns; });
    EXPECT_EQ(queuedRuns.load(), 0);
    std::thread::id ranOn;
    work.Do([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id()); // ran before Do returned
    gate.open = true;
    work.Finish();
    EXPECT_EQ(queuedRuns.load(), MyCoWork::CoWork::MaxWaiting + 1);
}

TEST(CoWork, FinishRunsWaitingJobsItselfAndWaitsForTheRunningOne)
{
    MyCoWork::CoWork work;
    Gate gate;
    std::atomic<bool> firstDone{false};
    std::vector<std::thread::id> waitingRanOn;
    work.Do([&] {
        gate.Pass();
        firstDone = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));
    for (int i = 0; i < 3; ++i)
        work.Do([&, i] {
            waitingRanOn.push_back(std::this_thread::get_id());
            if (i == 2)
                gate.open = true; // lets the running job end
        });
    work.Finish();
    EXPECT_TRUE(firstDone.load());
    EXPECT_EQ(waitingRanOn, std::vector<std::thread::id>(3, std::this_thread::get_id()));
    EXPECT_EQ(work.Unfinished(), 0);
}

TEST(CoWork, JobGivenDuringFinishRunsBeforeItReturns)
{
    MyCoWork::CoWork work;
    Gate gate;
    std::atomic<bool> late{false};
    work.Do([&] {
        gate.Pass();
        work.Do([&] { late = true; });
    });
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));
    work.Do([&] { gate.open = true; }); // run by Finish in this thread
    work.Finish();
    EXPECT_TRUE(late.load());

    // Once finished, nothing is queued where no worker would take it.
    bool after = false;
    work.Do([&] { after = true; });
    EXPECT_TRUE(after);
}

TEST(CoWork, OwnersRunInParallel)
{
    // Declared before the owners, so the held job never outlives what it reads.
    Gate gate;
    std::atomic<bool> bRan{false};
    MyCoWork::CoWork a, b;
    a.Do([&] { gate.Pass(); });
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));
    b.Do([&] { bRan = true; });
    EXPECT_TRUE(WaitUntil([&] { return bRan.load(); }));
    gate.open = true;
    a.Finish();
}

// An owner given several workers runs that many of its jobs at once and no
// more; Finish returns when all are done.
TEST(CoWork, AnOwnerWithSeveralWorkersRunsThatManyJobsAtOnce)
{
    MyCoWork::CoWork owner(3);
    std::atomic<int> running{0}, peak{0}, done{0};
    Gate gate;
    for (int i = 0; i < 9; ++i)
        owner.Do([&] {
            const int now = ++running;
            int p = peak.load();
            while (now > p && !peak.compare_exchange_weak(p, now)) {
            }
            gate.Pass();
            --running;
            ++done;
        });
    ASSERT_TRUE(WaitUntil([&] { return running.load() == 3; }));
    LetTimePass(20);
    EXPECT_EQ(peak.load(), 3) << "a fourth job started while three workers were busy";
    gate.open = true;
    owner.Finish();
    EXPECT_EQ(done.load(), 9);
}

namespace {

int ThreadCount()
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)e;
        ++n;
    }
    return n;
}

} // namespace

// Owners that give no job (a device handler between updates) cost no thread;
// the first job starts the owner's one worker, later ones reuse it.
TEST(CoWork, AnOwnerStartsItsWorkerWithItsFirstJob)
{
    const int before = ThreadCount();
    std::vector<std::unique_ptr<MyCoWork::CoWork>> owners;
    for (int i = 0; i < 50; ++i)
        owners.push_back(std::make_unique<MyCoWork::CoWork>());
    // Bounds, not equality: a thread of an earlier test may still be ending.
    EXPECT_LE(ThreadCount(), before + 2);

    std::mutex m;
    std::set<std::thread::id> threads;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 2; ++i)
            owners[size_t(i)]->Do([&] {
                std::lock_guard<std::mutex> g(m);
                threads.insert(std::this_thread::get_id());
            });
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(WaitUntil([&] { return owners[size_t(i)]->Unfinished() == 0; }));
    EXPECT_LE(ThreadCount(), before + 4);
    EXPECT_EQ(threads.size(), 2u);
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
    owners.clear();
    EXPECT_LE(ThreadCount(), before + 2);
}
