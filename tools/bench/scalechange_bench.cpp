// A screen scale change of the user settings over 64 open device screens
// (every screen zoomed from its design rectangles, the standard font and the
// style renewed), beside building the same 64 screens anew from their
// template at the new scale. Prints its figures; asserts nothing.

#include "BenchUtil.h"
#include "app/Orvilla3.h"
#include "foundation/Log.h"
#include "foundation/ui/QtGuiThread.h"
#include "guiobjects/DeviceControlMap.h"
#include "model/ObjectXml.h"
#include "platform/ProgramDir.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace scalechange_bench {

namespace {

using Clock = std::chrono::steady_clock;
using bench::Ms;
constexpr int kScreens = 64;
constexpr int kObjects = 160; // a device screen of the larger families
constexpr int kRuns = 5;

struct QuietPrompts : AppPrompts {
    void Information(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
};

class BenchMain : public Orvilla3 {
public:
    using Orvilla3::deviceViews;
    using Orvilla3::Orvilla3;
};

// Labels in groups of eight, each group a container, at scattered positions.
std::string ScreenDoc()
{
    std::string body;
    for (int g = 0; g < kObjects / 8; ++g) {
        body += "<control type=\"GROUP\" name=\"g" + std::to_string(g) + "\"><left a=\"" + std::to_string(4 + g * 37) +
                "\" size=\"120\"/><top a=\"" + std::to_string(3 + g * 11) + "\" size=\"90\"/>";
        for (int i = 0; i < 7; ++i)
            body += "<control type=\"LABEL\" name=\"l" + std::to_string(g * 8 + i) + "\"><left a=\"" +
                    std::to_string(3 + i * 13) + "\" size=\"" + std::to_string(29 + i) + "\"/><top a=\"" +
                    std::to_string(5 + i * 9) + "\" size=\"17\"/></control>";
        body += "</control>";
    }
    return "<?xml version=\"1.0\"?><root><guilist><desc>bench</desc><head><deviceinfo><type>114</type>"
           "<name>Vorn24</name><guityp>DEVGUI</guityp><usermode>user</usermode></deviceinfo></head><body>" +
           body + "</body></guilist></root>";
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtGuiThread gui;
    LogLevel = std::getenv("BENCH_LOG") ? LOG_DEBUG : LOG_CRITICAL;
    bench::UseScratchProgramDir("veltano_scalechange_bench");

    const char* home = std::getenv("VELTANO_HOME");
    std::ifstream in(std::string(home ? home : "data") + "/Veltano_NoDante.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    DeviceObjectMap lists;
    ParseObjectListFile(lists, text.str(), 0xFFFFFFFFu, nullptr, true);
    const ObjectList* typeList = lists.Find(114);
    if (!typeList) {
        std::printf("no object list of type 114 (set VELTANO_HOME to the installation)\n");
        return 1;
    }

    QuietPrompts prompts;
    BenchMain main(prompts);
    {
        auto lock = main.System().GetDispatcher().Lock();
        main.System().GetDispatcher().templates.Add(114, std::make_unique<ObjectList>(*typeList));
    }
    DeviceControlMap templates;
    templates.dispatcher = &main.System().GetDispatcher();
    if (templates.ParseXML(ScreenDoc(), GUI_PARSE_TEMPLATE, 0, "bench.xml") != 0 || templates.GetCount() != 1) {
        std::printf("the bench screen could not be read\n");
        return 1;
    }
    CFactory& tmpl = *templates.GetScreen(0);
    main.deviceViews.dispatcher = templates.dispatcher;
    for (int i = 0; i < kScreens; ++i)
        main.deviceViews.screens.emplace_back(114, std::unique_ptr<CFactory>(tmpl.Clone()));
    const std::size_t objects = main.deviceViews.GetScreen(0)->objects.size();

    // normal -> mid -> high -> normal, kRuns times.
    const double chain[] = {1.5, 2.0, 1.0};
    double change = 0;
    int changes = 0;
    for (int r = 0; r < kRuns; ++r)
        for (double s : chain) {
            const auto t0 = Clock::now();
            main.ChangeScreenScale(s);
            change += Ms(Clock::now() - t0);
            ++changes;
        }

    double rebuild = 0;
    int rebuilds = 0;
    for (int r = 0; r < kRuns; ++r)
        for (double s : chain) {
            const auto t0 = Clock::now();
            std::vector<std::unique_ptr<CFactory>> fresh;
            for (int i = 0; i < kScreens; ++i) {
                fresh.emplace_back(tmpl.Clone());
                fresh.back()->Zoom(static_cast<float>(s), static_cast<float>(s));
            }
            rebuild += Ms(Clock::now() - t0);
            ++rebuilds;
        }

    std::printf("screens: %d, objects per screen: %zu\n", kScreens, objects);
    std::printf("scale change over the open screens (font, zoom, style): %8.2f ms per change (%d changes)\n",
                change / changes, changes);
    std::printf("the same screens built anew from the template and zoomed: %8.2f ms per build (%d builds)\n",
                rebuild / rebuilds, rebuilds);
    std::printf("ratio rebuild / change: %.1f\n", change > 0 ? (rebuild / rebuilds) / (change / changes) : 0.0);
    return 0;
}

} // namespace scalechange_bench
