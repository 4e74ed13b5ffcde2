// Drop lists and preset lists on a module of the installation's own device
// type, its handler connected over loopback to an emulated device: a bit
// field written over the device's other bits, the handler refilling a list
// with the device's names, and the preset list following stores in the device.

#include "../devices/VornFixture.h"
#include "devices/ComClassLink.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "guiobjects/CDropListObj.h"
#include "guiobjects/CPresetObj.h"
#include "guiobjects/ControlObjects.h"
#include "guiobjects/DeviceControlMap.h"

#include <functional>

namespace {

constexpr int kWait = 10000;
constexpr int DEV = 5, TYPE = 112;

std::string Ctl(const char* type, int id, int sid, const char* name, int x, int y, int w,
                const std::string& params = "")
{
    return std::string("<control type=\"") + type + "\" id=\"" + std::to_string(id) + "\" sid=\"" +
           std::to_string(sid) + "\" name=\"" + name + "\"><left a=\"" + std::to_string(x) + "\" size=\"" +
           std::to_string(w) + "\"/><top a=\"" + std::to_string(y) + "\" size=\"24\"/>" +
           (params.empty() ? "" : "<param>" + params + "</param>") + "</control>";
}

std::string Document(const std::string& body)
{
    return "<?xml version=\"1.0\"?><root><guilist><desc>emu screen</desc><head><deviceinfo><type>" +
           std::to_string(TYPE) + "</type><name>Vorn24</name><guityp>DEVGUI</guityp><usermode>user</usermode>" +
           "</deviceinfo></head><body>" + body + "</body></guilist></root>";
}

template <class O> O* Find(CFactory& screen, const std::string& name)
{
    for (auto& [key, o] : screen.objects)
        if (o->init.name == name)
            return dynamic_cast<O*>(o.get());
    return nullptr;
}

// One emulated module, its handler, and one screen copied from a template.
class ListsOnEmulator : public ::testing::Test {
protected:
    // Changes both sides' objects before anything connects (emulator store,
    // program's object list).
    virtual void Prepare(dspemu::EmuDevice&, ObjectList&) {}
    virtual std::string Body() = 0;

    void SetUp() override
    {
        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
        dev = emu.AddDevice();
        ASSERT_NE(dev, nullptr) << emu.Error();
        dspemu::DeviceTypeData data;
        std::string error;
        ASSERT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, TYPE, data, error)) << error;
        dev->Objects().Clear();
        dev->Objects().Load(data.objects);
        auto list = DeviceList(TYPE);
        auto tmpl = DeviceList(TYPE);
        Prepare(*dev, *list);
        Prepare(*dev, *tmpl);
        if (!data.library.Empty())
            dev->EnableLibrary(data.library);
        ASSERT_TRUE(emu.Start());

        dispatcher.SetObjectList(DEV, std::move(list));
        {
            auto g = dispatcher.Lock();
            dispatcher.templates.Add(TYPE, std::move(tmpl));
        }
        host.makeLink = [this] { return std::make_unique<ComClassLink>(pool); };
        info.DevId = DEV;
        info.Type = TYPE;
        info.DevName = "Vorn24";
        info.Con.SetEthernet({127, 0, 0, 1});
        handler = HandlerFactory::Create(info, &dispatcher, &host);
        ASSERT_NE(handler, nullptr);
        handler->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        handler->SetUi(&ui);
        ui.devices[DEV] = handler.get();
        ComClass scan(pool);
        ASSERT_EQ(scan.Connect(0, "127.0.0.1", dev->Port()), 0);
        ASSERT_TRUE(pump.RunUntil([&] { return scan.GetState() == ComClass::ST_CONNECTED; }, kWait));
        ASSERT_EQ(handler->GetLink().PickConnection(scan), 0);
        handler->SetDeviceState(CDS_CONNECTED, 0);
        ASSERT_TRUE(pump.RunUntil([&] { return (handler->GetFlags() & CDeviceHandler::FLAG_ONLINE) != 0; }, kWait));
        pump.RunPending();
        ASSERT_EQ(handler->Wait(kWait), 1);

