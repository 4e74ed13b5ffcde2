// The program as the user meets it with a large show: Veltano as main builds
// it, offscreen, in a process of its own on a fresh copy of data/ for every
// run, against dspemu devices of the four sample families served by this
// process on addresses of their own (127.3.x.y, port 2000), their meters
// moving every 200 ms. The devices are connected with the user's one action:
// the device list's "Scan Network", "Auto Scan", then "Add All".
//
// For 0, 1, 64 and 256 devices (or the counts given), medians over the runs:
//   - from the "Add All" click to every device populated as the user gets
//     it: every device online, its model read into the program, the page in
//     front built and showing its device, and the window taking input again
//     (a page is built when it is first seen, a bridge cell when the bridge
//     first shows it);
//   - the program's resident memory then, per device beyond the one-device
//     run, less the device model's own share (copies of the devices' object
//     lists made in the same process, as the device system makes them,
//     measured as heap);
//   - then the user clicks every device's tab once and opens the meter
//     bridge: each page's first showing until it shows its device (median
//     and slowest), the bridge's opening until all its cells are built, and
//     the memory with every page and cell built;
//   - the program's idle CPU with the devices online, their meters moving
//     and polled by the program as its design has it; then its CPU while
//     the devices push every meter as it moves;
//   - the heap's growth across reloads of the installation (the start-up
//     loading job run again on the same window);
//   - from Exit (the main window closed) to the end of the process, and that
//     less the closing sequence's prescribed pauses (which it runs as for a
//     user), the one after the devices stored their parameters included.
// Each figure is printed beside its goal, and at the end every goal once
// more as the least, the median and the largest over the runs, beside the
// same figure of the baseline runs (--window: the program without OpenGL
// integration, run in turn with it).
//
//   program_bench [--runs N (3)] [--idle S (10)] [--reloads R (4)] [--no-look] [--window] [counts... (0 1 64 256)]
//
// --window runs the program in a real window on the X display of $DISPLAY,
// as the user sees it (under Xvfb with a window manager, OpenGL is Mesa's
// software renderer, as on a PC without a GPU), each run twice in turn: as
// the user gets it, and with the toolkit's OpenGL integration off
// (QT_XCB_GL_INTEGRATION=none), the baseline that tells what OpenGL costs:
//   xvfb-run -a -s "-screen 0 1920x1080x24" sh -c 'openbox & sleep 1; program_bench --window'
//
// --no-look leaves out the look at every page and the bridge: the reloads
// and the exit then find only the pages a user left unseen.
//
// A profile of the first looks alone (the GUI thread is the program's
// process's own thread):
//   mkfifo ctl ack; PB_PERF_CTL=ctl perf record -g -D -1 --control fifo:ctl,ack -o looks.data -- program_bench ...
// and with PB_PERF_AT=exit as well, of the exit alone, from Exit to the end
// of the program's process (all its threads).
//
// Run it in a network namespace of its own (its discovery broadcasts on the
// loopback network), where a user's pings are allowed as on a desktop system
// (run as root it would otherwise ping through raw sockets, which every echo
// reaches):
//   unshare -n sh -c 'ip link set lo up &&
//     sysctl -qw net.ipv4.ping_group_range="0 2147483647" && exec program_bench'

#include "BenchUtil.h"
#include "ProgramBench.h"
#include "app/AppMain.h"
#include "app/MainScreenMap.h"
#include "app/MeterBridge.h"
#include "app/Orvilla3.h"
#include "app/ProgramRoot.h"
#include "app/SystemOpsServices.h"
#include "app/VersionDlgC.h"
#include "app/core/AppPrompts.h"
#include "app/core/IdentityFiles.h"
#include "devices/CDeviceHandler.h"
#include "discovery/ScanConnectEngine.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/DiscoveryResponder.h"
#include "dspemu/EmuDevice.h"
#include "dspemu/Emulator.h"
#include "foundation/SecretSettings.h"
#include "guiobjects/CBase.h"
#include "guiobjects/CFactory.h"
#include "model/ObjectList.h"
#include "platform/ProgramDir.h"
#include "system/ui/DevicePanesWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolBar>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace program_bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kMaker = 83;
constexpr int kDevicePort = 2000;
constexpr int kMaxDevices = 1000;
constexpr int kWaitMs = 120000;
const int kTypes[] = {99, 112, 120, 125};

std::string AddressOf(int i)
{
    return "127.3." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
}

double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// --- the program (child process) ------------------------------------------------------------

// What the measuring process reads: one line per figure, after a word of its own.
void Say(const std::string& line)
{
    std::printf("pb: %s\n", line.c_str());
    std::fflush(stdout);
}

using bench::BoundControls;
using bench::HeapKb;
using bench::ModelShown;
using bench::PageScreen;
using bench::ResidentKb;

bool RunEventsUntil(const std::function<bool()>& pred, int ms = kWaitMs, int lookMs = 10)
{
    return bench::RunEventsUntil(pred, ms, lookMs);
}

