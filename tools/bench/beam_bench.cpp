// Prints how long the beam-steering engine takes for two 64-element arrays
// (the most a line-array handler writes) against the 100 ms tick in which the
// handler's changes are published.

#include "beam/CBeamCtrl2.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace beam_bench {

int Main(int, char**)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kElements = 64;
    constexpr int kRounds = 2000;
    constexpr double kBudgetMs = 100.0;

    CBeamCtrl2 beam;
    beam.SetArrayCount(2);
    std::vector<int> delays, gains;
    double totalMs = 0.0, worstMs = 0.0;
    long checksum = 0;
    for (int r = 0; r < kRounds; ++r) {
        const auto t0 = Clock::now();
        for (int a = 0; a < 2; ++a) {
            // The sequence a handler runs on one changed value.
            beam.SetElementCount(a, kElements);
            beam.SetLength(a, kElements * 0.1f);
            beam.SetTilt(a, static_cast<float>(r % 21 - 10));
            beam.SetLevel(a, -(r % 30));
            beam.SetSpread(a, static_cast<float>(5 + r % 60));
            beam.SetMidpoint(a, r % 201 - 100);
            beam.Compute(a);
            beam.GetDelay_Samples(a, delays, 96000);
            beam.GetGains(a, gains);
            checksum += delays.back() + gains.front();
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
    }
    const double meanMs = totalMs / kRounds;
    std::printf("beam computation, 2 arrays x %d elements, %d rounds\n", kElements, kRounds);
    std::printf("  mean  %.4f ms  (%.3f %% of the %.0f ms tick)\n", meanMs, 100.0 * meanMs / kBudgetMs, kBudgetMs);
    std::printf("  worst %.4f ms  (%.3f %% of the %.0f ms tick)\n", worstMs, 100.0 * worstMs / kBudgetMs, kBudgetMs);
    std::printf("  %s (checksum %ld)\n", worstMs < kBudgetMs ? "within budget" : "OVER BUDGET", checksum);
    return worstMs < kBudgetMs ? 0 : 1;
}

} // namespace beam_bench
