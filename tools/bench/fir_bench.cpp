// Prints how long the FIR spectrum engine takes for the viewer's response of
// a long filter (a forward transform) and for a design of 4096 taps, with a
// direct DFT of 4096 points for comparison and the accuracy of the transform
// against that DFT.

#include "controls/engine/CFirSpectrum.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

namespace fir_bench {

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

CFirBuffer RandomBuffer(int n)
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    CFirBuffer b(96000);
    for (int i = 0; i < n; ++i)
        b.Add(d(gen));
    return b;
}

struct Times {
    double median, best;
};

// Median and best time of `rounds` forward transforms, in ms (the best one
// shows the engine on a quiet machine, the median one under the load at hand).
Times ForwardMs(const CFirBuffer& in, int rounds, float& sink)
{
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        CFirSpectrum s;
        const auto t0 = Clock::now();
        s.Forward(in);
        t.push_back(Ms(t0));
        sink += s.re.At(1);
    }
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.front()};
}

} // namespace

int Main(int, char**)
{
    float sink = 0.0f;
    const CFirBuffer in4k = RandomBuffer(4096);
    const CFirBuffer in64k = RandomBuffer(65536);

    const Times fwd4k = ForwardMs(in4k, 50, sink);
    const Times fwd64k = ForwardMs(in64k, 20, sink);

    // The direct sum, in double precision, once.
    const int n = 4096;
    std::vector<std::complex<double>> dft(n);
    auto t0 = Clock::now();
    for (int k = 0; k < n; ++k) {
        std::complex<double> sum = 0;
        for (int t = 0; t < n; ++t) {
            const double w = -2.0 * std::numbers::pi * static_cast<double>((static_cast<long>(t) * k) % n) / n;
            sum += static_cast<double>(in4k.samples[static_cast<size_t>(t)]) * std::polar(1.0, w);
        }
        dft[static_cast<size_t>(k)] = sum;
    }
    const double naive = Ms(t0);

    CFirSpectrum s;
    s.Forward(in4k);
    double worst = 0.0, peak = 0.0;
    for (int k = 0; k < n; ++k) {
        worst = std::max(worst, std::abs(std::complex<double>(s.re.At(k), s.im.At(k)) - dft[static_cast<size_t>(k)]));
        peak = std::max(peak, std::abs(dft[static_cast<size_t>(k)]));
    }

    // A design of 4096 taps from 2048 magnitudes.
    CFirBuffer mags(96000);
    for (int k = 0; k < 2048; ++k)
        mags.Add(k < 400 ? 1.0f : 0.05f);
    std::vector<double> design;
    for (int r = 0; r < 20; ++r) {
        CFirSpectrum d;
        CFirBuffer taps;
        t0 = Clock::now();
        d.DesignFromMagnitude(mags, taps);
        design.push_back(Ms(t0));
        sink += taps.At(2047);
    }
    std::sort(design.begin(), design.end());

    std::printf("Forward   4096 samples: %9.3f ms median of 50, best %.3f ms\n", fwd4k.median, fwd4k.best);
    std::printf("Forward  65536 samples: %9.3f ms median of 20, best %.3f ms (%.1f x the best 4096-point time for "
                "16 x the points)\n",
                fwd64k.median, fwd64k.best, fwd64k.best / fwd4k.best);
    std::printf("direct DFT 4096 points: %9.3f ms (double, once), %.0f x the median FFT\n", naive,
                naive / fwd4k.median);
    std::printf("FFT vs DFT at 4096: largest error %.3g, %.3g of the largest bin\n", worst, worst / peak);
    std::printf("DesignFromMagnitude 4096 taps: %9.3f ms (median of 20)\n", design[design.size() / 2]);
    std::printf("(checksum %g)\n", static_cast<double>(sink));
    return 0;
}

} // namespace fir_bench
