// From the program's start until four emulated devices, one of each family,
// show their populated screens, beside the start-up loading job alone. One
// run, figures printed:
//
//   build/bin/startup_devices_bench            (offscreen unless a platform is set)
//
// The program runs as main runs it (GuiMainFn_, the composed main window, the
// login as it comes) on a copy of data/ in a temporary folder. The devices
// are dspemu devices in this process on 127.1.82.2-5; they are connected with
// the one action a user takes: a right click on the device list, "Scan
// Network", then "Auto Scan" and "Add All" in the scan dialog. The copy names
// a manufacturer id of its own (the sample's name and password under id 82),
// so the program's discovery hears this run's devices only and no program
// started beside it on this machine hears them.

#include "ProgramBench.h"
#include "app/AppMain.h"
#include "app/Orvilla3.h"
#include "app/ProgramRoot.h"
#include "app/SystemOpsServices.h"
#include "app/VersionDlgC.h"
#include "app/core/AppPrompts.h"
#include "app/core/IdentityFiles.h"
#include "devices/CDeviceHandler.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/DiscoveryResponder.h"
#include "dspemu/EmuDevice.h"
#include "dspemu/Emulator.h"
#include "foundation/SecretSettings.h"
#include "foundation/ui/QtGuiThread.h"
#include "guiobjects/CBase.h"
#include "guiobjects/CFactory.h"
#include "platform/ProgramDir.h"
#include "system/ui/DevicePanesWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace startup_devices_bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kMaker = 82;
constexpr int kDevicePort = 2000;
constexpr int kWaitMs = 60000;

struct Spec {
    const char* address;
    int type;
    const char* family;
};
const Spec kDevices[] = {
    {"127.1.82.2", 99, "line-array controller"},
    {"127.1.82.3", 112, "two-input module"},
    {"127.1.82.4", 120, "four-input module"},
    {"127.1.82.5", 125, "column line array"},
};

Clock::time_point g_start;

double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

using SilentAnswers = bench::SilentAnswers;

