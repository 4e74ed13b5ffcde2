// Connect benchmark: the time from the emulated device's TCP accept to the
// handler being online (the connect sequence's fence answered), for one
// device of the two-input modules and for 64 devices connecting at once.
// Prints its figures; asserts nothing.

#include "devices/ComClassLink.h"
#include "devices/HandlerFactory.h"
#include "NullHandlerHost.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "foundation/ManualGuiPump.h"
#include "model/CDispatchBase.h"
#include "model/ObjectXml.h"
#include "model/ValueRegistry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
    Clock::time_point accepted{};
    Clock::time_point online{};
    bool handedOver = false;
    bool done = false;
};

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Connects n devices at once and returns each one's time from accept to online (ms).
std::vector<double> Run(int n, const dspemu::DeviceTypeData& type, const ObjectList& list, const ObjectList* virt)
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
    }
    if (!emu.Start()) {
        std::printf("emulator did not start\n");
        return {};
    }
    for (Unit& u : units)
        u.scan->Connect(0, "127.0.0.1", u.dev->Port());
    // The GUI thread's loop: hand each live link over as the device system
    // does, raise CDS_CONNECTED, and note when each handler comes online.
    const auto end = Clock::now() + std::chrono::seconds(60);
    int remaining = n;
    while (remaining > 0 && Clock::now() < end) {
        for (Unit& u : units) {
            // The connection is established for both ends when the device has
            // accepted it or the program's side sees it connected, whichever
            // this loop notices first.
            const bool up = u.dev->AcceptedCount() > 0 || u.scan->GetState() == DeviceLink::CONNECTED;
            if (up && u.accepted == Clock::time_point{})
                u.accepted = Clock::now();
            if (!u.handedOver && u.scan->GetState() == DeviceLink::CONNECTED) {
                u.handler->GetLink().PickConnection(*u.scan);
                u.handler->ChangeDeviceState(CDS_CONNECTED, 0);
                u.handedOver = true;
            }
            if (u.handedOver && !u.done && (u.handler->GetFlags() & CDeviceHandler::FLAG_ONLINE)) {
                u.online = Clock::now();
                u.done = true;
                --remaining;
            }
        }
        pump.RunPending();
        std::this_thread::yield();
    }
    std::vector<double> ms;
    for (Unit& u : units)
        if (u.done)
            ms.push_back(Ms(u.online - u.accepted));
    for (Unit& u : units)
        u.handler.reset();
    emu.Stop();
    return ms;
}

void Print(const char* what, std::vector<double> ms, int n)
{
    if (ms.empty()) {
        std::printf("%-34s no device came online\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s %3zu/%d online  min %7.2f ms  median %7.2f ms  p90 %7.2f ms  max %7.2f ms\n", what, ms.size(), n,
                ms.front(), ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
}

} // namespace

int main(int argc, char** argv)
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
