#pragma once
// Waiting in tests of threaded code: long enough for a loaded machine, and
// returning as soon as the condition holds.
//
// A bound written in a test is what the wait may take on a machine at rest
// without a sanitizer. Every wait scales it by TestWaitFactor(): the factor a
// sanitizer run sets in VELTANO_TEST_WAIT_FACTOR (its code runs several
// times slower), times how far the machine's load exceeds its processors when
// the test starts. A test that passes still ends as soon as its condition
// holds; only a failing one waits longer.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include <sched.h>
#include <unistd.h>

// The environment's factor (at least 1) times the load per processor (at
// least 1, at most 8), read once per process. The processors are those this
// process may run on: a run pinned to two of eight cores, with more tests
// than cores side by side, shares two cores, not eight.
inline double TestWaitFactor()
{
    static const double factor = [] {
        double f = 1.0;
        if (const char* env = std::getenv("VELTANO_TEST_WAIT_FACTOR"))
            f = std::max(1.0, std::atof(env));
        double load = 0;
        long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
        cpu_set_t allowed;
        if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
            cpus = CPU_COUNT(&allowed);
        if (std::FILE* in = std::fopen("/proc/loadavg", "r")) {
            if (std::fscanf(in, "%lf", &load) != 1)
                load = 0;
            std::fclose(in);
        }
        if (cpus > 0)
            f *= std::clamp(load / static_cast<double>(cpus), 1.0, 8.0);
        return f;
    }();
    return factor;
}

// A test's bound in milliseconds, scaled for this run.
inline std::chrono::milliseconds TestWaitMs(int ms)
{
    return std::chrono::milliseconds(static_cast<long long>(ms * TestWaitFactor()));
}

// When a wait that starts now with a bound of ms gives up.
inline std::chrono::steady_clock::time_point TestDeadline(int ms)
{
    return std::chrono::steady_clock::now() + TestWaitMs(ms);
}

inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = TestDeadline(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
