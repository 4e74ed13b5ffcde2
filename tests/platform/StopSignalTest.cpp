#include "platform/StopSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <thread>
#include <vector>

using platform::StopSignal;

namespace {
constexpr auto kForever = std::chrono::hours(1);
}

TEST(StopSignal, RaisingWakesEveryWaiterAndTheDescriptorStaysReadableUntilReset)
{
    StopSignal stop;
    ASSERT_GE(stop.Fd(), 0);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (stop.WaitFor(kForever))
                ++woken;
        });
    // A thread that polls the descriptor beside a socket of its own.
    std::thread poller([&] {
        pollfd p{stop.Fd(), POLLIN, 0};
        if (poll(&p, 1, -1) == 1 && (p.revents & POLLIN))
            ++woken;
    });
    stop.Raise();
    for (std::thread& t : waiters)
        t.join();
    poller.join();
    EXPECT_EQ(woken.load(), 5);
    // A late waiter does not wait at all; raising twice changes nothing.
    stop.Raise();
    EXPECT_TRUE(stop.WaitFor(kForever));

    stop.Reset();
    EXPECT_FALSE(stop.IsRaised());
    EXPECT_FALSE(stop.WaitFor(std::chrono::milliseconds(0)));
    pollfd p{stop.Fd(), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0);
    EXPECT_FALSE(StopSignal::Never().IsRaised());
}
