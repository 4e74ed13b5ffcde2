// A module handler of the installation's own device type on the program's
// link against an emulated device that holds the same installed object list
// and keeps its preset library slot by slot.

#include "VornFixture.h"
#include "devices/ComClassLink.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/IOCPPool.h"

namespace {

constexpr int kWait = 10000;

// A preset parameter of the list with room for a distinct value per slot.
const ObjectT<int>* PresetParameter(const ObjectList& list, const dspemu::LibraryLayout& layout)
{
    for (const auto& r : layout.preset) {
        auto* o = dynamic_cast<const ObjectT<int>*>(list.Find(K(r.cls, r.obj)));
        if (o && o->IsWriteable() && o->IsReadable() && !o->IsSysParam() && o->GetCount() == 1 && r.cls != 5 &&
            static_cast<long long>(o->max) - o->min >= 40)
            return o;
    }
    return nullptr;
}

TEST(VornOnEmulator, PresetLibraryOfTheInstalledDeviceIsReadSlotBySlotAndItsPresetRunsAgain)
{
    constexpr int DEV = 5, TYPE = 114;
    ManualGuiPump pump;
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
    const int cls = p->id, obj = p->sid, base = p->min;
    for (int n = 1; n <= presets; ++n) {
        dev->Objects().SetInts(cls, obj, {base + n});
        ASSERT_TRUE(slots.StorePreset(n));
    }
    dev->Objects().SetInts(5, 10, {2});
    ASSERT_TRUE(slots.LoadPreset(2));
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
        ASSERT_EQ(h->GetLink().Connect(0, "127.0.0.1", dev->Port()), 0);
        // The family's own sequence for a link that comes up loads everything.
        ASSERT_TRUE(pump.RunUntil([&] { return h->IsConnected() && (h->GetFlags() & CDeviceHandler::FLAG_ONLINE); },
                                  kWait));
        pump.RunPending();
        ASSERT_EQ(h->Wait(kWait), 1);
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
        h->GetLink().Stop(true);
    }
    SetGuiLocalLoop(nullptr);
}

} // namespace
