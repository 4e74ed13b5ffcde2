// The equaliser display's computation: 16 bands of 512 points and their sum
// recomputed through the diagram, against a plain loop evaluating the same
// band formulas into arrays; and the cost of one step of a handle drag
// (handle rules, recomputation of the band and the sum, full redraw).
#include "controls/IIRDiagram.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace eqdiagram_bench {

namespace {

constexpr int Bands = 16;
constexpr int Points = 512;
constexpr int Width = 800;
constexpr int Height = 400;

double MicrosPer(int runs, const std::function<void()>& fn)
{
    fn(); // warm up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        fn();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / runs;
}

struct BandSpec {
    int type;
    float f, g, q;
};

std::vector<BandSpec> MakeBands()
{
    const int types[] = {bandmag::IIR_PEAKEQ,    bandmag::IIR_HP2O,   bandmag::IIR_TP2O,   bandmag::IIR_HISHELV,
                         bandmag::IIR_LOSHELV,   bandmag::IIR_HP1O,   bandmag::IIR_TP1O,   bandmag::IIR_HISHELV_Q,
                         bandmag::IIR_LOSHELV_Q, bandmag::IIR_NOTCH,  bandmag::IIR_PEAKEQ, bandmag::IIR_BANDPASS,
                         bandmag::IIR_NOTCHOO,   bandmag::IIR_PEAKEQ, bandmag::IIR_GAIN,   bandmag::IIR_PEAKEQ};
    std::vector<BandSpec> b;
    for (int i = 0; i < Bands; ++i)
        b.push_back({types[i], 20.0f * std::pow(1.5f, float(i)), float(i % 7) - 3.0f, 0.7f + 0.3f * i});
    return b;
}

} // namespace

int Main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const std::vector<BandSpec> bands = MakeBands();
    IIRDiagram d(256);
    d.resize(Width, Height);
    d.DiagramAxes::SetLogX(true);
    d.SetPointCount(Points);
    d.AddFilter(FilterDiagramBase::SUMMATION, 0, 0, 0, Qt::white, Qt::white, true, -1, false);
    std::vector<int> ids;
    for (const BandSpec& b : bands)
        ids.push_back(d.AddFilter(b.type, b.f, b.g, b.q, Qt::red, Qt::blue, true, -1, true));

    const int runs = 400;
    const double through = MicrosPer(runs, [&] { d.RecomputeAll(false); });

    // The plain loop: the same grid, the same formulas, arrays of floats.
    std::vector<float> grid(Points);
    for (int i = 0; i < Points; ++i)
        grid[i] = d.GetGraph(0)->points[i].x;
    std::vector<std::vector<float>> curves(Bands, std::vector<float>(Points));
    std::vector<float> sum(Points);
    const double plain = MicrosPer(runs, [&] {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int b = 0; b < Bands; ++b) {
            bandmag::BandShape s;
            s.Prepare(bands[b].type, bands[b].f, bands[b].g, bands[b].q);
            float* c = curves[b].data();
            for (int i = 0; i < Points; ++i) {
                c[i] = s.Db(grid[i]);
                sum[i] += c[i];
            }
        }
    });
    // Keep the plain results alive.
    volatile float sink = sum[Points / 2];
    (void)sink;

    // One drag step: the handle rules, the band and the sum recomputed, the
    // picture rendered anew.
    d.autorecompute = true;
    QImage target(Width, Height, QImage::Format_RGB32);
    const int drag = d.FindGraph(ids[0]);
    int step = 0;
    const double dragstep = MicrosPer(200, [&] {
        DiagramGraph* r = d.GetGraph(ids[0]);
        const DiagramPoint previous = r->points[0];
        r->points[0].x = 500.0f + float(step % 100) * 10.0f;
        r->points[0].y = float(step % 20) - 10.0f;
        ++step;
        d.OnParamChanged(drag, 0, &previous, CDiagram::K_MOUSELEFT);
        d.render(&target);
    });
    const double redraw = MicrosPer(200, [&] {
        d.InvalidateCache();
        d.render(&target);
    });

    std::printf("equaliser display: %d bands of %d points and their summation (%d runs)\n", Bands, Points, runs);
    std::printf("  recomputed through the diagram             : %8.1f us\n", through);
    std::printf("  plain loop of the same formulas into arrays: %8.1f us\n", plain);
    std::printf("drag of one handle on a %dx%d diagram with %d curves\n", Width, Height, Bands + 1);
    std::printf("  one step (rules, band + sum, full redraw)  : %8.1f us\n", dragstep);
    std::printf("  a full redraw alone                        : %8.1f us\n", redraw);
    return 0;
}

} // namespace eqdiagram_bench
