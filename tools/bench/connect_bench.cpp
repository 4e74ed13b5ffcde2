// Connect benchmark: the time from the emulated device's TCP accept to the
// handler being online (the connect sequence's fence answered), for one
// device of the two-input modules and for 64 devices connecting at once,
// with where the time goes: the hand-over of the link to the handler, the
// packet builder's batch until the first request reaches the device, the
// connect reads up to the fence, and the answers until the fence's answer
// puts the handler online. Prints its figures; asserts nothing.

#include "NullHandlerHost.h"
#include "devices/ComClassLink.h"
#include "devices/HandlerFactory.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ASPPacket.h"
#include "foundation/ComClass.h"
#include "foundation/DspDevice.h"
#include "foundation/IOCPPool.h"
#include "foundation/ManualGuiPump.h"
#include "model/CDispatchBase.h"
#include "model/ObjectXml.h"
#include "model/ValueRegistry.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace connect_bench {

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class BenchHost : public NullHandlerHost {
public:
    BenchHost(IOCPPool& pool, ValueRegistry& registry) : pool_(pool), registry_(registry) {}
    std::unique_ptr<DeviceLink> CreateLink() override { return std::make_unique<ComClassLink>(pool_, &registry_); }

private:
    IOCPPool& pool_;
    ValueRegistry& registry_;
};

struct Unit {
    dspemu::EmuDevice* dev = nullptr;
    std::unique_ptr<CDeviceHandler> handler;
    std::unique_ptr<ComClass> scan;
    std::atomic<std::int64_t> connectedUs{0}; // the program's side saw the link up
    Clock::time_point handedOver{};
    Clock::time_point online{};
    bool done = false;
};

