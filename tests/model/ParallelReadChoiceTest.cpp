#include "model/ParallelReadChoice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The threads of the next reads, each read recorded as taking `nsPerByte`
// of its way (index 0 one thread, 1 several).
std::vector<int> Reads(ParallelReadChoice& choice, int count, const double nsPerByte[2])
{
    std::vector<int> threads;
    for (int i = 0; i < count; ++i) {
        const int t = choice.ThreadsForNext();
        threads.push_back(t);
        choice.Record(t, 1000, nsPerByte[t > 1 ? 1 : 0] * 1000);
    }
    return threads;
}

int Count(const std::vector<int>& v, int value)
{
    int n = 0;
    for (int x : v)
        n += x == value;
    return n;
}

} // namespace

// With one processor there is nothing to share: one thread, always.
TEST(ParallelReadChoice, OneProcessorReadsOnOneThread)
{
    ParallelReadChoice choice(1);
    const double costs[2] = {10, 1};
    EXPECT_EQ(Count(Reads(choice, 40, costs), 1), 40);
}

// Each way is measured, then the faster is taken, and the other tried again
// only now and then; when the machine changes, the choice follows.
TEST(ParallelReadChoice, TheFasterWayIsTakenAndTheChoiceFollowsTheMachine)
{
    ParallelReadChoice choice(4);
    // The first read of all pays the process's first pages: not counted.
    const double firstPages[2] = {1000.0, 1000.0};
    EXPECT_EQ(Reads(choice, 1, firstPages), std::vector<int>{4});
    const double threadsFaster[2] = {2.0, 1.0};
    const std::vector<int> first = Reads(choice, 64, threadsFaster);
    EXPECT_EQ(first[0], 4) << "the threads are measured first";
    EXPECT_EQ(first[1], 1) << "then one thread";
    EXPECT_LE(Count(first, 1), 1 + 64 / int(ParallelReadChoice::kTryOtherEvery));

    // The machine gets loaded: the threads now cost three times one thread.
    const double oneFaster[2] = {1.0, 3.0};
    const std::vector<int> later = Reads(choice, 64, oneFaster);
    EXPECT_GE(Count(later, 1), 64 - 64 / int(ParallelReadChoice::kTryOtherEvery) - 8);
}

// More processors than a body is split into: the most threads.
TEST(ParallelReadChoice, NeverMoreThanTheMostThreads)
{
    ParallelReadChoice choice(64);
    EXPECT_EQ(choice.ThreadsForNext(), ParallelReadChoice::kMaxThreads);
}
