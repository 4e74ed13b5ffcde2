#pragma once
// Waiting in tests: the one way a test waits for something to happen. It
// looks at the condition, serves the waiting thread's loop, and looks again,
// until the condition holds or the bound has passed.
//
// A bound written in a test is what the wait may take on a machine at rest
// without a sanitizer. Every wait scales it by TestWaitFactor(): the factor a
// sanitizer run sets in VELTANO_TEST_WAIT_FACTOR (its code runs several
// times slower), times how far the machine's load exceeds its processors when
// the test starts. A test that passes still ends as soon as its condition
// holds; only a failing one waits longer, so bounds are generous and few.
//
// What "serving the loop" means depends on the thread: on the thread of a Qt
// application its events are processed (TestEvents.h installs that), while a
// test's GUI-thread pump (TestGuiPump.h) runs its posted work; elsewhere the
// thread only yields for a moment.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include <sched.h>
#include <unistd.h>

// The bound of a wait for work the program does in the background: a
// device's connect sequence, a scan, a window catching up.
inline constexpr int kTestWait = 30000;
// ... and of the few waits for long work in one piece (Add All of many
// devices, a whole library transfer).
inline constexpr int kTestWaitLong = 120000;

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

// When a wait that starts now with a bound of ms gives up: for loops that
// block in a read for the time left rather than look at a condition.
inline std::chrono::steady_clock::time_point TestDeadline(int ms)
{
    return std::chrono::steady_clock::now() + TestWaitMs(ms);
}

// The same as an int, for waits of other libraries that take one.
inline int TestWaitInt(int ms)
{
    return static_cast<int>(TestWaitMs(ms).count());
}

// What a wait does between two looks at its condition. Returns false when it
// cannot serve this thread (the wait then yields instead).
using TestWaitServe = bool (*)();

// The server of the process's event loop, if it has one (set once, by
// TestEvents.h in a program with a Qt application).
inline TestWaitServe& TestWaitLoopServer()
{
    static TestWaitServe server = nullptr;
    return server;
}

// A server of this thread only, set while a test's pump lives there.
inline std::function<void()>*& TestWaitThreadServer()
{
    static thread_local std::function<void()>* server = nullptr;
    return server;
}

// Serves the waiting thread's loops once (the test's pump, then the
// process's event loop), or yields for a moment when it has none.
inline void TestWaitServeOnce()
{
    bool served = false;
    if (std::function<void()>* own = TestWaitThreadServer()) {
        (*own)();
        served = true;
    }
    if (TestWaitServe loop = TestWaitLoopServer(); loop && loop())
        served = true;
    if (!served)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Whether a wait serves the waiting thread's loops. A test that looks at
// work posted to its GUI thread before that work runs waits for other
// threads without serving them.
enum class WaitServing { Loop, Nothing };

// Waits until the condition holds, serving this thread's loop meanwhile;
// false when the scaled bound passed first.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kTestWait,
                      WaitServing serving = WaitServing::Loop)
{
    const auto end = std::chrono::steady_clock::now() + TestWaitMs(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return condition();
        if (serving == WaitServing::Loop)
            TestWaitServeOnce();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits until the condition holds under the lock the caller holds, woken by
// the other threads' notifications of the condition variable; false when the
// scaled bound passed first. For state that a lock guards and other threads
// change: the waiting thread's loops are not served meanwhile. It looks again
// every few milliseconds too: a condition may also read what no notification
// follows (a connection's last operation ends after the disconnect notice),
// and would otherwise sleep out its whole bound.
template <class Condition>
bool WaitNotified(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, Condition condition,
                  int timeoutMs = kTestWait)
{
    const auto end = std::chrono::steady_clock::now() + TestWaitMs(timeoutMs);
    while (!condition()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return false;
        changed.wait_for(lock, std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(5)));
    }
    return true;
}

// Lets a span pass, serving this thread's loops meanwhile: only for a test
// that checks that nothing happens within it (a stopped timer stays still, an
// answer after the end is not taken, a closed link reads nothing more). The
// span is what the test claims, not a bound, so it is not scaled; everything
// else waits for its condition with WaitUntil.
inline void LetTimePass(int ms, WaitServing serving = WaitServing::Loop)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (serving == WaitServing::Loop)
            TestWaitServeOnce();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