std::int64_t Us(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// Where one device's connect time went (ms), from the link being up on the
// program's side to the handler being online.
struct Phases {
    double total = 0;
    double handOver = 0;   // the link up until the device system handed it to the handler
    double firstBatch = 0; // hand-over until the first request reached the device (the builder's 20 ms batch)
    double sequence = 0;   // first request until the fence reached the device (the connect reads)
    double answers = 0;    // fence at the device until online (answers back, stored, fence answered)
    int requests = 0;      // entries the device received before the fence
};

// Connects n devices at once and returns each one's phases.
std::vector<Phases> Run(int n, const dspemu::DeviceTypeData& type, const ObjectList& list, const ObjectList* virt)
{
    IOCPPool pool(4);
    ValueRegistry registry;
    ManualGuiPump pump;
    CDispatchBase dispatcher;
    BenchHost host(pool, registry);
    dspemu::Emulator emu;
    std::vector<Unit> units(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Unit& u = units[static_cast<size_t>(i)];
        u.dev = emu.AddDevice("127.0.0.1", 0);
        u.dev->Objects().Clear();
        u.dev->Objects().Load(type.objects);
        auto l = std::make_unique<ObjectList>(list);
        if (virt)
            for (int k = 0; k < virt->GetCount(); ++k)
                if (!l->Find(virt->GetKey(k)))
                    l->AddObject(virt->GetKey(k), (*virt)[k].Clone());
        const int devId = 1000 + i;
        dispatcher.SetObjectList(static_cast<uint32_t>(devId), std::move(l));
        DeviceInfo info;
        info.DevId = devId;
        info.Type = type.type;
        info.Con.SetEthernet({127, 0, 0, 1});
        u.handler = HandlerFactory::Create(info, &dispatcher, &host);
        u.handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        u.scan = std::make_unique<ComClass>(pool);
        // Noted on the transport's thread the moment the link is up, and the
        // GUI loop woken to hand it over.
        u.scan->WhenConChange = [&u, &pump](ComClass::_CON_CHANGE c) {
            if (c == ComClass::CON_CONNECTED && u.connectedUs.load() == 0) {
                u.connectedUs = Us(Clock::now());
                pump.Post([] {});
            }
        };
    }
    if (!emu.Start()) {
        std::printf("emulator did not start\n");
        return {};
    }
    for (Unit& u : units)
        u.scan->Connect(0, "127.0.0.1", u.dev->Port());
    // The GUI thread's loop: hand each live link over as the device system
    // does, raise CDS_CONNECTED, and note when each handler comes online. It
    // sleeps until something is posted to it, at most a millisecond.
    const auto end = Clock::now() + std::chrono::seconds(60);
    int remaining = n;
    while (remaining > 0 && Clock::now() < end) {
        for (Unit& u : units) {
            if (!u.handedOver.time_since_epoch().count() && u.scan->GetState() == DeviceLink::CONNECTED) {
                u.handedOver = Clock::now();
                u.handler->GetLink().PickConnection(*u.scan);
                u.handler->ChangeDeviceState(CDS_CONNECTED, 0);
            }
            if (u.handedOver.time_since_epoch().count() && !u.done &&
                (u.handler->GetFlags() & CDeviceHandler::FLAG_ONLINE)) {
                u.online = Clock::now();
                u.done = true;
                --remaining;
            }
        }
        pump.WaitAndRun(1);
    }
    std::vector<Phases> out;
    for (Unit& u : units) {
        if (!u.done)
            continue;
        Phases p;
        const double up = double(u.connectedUs.load()) / 1000.0;
        auto at = [](Clock::time_point t) { return double(Us(t)) / 1000.0; };
        p.total = at(u.online) - up;
        p.handOver = at(u.handedOver) - up;
        double first = -1, fence = -1;
        for (const dspemu::RecordedEntry& e : u.dev->Record().Snapshot()) {
            // The scan's keep-alive at connect is no part of the sequence.
            if (e.cls == DspDevice::KEEPALIVE_CLASS && e.obj == DspDevice::KEEPALIVE_OBJECT)
                continue;
            if (first < 0)
                first = at(e.time);
            if (e.cls == DspDevice::FENCE_CLASS && e.obj == DspDevice::FENCE_CONNECT) {
                fence = at(e.time);
                break;
            }
            ++p.requests;
        }
        if (first >= 0 && fence >= 0) {
            p.firstBatch = first - at(u.handedOver);
            p.sequence = fence - first;
            p.answers = at(u.online) - fence;
        }
        out.push_back(p);
        if (std::getenv("CONNECT_BENCH_DUMP") && out.size() == 1)
            for (const dspemu::RecordedEntry& e : u.dev->Record().Snapshot())
                std::printf("  %8.2f ms  frame %llu  cmd %d  (%d,%d)\n", at(e.time) - up,
                            static_cast<unsigned long long>(e.frame), e.Command(), e.cls, e.obj);
    }
    // Disconnected before they go: a handler destroyed with its link up
    // reports it as an error.
    for (Unit& u : units)
        u.handler->GetLink().Stop(true);
    pump.RunPending();
    for (Unit& u : units) {
        u.handler.reset();
        u.scan.reset();
    }
    emu.Stop();
    return out;
}

void Print(const char* what, std::vector<Phases> phases, int n)
{
    if (phases.empty()) {
        std::printf("%-34s no device came online\n", what);
        return;
    }
    auto median = [&](double Phases::*field) {
        std::vector<double> v;
        for (const Phases& p : phases)
            v.push_back(p.*field);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> ms;
    for (const Phases& p : phases)
        ms.push_back(p.total);
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s %3zu/%d online  min %7.2f ms  median %7.2f ms  p90 %7.2f ms  max %7.2f ms\n", what, ms.size(), n,
                ms.front(), ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
    std::printf("%-34s medians: hand-over %.2f ms, 20 ms batch until the first request is at the device "
                "%.2f ms, connect reads %.2f ms (%d entries), fence to online %.2f ms\n",
                "", median(&Phases::handOver), median(&Phases::firstBatch), median(&Phases::sequence),
                phases[phases.size() / 2].requests, median(&Phases::answers));
}

} // namespace

int Main(int argc, char** argv)
{
    const std::string data = argc > 1 ? argv[1] : VELTANO_DATA_DIR;
    dspemu::DeviceTypeData type;
    std::string error;
    if (!dspemu::LoadDeviceType(data, 112, type, error)) {
        std::printf("cannot load device type 112: %s\n", error.c_str());
        return 1;
    }
    DeviceObjectMap lists;
    ParseObjectListFile(lists, ReadFile(data + "/Veltano_NoDante.xml"), 0xFFFFFFFFu, nullptr, true);
    ParseObjectListFile(lists, ReadFile(data + "/virtobj.xml"), 0xFFFFFFFFu, nullptr, true);
    const ObjectList* list = lists.Find(112);
    if (!list) {
        std::printf("no object list of type 112\n");
        return 1;
    }
    std::printf("connect_bench: TCP accept to online (fence of the connect sequence answered), two-input module\n");
    for (int round = 0; round < 3; ++round)
        Print("1 device:", Run(1, type, *list, lists.Find(0)), 1);
    Print("64 devices connecting at once:", Run(64, type, *list, lists.Find(0)), 64);
    return 0;
}

} // namespace connect_bench