// The heap that copies of the object lists of n devices of the sample
// families take, as the device system copies a type's template for each
// device: the device model's own share.
long ModelHeapKb(Orvilla3& w, int n)
{
    std::vector<std::unique_ptr<ObjectList>> copies;
    const long before = HeapKb();
    {
        auto lock = w.System().GetDispatcher().Lock();
        for (int i = 0; i < n; ++i)
            if (const ObjectList* t = w.System().GetDispatcher().templates.Find(kTypes[i % 4]))
                copies.push_back(std::make_unique<ObjectList>(*t));
    }
    const long kb = HeapKb() - before;
    return copies.size() == static_cast<size_t>(n) ? kb : -1;
}

// Waits (serving events) until the measuring process writes a byte or ends.
void WaitForGo()
{
    fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    RunEventsUntil(
        [] {
            char c;
            return read(STDIN_FILENO, &c, 1) >= 0;
        },
        3600 * 1000, 250);
}

// The model the program's device model holds for the device.
std::string ModelHeld(const CDeviceHandler& h)
{
    std::vector<char> text;
    if (h.GetObjectText(static_cast<uint32_t>(h.GetDevId()), 9, 7, text) != 0)
        return {};
    return std::string(text.begin(), std::find(text.begin(), text.end(), 0));
}

// With PB_PERF_CTL naming the control pipe of a "perf record -D -1
// --control fifo:..." run, the profile covers the first looks only, or with
// PB_PERF_AT=exit the exit only.
class PerfControl {
public:
    explicit PerfControl(const char* phase)
    {
        const char* at = std::getenv("PB_PERF_AT");
        if (std::strcmp(at ? at : "looks", phase) == 0)
            Tell("enable\n");
    }
    ~PerfControl() { Stop(); }
    PerfControl(const PerfControl&) = delete;
    PerfControl& operator=(const PerfControl&) = delete;
    void KeepOn() { on_ = false; }
    void Stop()
    {
        if (on_)
            Tell("disable\n");
        on_ = false;
    }

private:
    void Tell(const char* word)
    {
        const char* path = std::getenv("PB_PERF_CTL");
        if (!path)
            return;
        if (FILE* f = std::fopen(path, "w")) {
            std::fputs(word, f);
            std::fclose(f);
            on_ = true;
        }
    }
    bool on_ = false;
};

// The user looks at every device's page once (a click on each tab), then
// opens the meter bridge: each page's first showing until it shows its
// device, and the bridge's opening until every cell is built.
void LookAtEverything(Orvilla3& w, const std::map<std::string, std::string>& models)
{
    QTabWidget* tabs = w.GetDevicePanes() ? w.GetDevicePanes()->DeviceTabs() : nullptr;
    const MainScreenMap* screens = w.GetScreenMap();
    if (!tabs || !screens)
        return;
    // Wall time, and the GUI thread's CPU in it: on a loaded machine the
    // wall time holds the waits for a processor too.
    std::vector<double> pageMs, pageCpuMs;
    PerfControl perf("looks");
    for (int i = 0; i < tabs->count(); ++i) {
        const int id = w.GetDevicePanes()->TabKey(i);
        const CDeviceHandler* h = id > 0 ? w.System().FindDevice(id) : nullptr;
        if (!h)
            continue;
        const auto m = models.find(h->GetInfo().Con.GetText().substr(6));
        const bool waited = screens->IsPending(id, 0);
        const auto t0 = Clock::now();
        const double cpu0 = bench::ThreadCpuMs();
        tabs->setCurrentIndex(i);
        const bool shown = RunEventsUntil([&] {
            CFactory* page = PageScreen(w, id);
            return !screens->IsPending(id, 0) && BoundControls(page, id) > 0 &&
                   (m == models.end() || ModelShown(page) == m->second);
        });
        if (!shown) {
            Say("failed page " + std::to_string(id));
            return;
        }
        if (waited) {
            pageMs.push_back(MsSince(t0));
            pageCpuMs.push_back(bench::ThreadCpuMs() - cpu0);
        }
    }
    perf.Stop();
    std::sort(pageMs.begin(), pageMs.end());
    std::sort(pageCpuMs.begin(), pageCpuMs.end());
    double bridgeMs = -1;
    QAction* meter = nullptr;
    for (QAction* a : w.Toolbar().GetToolBar()->actions())
        if (a->text() == "Meter Bridge")
            meter = a;
    if (meter) {
        Clock::time_point t0;
        QTimer::singleShot(0, &w, [&] {
            // The cells the bridge shows; those scrolled out of it wait.
            RunEventsUntil([&] {
                for (int id : w.System().GetDeviceIds()) {
                    const QWidget* cell = w.GetDevicePanes()->MonitorCell(id);
                    if (cell && cell->isVisible() && screens->IsPending(id, 1))
                        return false;
                }
                return true;
            });
            bridgeMs = MsSince(t0);
            if (MeterBridgeWindow* bridge = w.GetMeterBridgeWindow())
                bridge->reject();
        });
        t0 = Clock::now();
        meter->trigger();
    }
    RunEventsUntil([] { return false; }, 1000);
    Say("seen " + std::to_string(pageMs.size()) + " " +
        std::to_string(pageMs.empty() ? 0.0 : pageMs[pageMs.size() / 2]) + " " +
        std::to_string(pageMs.empty() ? 0.0 : pageMs.back()) + " " + std::to_string(bridgeMs) + " " +
        std::to_string(ResidentKb()) + " " + std::to_string(HeapKb()) + " " +
        std::to_string(pageCpuMs.empty() ? 0.0 : pageCpuMs[pageCpuMs.size() / 2]) + " " +
        std::to_string(pageCpuMs.empty() ? 0.0 : pageCpuMs.back()));
}

