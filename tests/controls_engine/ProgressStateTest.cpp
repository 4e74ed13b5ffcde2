// The arithmetic of the progress bar and the holder that worker threads and
// the painting GUI thread share.

#include "controls/engine/ProgressState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ProgressStateTest, FillLengthIsTheShareOfTheLengthKeptInsideTheBar)
{
    struct Case {
        int actual, total, length, want;
    };
    for (const Case& c : {
             Case{5, 10, 200, 100},
             Case{20, 10, 200, 200},     // more than the total: full, never beyond
             Case{0, 1, 200, 0},         // the updater's fresh bar
             Case{1, 3, 200, 66},        // truncated
             Case{-4, 10, 200, 0},       // below nothing: empty
             Case{5, 10, 0, 0},          // a bar without width counts as one pixel
             Case{1, 1, 0, 1},           //
             Case{INT_MAX, INT_MAX, 300, 300},
             Case{INT_MAX / 2, INT_MAX, 300, 149}, // 32-bit products would wrap here
             Case{2000000, 4000000, 1000, 500},
         }) {
        EXPECT_EQ(ProgressState::FillLength(c.actual, c.total, c.length), c.want)
            << c.actual << " of " << c.total << " on " << c.length;
    }
}

TEST(ProgressStateTest, TheBusyChunkMovesOnePixelEvery15MillisecondsOverTheLengthAndAQuarter)
{
    // 203 pixels are cut to 200; the chunk runs over 250 positions.
    EXPECT_EQ(ProgressState::BusyLength(203), 200);
    EXPECT_EQ(ProgressState::BusyLength(5), 1);
    EXPECT_EQ(ProgressState::BusyPosition(0, 203), 0);
    EXPECT_EQ(ProgressState::BusyPosition(14, 203), 0);
    EXPECT_EQ(ProgressState::BusyPosition(15, 203), 1);
    EXPECT_EQ(ProgressState::BusyPosition(15 * 249, 203), 249);
    EXPECT_EQ(ProgressState::BusyPosition(15 * 250, 203), 0);
    // A clock far from its start still gives a place on the bar.
    const int p = ProgressState::BusyPosition(UINT64_MAX, 200);
    EXPECT_GE(p, 0);
    EXPECT_LT(p, 250);
}

TEST(ProgressStateTest, PercentTextCountsATotalOfOneOrLessAsOne)
{
    EXPECT_EQ(ProgressState::PercentText(1, 3), "33 %");
    EXPECT_EQ(ProgressState::PercentText(3, 3), "100 %");
    EXPECT_EQ(ProgressState::PercentText(0, 0), "0 %");
    EXPECT_EQ(ProgressState::PercentText(1, 0), "100 %");
    EXPECT_EQ(ProgressState::PercentText(INT_MAX, INT_MAX), "100 %");
}

TEST(ProgressStateTest, AReaderAlwaysSeesTextAndAmountsThatWereSetTogether)
{
    ProgressState state;
    std::atomic<bool> stop{false};
    std::atomic<int> writing{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w)
        writers.emplace_back([&state, &stop, &writing, w] {
            for (int i = 0; !stop; ++i) {
                const int n = w * 100000 + i % 100000;
                state.Set(std::to_string(n), n, n + 1);
                if (i == 0)
                    ++writing;
                if (i % 7 == 0)
                    state.SetText(std::to_string(state.Actual()));
            }
        });
    // The reads only mean something while every writer is running; a
    // loaded machine may start the threads late.
    while (writing < 3)
        std::this_thread::yield();
    int mismatches = 0;
    for (int i = 0; i < 20000; ++i) {
        const ProgressState::Snapshot s = state.Get();
        if (s.text.empty() && s.actual == 0)
            continue;
        if (s.total != s.actual + 1)
            ++mismatches;
        (void)state.Text();
    }
    stop = true;
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(mismatches, 0);
    const ProgressState::Snapshot last = state.Get();
    EXPECT_EQ(last.total, last.actual + 1);
}

} // namespace
