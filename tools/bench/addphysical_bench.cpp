// Adding found devices: 64 emulated two-input modules, each on its own
// loopback address, added through the device system as a scan hands them
// over (list copied from the template, handler made, named, registered,
// scan link taken over) until all are online; against the same 64 handlers
// made directly on a host that shows nothing, their lists filed by hand, in
// the same run: a warm-up pair first, then pairs of the two, each pair's
// ratio and their median. Prints its figures; asserts nothing.

#include "BenchUtil.h"
#include "EmuFleet.h"
#include "NullHandlerHost.h"
#include "devices/ComClassLink.h"
#include "devices/HandlerFactory.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "model/ObjectXml.h"
#include "model/ValueRegistry.h"
#include "system/DeviceSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace addphysical_bench {

namespace {

using Clock = std::chrono::steady_clock;
using bench::Ms;
using bench::ReadFile;
using bench::ScanLinks;
constexpr int kDevices = 64;
constexpr int kType = 112;

std::string Address(int i)
{
    return "127.0.1." + std::to_string(1 + i);
}

// A program around the handlers that shows nothing.
class BareHost : public NullHandlerHost {
public:
    explicit BareHost(IOCPPool& pool) : pool_(pool) {}
    std::unique_ptr<DeviceLink> CreateLink() override { return std::make_unique<ComClassLink>(pool_); }

private:
    IOCPPool& pool_;
};

struct Result {
    int online = 0;
    double addMs = 0;    // making the 64 handlers (and, through the system, their lists and names)
    double onlineMs = 0; // from the first handler made until the last device is online
};

// The emulated devices and the scan's open links to them.
struct Bench {
    dspemu::Emulator emu;
    std::vector<dspemu::EmuDevice*> devs;
    ScanLinks scan;

    bool Start(const dspemu::DeviceTypeData& type, IOCPPool& pool, ManualGuiPump& pump)
    {
        for (int i = 0; i < kDevices; ++i) {
            dspemu::EmuDevice* d = emu.AddDevice(Address(i), 0);
            if (!d)
                return false;
            d->Objects().Clear();
            d->Objects().Load(type.objects);
            devs.push_back(d);
        }
        if (!emu.Start())
            return false;
        return bench::ConnectScanLinks(scan, pool, pump, devs, Address);
    }
};

int WaitOnline(ManualGuiPump& pump, const std::vector<CDeviceHandler*>& handlers)
{
    int online = 0;
    pump.RunUntil(
        [&] {
            online = bench::CountOnline(handlers);
            return online == kDevices;
        },
        60000);
    return online;
}

Result RunDirect(const dspemu::DeviceTypeData& type, const ObjectList& list)
{
    ManualGuiPump pump;
    IOCPPool pool(4);
    CDispatchBase dispatcher;
    BareHost host(pool);
    Bench bench;
    Result r;
    if (!bench.Start(type, pool, pump))
        return r;
    std::vector<std::unique_ptr<CDeviceHandler>> handlers;
    std::vector<CDeviceHandler*> raw;
    const auto t0 = Clock::now();
    for (int i = 0; i < kDevices; ++i) {
        const int devId = 1000 + i;
        dispatcher.SetObjectList(static_cast<uint32_t>(devId), std::make_unique<ObjectList>(list));
        DeviceInfo info;
        info.DevId = devId;
        info.Type = kType;
        info.Con.SetEthernet({127, 0, 1, 1 + i});
        handlers.push_back(HandlerFactory::Create(info, &dispatcher, &host));
        handlers.back()->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        raw.push_back(handlers.back().get());
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < kDevices; ++i) {
        raw[static_cast<size_t>(i)]->GetLink().PickConnection(*bench.scan.links["ETHER:" + Address(i)]);
        raw[static_cast<size_t>(i)]->ChangeDeviceState(CDS_CONNECTED, 0);
    }
    r.online = WaitOnline(pump, raw);
    const auto t2 = Clock::now();
    r.addMs = Ms(t1 - t0);
    r.onlineMs = Ms(t2 - t0);
    for (CDeviceHandler* h : raw)
        h->GetLink().Stop(true);
    handlers.clear();
    return r;
}

Result RunSystem(const dspemu::DeviceTypeData& type, const ObjectList& list)
{
    ManualGuiPump pump;
    IOCPPool pool(4);
    bench::OneProduct products("Vorn24", kType);
    Bench bench;
    Result r;
    if (!bench.Start(type, pool, pump))
        return r;
    DeviceSystem sys;
    bench::PrepareSystem(sys, pool, products, kType, list);
    // The system's own add step and the devices' connect sequences
    // overlap, as they do in the program: each device starts reading as
    // soon as it is added.
    const auto t0 = Clock::now();
    for (int i = 0; i < kDevices; ++i) {
        DeviceInfo info;
        info.DevName = "Vorn24";
        info.Con.SetEthernet({127, 0, 1, 1 + i});
        sys.AddPhysicalDevice(info, &bench.scan);
    }
    const auto t1 = Clock::now();
    std::vector<CDeviceHandler*> raw;
    for (int i = 0; i < sys.GetDeviceCount(); ++i)
        raw.push_back(&sys.GetDevice(i));
    r.online = raw.size() == kDevices ? WaitOnline(pump, raw) : 0;
    const auto t2 = Clock::now();
    r.addMs = Ms(t1 - t0);
    r.onlineMs = Ms(t2 - t0);
    for (CDeviceHandler* h : raw)
        h->GetLink().Stop(true);
    return r;
}

void Print(const char* what, const Result& r)
{
    std::printf("%-44s %2d/%d online  adding %8.2f ms (%6.3f ms per device)  all online after %8.2f ms\n", what,
                r.online, kDevices, r.addMs, r.addMs / kDevices, r.onlineMs);
}

} // namespace

