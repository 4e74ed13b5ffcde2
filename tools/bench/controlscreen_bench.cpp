// A device screen of 2000 label and option objects built from its GUI
// description: the template read, then its copy bound to one device and
// refreshed from the model; per object.

#include "guiobjects/ControlObjects.h"
#include "guiobjects/DeviceControlMap.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <string>

#include "ControlScreenFixture.h"

namespace controlscreen_bench {

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CDispatchBase d;
    d.SetObjectList(kDev, List());
    {
        auto g = d.Lock();
        d.templates.Add(kDevType, List());
    }
    ObjectCreatorRegistry creators;
    RegisterControlObjects(creators);
    const std::string text = Description();
    constexpr int kRounds = 5;
    double readUs = 0, bindUs = 0, clearUs = 0;
    for (int r = 0; r < kRounds; ++r) {
        DeviceControlMap map;
        map.dispatcher = &d;
        map.SetCreators(&creators);
        const auto t0 = std::chrono::steady_clock::now();
        if (map.ParseXML(text, GUI_PARSE_TEMPLATE, 0, "") != 0 || map.GetCount() != 1) {
            std::printf("reading the description failed\n");
            return 1;
        }
        const auto t1 = std::chrono::steady_clock::now();
        CFactory screen;
        screen.CopyFrom(*map.GetScreen(0));
        screen.RetargetDevice(kDev);
        const auto t2 = std::chrono::steady_clock::now();
        if (screen.objects.size() != static_cast<size_t>(kObjects)) {
            std::printf("screen holds %zu objects\n", screen.objects.size());
            return 1;
        }
        screen.Clear();
        const auto t3 = std::chrono::steady_clock::now();
        readUs += Us(t1 - t0);
        bindUs += Us(t2 - t1);
        clearUs += Us(t3 - t2);
    }
    std::printf("screen of %d label/option objects, mean of %d rounds:\n", kObjects, kRounds);
    std::printf("  template read from the description: %8.1f ms  (%6.2f us per object)\n", readUs / kRounds / 1000,
                readUs / kRounds / kObjects);
    std::printf("  copy bound to a device + refresh:   %8.1f ms  (%6.2f us per object)\n", bindUs / kRounds / 1000,
                bindUs / kRounds / kObjects);
    std::printf("  total, description to live screen:  %8.1f ms  (%6.2f us per object)\n",
                (readUs + bindUs) / kRounds / 1000, (readUs + bindUs) / kRounds / kObjects);
    std::printf("  clearing the screen:                %8.1f ms  (%6.2f us per object)\n", clearUs / kRounds / 1000,
                clearUs / kRounds / kObjects);
    return 0;
}

} // namespace controlscreen_bench
