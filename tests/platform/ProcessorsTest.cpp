#include "platform/Processors.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

// A process pinned to some processors (taskset, a container's CPU set)
// counts those, not the machine's.
TEST(Processors, TheCountIsThatOfTheAffinityNotOfTheMachine)
{
    int count = 0, pinned = 0, machine = 0;
    // On a thread of its own: the pin ends with it.
    std::thread([&] {
        cpu_set_t all;
        CPU_ZERO(&all);
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        count = UsableProcessorCount();
        machine = CPU_COUNT(&all);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        pinned = UsableProcessorCount();
    }).join();
    EXPECT_EQ(count, machine);
    EXPECT_EQ(pinned, 1);
}
