// The library mixer reading a device's preset library: a four-input module of
// the installation with 33 preset slots (the device setting and 32 presets)
// on the emulator, which answers without delay, read through the mixer's
// device pane into its auxiliary library by the program's own handler and
// link. Beside it, in the same run, a single request and its answer over the
// same link (the handler's answer fence), the number of requests the read
// sent and how many of them it waited for: the read against requests (and
// waits) times one round trip tells what the read costs beyond the wire.
// Prints its figures; asserts nothing.
//
// Usage: mixerread_bench [installation folder] [rounds]   (defaults: the source tree's data, 5)

#include "BenchUtil.h"
#include "LookupHandlerUi.h"
#include "NullHandlerHost.h"
#include "devices/ComClassLink.h"
#include "devices/GuiLocalLoop.h"
#include "devices/HandlerFactory.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "foundation/ManualGuiPump.h"
#include "library/LibraryMixer.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"
#include "model/ValueRegistry.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace mixerread_bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kType = 120;
constexpr int kDevId = 7;
constexpr int kPresetCount = 32; // slots 0 .. 32

class BenchHost : public NullHandlerHost {
public:
    BenchHost(IOCPPool& pool, ValueRegistry& registry) : pool_(pool), registry_(registry) {}
    std::unique_ptr<DeviceLink> CreateLink() override { return std::make_unique<ComClassLink>(pool_, &registry_); }

private:
    IOCPPool& pool_;
    ValueRegistry& registry_;
};

class BenchUi : public LookupHandlerUi {
public:
    CDeviceHandler* handler = nullptr;
    CDeviceHandler* FindDevice(int devId) override
    {
        return handler && devId == handler->GetDevId() ? handler : nullptr;
    }
};

class QuietPrompts : public LibraryMixerPrompts {
public:
    void Exclamation(const std::string& t) override { std::printf("box: %s\n", t.c_str()); }
    void PromptOK(const std::string& t) override { std::printf("box: %s\n", t.c_str()); }
    bool AskYesNo(const std::string&) override { return true; }
    std::optional<std::filesystem::path> ChooseFile(const LibraryFileSpec&) override { return std::nullopt; }
    void SetStatus(const std::string&, int, int) override {}
    void PromptOKTitled(const std::string&, const std::string& t) override { std::printf("box: %s\n", t.c_str()); }
    bool AskOkCancelTitled(const std::string&, const std::string&) override { return true; }
    bool RunRenameDialog(std::string&, int) override { return false; }
    int AskTitled(const std::string&, Icon, const std::string&, const std::vector<std::string>& buttons) override
    {
        return static_cast<int>(buttons.size()) - 1;
    }
};