int Main(int argc, char** argv)
{
    const std::string data = argc > 1 ? argv[1] : VELTANO_DATA_DIR;
    LogLevel = LOG_CRITICAL;
    dspemu::DeviceTypeData type;
    if (!bench::LoadEmuType(data, kType, type))
        return 1;
    DeviceObjectMap lists, virt;
    ParseObjectListFile(lists, ReadFile(data + "/Veltano_NoDante.xml"), 0xFFFFFFFFu, nullptr, true);
    ParseObjectListFile(virt, ReadFile(data + "/virtobj.xml"), 0xFFFFFFFFu, nullptr, true);
    const ObjectList* typeList = lists.Find(kType);
    if (!typeList) {
        std::printf("no object list of type %d\n", kType);
        return 1;
    }
    // The template as the loader leaves it: the type's objects and the internal ones.
    ObjectList list(*typeList);
    if (virt.GetCount() > 0)
        for (int k = 0; k < virt[0].GetCount(); ++k)
            if (!list.Find(virt[0].GetKey(k)))
                list.AddObject(virt[0].GetKey(k), virt[0][k].Clone());

    std::printf("addphysical_bench: %d found two-input modules, each on its own loopback address\n", kDevices);
    // A first pair, not counted, pays the process's one-time costs (the
    // allocator's first pages, the emulator's and the loaders' first use),
    // which would otherwise fall on the first pair's direct side alone.
    RunDirect(type, list);
    RunSystem(type, list);
    constexpr int kPairs = 5;
    std::vector<double> addRatio, onlineRatio;
    for (int round = 0; round < kPairs; ++round) {
        const Result direct = RunDirect(type, list);
        const Result system = RunSystem(type, list);
        Print("handlers made directly, links handed over:", direct);
        Print("added through the device system:", system);
        if (direct.addMs > 0 && direct.onlineMs > 0) {
            addRatio.push_back(system.addMs / direct.addMs);
            onlineRatio.push_back(system.onlineMs / direct.onlineMs);
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::printf("through the system / made directly, median of %zu warmed pairs: adding %.2fx, all online %.2fx\n",
                addRatio.size(), median(addRatio), median(onlineRatio));
    return 0;
}

} // namespace addphysical_bench
