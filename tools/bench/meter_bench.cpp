// Prints what a meter bridge of 64 level meters costs per frame when every
// meter gets a new value ten times a second: the meters' paint (cached striped
// gradient, marks and value text) beside painting the same 64 bars as plain
// filled rectangles, in the same run.

#include "controls/CMeter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace meter_bench {

int Main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using Clock = std::chrono::steady_clock;
    constexpr int kMeters = 64;
    constexpr int kFrames = 600; // a minute at 10 Hz
    constexpr int kW = 18, kH = 160;

    QWidget bridge;
    bridge.resize(kMeters * (kW + 2), kH);
    std::vector<CMeter*> meters;
    for (int i = 0; i < kMeters; ++i) {
        auto* m = new CMeter(-60.0, 0.0, true, false, &bridge);
        m->setGeometry(i * (kW + 2), 0, kW, kH);
        m->marks.clear();
        for (double v : {-48.0, -24.0, -12.0, -6.0, 0.0})
            m->marks.emplace_back(v, "", QColor(255, 255, 0));
        m->RefreshLayout();
        meters.push_back(m);
    }
    QImage target(bridge.size(), QImage::Format_ARGB32_Premultiplied);
    QImage plain(bridge.size(), QImage::Format_ARGB32_Premultiplied);

    double meterMs = 0, plainMs = 0;
    for (int f = 0; f < kFrames; ++f) {
        std::vector<double> values(kMeters);
        for (int i = 0; i < kMeters; ++i)
            values[i] = -60.0 + 60.0 * (0.5 + 0.5 * std::sin(0.3 * f + i));
        auto t0 = Clock::now();
        for (int i = 0; i < kMeters; ++i)
            meters[i]->SetValue(values[i]);
        target.fill(Qt::black);
        bridge.render(&target);
        auto t1 = Clock::now();
        plain.fill(Qt::black);
        {
            QPainter p(&plain);
            p.setRenderHint(QPainter::Antialiasing);
            for (int i = 0; i < kMeters; ++i) {
                const int fh = static_cast<int>(kH * (values[i] + 60.0) / 60.0);
                p.fillRect(i * (kW + 2), 0, kW, kH - fh, QColor(200, 200, 200));
                p.fillRect(i * (kW + 2), kH - fh, kW, fh, QColor(0, 160, 0));
            }
        }
        auto t2 = Clock::now();
        meterMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        plainMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    std::printf("meter bridge, %d vertical meters %d x %d with 5 marks and value texts, %d frames at 10 Hz\n", kMeters,
                kW, kH, kFrames);
    std::printf("  meters (values set and painted)  %7.3f ms per frame\n", meterMs / kFrames);
    std::printf("  the same bars as filled rects    %7.3f ms per frame\n", plainMs / kFrames);
    std::printf("  meters / plain                   %7.2f\n", meterMs / plainMs);
    std::printf("  share of the 100 ms frame        %7.2f %%\n", meterMs / kFrames);
    return 0;
}

} // namespace meter_bench