void Populate(Orvilla3& w, int n, const std::map<std::string, std::string>& models)
{
    if (n > 0) {
        if (!RunEventsUntil([&] {
                std::vector<PingListEntry> found;
                w.GetDiscovery().GetPingList(found, true);
                return found.size() >= static_cast<size_t>(n);
            })) {
            Say("failed discovery");
            return;
        }
        // The GUI thread's CPU from the click on: the creations run there,
        // inside the prescribed pacing, so wall time cannot show their cost.
        // What this bench's own looks cost that thread is taken off; the
        // CPU is also read as each quarter of the devices has been created,
        // to show whether a creation costs more as devices accumulate.
        Clock::time_point clicked;
        double cpu0 = 0, looks = 0;
        std::vector<double> quarters; // GUI CPU (less looks) when 1/4, 2/4, 3/4, 4/4 were created
        if (!bench::ScanAndAddAll(w, kWaitMs, &clicked, [&] { cpu0 = bench::ThreadCpuMs(); })) {
            Say("failed scan dialog");
            return;
        }
        std::set<std::string> done;
        const MainScreenMap* screens = w.GetScreenMap();
        QTabWidget* tabs = w.GetDevicePanes() ? w.GetDevicePanes()->DeviceTabs() : nullptr;
        const bool all = RunEventsUntil([&] {
            const double lookStart = bench::ThreadCpuMs();
            struct Count {
                double& looks;
                double start;
                ~Count() { looks += bench::ThreadCpuMs() - start; }
            } count{looks, lookStart};
            while (quarters.size() < 4 &&
                   w.System().GetDeviceIds().size() * 4 >= static_cast<size_t>(n) * (quarters.size() + 1))
                quarters.push_back(lookStart - cpu0 - looks);
            if (!w.isEnabled() || !screens || !tabs)
                return false;
            // The page in front is built and shows its device.
            const int front = w.GetDevicePanes()->TabKey(tabs->currentIndex());
            if (front > 0 && screens->IsPending(front, 0))
                return false;
            for (int id : w.System().GetDeviceIds()) {
                const CDeviceHandler* h = w.System().FindDevice(id);
                if (!h || !h->IsRealDevice())
                    continue;
                std::string address = h->GetInfo().Con.GetText();
                if (address.rfind("ETHER:", 0) != 0 || done.count(address))
                    continue;
                address = address.substr(6);
                const auto m = models.find(address);
                if (m == models.end() || (h->GetFlags() & CDeviceHandler::FLAG_ONLINE) == 0)
                    continue;
                // The device's model holds what it reported; a page already
                // built shows it.
                if (ModelHeld(*h) != m->second)
                    continue;
                if (!screens->IsPending(id, 0)) {
                    CFactory* page = PageScreen(w, id);
                    if (BoundControls(page, id) == 0 || ModelShown(page) != m->second)
                        continue;
                }
                done.insert("ETHER:" + address);
            }
            return done.size() == static_cast<size_t>(n);
        });
        if (!all) {
            Say("failed populated " + std::to_string(done.size()));
            return;
        }
        const double ms = MsSince(clicked);
        int built = 0;
        for (int id : w.System().GetDeviceIds())
            built += screens->FindScreen(id, 0) && !screens->IsPending(id, 0) ? 1 : 0;
        const double guiCpu = bench::ThreadCpuMs() - cpu0 - looks;
        while (quarters.size() < 4)
            quarters.push_back(guiCpu);
        Say("populated " + std::to_string(ms) + " " + std::to_string(built) + " " + std::to_string(tabs->count()) +
            " " + std::to_string(guiCpu) + " " + std::to_string(quarters[0]) + " " +
            std::to_string(quarters[1] - quarters[0]) + " " + std::to_string(quarters[3] - quarters[2]));
    }
    // What the devices' first values start settles before memory is read.
    RunEventsUntil([] { return false; }, 1000);
    Say("memory " + std::to_string(ResidentKb()) + " " + std::to_string(HeapKb()) + " " +
        std::to_string(ModelHeapKb(w, n)));
}

