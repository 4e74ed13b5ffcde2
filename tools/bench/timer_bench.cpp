// Lateness of the timer service: 1000 one-shot timers with delays spread over
// 1..100 ms, all served by the one timer thread. Lateness is the time from the
// due moment to the start of the action. Prints median, 99th percentile and
// maximum; asserts nothing.
#include "foundation/Timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void Round(int count, bool repeating)
{
    Timer& timer = Timer::Get();
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delay(1, 100);
    std::vector<double> lateness;
    lateness.reserve(size_t(count) * 3);
    std::mutex m;
    std::atomic<int> done{0};
    std::vector<int> owners(static_cast<size_t>(count));
    const int runsEach = repeating ? 3 : 1;

    for (int i = 0; i < count; ++i) {
        const int ms = delay(rng);
        const auto added = Clock::now();
        auto due = std::make_shared<Clock::time_point>(added + std::chrono::milliseconds(ms));
        auto runs = std::make_shared<int>(0);
        timer.Add(repeating ? -ms : ms, [&, ms, due, runs, i] {
            const auto now = Clock::now();
            {
                std::lock_guard<std::mutex> g(m);
                lateness.push_back(std::chrono::duration<double, std::milli>(now - *due).count());
            }
            // A repeating timer's next period counts from the end of its pass,
            // so the next due moment is measured from now.
            *due = Clock::now() + std::chrono::milliseconds(ms);
            if (++*runs == runsEach) {
                if (repeating)
                    timer.Remove(&owners[size_t(i)]);
                done.fetch_add(1);
            }
        }, &owners[size_t(i)]);
    }
    while (done.load() < count)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int& o : owners)
        timer.RemoveAndWait(&o);

    std::sort(lateness.begin(), lateness.end());
    auto at = [&](double q) { return lateness[std::min(lateness.size() - 1, size_t(q * double(lateness.size())))]; };
    std::printf("  %-22s %5zu runs: median %6.2f ms, p99 %6.2f ms, max %6.2f ms, min %6.2f ms\n",
                repeating ? "repeating (3 runs each)" : "one-shot", lateness.size(), at(0.5), at(0.99),
                lateness.back(), lateness.front());
}

} // namespace

int main()
{
    std::printf("Timer service: 1000 timers at 1..100 ms\n");
    for (int rep = 0; rep < 2; ++rep)
        Round(1000, false);
    Round(1000, true);
    return 0;
}
