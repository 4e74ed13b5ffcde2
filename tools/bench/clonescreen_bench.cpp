// One 2000-object template of label and option objects cloned for 64
// devices, beside reading the same description for one device in the same
// run: time and heap per control; clearing the cloned screens one by one
// beside clearing a screen that is the only one (medians of as many
// samples each); and a system of those 64 devices
// closed at once (every screen destroyed) beside the sum of the single clears.
//
//   clonescreen_bench [devices]

#include "guiobjects/ControlObjects.h"
#include "guiobjects/DeviceControlMap.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QApplication>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ControlScreenFixture.h"

namespace clonescreen_bench {

namespace {

using Clock = std::chrono::steady_clock;

// Bytes of heap in use: small blocks and mapped ones.
double HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

double PeakRssMb()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

using Screens = std::vector<std::pair<int, std::unique_ptr<CFactory>>>;

// The template cloned and bound once per device; the time it took.
double CloneAll(const CFactory& tmpl, int devices, Screens& out)
{
    const auto t0 = Clock::now();
    for (int i = 0; i < devices; ++i) {
        auto s = std::make_unique<CFactory>();
        s->CopyFrom(tmpl);
        s->RetargetDevice(kDev + static_cast<uint32_t>(i));
        out.emplace_back(static_cast<int>(kDev) + i, std::move(s));
    }
    return Us(Clock::now() - t0);
}

} // namespace

int Main(int argc, char** argv)
{
    const int devices = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    CDispatchBase d;
    for (int i = 0; i < devices; ++i)
        d.SetObjectList(kDev + static_cast<uint32_t>(i), List());
    {
        auto g = d.Lock();
        d.templates.Add(kDevType, List());
    }
    ObjectCreatorRegistry creators;
    RegisterControlObjects(creators);
    const std::string text = Description();

    // A first reading pays the process's one-time costs (fonts, styles), which
    // would flatter the ratios below; it is not counted.
    {
        DeviceControlMap warm;
        warm.dispatcher = &d;
        warm.SetCreators(&creators);
        if (warm.ParseXML(text, GUI_PARSE_TEMPLATE, 0, "") == 0 && warm.GetCount() == 1) {
            CFactory s;
            s.CopyFrom(*warm.GetScreen(0));
            s.RetargetDevice(kDev);
        }
    }
    // Reading the description for one device: template read, copy, bind.
    const auto r0 = Clock::now();
    DeviceControlMap one;
    one.dispatcher = &d;
    one.SetCreators(&creators);
    if (one.ParseXML(text, GUI_PARSE_TEMPLATE, 0, "") != 0 || one.GetCount() != 1) {
        std::printf("reading the description failed\n");
        return 1;
    }
    const CFactory& tmpl = *one.GetScreen(0);
    auto single = std::make_unique<CFactory>();
    single->CopyFrom(tmpl);
    single->RetargetDevice(kDev);
    const double readUs = Us(Clock::now() - r0);
    if (single->objects.size() != static_cast<size_t>(kObjects)) {
        std::printf("the screen holds %zu objects\n", single->objects.size());
        return 1;
    }
    single.reset();
    // The baseline: a screen cleared while it is the only one, sampled as
    // often as the cloned screens below are cleared, so that a median is
    // set against a median of as many samples (one sample against a mean
    // read anywhere from 1x to 12x). Every clear, here and below, starts
    // with no posted events pending: a screen's polish requests are
    // delivered before the clock runs, not charged to whichever clear
    // comes first.
    std::vector<double> singleClears;
    for (int i = 0; i < devices; ++i) {
        auto alone = std::make_unique<CFactory>();
        alone->CopyFrom(tmpl);
        alone->RetargetDevice(kDev);
        QCoreApplication::sendPostedEvents();
        const auto s0 = Clock::now();
        alone->Clear();
        singleClears.push_back(Us(Clock::now() - s0));
    }
    std::sort(singleClears.begin(), singleClears.end());
    const double singleClearUs = singleClears[singleClears.size() / 2];

    // The same template cloned for every device.
    Screens screens;
    const double heap0 = HeapBytes();
    const double cloneUs = CloneAll(tmpl, devices, screens);
    const double heapPerControl = (HeapBytes() - heap0) / (static_cast<double>(devices) * kObjects);
    for (const auto& [id, s] : screens)
        if (s->objects.size() != static_cast<size_t>(kObjects)) {
            std::printf("a screen holds %zu objects\n", s->objects.size());
            return 1;
        }

    // Each cloned screen cleared on its own.
    QCoreApplication::sendPostedEvents();
    double clearSumUs = 0;
    std::vector<double> clears;
    for (auto& [id, s] : screens) {
        const auto k0 = Clock::now();
        s->Clear();
        const double us = Us(Clock::now() - k0);
        clearSumUs += us;
        clears.push_back(us);
    }
    std::sort(clears.begin(), clears.end());
    screens.clear();

    // The system closed: the screens cloned again, then all destroyed at once
    // with the devices' subscription records.
    CloneAll(tmpl, devices, screens);
    const auto x0 = Clock::now();
    screens.clear();
    for (int i = 0; i < devices; ++i)
        d.RemoveDeviceSubscriptions(kDev + static_cast<uint32_t>(i));
    const double closeUs = Us(Clock::now() - x0);

    const double perObj = static_cast<double>(kObjects);
    std::printf("clonescreen_bench: a template of %d label/option objects, %d devices\n", kObjects, devices);
    std::printf("  read from the description for one device: %9.1f ms  (%7.2f us per object)\n", readUs / 1000,
                readUs / perObj);
    std::printf("  cloned and bound, per screen:              %9.1f ms  (%7.2f us per object, %.2fx the read)\n",
                cloneUs / devices / 1000, cloneUs / devices / perObj, cloneUs / devices / readUs);
    std::printf("  heap per control after cloning:            %9.1f kB  (%d controls on %d screens; peak RSS %.0f MB)\n",
                heapPerControl / 1024, devices * kObjects, devices, PeakRssMb());
    const double clearMedianUs = clears[clears.size() / 2];
    std::printf("  clearing a screen that is the only one:    %9.1f ms  (%7.2f us per object; median of %d, "
                "slowest %.2f)\n",
                singleClearUs / 1000, singleClearUs / perObj, devices, singleClears.back() / perObj);
    std::printf("  clearing one of %3d cloned screens:        %9.1f ms  (%7.2f us per object; median of %d, "
                "slowest %.2f, mean %.2f)\n",
                devices, clearMedianUs / 1000, clearMedianUs / perObj, devices, clears.back() / perObj,
                clearSumUs / devices / perObj);
    std::printf("  clear among the clones / clear alone:      %9.2fx (median against median)\n",
                singleClearUs > 0 ? clearMedianUs / singleClearUs : 0.0);
    std::printf("  closing the system of %d screens at once:  %9.1f ms  (sum of the single clears %.1f ms)\n", devices,
                closeUs / 1000, clearSumUs / 1000);
    return 0;
}

} // namespace clonescreen_bench
