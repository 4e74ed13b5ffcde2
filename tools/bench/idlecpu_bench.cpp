// Veltano at rest with four connected devices: the program as main composes
// it runs on a copy of the sample installation (network guard on) in a
// process of its own, offscreen; once its window is shown it links four
// emulated modules, as a scan hands them over, and waits until all are
// online. This process runs the modules (their meters moving every 200 ms)
// and measures the program's CPU time over 30 s of doing nothing else,
// beside the CPU of the modules that feed it. Prints its figures.
//
//   idlecpu_bench [seconds (30)]

#include "../../tests/common/ScanLinks.h"
#include "BenchUtil.h"
#include "ProgramBench.h"
#include "app/AppMain.h"
#include "app/Orvilla3.h"
#include "devices/CDeviceHandler.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "foundation/SharedRoutines.h"
#include "foundation/ui/QtGuiThread.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace idlecpu_bench {

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
constexpr int kDevices = 4;
constexpr int kType = 114;
constexpr int kMaker = 7;
constexpr const char* kProduct = "Vorn24-SP";

bool ServeUntil(const std::function<bool()>& done, int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Links the module at 127.0.5.<n>:port as a scan would and adds it; true
// once its handler is online.
bool Connect(Orvilla3& w, IOCPPool& pool, ScanLinks& scan, int n, int port)
{
    const std::string address = "127.0.5." + std::to_string(n);
    auto link = std::make_unique<ComClass>(pool);
    if (link->Connect(0, address, port) != 0) {
        std::fprintf(stderr, "idlecpu: no link to %s:%d\n", address.c_str(), port);
        return false;
    }
    ComClass* l = link.get();
    if (!ServeUntil([l] { return l->GetState() == ComClass::ST_CONNECTED; }, 15000)) {
        std::fprintf(stderr, "idlecpu: %s:%d did not connect\n", address.c_str(), port);
        return false;
    }
    const std::string text = "ETHER:" + address;
    scan.links[text] = std::move(link);
    DeviceInfo info;
    info.DevName = kProduct;
    info.Kennung = kMaker;
    std::vector<int> ip;
    ParseIP(address, ip);
    info.Con.SetEthernet(ip);
    w.System().AddPhysicalDevice(info, &scan);
    CDeviceHandler* h = nullptr;
    const bool online = ServeUntil(
        [&] {
            h = w.System().FindDeviceByAddress(text);
            return h && (h->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0;
        },
        30000);
    if (!online)
        std::fprintf(stderr, "idlecpu: %s %s\n", text.c_str(), h ? "not online" : "not added");
    return online;
}

// The program: links the modules once shown and loaded, says "ready" (or
// "failed"), and closes when its standard input ends.
int Child(const std::vector<int>& ports)
{
    int argc = 1;
    char name[] = "veltano";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QtGuiThread guiThread;
    bench::SilentPrompts prompts;
    // The scan's own links, as the identification scan opens them.
    IOCPPool pool{2};
    ScanLinks scan;
    StartupEnv env;
    env.prompts = &prompts;
    env.pause = [](std::chrono::milliseconds) {};
    env.runEventLoop = [&](Orvilla3& w) {
        bool started = false;
        QObject::connect(&w, &Orvilla3::shown, &w, [&] {
            if (started)
                return;
            started = true;
            QTimer::singleShot(0, &w, [&] {
                // The start-up loading job first: it reads the product table
                // the added devices are looked up in.
                bool ok = ServeUntil([&w] { return w.GetWorker().Unfinished() == 0; }, 120000);
                for (std::size_t i = 0; i < ports.size() && ok; ++i)
                    ok = Connect(w, pool, scan, static_cast<int>(i) + 1, ports[i]);
                std::printf("%s\n", ok ? "ready" : "failed");
                std::fflush(stdout);
                // Closed when the measuring process is done with it.
                fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
                auto* watch = new QTimer(&w);
                QObject::connect(watch, &QTimer::timeout, &w, [&w] {
                    char c;
                    if (read(STDIN_FILENO, &c, 1) == 0)
                        w.close();
                });
                watch->start(200);
            });
        });
        w.RunMainLoop();
    };
    const int r = GuiMainFn_(std::move(env));
    scan.links.clear();
    return r;
}

double OwnCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

} // namespace

int Main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--child") {
        std::vector<int> ports;
        for (int i = 2; i < argc; ++i)
            ports.push_back(std::atoi(argv[i]));
        return Child(ports);
    }
    const int seconds = std::clamp(argc > 1 ? std::atoi(argv[1]) : 30, 5, 600);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path home = fs::temp_directory_path() / ("veltano_idle_bench_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::copy(VELTANO_DATA_DIR, home, fs::copy_options::recursive);
    setenv("VELTANO_HOME", home.c_str(), 1);

    // The modules, with their meters moving.
    dspemu::Emulator emu;
    dspemu::DeviceTypeData data;
    std::string error;
    if (!dspemu::LoadDeviceType(VELTANO_DATA_DIR, kType, data, error)) {
        std::printf("no device type %d: %s\n", kType, error.c_str());
        return 1;
    }
    dspemu::LiveValueTicker live;
    std::vector<std::string> ports;
    for (int i = 1; i <= kDevices; ++i) {
        dspemu::EmuDevice* d = emu.AddDevice("127.0.5." + std::to_string(i), 0);
        if (!d) {
            std::printf("module %d: %s\n", i, emu.Error().c_str());
            return 1;
        }
        d->Objects().Load(data.objects);
        live.Add(d->Objects(), data.live, static_cast<std::uint32_t>(i));
        ports.push_back(std::to_string(d->Port()));
    }
    if (!emu.Start())
        return 1;
    live.Start(200);

    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        return 1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            close(fd);
        std::vector<char*> args{argv[0], const_cast<char*>("--child")};
        for (std::string& p : ports)
            args.push_back(p.data());
        args.push_back(nullptr);
        execv("/proc/self/exe", args.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    FILE* said = fdopen(fromChild[0], "r");
    char word[16] = {};
    const bool ready = said && std::fscanf(said, "%15s", word) == 1 && std::string(word) == "ready";
    if (ready) {
        // The first seconds after connecting belong to the connection.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double cpu0 = bench::CpuSecondsOf(child), emu0 = OwnCpuSeconds();
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = bench::CpuSecondsOf(child) - cpu0, emuCpu = OwnCpuSeconds() - emu0;
        std::printf("Veltano at rest, %d modules of type %d online, meters moving every 200 ms, offscreen\n",
                    kDevices, kType);
        std::printf("  wall time                 %8.1f s\n", wall);
        std::printf("  program CPU               %8.2f s  (%.1f%% of one core)\n", cpu, 100.0 * cpu / wall);
        std::printf("  modules' CPU (this side)  %8.2f s  (%.1f%% of one core)\n", emuCpu, 100.0 * emuCpu / wall);
    } else {
        std::printf("the program did not link its modules (%s)\n", word);
    }
    close(toChild[1]); // the program closes
    int status = 0;
    waitpid(child, &status, 0);
    if (said)
        fclose(said);
    live.Stop();
    emu.Stop();
    fs::remove_all(home);
    return ready ? 0 : 1;
}

} // namespace idlecpu_bench
