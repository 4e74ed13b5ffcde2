// The crossover display's computation: 8 slopes of 512 points and their sum
// recomputed through the diagram, against a plain loop evaluating the same
// polynomials into arrays, in the same run.
#include "controls/XOverDiagram.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace xoverdiagram_bench {

namespace {

constexpr int Slopes = 8;
constexpr int Points = 512;

double MicrosPer(int runs, const std::function<void()>& fn)
{
    fn(); // warm up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        fn();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / runs;
}

} // namespace

int Main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    using namespace slopemag;
    const int types[Slopes] = {BWHP48, BSTP48, LRBSHP24, LRBWTP24, LRHP48, BSTP24, HMHP48, BWTP18};
    const float corners[Slopes] = {40, 16000, 80, 2500, 120, 6000, 30, 12000};
    XOverDiagram d(256);
    d.SetPointCount(Points);
    d.AddFilter(FilterDiagramBase::SUMMATION, 0, 0, 0, Qt::white, Qt::white, true, -1);
    for (int i = 0; i < Slopes; ++i)
        d.AddFilter(types[i], corners[i], 0, 1, Qt::red, Qt::blue, true, -1);

    const int runs = 1000;
    const double through = MicrosPer(runs, [&] { d.RecomputeAll(false); });

    std::vector<float> grid(Points);
    for (int i = 0; i < Points; ++i)
        grid[i] = d.GetGraph(0)->points[i].x;
    std::vector<std::vector<DiagramPoint>> curves(Slopes, std::vector<DiagramPoint>(Points));
    for (auto& c : curves)
        for (int i = 0; i < Points; ++i)
            c[i].x = grid[i];
    std::vector<float> sum(Points);
    const double plain = MicrosPer(runs, [&] {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int s = 0; s < Slopes; ++s) {
            for (auto& p : curves[s])
                p.y = 0.0f;
            AddSlopeResponse(types[s], corners[s], curves[s].data(), Points);
            for (int i = 0; i < Points; ++i)
                sum[i] += curves[s][i].y;
        }
    });
    volatile float sink = sum[Points / 2];
    (void)sink;

    std::printf("crossover display: %d slopes of %d points and their summation (%d runs)\n", Slopes, Points, runs);
    std::printf("  recomputed through the diagram              : %8.1f us\n", through);
    std::printf("  plain loop of the same polynomials to arrays: %8.1f us\n", plain);
    return 0;
}

} // namespace xoverdiagram_bench
