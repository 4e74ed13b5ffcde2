// Redraw cost of a diagram with 10 graphs of 512 points: a full render into
// its cached picture and a repaint from that picture, against plain
// QPainter::drawPolyline of the same points into an image of the same size.
#include "controls/CDiagram.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace diagram_bench {

namespace {

constexpr int Graphs = 10;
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

// Saves a picture of a diagram with three graphs on a logarithmic x axis.
int Shot(const char* path)
{
    CDiagram d;
    d.resize(640, 360);
    d.title = "Response";
    d.xcaption = "Hz";
    d.ycaption = "dB";
    const float r[4] = {10, 20000, 20, -60};
    d.SetRange(r, true);
    d.SetLogX(true);
    d.showcursors = true;
    d.xcursors[0].value = 100;
    d.xcursors[1].value = 8000;
    d.ycursors[0].value = -40;
    d.ycursors[1].value = 0;
    for (int g = 0; g < 3; ++g) {
        std::vector<DiagramPoint> pts;
        for (int i = 0; i < 200; ++i) {
            const float x = 10.0f * std::pow(2000.0f, i / 199.0f);
            const float f0 = 100.0f * std::pow(10.0f, float(g));
            const float u = std::log10(x / f0);
            pts.emplace_back(x, -10.0f * g + 12.0f * std::exp(-8 * u * u) - 6);
        }
        const int id = d.AddGraph(pts, ToQColor(HsvToRgb(g * 120.0f, 1, 0.8f)), 2, true);
        if (g == 1) {
            // Handles on the middle graph, one point labelled.
            DiagramGraph* gr = d.GetGraph(id);
            gr->points.resize(5);
            for (int i = 0; i < 5; ++i) {
                gr->points[i] = DiagramPoint(100.0f * std::pow(4.0f, float(i)), -16.0f + 4 * i);
            }
            gr->points[2].flags |= DiagramPoint::LabelX | DiagramPoint::LabelY;
            d.SetGraphLineWidth(id, 1, true);
        }
    }
    d.show();
    QApplication::processEvents();
    return d.grab().save(path) ? 0 : 1;
}

} // namespace

int Main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--shot")
        return Shot(argv[2]);

    CDiagram d;
    d.resize(Width, Height);
    const float r[4] = {10, 20000, 20, -60};
    d.SetRange(r, true);
    d.SetLogX(true);
    d.showcursors = true;
    std::vector<std::vector<DiagramPoint>> curves(Graphs);
    for (int g = 0; g < Graphs; ++g) {
        for (int i = 0; i < Points; ++i) {
            const float x = 10.0f * std::pow(2000.0f, i / float(Points - 1));
            const float y = -20 + 30 * std::sin(i * 0.02f + g) - 3.0f * g;
            curves[g].emplace_back(x, y);
        }
        d.AddGraph(curves[g], QColor::fromHsv(g * 36, 255, 220), 1, true);
    }

    QImage target(Width, Height, QImage::Format_RGB32);
    const int runs = 300;
    const double full = MicrosPer(runs, [&] {
        d.InvalidateCache();
        d.render(&target);
    });
    const double cached = MicrosPer(runs, [&] { d.render(&target); });

    // The same pixels mapped once, as a plain widget drawing its data would
    // need at least on every repaint.
    std::vector<QPolygon> lines(Graphs);
    for (int g = 0; g < Graphs; ++g)
        for (const auto& p : curves[g]) {
            PixelPoint px;
            d.ToPixel(p, px, false);
            lines[g] << QPoint(px.x, px.y);
        }
    const double plain = MicrosPer(runs, [&] {
        QPainter w(&target);
        w.fillRect(target.rect(), Qt::white);
        for (int g = 0; g < Graphs; ++g) {
            w.setPen(QPen(QColor::fromHsv(g * 36, 255, 220), 1));
            w.drawPolyline(lines[g]);
        }
    });

    std::printf("diagram %dx%d, %d graphs of %d points, logarithmic x axis, cursors shown (%d runs each)\n", Width,
                Height, Graphs, Points, runs);
    std::printf("  full render into the cache and paint : %8.1f us\n", full);
    std::printf("  repaint from the cached picture       : %8.1f us\n", cached);
    std::printf("  plain drawPolyline of the same points : %8.1f us\n", plain);
    return 0;
}

} // namespace diagram_bench
