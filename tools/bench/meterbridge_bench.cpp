// 64 meter bridges (448 meters) fed at 10 Hz: GUI-thread milliseconds per
// second spent delivering the values through the dispatcher (down to the
// meters' state) beside the milliseconds per second spent painting the
// bridges, in the same run; and the paint cost of one bridge. Also the cost of
// building the bridges: time and peak heap beside the bytes of the pixels the
// laid-out bridges show.

#include "guiobjects/CMeterBridgeObj.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace meterbridge_bench {

namespace {

constexpr uint32_t kDev = 7;
constexpr int kBridges = 64;
constexpr int kRateHz = 10;
constexpr int kSeconds = 5;

uint32_t Key(int i)
{
    return ObjectKey::Make(48, static_cast<uint16_t>(100 + i));
}

using Clock = std::chrono::steady_clock;

// Bytes of heap in use: small blocks and mapped ones.
double HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}
double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CDispatchBase d;
    auto list = std::make_unique<ObjectList>();
    for (int i = 0; i < kBridges; ++i) {
        auto o = std::make_unique<ObjectT<int>>(48, static_cast<uint16_t>(100 + i));
        o->SetDtype(DT_GAIN);
        o->flags = OF_READABLE;
        o->data.assign(6, -600);
        o->SetMin(-600);
        o->SetMax(100);
        list->AddObject(Key(i), std::move(o));
    }
    d.SetObjectList(kDev, std::move(list));

    std::vector<std::unique_ptr<CMeterBridgeObj<spec_dataobj::gain>>> bridges;
    // Every bridge paints into a window-sized surface of its own, as the screen would.
    QImage surface(150, 220, QImage::Format_ARGB32_Premultiplied);
    const double heap0 = HeapBytes();
    double peak = 0;
    const auto b0 = Clock::now();
    for (int i = 0; i < kBridges; ++i) {
        auto b = std::make_unique<CMeterBridgeObj<spec_dataobj::gain>>();
        CInit r(30, LOGPOS_DEFAULT, LOGPOS_DEFAULT, "bridge", 48, 100 + i);
        r.params.Add("Steps", "10,0,-3,-6,-10,-20,-30,-40,-60");
        b->SetDispatcher(&d);
        b->Init(kDev, r);
        b->RegisterAll();
        b->resize(150, 220);
        bridges.push_back(std::move(b));
    }
    peak = std::max(peak, HeapBytes() - heap0);
    // The first paint lays every bridge out.
    for (auto& b : bridges) {
        QPainter p(&surface);
        b->render(&p);
    }
    peak = std::max(peak, HeapBytes() - heap0);
    const double buildMs = Ms(Clock::now() - b0);
    // What the laid-out bridges show: every meter's own pixels, 4 bytes each.
    double pixelBytes = 0;
    for (auto& b : bridges) {
        MeterBridge& bridge = *b;
        pixelBytes += 4.0 * bridge.Scale().width() * bridge.Scale().height();
        for (int m = 0; m < bridge.GetLevelCount(); ++m)
            pixelBytes += 4.0 * bridge.Level(m).width() * bridge.Level(m).height();
    }

    Clock::duration deliver{}, paint{};
    int frames = 0;
    std::vector<int> values(6);
    for (int s = 0; s < kSeconds; ++s) {
        for (int f = 0; f < kRateHz; ++f, ++frames) {
            const auto t0 = Clock::now();
            for (int i = 0; i < kBridges; ++i) {
                for (int m = 0; m < 6; ++m)
                    values[static_cast<size_t>(m)] = -600 + (frames * 37 + i * 11 + m * 53) % 700;
                const uint32_t key = Key(i);
                d.SetValue<int>(kDev, &key, values, DF_FORCE, nullptr);
            }
            const auto t1 = Clock::now();
            for (auto& b : bridges) {
                QPainter p(&surface);
                b->render(&p);
            }
            const auto t2 = Clock::now();
            deliver += t1 - t0;
            paint += t2 - t1;
        }
    }
    // One bridge alone, many times.
    constexpr int kOne = 2000;
    const auto o0 = Clock::now();
    for (int n = 0; n < kOne; ++n) {
        QPainter p(&surface);
        bridges[static_cast<size_t>(n % kBridges)]->render(&p);
    }
    const double one = Ms(Clock::now() - o0) / kOne;

    std::printf("meterbridge_bench: %d bridges (%d meters) fed at %d Hz for %d s\n", kBridges, kBridges * 7, kRateHz,
                kSeconds);
    std::printf("  delivering through the dispatcher: %8.2f ms of GUI thread per second\n", Ms(deliver) / kSeconds);
    std::printf("  painting every bridge per frame:   %8.2f ms of GUI thread per second\n", Ms(paint) / kSeconds);
    std::printf("  paint cost of one bridge:          %8.3f ms\n", one);
    std::printf("  building, laying out, first paint:   %6.1f ms; peak heap %.1f MB beside the bridges' pixels %.1f MB\n",
                buildMs, peak / (1024 * 1024), pixelBytes / (1024 * 1024));
    return 0;
}

} // namespace meterbridge_bench