int Child(int n, int reloads)
{
    std::map<std::string, std::string> models;
    for (const char* e = std::getenv("PB_MODELS"); e && *e;) {
        const char* semi = std::strchr(e, ';');
        const std::string pair(e, semi ? semi : e + std::strlen(e));
        const auto eq = pair.find('=');
        if (eq != std::string::npos)
            models[pair.substr(0, eq)] = pair.substr(eq + 1);
        e = semi ? semi + 1 : nullptr;
    }
    int argc = 1;
    char name[] = "veltano";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    bench::SilentAnswers answers;
    ProgramAnswers programAnswers;
    programAnswers.system = &answers;
    StartupEnv env;
    env.prompts = &answers;
    env.answers = &programAnswers;
    // The closing sequence's pauses run as they do for a user (serving the
    // windows' events); their sum is said so it can be taken off.
    double paused = 0;
    env.pause = [&paused](std::chrono::milliseconds ms) {
        PauseWithEvents(ms);
        paused += static_cast<double>(ms.count());
        Say("pauses " + std::to_string(paused));
    };
    bool started = false;
    env.runEventLoop = [&](Orvilla3& w) {
        QObject::connect(&w, &Orvilla3::shown, &w, [&] {
            if (started)
                return;
            started = true;
            QTimer::singleShot(0, &w, [&] {
                if (!RunEventsUntil([&] { return w.GetWorker().Unfinished() == 0; })) {
                    Say("failed loading");
                    w.close();
                    return;
                }
                Populate(w, n, models);
                Say("idle");
                WaitForGo();
                if (!std::getenv("PB_NO_LOOK"))
                    LookAtEverything(w, models);
                // Reloads of the installation on the same window, without
                // the version window's step pauses.
                VersionDlgC::SetStepPauseMs(0);
                std::vector<long> heap;
                for (int r = 0; r < reloads; ++r) {
                    bench::LoadInstallation(w);
                    bench::ServeUntilIdle(w);
                    RunEventsUntil([] { return false; }, 300);
                    heap.push_back(HeapKb());
                }
                if (heap.size() >= 2)
                    Say("reload " + std::to_string(double(heap.back() - heap.front()) / double(heap.size() - 1)));
                VersionDlgC::SetStepPauseMs(200);
                Say("exit " + std::to_string(NowNs()));
                // Recording to the process's end: the profiler stops with it.
                PerfControl("exit").KeepOn();
                w.close();
            });
        });
        w.RunMainLoop();
    };
    // The process ends as main ends it, the closed window kept to the end.
    std::unique_ptr<Orvilla3> closedWindow;
    env.keepUntilProcessEnd = [&closedWindow](std::unique_ptr<Orvilla3> w) { closedWindow = std::move(w); };
    const int rc = GuiMainFn_(std::move(env));
    EndProcess(rc);
}

// --- the measuring process ---------------------------------------------------------------

struct Run {
    bool ok = false;
    double populatedMs = -1;
    int built = 0, tabs = 0;
    // The GUI thread's CPU from "Add All" to populated, and its share in the
    // first, second and last quarter of the creations.
    double guiCpuMs = -1, firstQuarterMs = -1, secondQuarterMs = -1, lastQuarterMs = -1;
    // After every page and the bridge were seen once.
    int pagesSeen = 0;
    double pageMedianMs = -1, pageMaxMs = -1, bridgeMs = -1;
    // The GUI thread's CPU in a first look: median and most.
    double pageCpuMedianMs = -1, pageCpuMaxMs = -1;
    long seenRssKb = -1, seenHeapKb = -1;
    long rssKb = -1, heapKb = -1, modelKb = -1;
    double idleCpu = -1, pushedCpu = -1;
    double reloadKb = 0;
    double exitMs = -1, pausesMs = 0;
    double exitCpuMs = -1; // the process's CPU from Exit to its end
};

std::string ModelOnDevice(dspemu::EmuDevice& d)
{
    const auto o = d.Objects().Get(9, 7);
    return o ? std::string(o->bytes.begin(), std::find(o->bytes.begin(), o->bytes.end(), 0)) : std::string();
}

// How the program's process shows its window.
enum class Shown { Offscreen, Window, WindowWithoutGl };

const char* DisplayName(Shown d)
{
    switch (d) {
    case Shown::Window:
        return "window";
    case Shown::WindowWithoutGl:
        return "window, no GL";
    default:
        return "offscreen";
    }
}

