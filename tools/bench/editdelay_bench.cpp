// A screen of 500 delay objects following a change of the device's sample
// rate (every number, limit and step re-expressed), beside refreshing the same
// screen without a change, in one run.

#include "guiobjects/CDelayObj.h"
#include "guiobjects/CFactory.h"
#include "guiobjects/LogPos.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>

namespace editdelay_bench {

namespace {

constexpr uint32_t kDev = 7;
constexpr int kDelays = 500;
constexpr int kRounds = 20;
const uint32_t kRate = ObjectKey::Make(10, 10);

uint32_t Key(int i)
{
    return ObjectKey::Make(24, static_cast<uint16_t>(100 + i));
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    CDispatchBase d;
    auto list = std::make_unique<ObjectList>();
    for (int i = 0; i < kDelays; ++i) {
        auto o = std::make_unique<ObjectT<int>>(24, static_cast<uint16_t>(100 + i));
        o->data = {96 * (i + 1)};
        o->SetMin(0);
        o->SetMax(96000);
        o->flags = OF_READABLE | OF_WRITEABLE;
        list->AddObject(Key(i), std::move(o));
    }
    auto rate = std::make_unique<ObjectT<int>>(10, 10);
    rate->data = {96000};
    rate->flags = OF_READABLE;
    list->AddObject(kRate, std::move(rate));
    d.SetObjectList(kDev, std::move(list));

    CFactory screen;
    screen.resize(1200, 800);
    for (int i = 0; i < kDelays; ++i) {
        auto* o = new CDelayObj<int>;
        o->SetDispatcher(&d);
        CInit r(34, PackPos(ALIGN_LEFT, 10 + (i % 10) * 110, 100), PackPos(ALIGN_TOP, 10 + (i / 10) * 15, 24), "delay",
                24, static_cast<uint16_t>(100 + i));
        r.params.Add("SetIncDec", "0.1");
        o->Init(kDev, r);
        o->RegisterAll();
        screen.AddChild(o, 0);
        screen.objects.emplace_back(o->GetKey(), std::unique_ptr<CBase>(o));
    }
    auto* first = dynamic_cast<CDelayObj<int>*>(screen.objects.front().second.get());

    // The same screen refreshed without a change of rate.
    auto t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < kRounds; ++n)
        screen.Refresh();
    const double refresh = Seconds(t0) / kRounds;

    // The device switches its rate: every object hears it and re-expresses.
    t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < kRounds; ++n) {
        const std::vector<int> v{n % 2 == 0 ? 48000 : 96000};
        d.SetValue<int>(kDev, &kRate, v, DF_FORCE, nullptr);
    }
    const double follow = Seconds(t0) / kRounds;
    // After an even number of switches the rate is 96 kHz again: 96 samples show 1.00 ms.
    const bool right = first && first->GetSampleRate() == 96000.0 && first->text() == "1.00" && first->step == 9.0f;

    std::printf("%d delay objects on one screen, mean of %d rounds:\n", kDelays, kRounds);
    std::printf("  refresh without a change of rate:     %8.2f ms  (%6.2f us per object)\n", refresh * 1e3,
                refresh * 1e6 / kDelays);
    std::printf("  following a change of sample rate:    %8.2f ms  (%6.2f us per object)\n", follow * 1e3,
                follow * 1e6 / kDelays);
    std::printf("  numbers, limits and step re-expressed correctly: %s\n", right ? "yes" : "NO");
    return right ? 0 : 1;
}

} // namespace editdelay_bench
