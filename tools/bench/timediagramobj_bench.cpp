// 32 time diagrams sampling every 100 ms, fed at 20 Hz through the
// dispatcher: GUI-thread milliseconds per second spent delivering the values
// (down to the diagrams' latest values) beside the milliseconds per second
// spent in the diagrams themselves (their sampling ticks and their repaint),
// in the same run. The diagrams' timers run on a manual clock, so the figures
// are work done, not waiting.

#include "foundation/ManualGuiPump.h"
#include "guiobjects/CTimeDiagramObj.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace timediagramobj_bench {

namespace {

constexpr uint32_t kDev = 7;
constexpr int kDiagrams = 32;
constexpr int kFeedHz = 20;
constexpr int kPeriodMs = 100;
constexpr int kSeconds = 10;

uint32_t Key(int i)
{
    return ObjectKey::Make(48, static_cast<uint16_t>(200 + i));
}

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ManualGuiPump pump;
    CDispatchBase d;
    auto list = std::make_unique<ObjectList>();
    for (int i = 0; i < kDiagrams; ++i) {
        auto o = std::make_unique<ObjectT<int>>(48, static_cast<uint16_t>(200 + i));
        o->flags = OF_READABLE;
        o->data.assign(1, 0);
        o->SetMin(0);
        o->SetMax(1000);
        list->AddObject(Key(i), std::move(o));
    }
    d.SetObjectList(kDev, std::move(list));

    std::vector<std::unique_ptr<CTimeDiagramObj<int>>> diagrams;
    for (int i = 0; i < kDiagrams; ++i) {
        auto t = std::make_unique<CTimeDiagramObj<int>>();
        CInit r(9, LOGPOS_DEFAULT, LOGPOS_DEFAULT, "level", 48, static_cast<uint16_t>(200 + i));
        r.params.Add("TimeMode", "1");
        r.params.Add("TimerMs", std::to_string(kPeriodMs));
        t->resize(300, 120);
        t->SetDispatcher(&d);
        t->Init(kDev, r);
        t->RegisterAll();
        diagrams.push_back(std::move(t));
    }
    QImage surface(300, 120, QImage::Format_ARGB32_Premultiplied);

    Clock::duration deliver{}, diagramTime{};
    const int stepMs = 1000 / kFeedHz;
    std::vector<int> value(1);
    int elapsed = 0;
    for (int step = 0; step < kSeconds * kFeedHz; ++step) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kDiagrams; ++i) {
            value[0] = (step * 37 + i * 101) % 1000;
            const uint32_t key = Key(i);
            d.SetValue<int>(kDev, &key, value, DF_FORCE, nullptr);
        }
        const auto t1 = Clock::now();
        pump.AdvanceTime(stepMs);
        elapsed += stepMs;
        // A sample came every period: the screen repaints each diagram then.
        if (elapsed % kPeriodMs == 0)
            for (auto& t : diagrams) {
                QPainter p(&surface);
                t->render(&p);
            }
        const auto t2 = Clock::now();
        deliver += t1 - t0;
        diagramTime += t2 - t1;
    }
    const size_t samples = diagrams.front()->GetChannel(0)->points.size();

    std::printf("timediagramobj_bench: %d time diagrams, %d ms period, fed at %d Hz for %d s (%zu samples each)\n",
                kDiagrams, kPeriodMs, kFeedHz, kSeconds, samples);
    std::printf("  delivering through the dispatcher:      %8.2f ms of GUI thread per second\n",
                Ms(deliver) / kSeconds);
    std::printf("  in the diagrams (sampling and repaint): %8.2f ms of GUI thread per second\n",
                Ms(diagramTime) / kSeconds);
    return 0;
}

} // namespace timediagramobj_bench
