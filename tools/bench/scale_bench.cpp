// Scale benchmark: a large installation on one machine. One emulator process
// serves many devices of the sample types on addresses of their own
// (127.0.x.y), each with live meters; the program connects a handler of the
// device's type to each through the real links, dispatcher and handlers, runs
// the 100 ms live-data tick on its GUI thread and publishes what arrives.
//
// Prints the program's CPU per device per second (the devices run in a child
// process, so their cost is printed apart), the publish latency (a meter value
// the device changes and sends unasked, from the change to its publication to
// a control: network, link, handler, model and the wait for the tick), and the
// program's resident memory per device beside the size of the object lists.
// Each device's list is a copy of its type's template, as the device system
// makes it. The latency is printed for every value and for the values changed
// after the last device came online (the moments are printed too). A probe is
// a value the device sends: one that a handler derives from others is never
// chosen, and a published value that no device change stamped is counted
// apart, never as a latency.
//
// Then the windows every device gets in the program: the program as main
// composes it, offscreen on a copy of the installation in a process of its
// own, adds devices of the same types as "Add Device" does (each gets its
// page of the device tabs and its cell of the meter bridge, whose screens the
// program builds only when they are first seen: the figures are those of a
// show whose pages nobody has looked at yet, one page in front). Its resident
// memory per device is printed beside the device model's alone (the same
// lists copied in the same process), and the memory of a connected device
// with its page and cell beside it.
//
// Usage: scale_bench [seconds (30)] [devices (1000)] [data folder] [devices with windows (100)]

#include "BenchUtil.h"
#include "NullHandlerHost.h"
#include "ProgramBench.h"
#include "app/AppMain.h"
#include "app/MainInstalled.h"
#include "app/Orvilla3.h"
#include "devices/CDeviceHandler.h"
#include "devices/ComClassLink.h"
#include "devices/GuiLocalLoop.h"
#include "devices/HandlerFactory.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "foundation/ManualGuiPump.h"
#include "foundation/ui/QtGuiThread.h"
#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"
#include "model/ObjectKey.h"
#include "model/ObjectT.h"
#include "model/ObjectXml.h"
#include "model/ValueRegistry.h"
#include "system/ui/DevicePanesWidget.h"

#include <QApplication>
#include <QTabWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace scale_bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxDevices = 2000;
constexpr int kSlots = 32;     // probe values cycle through this many steps
constexpr int kChangeMs = 100; // devices change their meters at this period
constexpr int kTickMs = 100;   // the program's live-data tick
constexpr int kGroups = 10;    // devices change in this many groups spread over the period
// The sample types, handed out in turn.
constexpr int kTypes[] = {112, 114, 118, 126, 120, 121, 99, 106, 125};

std::int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// The probe of one device: a live meter whose value names the step that set it.
struct Probe {
    int cls = -1, obj = -1;
    bool isFloat = false;
    double min = 0, step = 0;
    double Value(int slot) const { return min + step * slot; }
    int Slot(double v) const { return int(std::lround((v - min) / step)); }
};