// The one device, read through the handler as the program's source does.
class OneDevice : public MixerDeviceSource {
public:
    CDeviceHandler* handler = nullptr;
    std::vector<MixerDeviceEntry> MixerDevices() const override
    {
        MixerDeviceEntry e;
        FindMixerDevice(kDevId, e);
        return {e};
    }
    bool FindMixerDevice(int devId, MixerDeviceEntry& out) const override
    {
        if (devId != kDevId)
            return false;
        out.devId = devId;
        out.real = true;
        out.speakerSupport = true;
        out.info = handler->GetInfo();
        return true;
    }
    int ReadMixerLibrary(int, bool speaker, DeviceObjectMap& library) override
    {
        return speaker ? handler->ReadSpeakerLibraryFromDevice(library) : handler->ReadPresetLibraryFromDevice(library);
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int Main(int argc, char** argv)
{
    const std::string data = argc > 1 ? argv[1] : VELTANO_DATA_DIR;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    bench::UseScratchProgramDir("veltano_mixerread_bench");

    dspemu::DeviceTypeData type;
    std::string error;
    if (!dspemu::LoadDeviceType(data, kType, type, error)) {
        std::printf("cannot load device type %d: %s\n", kType, error.c_str());
        return 1;
    }
    DeviceObjectMap lists;
    const ObjectList* installed = bench::LoadTypeList(lists, data, kType);
    if (!installed)
        return 1;
    DeviceObjectMap virt;
    ParseObjectListFile(virt, bench::ReadFile(data + "/virtobj.xml"), 0xFFFFFFFFu, nullptr, true);
    auto list = std::make_unique<ObjectList>(*installed);
    if (virt.GetCount() > 0)
        for (int k = 0; k < virt[0].GetCount(); ++k)
            if (!list->Find(virt[0].GetKey(k)))
                list->AddObject(virt[0].GetKey(k), virt[0][k].Clone());
    // The mixer's slot count of the type follows the device's.
    DeviceObjectMap templates;
    auto templ = std::make_unique<ObjectList>(*list);
    if (auto* count = templ->FindT<int>(ObjectKey::Make(5, 4)))
        count->data = {kPresetCount};
    templates.Add(kType, std::move(templ));

    ManualGuiPump pump;
    SetGuiLocalLoop([&pump](int ms) { pump.WaitAndRun(ms); });
    IOCPPool pool(4);
    ValueRegistry registry;
    CDispatchBase dispatcher;
    BenchHost host(pool, registry);
    BenchUi ui;
    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = emu.AddDevice("127.0.0.1", 0);
    if (!dev) {
        std::printf("emulator: %s\n", emu.Error().c_str());
        return 1;
    }
    dev->Objects().Clear();
    dev->Objects().Load(type.objects);
    dev->Objects().SetInts(5, 4, {kPresetCount});
    dev->EnableLibrary(type.library);
    if (!emu.Start()) {
        std::printf("emulator did not start: %s\n", emu.Error().c_str());
        return 1;
    }

    dispatcher.SetObjectList(kDevId, std::move(list));
    DeviceInfo info;
    info.DevId = kDevId;
    info.Type = kType;
    info.DevName = installed->name;
    info.UserName = "Bench";
    info.Con.SetEthernet({127, 0, 0, 1});
    std::unique_ptr<CDeviceHandler> h = HandlerFactory::Create(info, &dispatcher, &host);
    h->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
    h->SetUi(&ui);
    ui.handler = h.get();
    ComClass scan(pool);
    scan.Connect(0, "127.0.0.1", dev->Port());
    if (!pump.RunUntil([&] { return scan.GetState() == ComClass::ST_CONNECTED; }, 10000)) {
        std::printf("no connection to the emulator\n");
        return 1;
    }
    h->GetLink().PickConnection(scan);
    h->SetDeviceState(CDS_CONNECTED, 0);
    if (!pump.RunUntil([&] { return (h->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0; }, 30000)) {
        std::printf("the device did not come online\n");
        return 1;
    }
    pump.RunPending();
    h->Wait(10000);
    h->RefreshChannelNames(0);

    OneDevice source;
    source.handler = h.get();
    QuietPrompts prompts;
    LibraryContext context;
    context.templates = [&templates] { return &templates; };
    LibraryMixer mixer(std::move(context), prompts);
    mixer.SetDeviceSource(&source);
    mixer.selectPresetLibType.entries = {{kType, installed->name}};
    mixer.selectPresetLibType.selected = 0;
    mixer.NewPresetLibraries();
    mixer.FillPresetDeviceList();

    std::printf("mixerread_bench: preset library of type %d (%s), %d slots, emulator without answer delay\n", kType,
                installed->name.c_str(), kPresetCount + 1);
    for (int round = 0; round < rounds; ++round) {
        // One request and its answer on the idle link, as the read waits for each.
        std::vector<double> trips;
        for (int i = 0; i < 20; ++i) {
            const auto t0 = Clock::now();
            h->Wait(3000);
            trips.push_back(bench::Ms(Clock::now() - t0));
        }
        const double trip = Median(trips);
        const size_t before = dev->Record().Snapshot().size();
        mixer.LibMixerPresetDeviceRight.selected = 0;
        const auto t0 = Clock::now();
        mixer.LibMixerPresetDeviceDropCB();
        const double read = bench::Ms(Clock::now() - t0);
        const std::vector<dspemu::RecordedEntry> record = dev->Record().Snapshot();
        // The record is a window; a run this short never overflows it.
        const size_t requests = record.size() >= before ? record.size() - before : 0;
        // The answer fences the read waited for: each one is a full round trip.
        size_t fences = 0;
        for (size_t k = record.size() - requests; k < record.size(); ++k)
            if (record[k].cls == 0 && record[k].obj == 1000)
                ++fences;
        const int slots = mixer.secondPresetLibrary.GetCount();
        std::printf("round %d: read %7.1f ms, %2d slots in the mixer, %3zu requests (%2zu waited for), round trip "
                    "%5.2f ms; requests x round trip %7.1f ms (ratio %.2f), waits x round trip %7.1f ms (ratio %.2f)\n",
                    round, read, slots, requests, fences, trip, double(requests) * trip,
                    requests ? read / (double(requests) * trip) : 0.0, double(fences) * trip,
                    fences ? read / (double(fences) * trip) : 0.0);
    }
    h->GetLink().Stop(true);
    pump.RunPending();
    h.reset();
    emu.Stop();
    return 0;
}

} // namespace mixerread_bench
