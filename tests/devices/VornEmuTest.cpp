// A module handler of the installation's own device type on the program's
// link against an emulated device that holds the same installed object list
// and keeps its preset library slot by slot.

#include "VornFixture.h"
#include "TestGuiPump.h"
#include "devices/ComClassLink.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"

namespace vornemu {

// A preset parameter of the list with room for a distinct value per slot.
const ObjectT<int>* PresetParameter(const ObjectList& list, const dspemu::LibraryLayout& layout)
{
    for (const auto& r : layout.preset) {
        auto* o = dynamic_cast<const ObjectT<int>*>(list.Find(K(r.cls, r.obj)));
        if (o && o->IsWriteable() && o->IsReadable() && !o->IsSysParam() && o->GetCount() == 1 && r.cls != 5 &&
            static_cast<long long>(o->max()) - o->min() >= 40)
            return o;
    }
    return nullptr;
}

TEST(VornOnEmulator, LibrariesOfTheInstalledDeviceAreReadSlotBySlotAndItsPresetRunsAgain)
{
    constexpr int DEV = 5, TYPE = 114;
    TestGuiPump pump;
    SetGuiLocalLoop([&pump](int ms) { pump.WaitAndRun(ms); });
    IOCPPool pool(4);
    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = emu.AddDevice();
    ASSERT_NE(dev, nullptr) << emu.Error();
    dspemu::DeviceTypeData data;
    std::string error;
    ASSERT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, TYPE, data, error)) << error;
    dev->Objects().Clear();
    dev->Objects().Load(data.objects);
    dspemu::LibrarySlots& slots = dev->EnableLibrary(data.library);
    const int presets = slots.PresetCount();
    ASSERT_GT(presets, 1);

    // Every preset slot holds its own value of one parameter; the device runs preset 2.
    auto list = DeviceList(TYPE);
    const ObjectT<int>* p = PresetParameter(*list, data.library);
    ASSERT_NE(p, nullptr);
    const int cls = p->id, obj = p->sid, base = p->min();
    for (int n = 1; n <= presets; ++n) {
        dev->Objects().SetInts(cls, obj, {base + n});
        ASSERT_TRUE(slots.StorePreset(n));
    }
    dev->Objects().SetInts(5, 10, {2});
    ASSERT_TRUE(slots.LoadPreset(2));
    // A device with a short speaker library keeps the test short.
    dev->Objects().SetInts(5, 5, {4});
    ASSERT_TRUE(emu.Start());

    CDispatchBase dispatcher;
    dispatcher.SetObjectList(DEV, std::move(list));
    VornHost host;
    host.makeLink = [&pool] { return std::make_unique<ComClassLink>(pool); };
    ScriptUi ui;
    DeviceInfo info;
    info.DevId = DEV;
    info.Type = TYPE;
    info.DevName = "Vorn24";
    info.Con.SetEthernet({127, 0, 0, 1});
    {
        std::unique_ptr<CDeviceHandler> h = HandlerFactory::Create(info, &dispatcher, &host);
        ASSERT_NE(h, nullptr);
        h->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        h->SetUi(&ui);
        ui.devices[DEV] = h.get();
        // As the device system adds a device found on the network: the handler
        // takes over the link the scan opened, then runs its connect sequence.
        ComClass scan(pool);
        ASSERT_EQ(scan.Connect(0, "127.0.0.1", dev->Port()), 0);
        ASSERT_TRUE(WaitUntil([&] { return scan.GetState() == ComClass::ST_CONNECTED; }));
        ASSERT_EQ(h->GetLink().PickConnection(scan), 0);
        h->SetDeviceState(CDS_CONNECTED, 0);
        ASSERT_TRUE(WaitUntil([&] { return (h->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0; }));
        pump.RunPending();
        ASSERT_EQ(h->Wait(kTestWait), 1);
        // The program refreshes the tables once the device's answers are in;
        // the library sizes come from the device.
        h->RefreshChannelNames(0);
        EXPECT_EQ(h->GetPresetCount(), presets);
        EXPECT_EQ(h->GetSpeakerCount(), 4);
        int active = 0;
        ASSERT_EQ(h->GetObjectValueI32(5, 10, active), 0);
        EXPECT_EQ(active, 2);

        DeviceObjectMap lib;
        ASSERT_EQ(h->ReadPresetLibraryFromDevice(lib), 0);
        ASSERT_EQ(lib.GetCount(), presets + 1);
        EXPECT_EQ(lib[0].name2, "Dev_Set");
        for (int n = 1; n <= presets; ++n) {
            SCOPED_TRACE(n);
            auto* o = lib[n].FindT<int>(K(cls, obj));
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->data, std::vector<int>{base + n});
        }
        EXPECT_EQ(dev->Objects().GetInts(5, 10), std::vector<int>{2});
        EXPECT_EQ(dev->Objects().GetInts(cls, obj), std::vector<int>{base + 2});

        // Its speaker library: each slot's speaker of output 0, numbered after the presets.
        const int speakers = slots.SpeakerCount();
        ASSERT_GT(speakers, 0);
        ASSERT_FALSE(data.library.speaker.empty());
        const auto sp = data.library.speaker.front();
        std::vector<int> stored;
        for (int n = presets + 1; n <= presets + speakers; ++n) {
            dev->Objects().SetInts(sp.cls, sp.obj, {n % 2});
            ASSERT_TRUE(slots.StoreSpeaker(n));
            stored.push_back(n % 2);
        }
        DeviceObjectMap speakerLib;
        ASSERT_EQ(h->ReadSpeakerLibraryFromDevice(speakerLib), 0);
        ASSERT_EQ(speakerLib.GetCount(), speakers);
        std::vector<int> read;
        for (int i = 0; i < speakerLib.GetCount(); ++i) {
            auto* o = speakerLib[i].FindT<int>(K(sp.cls, sp.obj));
            read.push_back(o && !o->data.empty() ? o->data[0] : -1);
        }
        EXPECT_EQ(read, stored);
        h->GetLink().Stop(true);
    }
    SetGuiLocalLoop(nullptr);
}

} // namespace vornemu