// Shared between the device process and the program (the steady clock is the
// same for both).
struct Shared {
    std::int64_t changed[kMaxDevices][kSlots];
    int ports[kMaxDevices];
    std::atomic<int> ready;
    std::atomic<int> stop;
    double childCpu;
    double childWall;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string AddressOf(int d)
{
    return "127.0." + std::to_string(1 + d / 250) + "." + std::to_string(1 + d % 250);
}

int TypeOf(int d)
{
    return kTypes[d % int(std::size(kTypes))];
}

// Live meters whose published value the type's handler derives from others
// (the line array's (6,4) is the larger of (6,85) and (6,86), scaled): what
// the control shows is then no value the device sent.
struct Derived {
    int type, cls, obj;
};
constexpr Derived kDerived[] = {{125, 6, 4}};

// A scalar live meter whose range holds kSlots distinct values and which the
// type's handler publishes as the device sent it.
Probe ChooseProbe(int type, const dspemu::DeviceTypeData& t)
{
    Probe p;
    for (const dspemu::LiveObject& o : t.live) {
        if (std::any_of(std::begin(kDerived), std::end(kDerived),
                        [&](const Derived& d) { return d.type == type && d.cls == o.cls && d.obj == o.obj; }))
            continue;
        auto def = std::find_if(t.objects.begin(), t.objects.end(),
                                [&](const dspemu::ObjectDef& d) { return d.cls == o.cls && d.obj == o.obj; });
        if (def == t.objects.end() || def->count != 1)
            continue;
        const bool isFloat = o.type == 0x20;
        const double span = o.max - o.min;
        if (isFloat ? span <= 0 : span < kSlots)
            continue;
        p.cls = o.cls;
        p.obj = o.obj;
        p.isFloat = isFloat;
        p.min = o.min;
        p.step = isFloat ? span / kSlots : std::floor(span / kSlots);
        return p;
    }
    return p;
}

double CpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

using bench::ResidentKb;

// --- the devices (child process) ---------------------------------------------

[[noreturn]] void RunDevices(Shared& sh, int n, const std::map<int, dspemu::DeviceTypeData>& types,
                             const std::map<int, Probe>& probes)
{
    dspemu::Emulator emu;
    dspemu::LiveValueTicker live;
    std::vector<dspemu::EmuDevice*> devs;
    for (int d = 0; d < n; d++) {
        dspemu::EmuDevice* dev = emu.AddDevice(AddressOf(d), 0);
        if (!dev) {
            std::fprintf(stderr, "scale_bench: %s\n", emu.Error().c_str());
            _exit(2);
        }
        const dspemu::DeviceTypeData& t = types.at(TypeOf(d));
        dev->Objects().Clear();
        dev->Objects().Load(t.objects);
        // The record of a thousand devices is only the recent traffic of each.
        dev->Record().SetWindow(256);
        // The probe moves only by its steps, or a wandering value would name an old one.
        const Probe& p = probes.at(TypeOf(d));
        std::vector<dspemu::LiveObject> meters = t.live;
        std::erase_if(meters, [&](const dspemu::LiveObject& o) { return o.cls == p.cls && o.obj == p.obj; });
        live.Add(dev->Objects(), std::move(meters), std::uint32_t(d + 1));
        sh.ports[d] = dev->Port();
        devs.push_back(dev);
    }
    if (!emu.Start())
        _exit(2);
    sh.ready = 1;
    const auto started = Clock::now();
    auto next = started;
    // Each device changes every kChangeMs; the devices are spread over the
    // period in ten groups, so the changes meet the program's tick at every phase.
    std::vector<int> steps(std::size_t(n), 0);
    for (int s = 0; !sh.stop.load(); s++) {
        if (s % kGroups == 0)
            live.StepAll();
        for (int d = s % kGroups; d < n; d += kGroups) {
            const Probe& p = probes.at(TypeOf(d));
            if (p.cls < 0)
                continue;
            dspemu::EmuDevice* dev = devs[std::size_t(d)];
            const int slot = ++steps[std::size_t(d)] % kSlots;
            sh.changed[d][slot] = NowUs();
            if (p.isFloat)
                dev->Objects().SetFloats(p.cls, p.obj, {float(p.Value(slot))});
            else
                dev->Objects().SetInts(p.cls, p.obj, {std::int32_t(p.Value(slot))});
            dev->Push(p.cls, p.obj);
        }
        next += std::chrono::milliseconds(kChangeMs / kGroups);
        std::this_thread::sleep_until(next);
    }
    sh.childWall = std::chrono::duration<double>(Clock::now() - started).count();
    emu.Stop();
    sh.childCpu = CpuSeconds(RUSAGE_SELF);
    _exit(0);
}

// --- the program side ----------------------------------------------------------

class BenchHost : public NullHandlerHost {
public:
    BenchHost(IOCPPool& pool, ValueRegistry& registry) : pool_(pool), registry_(registry) {}
    std::unique_ptr<DeviceLink> CreateLink() override { return std::make_unique<ComClassLink>(pool_, &registry_); }

private:
    IOCPPool& pool_;
    ValueRegistry& registry_;
};

// One published probe value: its way from the device, when the device changed it, which device.
struct Sample {
    double ms;
    std::int64_t changedUs;
    int dev;
};

// A control showing one device's probe: notes each new value's way from the device.
template <class T> class ProbeControl : public CDispatchObject0, public CDispatchObject<T> {
public:
    ProbeControl(const Shared& sh, int dev, const Probe& p, std::vector<Sample>& delays, long& unstamped)
        : CDispatchObject<T>(this), sh_(sh), dev_(dev), probe_(p), delays_(delays), unstamped_(unstamped)
    {
    }
    ~ProbeControl() override { StopDispatch(); }
    void OnDispatch(uint32_t, ObjectT<T>& o, uint32_t) override
    {
        const int slot = probe_.Slot(double(o.Get(0)));
        if (!counting || slot < 0 || slot >= kSlots || slot == last_)
            return;
        last_ = slot;
        const std::int64_t changed = sh_.changed[dev_][slot];
        // A value the device never set at this step came from somewhere else:
        // its "latency" would be the time since the clock's origin.
        if (changed == 0) {
            ++unstamped_;
            return;
        }
        delays_.push_back(Sample{double(NowUs() - changed) / 1000.0, changed, dev_});
    }
    bool counting = false;

private:
    const Shared& sh_;
    int dev_;
    Probe probe_;
    int last_ = -1;
    std::vector<Sample>& delays_;
    long& unstamped_;
};

struct Unit {
    std::unique_ptr<CDeviceHandler> handler;
    std::unique_ptr<ComClass> scan;
    bool handedOver = false;
    bool online = false;
};

// The installed lists made into the program's templates: nothing set, the
// virtual objects (flagged as such) in every list.
void MakeTemplates(DeviceObjectMap& lists)
{
    ObjectList* virt = lists.Find(0);
    if (!virt)
        return;
    for (int i = 0; i < virt->GetCount(); ++i)
        (*virt)[i].flags |= OF_VIRTUAL;
    for (int i = 0; i < lists.GetCount(); ++i) {
        if (lists.GetKey(i) == 0)
            continue;
        lists[i].SetDirty(0xFFFFFFFFu, false);
        lists[i].CopyValuesFrom(*virt);
    }
}

void PrintLatency(const char* what, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("  %-34s no values\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * double(ms.size())))]; };
    std::printf("  %-34s median %6.1f ms  p99 %6.1f ms  max %6.1f ms  (%zu values)\n", what, at(0.5), at(0.99),
                ms.back(), ms.size());
}

// --- the windows (a process of its own) -----------------------------------------

// Heap in use: unlike the resident size, it does not hide what reuses the
// memory the start-up's loading gave back.
using bench::HeapKb;

// The program as main composes it, on the installation VELTANO_HOME names:
// once shown and loaded, n copies of the types' lists (the model alone),
// then n devices added as "Add Device" adds them. Prints one line after
// "windows:": the heap kB the copies took, the heap kB and the resident kB
// the devices took, the devices added and the pages of the device tabs; then
// ends the process (what closing the window would ask is no part of it).
int ChildWindows(int n, const std::string& data)
{
    bench::RunProgram(false, [&](Orvilla3& w) {
        bench::ServeUntilIdle(w);
        DeviceObjectMap lists;
        ParseObjectListFile(lists, ReadFile(data + "/Veltano_NoDante.xml"), 0xFFFFFFFFu, nullptr, true);
        ParseObjectListFile(lists, ReadFile(data + "/virtobj.xml"), 0xFFFFFFFFu, nullptr, true);
        MakeTemplates(lists);
        const long heapBefore = HeapKb();
        std::vector<std::unique_ptr<ObjectList>> model;
        for (int d = 0; d < n; d++)
            if (const ObjectList* t = lists.Find(TypeOf(d)))
                model.push_back(std::make_unique<ObjectList>(*t));
        const long heapWithModel = HeapKb(), rssWithModel = ResidentKb();
        int added = 0;
        for (int d = 0; d < n; d++) {
            DeviceInfo info;
            info.Type = TypeOf(d);
            info.DevName = w.Installed().GetDspTypeName(info.Type);
            added += w.System().GUI_AddDevice(info, true) == 0;
            if (d % 10 == 9)
                QApplication::processEvents();
        }
        bench::ServeUntilIdle(w);
        std::printf("windows: %ld %ld %ld %d %d\n", heapWithModel - heapBefore, HeapKb() - heapWithModel,
                    ResidentKb() - rssWithModel, added,
                    w.GetDevicePanes() ? w.GetDevicePanes()->DeviceTabs()->count() : -1);
        std::fflush(stdout);
        std::_Exit(0);
    });
    return 1;
}

// The windows' figures from a child process on a copy of the installation
// (what ChildWindows prints); empty when the run failed.
std::vector<long> MeasureWindows(const char* self, int n, const std::string& data)
{
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("veltano_scale_bench_" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(home, ec);
    fs::copy(data, home, fs::copy_options::recursive, ec);
    if (ec)
        return {};
    setenv("VELTANO_HOME", home.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string cmd = std::string("'") + self + "' --windows " + std::to_string(n) + " '" + home.string() + "'";
    std::vector<long> out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        // The program says other things on its way; the figures follow their word.
        char line[512];
        while (std::fgets(line, sizeof line, p))
            if (std::strncmp(line, "windows:", 8) == 0) {
                std::istringstream in(line + 8);
                for (long v = 0; in >> v;)
                    out.push_back(v);
            }
        pclose(p);
    }
    fs::remove_all(home, ec);
    return out.size() == 5 ? out : std::vector<long>{};
}

} // namespace

int Main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--windows")
        return ChildWindows(std::clamp(std::atoi(argv[2]), 1, kMaxDevices), argv[3]);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int n = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, kMaxDevices) : 1000;
    const std::string data = argc > 3 ? argv[3] : VELTANO_DATA_DIR;
    const int windowed = argc > 4 ? std::clamp(std::atoi(argv[4]), 1, kMaxDevices) : 100;
    // The per-device figures of the connected devices, for the windows' line.
    double connectedKb = 0, beforeConnectKb = 0;