        RegisterControlObjects(creators);
        map.dispatcher = &dispatcher;
        map.SetCreators(&creators);
        ASSERT_EQ(map.ParseXML(Document(Body()), GUI_PARSE_TEMPLATE, 0, ""), 0);
        screen = std::make_unique<CFactory>();
        screen->resize(480, 230);
        screen->CopyFrom(*map.GetScreen(0));
        screen->RetargetDevice(DEV);
        Tick();
    }
    void TearDown() override
    {
        if (handler)
            handler->GetLink().Stop(true);
        screen.reset();
        handler.reset();
        pump.RunPending();
        SetGuiLocalLoop(nullptr);
    }

    void Tick()
    {
        pump.RunPending();
        handler->PopulateLiveData();
        pump.RunPending();
    }
    bool Until(const std::function<bool()>& pred)
    {
        return pump.RunUntil(
            [&] {
                handler->PopulateLiveData();
                return pred();
            },
            kWait);
    }
    bool ModelHolds(int cls, int obj, int v)
    {
        return Until([&] {
            std::vector<int> got;
            return dispatcher.GetValues<int>(DEV, K(cls, obj), got) && !got.empty() && got[0] == v;
        });
    }
    std::vector<dspemu::RecordedEntry> Entries(int command, int cls, int obj)
    {
        std::vector<dspemu::RecordedEntry> out;
        for (const auto& e : dev->Record().Snapshot())
            if (e.Command() == command && e.cls == cls && e.obj == obj)
                out.push_back(e);
        return out;
    }
    std::vector<int> WritesTo(int cls, int obj)
    {
        std::vector<int> out;
        for (const auto& e : Entries(ASP_CMD_WRITE, cls, obj))
            out.push_back(e.Int(0));
        return out;
    }

    ManualGuiPump pump;
    IOCPPool pool{4};
    dspemu::Emulator emu;
    dspemu::EmuDevice* dev = nullptr;
    CDispatchBase dispatcher;
    VornHost host;
    ScriptUi ui;
    DeviceInfo info;
    std::unique_ptr<CDeviceHandler> handler;
    ObjectCreatorRegistry creators;
    DeviceControlMap map;
    std::unique_ptr<CFactory> screen;
};

class DropListOnEmulator : public ListsOnEmulator {
protected:
    std::string Body() override
    {
        return Ctl("DROPLIST", 1, 6, "field", 10, 10, 140,
                   "<bitpos>4</bitpos><bitlen>2</bitlen><AddVal>0/off/1/low/2/mid/3/high/</AddVal>") +
               Ctl("DROPLIST", 60001, 21, "presets", 10, 40, 200);
    }
};

} // namespace

TEST_F(DropListOnEmulator, AChoiceWritesItsBitsOverTheDevicesOtherBitsOnce)
{
    auto* field = Find<CDropListObj>(*screen, "field");
    ASSERT_NE(field, nullptr);
    dev->Objects().SetInts(1, 6, {0x3C});
    dev->Push(1, 6);
    ASSERT_TRUE(ModelHolds(1, 6, 0x3C));
    Tick();
    EXPECT_EQ(field->currentText(), "high");

    dev->Objects().SetInts(1, 6, {0x0F});
    dev->Push(1, 6);
    ASSERT_TRUE(ModelHolds(1, 6, 0x0F));
    Tick();
    EXPECT_EQ(field->currentText(), "off");
    dev->Record().Clear();
    field->activated(1);
    ASSERT_TRUE(pump.RunUntil([&] { return !WritesTo(1, 6).empty(); }, kWait));
    pump.RunUntil([] { return false; }, 200);
    Tick();
    EXPECT_EQ(WritesTo(1, 6), std::vector<int>{0x1F}) << "one write, the other bits kept";
    EXPECT_EQ(dev->Objects().GetInts(1, 6), std::vector<int>{0x1F});
    EXPECT_EQ(field->currentText(), "low");
}

TEST_F(DropListOnEmulator, TheModuleHandlerRefillsTheListWithTheDevicesPresetNames)
{
    auto* presets = Find<CDropListObj>(*screen, "presets");
    ASSERT_NE(presets, nullptr);
    dev->Objects().SetText(9, 12, "Warm Hall");
    dev->Push(9, 12);
    ASSERT_TRUE(Until([&] {
        std::vector<char> t;
        return dispatcher.GetValues<char>(DEV, K(9, 12), t) && ObjectCharsToString(t) == "Warm Hall";
    }));
    presets->ShowValue(3);
    dev->Record().Clear();
    handler->UpdatePresetList(0);
    pump.RunPending();
    ASSERT_EQ(presets->GetCount(), handler->GetPresetCount());
    EXPECT_EQ(presets->GetEntryLabel(2), "3:Warm Hall");
    EXPECT_EQ(presets->GetKey(2), 3);
    EXPECT_EQ(presets->currentText(), "3:Warm Hall") << "the value shown before the refill";
    pump.RunUntil([] { return false; }, 200);
    int writes = 0;
    for (const auto& e : dev->Record().Snapshot())
        writes += e.Command() == ASP_CMD_WRITE;
    EXPECT_EQ(writes, 0) << "the refill keeps the value without writing it";
}