Run RunOnce(const char* self, const fs::path& data, int n, int idleSeconds, int reloads, Shown display)
{
    Run run;
    // A fresh installation for every run: nothing a run before left helps it.
    const fs::path home = fs::temp_directory_path() / ("program_bench_" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::copy(data, home, fs::copy_options::recursive);
    SetProgramDirOverride(home);
    SecretSettings::Reload();
    IdentityDescription own;
    own.installationKey = "VLT-BENCH-0083";
    own.table.Add(own.installationKey, {kMaker, "Veltano Sample", "sample-7"});
    std::string error;
    if (!WriteIdentityFiles(home, own, SecretSettings::Current()->FileKey(), &error)) {
        std::fprintf(stderr, "identity files: %s\n", error.c_str());
        return run;
    }

    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    dspemu::LiveValueTicker live;
    std::map<int, dspemu::DeviceTypeData> types;
    for (int t : kTypes)
        if (!dspemu::LoadDeviceType(home.string(), t, types[t], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return run;
        }
    std::string models;
    for (int i = 0; i < n; ++i) {
        dspemu::EmuDevice* dev = emu.AddDevice(AddressOf(i), kDevicePort);
        if (!dev) {
            std::fprintf(stderr, "%s\n", emu.Error().c_str());
            return run;
        }
        dspemu::MakeDeviceOfType(*dev, types[kTypes[i % 4]], i / 4, &live);
        dev->Objects().SetInts(1, 5, {kMaker});
        models += AddressOf(i) + "=" + ModelOnDevice(*dev) + ";";
        if (!responder.Add(*dev, {})) {
            std::fprintf(stderr, "%s\n", responder.Error().c_str());
            return run;
        }
    }
    if (!emu.Start() || !responder.Start()) {
        std::fprintf(stderr, "%s%s\n", emu.Error().c_str(), responder.Error().c_str());
        return run;
    }
    live.Start(200);

    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            close(fd);
        setenv("VELTANO_HOME", home.c_str(), 1);
        setenv("QT_QPA_PLATFORM", display == Shown::Offscreen ? "offscreen" : "xcb", 1);
        if (display == Shown::WindowWithoutGl)
            setenv("QT_XCB_GL_INTEGRATION", "none", 1);
        else
            unsetenv("QT_XCB_GL_INTEGRATION");
        setenv("PB_MODELS", models.c_str(), 1);
        const std::string count = std::to_string(n), rel = std::to_string(reloads);
        execl(self, self, "--child", count.c_str(), rel.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    FILE* said = fdopen(fromChild[0], "r");
    char buf[1024];
    long long exitNs = 0;
    double exitCpu = -1;
    bool failed = false;
    while (said && std::fgets(buf, sizeof buf, said)) {
        if (std::strncmp(buf, "pb: ", 4) != 0)
            continue;
        std::istringstream in(buf + 4);
        std::string word;
        in >> word;
        if (word == "populated")
            in >> run.populatedMs >> run.built >> run.tabs >> run.guiCpuMs >> run.firstQuarterMs >>
                run.secondQuarterMs >> run.lastQuarterMs;
        else if (word == "memory")
            in >> run.rssKb >> run.heapKb >> run.modelKb;
        else if (word == "reload")
            in >> run.reloadKb;
        else if (word == "seen")
            in >> run.pagesSeen >> run.pageMedianMs >> run.pageMaxMs >> run.bridgeMs >> run.seenRssKb >>
                run.seenHeapKb >> run.pageCpuMedianMs >> run.pageCpuMaxMs;
        else if (word == "pauses")
            in >> run.pausesMs;
        else if (word == "exit") {
            in >> exitNs;
            exitCpu = bench::CpuSecondsOf(child);
        } else if (word == "failed") {
            std::fprintf(stderr, "%d devices: %s", n, buf + 4);
            failed = true;
        } else if (word == "idle") {
            // The first seconds after connecting belong to the connection.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            auto cpuOver = [&] {
                const double cpu0 = bench::CpuSecondsOf(child);
                const auto t0 = Clock::now();
                std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
                const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
                return 100.0 * (bench::CpuSecondsOf(child) - cpu0) / wall;
            };
            // With the devices' meters polled as the program's design has it,
            // then with every meter pushed to the program as it moves.
            run.idleCpu = cpuOver();
            live.SetPush(true);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            run.pushedCpu = cpuOver();
            live.SetPush(false);
            if (write(toChild[1], "g", 1) != 1)
                failed = true;
        }
    }
    int status = 0;
    struct rusage used {};
    wait4(child, &status, 0, &used);
    const double endCpu = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                          double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    const long long endNs = NowNs();
    close(toChild[1]);
    if (said)
        fclose(said);
    live.Stop();
    responder.Stop();
    emu.Stop();
    SetProgramDirOverride({});
    fs::remove_all(home);
    if (exitNs > 0)
        run.exitMs = double(endNs - exitNs) / 1e6;
    if (exitCpu >= 0)
        run.exitCpuMs = 1000.0 * (endCpu - exitCpu);
    // The window's closing stores the parameters on every device and then
    // pauses as its design has it; that pause is not the program's work.
    run.pausesMs += DeviceSystem::STORED_PAUSE_MS;
    run.ok = !failed && exitNs > 0 && run.rssKb > 0 && (n == 0 || run.populatedMs >= 0);
    return run;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

template <class F>
double MedianOf(const std::vector<Run>& runs, F f)
{
    std::vector<double> v;
    for (const Run& r : runs)
        if (r.ok)
            v.push_back(f(r));
    return Median(v);
}

// The least, the median and the largest of a figure over the runs.
struct Spread {
    double min = -1, median = -1, max = -1;
    int runs = 0;
};

Spread SpreadOf(std::vector<double> v)
{
    Spread s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.max = v.back();
    s.median = Median(v);
    s.runs = static_cast<int>(v.size());
    return s;
}

template <class F> Spread SpreadOf(const std::vector<Run>& runs, F f)
{
    std::vector<double> v;
    for (const Run& r : runs)
        if (r.ok)
            v.push_back(f(r));
    return SpreadOf(std::move(v));
}

// A figure taken from two runs of the same round (the runs of a round
// follow each other): one of n devices and one of a single device.
template <class F> Spread PairedSpreadOf(const std::vector<Run>& runs, const std::vector<Run>& one, F f)
{
    std::vector<double> v;
    for (size_t i = 0; i < runs.size() && i < one.size(); ++i)
        if (runs[i].ok && one[i].ok)
            v.push_back(f(runs[i], one[i]));
    return SpreadOf(std::move(v));
}

std::string Text(const Spread& s, const char* format = "%.1f")
{
    if (s.runs == 0)
        return "-";
    char a[32], b[32], c[32];
    std::snprintf(a, sizeof a, format, s.min);
    std::snprintf(b, sizeof b, format, s.median);
    std::snprintf(c, sizeof c, format, s.max);
    return std::string(a) + " / " + b + " / " + c;
}

// Every goal as min / median / max over the runs, for the program as the
// user gets it and beside it the baseline of the same runs: the same program
// without OpenGL integration in a real window, or (offscreen) none.
void ReportGoals(std::map<Shown, std::map<int, std::vector<Run>>>& all, const std::vector<Shown>& displays,
                 const std::vector<int>& counts)
{
    const Shown main = displays.front();
    const bool paired = displays.size() == 2;
    auto& runs = all[main];
    auto& base = all[displays.back()];
    auto has = [&](int n) { return std::find(counts.begin(), counts.end(), n) != counts.end(); };
    std::printf("the goals, min / median / max over the runs (%s%s):\n", DisplayName(main),
                paired ? "; beside it the same runs without OpenGL integration" : "");
    auto line = [&](const std::string& what, const Spread& a, const Spread& b, const char* goal,
                    const char* format = "%.1f") {
        std::printf("  %-58s %-26s %-26s %s\n", what.c_str(), Text(a, format).c_str(),
                    paired ? Text(b, format).c_str() : "", goal);
    };
    std::printf("  %-58s %-26s %-26s %s\n", "figure", DisplayName(main), paired ? DisplayName(displays.back()) : "",
                "goal");
    for (int n : counts) {
        if (n < 1)
            continue;
        auto pushed = [](const Run& r) { return r.pushedCpu; };
        line("meters pushed, CPU % of a core, " + std::to_string(n) + " devices", SpreadOf(runs[n], pushed),
             SpreadOf(base[n], pushed), "");
        if (paired) {
            // The ratio of each round's two runs, which ran one after the other.
            std::vector<double> ratio;
            for (size_t i = 0; i < runs[n].size() && i < base[n].size(); ++i)
                if (runs[n][i].ok && base[n][i].ok && base[n][i].pushedCpu > 0)
                    ratio.push_back(runs[n][i].pushedCpu / base[n][i].pushedCpu);
            line("  ratio to the program without OpenGL integration", SpreadOf(ratio), {}, "<= 1.5x", "%.2f");
        }
    }
    if (has(64)) {
        auto idle = [](const Run& r) { return r.idleCpu; };
        line("idle CPU % of a core, 64 devices (meters polled)", SpreadOf(runs[64], idle), SpreadOf(base[64], idle),
             "< 3%");
    }
    for (int n : counts) {
        auto beyond = [](const Run& r) { return r.exitMs - r.pausesMs; };
        line("exit ms beyond the prescribed pauses, " + std::to_string(n) + " devices", SpreadOf(runs[n], beyond),
             SpreadOf(base[n], beyond), "<= 300 ms", "%.0f");
    }
    for (int n : counts) {
        if (n < 1)
            continue;
        // The creations run on the GUI thread inside the prescribed pacing:
        // that thread's CPU from "Add All" to populated is the work.
        auto cpu = [](const Run& r) { return r.guiCpuMs; };
        line("Add All, GUI-thread CPU ms (pacing " + std::to_string(ScanEngineTiming{}.createGapMs * n) + " ms), " +
                 std::to_string(n) + " devices",
             SpreadOf(runs[n], cpu), SpreadOf(base[n], cpu), n == 256 ? "<= 2000 ms at 256" : "", "%.0f");
    }
    for (int n : counts) {
        // With one device its page is in front when populated: no first look.
        if (n < 1 || SpreadOf(runs[n], [](const Run& r) { return double(r.pagesSeen); }).max <= 0)
            continue;
        auto slowest = [](const Run& r) { return r.pageMaxMs; };
        auto median = [](const Run& r) { return r.pageMedianMs; };
        line("first look at a page, slowest ms, " + std::to_string(n) + " devices", SpreadOf(runs[n], slowest),
             SpreadOf(base[n], slowest), "< 100 ms", "%.0f");
        line("first look at a page, median ms, " + std::to_string(n) + " devices", SpreadOf(runs[n], median),
             SpreadOf(base[n], median), "", "%.0f");
        auto cpuMost = [](const Run& r) { return r.pageCpuMaxMs; };
        auto cpuMedian = [](const Run& r) { return r.pageCpuMedianMs; };
        line("  GUI-thread CPU in it, most ms", SpreadOf(runs[n], cpuMost), SpreadOf(base[n], cpuMost), "", "%.0f");
        line("  GUI-thread CPU in it, median ms", SpreadOf(runs[n], cpuMedian), SpreadOf(base[n], cpuMedian), "",
             "%.0f");
    }
    if (has(1)) {
        for (int n : counts) {
            if (n <= 1)
                continue;
            // Each round's run of n devices against its run of one.
            auto perDevice = [n](const Run& r, const Run& one) {
                return double(r.seenRssKb - one.seenRssKb) / (n - 1) - double(r.modelKb) / n;
            };
            line("RSS kB per device beyond the model, every page and the bridge seen, " + std::to_string(n),
                 PairedSpreadOf(runs[n], runs[1], perDevice), PairedSpreadOf(base[n], base[1], perDevice), "< 400 kB",
                 "%.0f");
        }
    }
}

// Prints one display's figures beside their goals.
void Report(std::map<int, std::vector<Run>>& results, const std::vector<int>& counts, Shown display, int runs,
            int idle, int reloads)
{
    std::printf("program_bench: Veltano as main builds it (%s), dspemu devices of the four sample families on\n"
                "127.3.x.y, meters moving; \"Scan Network\", \"Auto Scan\", \"Add All\"; medians of %d run(s), %d s "
                "idle, %d reload(s)\n",
                DisplayName(display), runs, idle, reloads);
    std::printf("%8s %14s %7s %7s %10s %10s %11s %9s %10s %10s %12s\n", "devices", "populated ms", "tabs", "built",
                "RSS kB", "heap kB", "model kB", "idle CPU", "exit ms", "- pauses", "reload kB");
    for (int n : counts) {
        const auto& v = results[n];
        std::printf("%8d %14.0f %7.0f %7.0f %10.0f %10.0f %11.0f %8.1f%% %10.0f %10.0f %12.0f\n", n,
                    MedianOf(v, [](const Run& r) { return r.populatedMs; }),
                    MedianOf(v, [](const Run& r) { return double(r.tabs); }),
                    MedianOf(v, [](const Run& r) { return double(r.built); }),
                    MedianOf(v, [](const Run& r) { return double(r.rssKb); }),
                    MedianOf(v, [](const Run& r) { return double(r.heapKb); }),
                    MedianOf(v, [](const Run& r) { return double(r.modelKb); }),
                    MedianOf(v, [](const Run& r) { return r.idleCpu; }),
                    MedianOf(v, [](const Run& r) { return r.exitMs; }),
                    MedianOf(v, [](const Run& r) { return r.exitMs - r.pausesMs; }),
                    MedianOf(v, [](const Run& r) { return r.reloadKb; }));
    }

    std::printf("after the user looked at every page once and opened the meter bridge:\n");
    std::printf("%8s %8s %16s %14s %16s %10s %10s\n", "devices", "pages", "first look ms", "slowest ms",
                "bridge open ms", "RSS kB", "heap kB");
    for (int n : counts) {
        const auto& v = results[n];
        std::printf("%8d %8.0f %16.0f %14.0f %16.0f %10.0f %10.0f\n", n,
                    MedianOf(v, [](const Run& r) { return double(r.pagesSeen); }),
                    MedianOf(v, [](const Run& r) { return r.pageMedianMs; }),
                    MedianOf(v, [](const Run& r) { return r.pageMaxMs; }),
                    MedianOf(v, [](const Run& r) { return r.bridgeMs; }),
                    MedianOf(v, [](const Run& r) { return double(r.seenRssKb); }),
                    MedianOf(v, [](const Run& r) { return double(r.seenHeapKb); }));
    }

    auto has = [&](int n) { return results.count(n) && MedianOf(results[n], [](const Run&) { return 1.0; }) > 0; };
    std::printf("against the goals:\n");
    for (int n : counts) {
        if (n < 1 || !has(n))
            continue;
        // The creation posts one device every createGapMs, as its design
        // prescribes; the program's own work runs on the GUI thread inside
        // those pauses, so it is that thread's CPU that tells the work.
        const auto& v = results[n];
        const double pacing = double(ScanEngineTiming{}.createGapMs) * n;
        std::printf("  %3d devices: Add All to populated %7.0f ms beside the prescribed pacing of %6.0f ms; GUI thread "
                    "CPU %6.0f ms (%5.1f ms a device; first quarter %5.1f, second %5.1f, last %5.1f)   (goal at 256: "
                    "< 2000 ms)\n",
                    n, MedianOf(v, [](const Run& r) { return r.populatedMs; }), pacing,
                    MedianOf(v, [](const Run& r) { return r.guiCpuMs; }),
                    MedianOf(v, [n](const Run& r) { return r.guiCpuMs / n; }),
                    MedianOf(v, [n](const Run& r) { return r.firstQuarterMs * 4 / n; }),
                    MedianOf(v, [n](const Run& r) { return r.secondQuarterMs * 4 / n; }),
                    MedianOf(v, [n](const Run& r) { return r.lastQuarterMs * 4 / n; }));
    }
    if (has(1)) {
        const auto& one = results[1];
        const double pop1 = MedianOf(one, [](const Run& r) { return r.populatedMs; });
        const double rss1 = MedianOf(one, [](const Run& r) { return double(r.rssKb); });
        const double heap1 = MedianOf(one, [](const Run& r) { return double(r.heapKb); });
        const double exit1 = MedianOf(one, [](const Run& r) { return r.exitMs - r.pausesMs; });
        for (int n : counts) {
            if (n <= 1 || !has(n))
                continue;
            const auto& v = results[n];
            const double pop = MedianOf(v, [](const Run& r) { return r.populatedMs; });
            const double exitN = MedianOf(v, [](const Run& r) { return r.exitMs - r.pausesMs; });
            const double model = MedianOf(v, [n](const Run& r) { return double(r.modelKb) / n; });
            const double rssPer = (MedianOf(v, [](const Run& r) { return double(r.rssKb); }) - rss1) / (n - 1);
            const double heapPer = (MedianOf(v, [](const Run& r) { return double(r.heapKb); }) - heap1) / (n - 1);
            // Wall time beyond the pacing: what the user waits past it, not
            // the work (which runs inside the pauses; the GUI thread's CPU
            // above tells that).
            const double gaps = double(ScanEngineTiming{}.createGapMs) * (n - 1);
            std::printf("  %3d devices: populated %7.0f ms beyond one device's %5.0f ms; %7.0f ms beyond it and the "
                        "prescribed %d ms between two creations (waited, not worked)\n",
                        n, pop - pop1, pop1, pop - pop1 - gaps, ScanEngineTiming{}.createGapMs);
            std::printf("  %3d devices: closed in %7.0f ms beyond the pauses (one device: %.0f ms)   (goal: < 1000 ms)\n",
                        n, exitN, exit1);
            std::printf("  %3d devices: %7.1f kB resident per device beyond the model's %.1f kB (%.1f kB in all; heap "
                        "%.1f kB beyond)   (goal: <= 300 kB)\n",
                        n, rssPer - model, model, rssPer, heapPer - model);
            const double seen1 = MedianOf(one, [](const Run& r) { return double(r.seenRssKb); });
            const double seenPer = (MedianOf(v, [](const Run& r) { return double(r.seenRssKb); }) - seen1) / (n - 1);
            std::printf("  %3d devices: %7.1f kB resident per device beyond the model once every page and the bridge "
                        "were seen (pages are built on first sight)\n",
                        n, seenPer - model);
        }
    }
    for (int n : counts)
        if (has(n))
            std::printf("  %3d devices: heap growth per reload %7.1f kB   (goal: none)\n", n,
                        MedianOf(results[n], [](const Run& r) { return r.reloadKb; }));
    if (has(0) && has(64)) {
        std::printf("  idle CPU with 64 devices online %.1f%% of one core beside %.1f%% with none   (goal: < 3%%)\n",
                    MedianOf(results[64], [](const Run& r) { return r.idleCpu; }),
                    MedianOf(results[0], [](const Run& r) { return r.idleCpu; }));
        std::printf("  CPU with 64 devices pushing every meter as it moves (5 frames a second each) %.1f%%\n",
                    MedianOf(results[64], [](const Run& r) { return r.pushedCpu; }));
    }
}

} // namespace

int Main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--child")
        return Child(std::clamp(std::atoi(argv[2]), 0, kMaxDevices), std::max(0, std::atoi(argv[3])));
    setvbuf(stdout, nullptr, _IOLBF, 0);
    int runs = 3, idle = 10, reloads = 4;
    std::vector<int> counts;
    std::vector<Shown> displays = {Shown::Offscreen};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::clamp(std::atoi(argv[++i]), 1, 20);
        else if (a == "--idle" && i + 1 < argc)
            idle = std::clamp(std::atoi(argv[++i]), 1, 600);
        else if (a == "--no-look")
            setenv("PB_NO_LOOK", "1", 1); // handed down to the program's process
        else if (a == "--window")
            displays = {Shown::Window, Shown::WindowWithoutGl};
        else if (a == "--reloads" && i + 1 < argc)
            reloads = std::clamp(std::atoi(argv[++i]), 0, 50);
        else
            counts.push_back(std::clamp(std::atoi(argv[i]), 0, kMaxDevices));
    }
    if (counts.empty())
        counts = {0, 1, 64, 256};
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());

    // The runs alternate between the counts (and the displays), so a change
    // in the machine's load falls on all of them alike.
    std::map<Shown, std::map<int, std::vector<Run>>> all;
    for (int r = 0; r < runs; ++r)
        for (int n : counts)
            for (Shown d : displays) {
                all[d][n].push_back(RunOnce(argv[0], VELTANO_DATA_DIR, n, idle, reloads, d));
                const Run& last = all[d][n].back();
                std::fprintf(stderr,
                             "run %d, %d devices, %s: %s populated %.0f ms, rss %ld kB, idle %.1f%%, pushed %.1f%%, "
                             "exit %.0f ms (CPU %.0f ms)\n",
                             r + 1, n, DisplayName(d), last.ok ? "ok" : "FAILED", last.populatedMs, last.rssKb,
                             last.idleCpu, last.pushedCpu, last.exitMs, last.exitCpuMs);
            }
    for (Shown d : displays)
        Report(all[d], counts, d, runs, idle, reloads);
    if (displays.size() == 2) {
        // What OpenGL costs the user: the same figures beside the same
        // program without the toolkit's OpenGL integration, run in turn.
        auto& gl = all[Shown::Window];
        auto& plain = all[Shown::WindowWithoutGl];
        std::printf("in a real window, beside the same program without OpenGL integration (runs in turn):\n");
        std::printf("%8s %22s %22s %22s %22s\n", "devices", "meters pushed CPU", "meters polled CPU", "RSS kB",
                    "exit ms - pauses");
        for (int n : counts) {
            auto pair = [&](auto f) {
                const double a = MedianOf(gl[n], f), b = MedianOf(plain[n], f);
                char text[64];
                std::snprintf(text, sizeof text, "%.1f / %.1f (%.2fx)", a, b, b > 0 ? a / b : 0.0);
                return std::string(text);
            };
            std::printf("%8d %22s %22s %22s %22s\n", n, pair([](const Run& r) { return r.pushedCpu; }).c_str(),
                        pair([](const Run& r) { return r.idleCpu; }).c_str(),
                        pair([](const Run& r) { return double(r.rssKb); }).c_str(),
                        pair([](const Run& r) { return r.exitMs - r.pausesMs; }).c_str());
        }
        std::printf("  (goal: meters pushed at most 1.5x the program without OpenGL integration)\n");
    }
    ReportGoals(all, displays, counts);
    bool allOk = true;
    for (auto& [d, results] : all)
        for (auto& [n, v] : results)
            for (const Run& r : v)
                allOk = allOk && r.ok;
    return allOk ? 0 : 1;
}

} // namespace program_bench
