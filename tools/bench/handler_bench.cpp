// Device handlers at the size of a large system: 64 emulated devices, each
// connected to its own handler on the program's link, polled every 100 ms
// tick, with values the devices change by themselves.
//
// Prints the program side's CPU time per device per second and the delay from
// a value change in a device to its publication to the controls (polled
// values and values the device sends unasked). The devices run in a child
// process, so the CPU figure holds only what the program spends. A value that
// changes again before the next tick is published once, in its last state;
// the delays are those of the published values. Asserts nothing.
//
// Usage: handler_bench [seconds] (default 10)

#include "NullHandlerHost.h"
#include "devices/CDeviceHandler.h"
#include "devices/ComClassLink.h"
#include "devices/GuiLocalLoop.h"
#include "dspemu/Emulator.h"
#include "foundation/IOCPPool.h"
#include "foundation/ManualGuiPump.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/ObjectKey.h"
#include "model/ObjectT.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace handler_bench {

namespace {

constexpr int kDevices = 64;
constexpr int kMeters = 16;        // objects each handler reads every tick
constexpr int kMeterClass = 8, kMeterBase = 100;
constexpr int kPolledProbe = kMeterBase; // the first meter carries the change counter
constexpr int kPushedProbe = 200;  // sent by the device unasked
constexpr int kTickMs = 100;
constexpr int kChangeMs = 37;      // devices change their probes at this period
constexpr int kRing = 1 << 12;     // change times kept per device and probe

using Clock = std::chrono::steady_clock;

std::int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

uint32_t Key(int cls, int obj)
{
    return ObjectKey::Make(static_cast<uint16_t>(cls), static_cast<uint16_t>(obj));
}

// Shared between the device process and the program: when change k of a
// probe was made (steady clock, both processes read the same one).
struct Shared {
    std::int64_t changed[kDevices][2][kRing];
    int ports[kDevices];
    std::atomic<int> ready;
    std::atomic<int> stop;
};

// --- the devices (child process) --------------------------------------------

[[noreturn]] void RunDevices(Shared& sh)
{
    dspemu::Emulator emu;
    std::vector<dspemu::EmuDevice*> devs;
    for (int d = 0; d < kDevices; d++) {
        dspemu::EmuDevice* dev = emu.AddDevice();
        if (!dev)
            _exit(2);
        dev->Objects().Clear();
        for (int m = 0; m < kMeters; m++)
            dev->Objects().Define({kMeterClass, kMeterBase + m, 0x18, 1, {}});
        dev->Objects().Define({kMeterClass, kPushedProbe, 0x18, 1, {}});
        dev->Objects().Define({1, 100, 0x18, 1, {}});
        sh.ports[d] = dev->Port();
        devs.push_back(dev);
    }
    if (!emu.Start())
        _exit(2);
    sh.ready = 1;
    int k = 0;
    while (!sh.stop.load()) {
        ++k;
        for (int d = 0; d < kDevices; d++) {
            dspemu::EmuDevice* dev = devs[static_cast<size_t>(d)];
            // The other meters wander too, so every poll carries fresh values.
            for (int m = 1; m < kMeters; m++)
                dev->Objects().SetInts(kMeterClass, kMeterBase + m, {(k * 7 + m * 13 + d) % 1000});
            sh.changed[d][0][k % kRing] = NowUs();
            dev->Objects().SetInts(kMeterClass, kPolledProbe, {k});
            sh.changed[d][1][k % kRing] = NowUs();
            dev->Objects().SetInts(kMeterClass, kPushedProbe, {k});
            dev->Push(kMeterClass, kPushedProbe);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kChangeMs));
    }
    emu.Stop();
    _exit(0);
}

// --- the program side ---------------------------------------------------------

class NullHost : public NullHandlerHost {
public:
    explicit NullHost(IOCPPool& pool) : pool_(pool) {}
    std::unique_ptr<DeviceLink> CreateLink() override { return std::make_unique<ComClassLink>(pool_); }

private:
    IOCPPool& pool_;
};

// A family reduced to what the live data needs: received values into the
// model, the tick's publication, then the tick's reads.
class BenchFamily : public CDeviceHandler {
public:
    using CDeviceHandler::CDeviceHandler;
    ~BenchFamily() override { StopCallbacks(); }
    int ChangeDeviceState(int, int) override { return 0; }
    void SetMuteAll(bool) override {}
    void ObjectCallback(int) override {}
    void UpdatePresetName(int) override {}
    int LoadPreset(int) override { return 0; }
    int Rename(int) override { return 0; }
    // Every meter on every tick.
    const std::vector<LivePoll>& LivePolls() const override
    {
        static const std::vector<LivePoll> polls = [] {
            LivePoll p;
            for (int m = 0; m < kMeters; m++)
                p.objects.emplace_back(kMeterClass, kMeterBase + m);
            return std::vector<LivePoll>{p};
        }();
        return polls;
    }
    bool WritesUserChange(ValueKind, int, int) const override { return false; }
    void DeviceObjectCallback(uint32_t, ObjectT<int>&, uint32_t) override {}
    void RefreshPage(int, int) override {}
    // Meters are read-only objects: what the device reports is stored forced.
    void OnReadI32(int cls, int obj, const std::vector<int>& v) override { DeviceData_Change(Key(cls, obj), v, 1); }
    void OnReadFloat(int cls, int obj, const std::vector<float>& v) override
    {
        DeviceData_Change(Key(cls, obj), v, 1);
    }
    void OnReadChar(int cls, int obj, const std::vector<char>& v) override { DeviceData_Change(Key(cls, obj), v, 1); }
    void OnError(int, int, int) override {}
    void OnAck(int, int) override {}
};

