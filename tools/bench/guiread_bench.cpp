// Reading GUI descriptions into template screens: 50 screens of 200 controls
// each, beside pugixml parsing the same text alone.

#include "guiobjects/CBaseT.h"
#include "guiobjects/DeviceControlMap.h"
#include "guiobjects/ObjectTypeMap.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QApplication>
#include <QLabel>

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <string>

namespace guiread_bench {

namespace {

constexpr int kScreens = 50;
constexpr int kControls = 200;
constexpr int kDevType = 112;

// The cost of an object class's own construction is not what is measured.
class BenchObj : public CBaseT<QLabel> {
public:
    CBase* Clone() override
    {
        auto* o = new BenchObj;
        o->CopyFrom(*this);
        return o;
    }
};

std::string Fixture()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n";
    for (int s = 0; s < kScreens; ++s) {
        text += "<guilist><desc>bench</desc><head><deviceinfo><type>" + std::to_string(kDevType) +
                "</type><name>screen" + std::to_string(s) +
                "</name><guityp>DEVGUI</guityp><usermode>user</usermode></deviceinfo></head><body>\n";
        for (int c = 0; c < kControls; ++c) {
            const int sid = c % 40;
            text += "<control type=\"" + std::string(c % 3 ? "LABEL" : "EDIT") + "\" id=\"3\" sid=\"" +
                    std::to_string(sid) + "\" name=\"Control " + std::to_string(c) + "\"><left a=\"" +
                    std::to_string(c % 20 * 40) + "\" size=\"38\"/><top a=\"" + std::to_string(c / 20 * 24) +
                    "\" size=\"22\"/><param><Unit>dB</Unit><Color>ltblue</Color><AddVal>0/Off/</AddVal>"
                    "<AddVal>1/On/</AddVal></param></control>\n";
        }
        text += "</body></guilist>\n";
    }
    return text + "</root>\n";
}

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const std::string text = Fixture();

    CDispatchBase d;
    ObjectList& list = d.templates.Add(kDevType);
    for (uint16_t sid = 0; sid < 40; ++sid)
        list.AddObject(ObjectKey::Make(3, sid), std::make_unique<ObjectT<int>>(3, sid));
    ObjectCreatorRegistry creators;
    creators.RegisterAll(OT_LABEL, [] { return new BenchObj; });
    creators.RegisterAll(OT_EDIT, [] { return new BenchObj; });

    constexpr int kRounds = 3;
    double parseBest = 1e300, readBest = 1e300;
    size_t objects = 0;
    for (int r = 0; r < kRounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        {
            pugi::xml_document doc;
            doc.load_buffer(text.data(), text.size());
            parseBest = std::min(parseBest, Ms(std::chrono::steady_clock::now() - t0));
        }
        DeviceControlMap map;
        map.dispatcher = &d;
        map.SetCreators(&creators);
        t0 = std::chrono::steady_clock::now();
        if (map.ParseXML(text, GUI_PARSE_TEMPLATE, 0, "") != 0) {
            std::printf("guiread_bench: the fixture did not read\n");
            return 1;
        }
        readBest = std::min(readBest, Ms(std::chrono::steady_clock::now() - t0));
        objects = 0;
        for (int i = 0; i < map.GetCount(); ++i)
            objects += map.GetScreen(i)->objects.size();
    }
    std::printf("guiread_bench: %d screens x %d controls, %.1f kB of XML (best of %d)\n", kScreens, kControls,
                text.size() / 1024.0, kRounds);
    std::printf("  pugixml parse alone:                %8.2f ms\n", parseBest);
    std::printf("  read into templates (%zu objects): %8.2f ms  (%.2f us per control)\n", objects, readBest,
                readBest * 1000.0 / (kScreens * kControls));
    return 0;
}

} // namespace guiread_bench
