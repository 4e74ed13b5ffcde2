// Value changes dispatched per second with the main window subscribed to
// every value of every device, beside the same run without it: the main
// window's handler must dismiss device values at once, also when they come
// from a transport thread. Prints its figures; asserts nothing.
#include "ProgramBench.h"
#include "app/Orvilla3.h"
#include "foundation/ui/QtGuiThread.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace dispatch_main_bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kDev = 5;
constexpr int kChanges = 400000;

// The device's handler: subscribed to every object of its device, as in the
// program (without it the device has no subscribers and nothing is delivered).
class HandlerStandIn : public CDispatchObject0, public CDispatchObject<int> {
public:
    HandlerStandIn() : CDispatchObject<int>(this) {}
    ~HandlerStandIn() override { StopDispatch(); }
    void OnDispatch(uint32_t, ObjectT<int>&, uint32_t) override { ++count; }
    std::atomic<long long> count{0};
};

std::unique_ptr<ObjectList> Objects()
{
    auto list = std::make_unique<ObjectList>();
    for (std::uint16_t sid = 0; sid < 16; ++sid) {
        auto o = std::make_unique<ObjectT<int>>(std::uint16_t(3), sid);
        o->flags = OF_READABLE | OF_WRITEABLE;
        o->SetMin(-(1 << 30));
        o->SetMax(1 << 30);
        o->data = {0};
        list->AddObject(ObjectKey::Make(3, sid), std::move(o));
    }
    return list;
}

// Changes per second of n value changes spread over the 16 objects.
double Rate(CDispatchBase& d, int n)
{
    const auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        const std::uint32_t key = ObjectKey::Make(3, static_cast<std::uint16_t>(i & 15));
        d.SetValueAt(kDev, &key, i, 0, 0, nullptr);
    }
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    return n / s;
}

double RateOnThread(CDispatchBase& d, int n)
{
    double r = 0;
    std::thread t([&] { r = Rate(d, n); });
    t.join();
    return r;
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtGuiThread gui;
    bench::SilentPrompts prompts;
    Orvilla3 main(prompts);
    CDispatchBase& d = main.System().GetDispatcher();
    d.SetObjectList(kDev, Objects());
    HandlerStandIn handler;
    handler.AddSubscription(kDev, 65535, 65535);
    handler.SetDispatcher(&d);
    Rate(d, kChanges / 10); // warm-up

    // Rounds alternate between the two set-ups; the best of each is kept, so
    // a busy moment of the machine does not decide the comparison.
    double plainGui = 0, plainThread = 0, mainGui = 0, mainThread = 0, emptyGui = 0, emptyThread = 0;
    for (int round = 0; round < 5; ++round) {
        plainGui = std::max(plainGui, Rate(d, kChanges));
        plainThread = std::max(plainThread, RateOnThread(d, kChanges));
        main.Signals().AddSubscription(DISPATCH_ALL_DEVICES, 65535, 65535);
        main.Signals().SetDispatcher(&d);
        mainGui = std::max(mainGui, Rate(d, kChanges));
        mainThread = std::max(mainThread, RateOnThread(d, kChanges));
        main.Signals().Unsubscribe(DISPATCH_ALL_DEVICES, 65535, 65535);
        // The floor: a subscriber to every value that does nothing at all.
        HandlerStandIn empty;
        empty.AddSubscription(DISPATCH_ALL_DEVICES, 65535, 65535);
        empty.SetDispatcher(&d);
        emptyGui = std::max(emptyGui, Rate(d, kChanges));
        emptyThread = std::max(emptyThread, RateOnThread(d, kChanges));
    }

    std::printf("value changes dispatched per second (%d changes over 16 int objects of one device, its handler "
                "subscribed; %lld deliveries to it)\n",
                kChanges, handler.count.load());
    std::printf("  %-17s %14s %16s %22s\n", "", "without", "main window", "counting subscriber");
    std::printf("  %-17s %14.0f %16.0f %22.0f\n", "GUI thread", plainGui, mainGui, emptyGui);
    std::printf("  %-17s %14.0f %16.0f %22.0f\n", "transport thread", plainThread, mainThread, emptyThread);
    return 0;
}

} // namespace dispatch_main_bench