    std::map<int, dspemu::DeviceTypeData> types;
    std::map<int, Probe> probes;
    for (int t : kTypes) {
        std::string error;
        if (!dspemu::LoadDeviceType(data, t, types[t], error)) {
            std::printf("scale_bench: device type %d: %s\n", t, error.c_str());
            return 1;
        }
        probes[t] = ChooseProbe(t, types[t]);
    }
    const long rssBare = ResidentKb();
    DeviceObjectMap lists;
    ParseObjectListFile(lists, ReadFile(data + "/Veltano_NoDante.xml"), 0xFFFFFFFFu, nullptr, true);
    ParseObjectListFile(lists, ReadFile(data + "/virtobj.xml"), 0xFFFFFFFFu, nullptr, true);
    MakeTemplates(lists);
    const long rssTemplates = ResidentKb();
    for (int t : kTypes)
        if (!lists.Find(t)) {
            std::printf("scale_bench: no object list of type %d\n", t);
            return 1;
        }

    void* mem = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED)
        return 1;
    Shared& sh = *new (mem) Shared();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0)
        RunDevices(sh, n, types, probes);
    while (!sh.ready.load()) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::printf("scale_bench: the devices did not start\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    {
        ManualGuiPump pump;
        SetGuiLocalLoop([&pump](int ms) { pump.WaitAndRun(ms); });
        IOCPPool pool(4);
        ValueRegistry registry;
        BenchHost host(pool, registry);
        CDispatchBase dispatcher;
        const long rss0 = ResidentKb();
        std::vector<Unit> units(static_cast<std::size_t>(n));
        std::size_t listObjects = 0;
        // Each device's list, as the device system makes it: a copy of its type's.
        std::vector<std::unique_ptr<ObjectList>> made;
        for (int d = 0; d < n; d++) {
            made.push_back(std::make_unique<ObjectList>(*lists.Find(TypeOf(d))));
            listObjects += std::size_t(made.back()->GetCount());
        }
        const long rssOwnLists = ResidentKb();
        for (int d = 0; d < n; d++) {
            const int devId = 1000 + d;
            dispatcher.SetObjectList(static_cast<uint32_t>(devId), std::move(made[std::size_t(d)]));
            DeviceInfo info;
            info.DevId = devId;
            info.Type = TypeOf(d);
            info.Con.SetEthernet({127, 0, std::uint8_t(1 + d / 250), std::uint8_t(1 + d % 250)});
            Unit& u = units[std::size_t(d)];
            u.handler = HandlerFactory::Create(info, &dispatcher, &host);
            u.handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
            u.scan = std::make_unique<ComClass>(pool);
        }
        const long rssLists = ResidentKb();
        // The device system's hand-over: a scan's live link goes to the
        // handler, which runs its connect sequence until it is online.
        const auto connectStart = Clock::now();
        for (int d = 0; d < n; d++)
            units[std::size_t(d)].scan->Connect(0, AddressOf(d).c_str(), sh.ports[d]);
        int online = 0;
        std::vector<double> onlineAt(static_cast<std::size_t>(n), 0.0); // s after the connect start
        auto tickAll = [&] {
            for (Unit& u : units)
                if (u.handedOver)
                    u.handler->PopulateLiveData();
        };
        auto nextTick = Clock::now();
        const auto connectEnd = Clock::now() + std::chrono::seconds(120);
        while (online < n && Clock::now() < connectEnd) {
            for (Unit& u : units) {
                if (!u.handedOver && u.scan->GetState() == DeviceLink::CONNECTED) {
                    u.handler->GetLink().PickConnection(*u.scan);
                    u.handler->ChangeDeviceState(CDS_CONNECTED, 0);
                    u.handedOver = true;
                }
                if (u.handedOver && !u.online && (u.handler->GetFlags() & CDeviceHandler::FLAG_ONLINE)) {
                    u.online = true;
                    ++online;
                    onlineAt[std::size_t(&u - units.data())] =
                        std::chrono::duration<double>(Clock::now() - connectStart).count();
                }
            }
            if (Clock::now() >= nextTick) {
                tickAll();
                nextTick += std::chrono::milliseconds(kTickMs);
            }
            pump.WaitAndRun(5);
        }
        const double connectS = std::chrono::duration<double>(Clock::now() - connectStart).count();
        for (Unit& u : units)
            u.scan.reset();

        std::vector<Sample> delays;
        long unstamped = 0;
        std::vector<std::unique_ptr<CDispatchObject0>> controls;
        std::vector<std::function<void(bool)>> counting;
        for (int d = 0; d < n; d++) {
            const Probe& p = probes[TypeOf(d)];
            if (p.cls < 0)
                continue;
            auto attach = [&](auto control) {
                control->SetDispatcher(&dispatcher);
                control->Subscribe(static_cast<uint32_t>(1000 + d), p.cls, p.obj);
                auto* raw = control.get();
                counting.push_back([raw](bool on) { raw->counting = on; });
                controls.push_back(std::move(control));
            };
            if (p.isFloat)
                attach(std::make_unique<ProbeControl<float>>(sh, d, p, delays, unstamped));
            else
                attach(std::make_unique<ProbeControl<int>>(sh, d, p, delays, unstamped));
        }
        // The measured time: ticks on the GUI thread, 100 ms apart.
        auto run = [&](Clock::time_point until) {
            auto next = Clock::now();
            while (Clock::now() < until) {
                tickAll();
                next += std::chrono::milliseconds(kTickMs);
                while (Clock::now() < next)
                    pump.WaitAndRun(int(std::max<long long>(
                        1, std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count())));
            }
        };
        run(Clock::now() + std::chrono::seconds(1));
        for (auto& c : counting)
            c(true);
        const double cpu0 = CpuSeconds(RUSAGE_SELF);
        const auto t0 = Clock::now();
        run(t0 + std::chrono::seconds(seconds));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
        for (auto& c : counting)
            c(false);
        const long rss1 = ResidentKb();
        // What the devices' handlers made their own of what their type shares:
        // descriptions changed after the copy (a limit the device reported
        // differently), and whole lists whose keys changed.
        std::size_t ownDescriptions = 0, ownLayouts = 0;
        for (int d = 0; d < n; d++) {
            const ObjectList* type = lists.Find(TypeOf(d));
            const ObjectList* own = dispatcher.GetObjectList(static_cast<uint32_t>(1000 + d));
            if (!own)
                continue;
            auto lock = dispatcher.Lock();
            if (!own->SharesLayout(*type)) {
                ++ownLayouts;
                continue;
            }
            for (int i = 0; i < own->GetCount(); ++i)
                ownDescriptions += (*own)[i].SharesDescription((*type)[i]) ? 0 : 1;
        }
        int connected = 0;
        std::vector<const CP2*> copiers; // one per copy table the handlers hold
        for (Unit& u : units) {
            connected += u.handler->IsConnected();
            const CP2& c = u.handler->cp2;
            if (std::none_of(copiers.begin(), copiers.end(), [&](const CP2* o) { return o->SharesTable(c); }))
                copiers.push_back(&c);
        }

        std::printf("scale_bench: %d devices of %zu sample types on 127.0.x.y, %d online after %.1f s, %d connected "
                    "after %.1f s measured, %u cores\n",
                    n, std::size(kTypes), online, connectS, connected, wall, std::thread::hardware_concurrency());
        std::printf("  program CPU time        %7.3f ms per device per second (%.1f %% of one core for all)\n",
                    cpu * 1e3 / wall / n, cpu * 100.0 / wall);
        {
            // The moment the last device came online, on the devices' clock.
            const double lastOnline = *std::max_element(onlineAt.begin(), onlineAt.end());
            const std::int64_t lastOnlineUs =
                std::chrono::duration_cast<std::chrono::microseconds>(connectStart.time_since_epoch()).count() +
                std::int64_t(lastOnline * 1e6);
            std::vector<double> sorted = onlineAt;
            std::sort(sorted.begin(), sorted.end());
            std::printf("  devices came online     first %.2f s, median %.2f s, last %.2f s after the connect start; "
                        "measured from %.2f s on\n",
                        sorted.front(), sorted[sorted.size() / 2], sorted.back(),
                        std::chrono::duration<double>(t0 - connectStart).count());
            std::vector<double> all, afterOnline;
            const Sample* worst = nullptr;
            for (const Sample& v : delays) {
                all.push_back(v.ms);
                if (v.changedUs > lastOnlineUs) {
                    afterOnline.push_back(v.ms);
                    if (!worst || v.ms > worst->ms)
                        worst = &v;
                }
            }
            std::printf("  publish latency (device change -> control, %d ms tick):\n", kTickMs);
            PrintLatency("every value sent by a device", all);
            PrintLatency("after every device was online", afterOnline);
            std::printf("  %-36s %ld\n", "published values no device sent", unstamped);
            if (worst)
                std::printf("  the latest value after every device was online: %.1f ms, device %d (type %d), online at "
                            "%.2f s, changed at %.2f s\n",
                            worst->ms, worst->dev, TypeOf(worst->dev), onlineAt[std::size_t(worst->dev)],
                            double(worst->changedUs - std::chrono::duration_cast<std::chrono::microseconds>(
                                                          connectStart.time_since_epoch())
                                                          .count()) /
                                1e6);
        }
        connectedKb = double(rss1 - rss0) / n;
        beforeConnectKb = double(rssLists - rss0) / n;
        std::printf("  resident memory         %7.1f kB per device connected, without windows (%.1f kB with the "
                    "object lists alone, %.1f kB with their handlers before they connect), %.0f objects per "
                    "device's list\n",
                    connectedKb, double(rssOwnLists - rss0) / n, beforeConnectKb, double(listObjects) / n);
        std::printf("  shared by every device  %7.1f kB for the templates of all %d lists (read once); the devices "
                    "took %.1f descriptions each of their own, %zu lists took their own order; %zu block copy "
                    "tables for all handlers\n",
                    double(rssTemplates - rssBare), lists.GetCount(), double(ownDescriptions) / n, ownLayouts,
                    copiers.size());
        for (int t : kTypes)
            std::printf("    type %3d: %5d objects in its list, %3zu live, probe (%d,%d)\n", t,
                        lists.Find(t)->GetCount(), types[t].live.size(), probes[t].cls, probes[t].obj);
        std::fflush(stdout);

        controls.clear();
        // Disconnected before they go: a handler destroyed with its link up
        // reports it as an error.
        for (Unit& u : units)
            u.handler->GetLink().Stop(true);
        pump.RunPending();
        units.clear();
        SetGuiLocalLoop(nullptr);
    }
    sh.stop = 1;
    int status = 0;
    waitpid(child, &status, 0);
    std::printf("  device process CPU      %7.3f ms per device per second over its %.0f s (not counted above)\n",
                sh.childCpu * 1e3 / n / std::max(1.0, sh.childWall), sh.childWall);
    std::fflush(stdout);

    const std::vector<long> win = MeasureWindows(argv[0], windowed, data);
    if (win.empty()) {
        std::printf("  windows: the program's run failed\n");
        return 0;
    }
    const double windowsKb = double(win[2]) / windowed;
    std::printf("  the program with windows, offscreen: %ld devices added as \"Add Device\" does, %ld pages in the "
                "device tabs (screens built when first seen)\n",
                win[3], win[4]);
    // Each figure says what it holds: the whole device (its own list among
    // it), the model alone (the same lists copied apart), and the rest.
    const double heapKb = double(win[1]) / windowed, modelHeapKb = double(win[0]) / windowed;
    std::printf("  heap in use             %7.1f kB per device with its handler, list, page and meter-bridge cell "
                "(the whole device): %.1f kB of it the device model alone (its list, copied apart), %.1f kB beyond "
                "the model\n",
                heapKb, modelHeapKb, heapKb - modelHeapKb);
    std::printf("  resident memory         %7.1f kB per device with its handler, list, page and meter-bridge cell "
                "(the whole device, its list included; the resident size cannot tell the model apart, whose copies "
                "reuse the pages the start-up's loading freed)\n",
                windowsKb);
    std::printf("                          %7.1f kB per device connected with its page and cell (the connected "
                "figure above and the windows' share: %.1f kB less the %.1f kB of handler and list before "
                "connecting)\n",
                connectedKb + windowsKb - beforeConnectKb, windowsKb, beforeConnectKb);
    return 0;
}

} // namespace scale_bench
