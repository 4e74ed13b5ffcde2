// One 2000-object template of label and option objects cloned for 64
// devices (per screen), beside reading the same description for one device
// in the same run, and clearing a 2000-object screen.

#include "guiobjects/ControlObjects.h"
#include "guiobjects/DeviceControlMap.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ControlScreenFixture.h"

namespace {
constexpr int kDevices = 64;
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CDispatchBase d;
    for (int i = 0; i < kDevices; ++i)
        d.SetObjectList(kDev + static_cast<uint32_t>(i), List());
    {
        auto g = d.Lock();
        d.templates.Add(kDevType, List());
    }
    ObjectCreatorRegistry creators;
    RegisterControlObjects(creators);
    const std::string text = Description();

    // Reading the description for one device: template read, copy, bind.
    const auto r0 = std::chrono::steady_clock::now();
    DeviceControlMap one;
    one.dispatcher = &d;
    one.SetCreators(&creators);
    if (one.ParseXML(text, GUI_PARSE_TEMPLATE, 0, "") != 0 || one.GetCount() != 1) {
        std::printf("reading the description failed\n");
        return 1;
    }
    CFactory single;
    single.CopyFrom(*one.GetScreen(0));
    single.RetargetDevice(kDev);
    const double readUs = Us(std::chrono::steady_clock::now() - r0);

    // The same template cloned for every device.
    std::vector<std::unique_ptr<CFactory>> screens;
    const auto c0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kDevices; ++i) {
        auto s = std::make_unique<CFactory>();
        s->CopyFrom(*one.GetScreen(0));
        s->RetargetDevice(kDev + static_cast<uint32_t>(i));
        screens.push_back(std::move(s));
    }
    const double cloneUs = Us(std::chrono::steady_clock::now() - c0);
    for (const auto& s : screens)
        if (s->objects.size() != static_cast<size_t>(kObjects)) {
            std::printf("a screen holds %zu objects\n", s->objects.size());
            return 1;
        }
    const auto k0 = std::chrono::steady_clock::now();
    for (auto& s : screens)
        s->Clear();
    const double clearUs = Us(std::chrono::steady_clock::now() - k0);

    std::printf("template of %d label/option objects:\n", kObjects);
    std::printf("  read from the description for one device: %8.1f ms\n", readUs / 1000);
    std::printf("  cloned and bound for %d devices:          %8.1f ms  (%.1f ms per screen, %.2f us per object)\n",
                kDevices, cloneUs / 1000, cloneUs / kDevices / 1000, cloneUs / kDevices / kObjects);
    std::printf("  clearing a screen:                         %8.1f ms per screen  (%.2f us per object)\n",
                clearUs / kDevices / 1000, clearUs / kDevices / kObjects);
    return 0;
}