// A control of one probe: measures each new value's way from the device.
class ProbeControl : public CDispatchObject0, public CDispatchObject<int> {
public:
    ProbeControl(const Shared& sh, int dev, int probe, std::vector<double>& delays)
        : CDispatchObject<int>(this), sh_(sh), dev_(dev), probe_(probe), delays_(delays)
    {
    }
    ~ProbeControl() override { StopDispatch(); }
    void OnDispatch(uint32_t, ObjectT<int>& o, uint32_t) override
    {
        const int k = o.Get(0);
        if (k <= last_ || !counting)
            return;
        last_ = k;
        delays_.push_back(double(NowUs() - sh_.changed[dev_][probe_][k % kRing]) / 1000.0);
    }
    bool counting = false;

private:
    const Shared& sh_;
    int dev_, probe_;
    int last_ = 0;
    std::vector<double>& delays_;
};

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void PrintDelays(const char* what, std::vector<double>& d)
{
    if (d.empty()) {
        std::printf("  %-38s no values\n", what);
        return;
    }
    std::sort(d.begin(), d.end());
    double sum = 0;
    for (double x : d)
        sum += x;
    auto at = [&](double q) { return d[std::min(d.size() - 1, size_t(q * double(d.size())))]; };
    std::printf("  %-38s mean %6.1f ms  median %6.1f  p99 %6.1f  max %6.1f  (%zu values published)\n", what,
                sum / double(d.size()), at(0.5), at(0.99), d.back(), d.size());
}

} // namespace

int Main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    void* mem = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED)
        return 1;
    Shared& sh = *new (mem) Shared();
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0)
        RunDevices(sh);
    while (!sh.ready.load()) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::printf("handler_bench: the devices did not start\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    {
        ManualGuiPump pump;
        SetGuiLocalLoop([&pump](int ms) { pump.WaitAndRun(ms); });
        IOCPPool pool(4);
        NullHost host(pool);
        CDispatchBase dispatcher;
        std::vector<std::unique_ptr<BenchFamily>> handlers;
        std::vector<std::unique_ptr<ProbeControl>> controls;
        std::vector<double> polled, pushed;
        for (int d = 0; d < kDevices; d++) {
            const int devId = 1000 + d;
            auto list = std::make_unique<ObjectList>();
            for (int m = 0; m < kMeters; m++) {
                auto o = std::make_unique<ObjectT<int>>(kMeterClass, kMeterBase + m);
                o->flags = OF_READABLE;
                o->data = {0};
                list->AddObject(Key(kMeterClass, kMeterBase + m), std::move(o));
            }
            auto p = std::make_unique<ObjectT<int>>(kMeterClass, kPushedProbe);
            p->flags = OF_READABLE;
            p->data = {0};
            list->AddObject(Key(kMeterClass, kPushedProbe), std::move(p));
            dispatcher.SetObjectList(static_cast<uint32_t>(devId), std::move(list));
            DeviceInfo info;
            info.DevId = devId;
            auto h = std::make_unique<BenchFamily>(info, &dispatcher, &host);
            h->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
            h->SetDispatcher(&dispatcher);
            h->Subscribe(static_cast<uint32_t>(devId), 0xFFFF, 0xFFFF);
            for (int probe = 0; probe < 2; probe++) {
                auto c = std::make_unique<ProbeControl>(sh, d, probe, probe == 0 ? polled : pushed);
                c->SetDispatcher(&dispatcher);
                c->Subscribe(static_cast<uint32_t>(devId), kMeterClass, probe == 0 ? kPolledProbe : kPushedProbe);
                controls.push_back(std::move(c));
            }
            if (h->GetLink().Connect(0, "127.0.0.1", sh.ports[d]) != 0) {
                std::printf("handler_bench: device %d: connect refused\n", d);
                sh.stop = 1;
                waitpid(child, nullptr, 0);
                return 1;
            }
            handlers.push_back(std::move(h));
        }
        // Ticks on the GUI thread, 100 ms apart, for a settling second and the
        // measured time.
        auto tick = [&](Clock::time_point until) {
            auto next = Clock::now();
            while (Clock::now() < until) {
                for (auto& h : handlers)
                    h->PopulateLiveData();
                next += std::chrono::milliseconds(kTickMs);
                while (Clock::now() < next)
                    pump.WaitAndRun(int(std::max<long long>(
                        1, std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count())));
            }
        };
        tick(Clock::now() + std::chrono::seconds(1));
        int connected = 0;
        for (auto& h : handlers)
            connected += h->IsConnected();
        for (auto& c : controls)
            c->counting = true;
        const double cpu0 = CpuSeconds();
        const auto t0 = Clock::now();
        tick(t0 + std::chrono::seconds(seconds));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = CpuSeconds() - cpu0;
        for (auto& c : controls)
            c->counting = false;

        std::printf("handler_bench: %d devices (%d connected), %d objects read per device per %d ms tick, "
                    "values changed every %d ms, %.1f s\n",
                    kDevices, connected, kMeters, kTickMs, kChangeMs, wall);
        std::printf("  program CPU time                       %6.3f ms per device per second (%.1f %% of one core "
                    "for all)\n",
                    cpu * 1e3 / wall / kDevices, cpu * 100.0 / wall);
        PrintDelays("change -> publication, polled value", polled);
        PrintDelays("change -> publication, pushed value", pushed);
        std::fflush(stdout);
        controls.clear();
        for (auto& h : handlers)
            h->GetLink().Stop(true);
        handlers.clear();
        SetGuiLocalLoop(nullptr);
    }
    sh.stop = 1;
    waitpid(child, nullptr, 0);
    return 0;
}

} // namespace handler_bench