bool RunEventsUntil(const std::function<bool()>& pred, int ms = kWaitMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

const CDeviceHandler* DeviceAt(Orvilla3& w, const std::string& address)
{
    const std::string text = "ETHER:" + address;
    for (int id : w.System().GetDeviceIds()) {
        const CDeviceHandler* h = w.System().FindDevice(id);
        if (h && h->IsRealDevice() && h->GetInfo().Con.GetText() == text)
            return h;
    }
    return nullptr;
}

bool IsOnline(Orvilla3& w, const std::string& address)
{
    const CDeviceHandler* h = DeviceAt(w, address);
    return h && (h->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0;
}

// The controls of the device's page that are bound to the device.
int BoundControlsOnPage(Orvilla3& w, int devId)
{
    return bench::BoundControls(bench::PageScreen(w, devId), devId);
}

std::string ModelShown(Orvilla3& w, int devId)
{
    return bench::ModelShown(bench::PageScreen(w, devId));
}

std::string ModelOnDevice(dspemu::EmuDevice& d)
{
    const auto o = d.Objects().Get(9, 7);
    return o ? std::string(o->bytes.begin(), std::find(o->bytes.begin(), o->bytes.end(), 0)) : std::string();
}

struct RunFigures {
    double window = -1, loaded = -1, discovered = -1, connected = -1;
    std::map<std::string, double> online, page, model;
    std::map<std::string, int> bound;
};

RunFigures RunProgram(SilentAnswers& answers, const std::map<std::string, std::string>& models)
{
    RunFigures f;
    ProgramAnswers programAnswers;
    programAnswers.system = &answers;
    StartupEnv env;
    env.prompts = &answers;
    env.answers = &programAnswers;
    env.exitProcess = [](int) { std::fprintf(stderr, "the program left threads running at its end\n"); };
    env.runEventLoop = [&](Orvilla3& w) {
        QObject::connect(&w, &Orvilla3::shown, &w, [&] {
            if (f.window < 0)
                f.window = MsSince(g_start);
        });
        QTimer::singleShot(0, &w, [&] {
            // The installed files loaded (the start-up job of the window).
            if (RunEventsUntil([&] { return w.GetWorker().Unfinished() == 0; }))
                f.loaded = MsSince(g_start);
            // The devices heard by discovery, as the device list learns them.
            if (RunEventsUntil([&] {
                    std::vector<PingListEntry> found;
                    w.GetDiscovery().GetPingList(found, true);
                    return found.size() >= std::size(kDevices);
                }))
                f.discovered = MsSince(g_start);
            if (!bench::ScanAndAddAll(w, kWaitMs)) {
                std::fprintf(stderr, "the scan dialog could not add the devices\n");
                w.close();
                return;
            }
            RunEventsUntil([&] {
                bool all = true;
                for (const Spec& s : kDevices) {
                    const CDeviceHandler* h = DeviceAt(w, s.address);
                    if (!f.online.count(s.address) && IsOnline(w, s.address))
                        f.online[s.address] = MsSince(g_start);
                    if (h && !f.page.count(s.address)) {
                        const int bound = BoundControlsOnPage(w, h->GetDevId());
                        if (bound > 0) {
                            f.page[s.address] = MsSince(g_start);
                            f.bound[s.address] = bound;
                        }
                    }
                    if (h && !f.model.count(s.address) && ModelShown(w, h->GetDevId()) == models.at(s.address))
                        f.model[s.address] = MsSince(g_start);
                    all = all && f.online.count(s.address) && f.page.count(s.address) && f.model.count(s.address);
                }
                if (f.connected < 0 && f.online.size() == std::size(kDevices) && w.isEnabled())
                    f.connected = MsSince(g_start);
                return all && f.connected >= 0;
            });
            w.close();
        });
        w.RunMainLoop();
    };
    g_start = Clock::now();
    GuiMainFn_(std::move(env));
    return f;
}

// The start-up loading job alone on a main window of its own, from its start
// to the close of its version window.
double RunLoadingJob(SilentAnswers& answers, int pauseMs)
{
    VersionDlgC::SetStepPauseMs(pauseMs);
    Orvilla3 w(answers);
    g_MainWindow = &w;
    const auto t0 = Clock::now();
    bench::LoadInstallation(w);
    const double ms = MsSince(t0);
    g_MainWindow = nullptr;
    VersionDlgC::SetStepPauseMs(200);
    return ms;
}

void Line(const char* what, double ms)
{
    if (ms < 0)
        std::printf("  %-52s   not reached\n", what);
    else
        std::printf("  %-52s %9.1f ms\n", what, ms);
}

} // namespace

int Main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const fs::path home = fs::temp_directory_path() / ("startup_devices_bench_" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::copy(fs::path(VELTANO_DATA_DIR), home, fs::copy_options::recursive);
    SetProgramDirOverride(home);
    SecretSettings::Reload();
    IdentityDescription own;
    own.installationKey = "VLT-BENCH-0082";
    own.table.Add(own.installationKey, {kMaker, "Veltano Sample", "sample-7"});
    std::string error;
    if (!WriteIdentityFiles(home, own, SecretSettings::Current()->FileKey(), &error)) {
        std::fprintf(stderr, "identity files: %s\n", error.c_str());
        return 1;
    }

    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    dspemu::LiveValueTicker live;
    std::map<std::string, std::string> models;
    for (const Spec& s : kDevices) {
        dspemu::DeviceTypeData type;
        if (!dspemu::LoadDeviceType(home.string(), s.type, type, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        dspemu::EmuDevice* dev = emu.AddDevice(s.address, kDevicePort);
        if (!dev) {
            std::fprintf(stderr, "%s\n", emu.Error().c_str());
            return 1;
        }
        dspemu::MakeDeviceOfType(*dev, type, 0, &live);
        dev->Objects().SetInts(1, 5, {kMaker});
        models[s.address] = ModelOnDevice(*dev);
        if (!responder.Add(*dev, {})) {
            std::fprintf(stderr, "%s\n", responder.Error().c_str());
            return 1;
        }
    }
    if (!emu.Start() || !responder.Start()) {
        std::fprintf(stderr, "%s%s\n", emu.Error().c_str(), responder.Error().c_str());
        return 1;
    }
    live.Start(200);

    SilentAnswers answers;
    const RunFigures f = RunProgram(answers, models);
    live.Stop();
    responder.Stop();
    emu.Stop();

    // The loading job alone, on the same installation, after the program ended.
    QtGuiThread gui;
    const double jobAsShipped = RunLoadingJob(answers, 200);
    const double jobNoPause = RunLoadingJob(answers, 0);

    std::printf("startup_devices_bench: Veltano on a copy of data/, four dspemu devices on 127.1.82.2-5,\n"
                "connected by the device list's \"Scan Network\", \"Auto Scan\", \"Add All\" (one run, %s)\n",
                qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("from the program's start (GuiMainFn_ called):\n");
    Line("main window shown (identify, login, window)", f.window);
    Line("installed files loaded", f.loaded);
    Line("the four devices heard by discovery", f.discovered);
    for (const Spec& s : kDevices) {
        const auto on = f.online.find(s.address);
        const std::string what = std::string(s.address) + " online (" + s.family + ")";
        Line(what.c_str(), on == f.online.end() ? -1 : on->second);
    }
    Line("all four connected, the window takes input again", f.connected);
    for (const Spec& s : kDevices) {
        const auto p = f.page.find(s.address);
        const auto b = f.bound.find(s.address);
        const std::string what = std::string(s.address) + " page populated (" +
                                 (b == f.bound.end() ? std::string("-") : std::to_string(b->second)) +
                                 " bound controls)";
        Line(what.c_str(), p == f.page.end() ? -1 : p->second);
    }
    for (const Spec& s : kDevices) {
        const auto m = f.model.find(s.address);
        const std::string what = std::string(s.address) + " page shows the model \"" + models[s.address] + "\"";
        Line(what.c_str(), m == f.model.end() ? -1 : m->second);
    }
    auto latest = [](const std::map<std::string, double>& at) {
        double last = at.size() == std::size(kDevices) ? 0 : -1;
        for (const auto& [a, ms] : at)
            last = last < 0 ? last : std::max(last, ms);
        return last;
    };
    Line("all four pages populated", latest(f.page));
    const double all = latest(f.model);
    Line("all four pages show their devices' values", all);
    std::printf("the loading job alone (Orvilla3::LoadingXMLFiles, start to version window closed):\n");
    Line("with the step pauses the program shows (200 ms)", jobAsShipped);
    Line("without the step pauses", jobNoPause);

    SetProgramDirOverride({});
    fs::remove_all(home);
    return all < 0 ? 1 : 0;
}

} // namespace startup_devices_bench
