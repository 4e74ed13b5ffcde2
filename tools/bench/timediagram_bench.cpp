// Prints what a time diagram with 8 channels fed at 1 kHz costs per second of
// data: the values fed in, and the paints at 25 frames per second (render of
// the cached plot image plus its copy), beside drawing the same 8 polylines
// directly onto an image of the same size, in the same run.

#include "controls/CTimeDiagram2.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace timediagram_bench {

int Main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using Clock = std::chrono::steady_clock;
    constexpr int kChannels = 8;
    constexpr int kRate = 1000;  // values per channel and second
    constexpr int kFps = 25;     // paints per second
    constexpr int kSeconds = 20; // of data
    const QSize size(804, 204);  // an 800 x 200 plot

    CTimeDiagram2 d;
    d.resize(size);
    d.SetChannelCount(kChannels);
    d.SetMode(1);
    for (int c = 0; c < kChannels; ++c)
        d.SetChannel(c, QColor::fromHsv(c * 45, 255, 200), 1, -1000, 1000);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);

    // The reference: the same polylines (newest value at the right edge) on
    // the same image, smoothed, from a plain history of the values.
    std::vector<std::vector<int>> history(kChannels);
    QImage direct(size, QImage::Format_ARGB32_Premultiplied);

    double feedMs = 0, paintMs = 0, directMs = 0;
    long frames = 0;
    const int perFrame = kRate / kFps;
    long t = 0;
    for (int s = 0; s < kSeconds; ++s) {
        for (int f = 0; f < kFps; ++f) {
            auto t0 = Clock::now();
            for (int i = 0; i < perFrame; ++i, ++t)
                for (int c = 0; c < kChannels; ++c)
                    d.SetValue(c, static_cast<int>(900 * std::sin(0.01 * t + c)));
            auto t1 = Clock::now();
            target.fill(Qt::black);
            d.render(&target);
            auto t2 = Clock::now();
            for (int i = 0; i < perFrame; ++i)
                for (int c = 0; c < kChannels; ++c)
                    history[c].push_back(static_cast<int>(900 * std::sin(0.01 * (t - perFrame + i) + c)));
            auto t3 = Clock::now();
            direct.fill(Qt::white);
            {
                QPainter p(&direct);
                p.setRenderHint(QPainter::Antialiasing);
                for (int c = 0; c < kChannels; ++c) {
                    const auto& h = history[c];
                    const int n = std::min<int>(static_cast<int>(h.size()), 800);
                    QPolygonF line;
                    line.reserve(n);
                    for (int i = 0; i < n; ++i)
                        line << QPointF(2 + 800 - n + i + 0.5,
                                        2 + 200 - (h[h.size() - n + i] + 1000) * 200 / 2000 + 0.5);
                    p.setPen(QPen(QColor::fromHsv(c * 45, 255, 200), 1));
                    p.drawPolyline(line);
                }
            }
            auto t4 = Clock::now();
            feedMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
            paintMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
            directMs += std::chrono::duration<double, std::milli>(t4 - t3).count();
            ++frames;
        }
    }
    std::printf("time diagram, %d channels at %d Hz, %d paints per second, 800 x 200 plot, %d s of data\n", kChannels,
                kRate, kFps, kSeconds);
    std::printf("  feeding the values      %8.3f ms per second of data\n", feedMs / kSeconds);
    std::printf("  diagram paints          %8.3f ms per second of data (%.3f ms per paint)\n", paintMs / kSeconds,
                paintMs / frames);
    std::printf("  same polylines directly %8.3f ms per second of data (%.3f ms per paint)\n", directMs / kSeconds,
                directMs / frames);
    std::printf("  diagram / direct        %8.2f\n", paintMs / directMs);
    std::printf("  busy share of the GUI thread: %.2f %%\n", 100.0 * (feedMs + paintMs) / (1000.0 * kSeconds));
    return 0;
}

} // namespace timediagram_bench
