// Prints how long the beam-steering view's level map takes for two arrays of
// 16 elements at 400 x 300 cells: rows spread over worker threads against the
// same computation on one thread, in the same run, and whether both maps agree.

#include "beam/BeamLevelMap.h"
#include "beam/CBeamCtrl2.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace beammap_bench {

namespace {

double TimeMs(BeamLevelMap& map, int threads, int rounds)
{
    using Clock = std::chrono::steady_clock;
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        map.ComputeRows(threads);
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return best;
}

} // namespace

int Main(int, char**)
{
    constexpr int kWidth = 400, kHeight = 300, kRounds = 5;
    CBeamCtrl2 engine;
    engine.SetArrayCount(2);
    for (int i = 0; i < 2; ++i) {
        engine.SetElementCount(i, 16);
        engine.SetLength(i, 1.6f);
        engine.SetFrequency(i, 2000.0f);
        engine.SetSpread(i, 20.0f);
    }
    engine.SetTilt(0, -8.0f);
    engine.SetPositionX(1, 14.0f);
    engine.SetAngle(1, 180.0f);
    engine.SetRefPoint(1, 14.0f, 10.0f);
    engine.Update();
    const std::vector<BeamArray> arrays{*engine.GetArray(0), *engine.GetArray(1)};

    const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    BeamLevelMap single, parallel;
    single.Setup(arrays, 15.0f, 8.0f, kWidth, kHeight);
    parallel.Setup(arrays, 15.0f, 8.0f, kWidth, kHeight);
    const double oneMs = TimeMs(single, 1, kRounds);
    const double parMs = TimeMs(parallel, threads, kRounds);
    std::printf("level map, 2 arrays x 16 elements, %d x %d cells (best of %d)\n", kWidth, kHeight, kRounds);
    std::printf("  one thread:      %8.2f ms\n", oneMs);
    std::printf("  %2d row workers:  %8.2f ms  (speed-up %.2fx)\n", threads, parMs, oneMs / parMs);
    std::printf("  maps identical:  %s\n", single.Pixels() == parallel.Pixels() ? "yes" : "NO");
    return single.Pixels() == parallel.Pixels() ? 0 : 1;
}

} // namespace beammap_bench
