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

namespace {

constexpr int kObjects = 2000;
constexpr int kDevType = 112;
constexpr uint32_t kDev = 7;
constexpr int kDevices = 64;

std::unique_ptr<ObjectList> List()
{
    auto l = std::make_unique<ObjectList>();
    l->type = kDevType;
    for (int sid = 0; sid < 40; ++sid) {
        auto o = std::make_unique<ObjectT<int>>(3, static_cast<uint16_t>(sid));
        o->dtype = static_cast<uint16_t>(sid % 5);
        o->data = {sid * 7};
        o->flags = OF_READABLE | OF_WRITEABLE;
        l->AddObject(ObjectKey::Make(3, static_cast<uint16_t>(sid)), std::move(o));
    }
    return l;
}

std::string Description()
{
    std::string text = "<?xml version=\"1.0\"?>\n<root><guilist><desc>bench</desc><head><deviceinfo><type>" +
                       std::to_string(kDevType) +
                       "</type><name>big</name><guityp>DEVGUI</guityp>"
                       "<usermode>user</usermode></deviceinfo></head><body>\n";
    for (int c = 0; c < kObjects; ++c) {
        const bool option = c % 4 == 0;
        text += std::string("<control type=\"") + (option ? "BUTTONOPTION" : "LABEL") + "\" id=\"3\" sid=\"" +
                std::to_string(c % 40) + "\" name=\"Control " + std::to_string(c) + "\"><left a=\"" +
                std::to_string(c % 40 * 30) + "\" size=\"28\"/><top a=\"" + std::to_string(c / 40 * 22) +
                "\" size=\"20\"/><param>" + (option ? "<SetValue>1</SetValue><SetLabel>On</SetLabel>" : "") +
                "<SetMax>100</SetMax><SetMin>-100</SetMin></param></control>\n";
    }
    return text + "</body></guilist></root>\n";
}

double Us(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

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
