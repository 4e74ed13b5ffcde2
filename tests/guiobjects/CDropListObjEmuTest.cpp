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

#include <QAbstractItemView>
#include <QPainter>
#include <QTest>

#include <cstdlib>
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

namespace {

// A module that keeps a slot table and the three names of each slot with its
// preset library; slots 1 and 2 hold presets.
class PresetOnEmulator : public ListsOnEmulator {
protected:
    void Prepare(dspemu::EmuDevice& d, ObjectList& list) override
    {
        std::vector<std::uint8_t> table(100, 0);
        table[1] = table[2] = 1;
        d.Objects().Define({5, dspemu::LibrarySlots::SLOT_TABLE, 0x08, 100, table});
        list.RemoveObject(K(5, 15));
        auto t = std::make_unique<ObjectT<char>>(5, 15);
        t->data.assign(100, 0);
        t->flags = OF_READABLE;
        list.AddObject(K(5, 15), std::move(t));
        for (int k = 1; k <= CPresetObj::SLOTS; ++k)
            for (int base : {CPresetObj::FAMILY_NAME, CPresetObj::AMPTYPE_NAME}) {
                const int sid = base + k;
                d.Objects().Define({9, sid, 0x08, 16, {}});
                auto n = std::make_unique<ObjectT<char>>(9, static_cast<uint16_t>(sid));
                n->data.assign(16, 0);
                n->flags = OF_READABLE | OF_WRITEABLE;
                list.AddObject(K(9, sid), std::move(n));
            }
        d.Objects().SetText(9, CPresetObj::FAMILY_NAME + 1, "Club");
        d.Objects().SetText(9, CPresetObj::AMPTYPE_NAME + 1, "D80");
    }
    // A split screen: a scrolling group with a bit-field drop list and its
    // word on the left, the preset list on the right.
    std::string Body() override
    {
        return "<control type=\"SPLIT\" id=\"0\" sid=\"0\" name=\"split\"><hfill a=\"0\" b=\"0\"/>"
               "<vfill a=\"0\" b=\"0\"/><param><Horizontal>4500</Horizontal></param>"
               "<control type=\"GROUPSCROLLER\" id=\"0\" sid=\"0\" name=\"scroll\"><param><PaneSize>300,400"
               "</PaneSize></param>" +
               Ctl("LABEL", 1, 6, "word", 10, 10, 120) +
               Ctl("DROPLIST", 1, 6, "field", 10, 40, 140,
                   "<bitpos>4</bitpos><bitlen>2</bitlen><AddVal>0/off/1/low/2/mid/3/high/</AddVal>") +
               "</control><control type=\"GROUP\" id=\"0\" sid=\"0\" name=\"right\">" +
               Ctl("PRESET", 5, 10, "presets", 10, 10, 260) + "</control></control>";
    }

    // Runs the GUI thread, virtual time included, until pred holds.
    bool Settles(const std::function<bool()>& pred)
    {
        return pump.RunUntil(
            [&] {
                pump.AdvanceTime(50);
                handler->PopulateLiveData();
                return pred();
            },
            kWait);
    }
};

} // namespace

TEST_F(PresetOnEmulator, ShowsTheDevicesSlotsAndReadsThemAgainAfterAStore)
{
    auto* presets = Find<CPresetObj>(*screen, "presets");
    ASSERT_NE(presets, nullptr);
    ASSERT_TRUE(Settles([&] { return presets->GetEntryLabel(0) == "1|Preset 1|Club|D80"; }))
        << presets->GetEntryLabel(0);
    EXPECT_EQ(presets->GetCount(), 99);
    EXPECT_EQ(presets->GetEntryLabel(2), "3|[empty]|[empty]|[empty]");
    EXPECT_EQ(presets->GetEntryLabel(1), "2|Preset 2||");
    // Names are asked only for the used slots.
    EXPECT_FALSE(Entries(ASP_CMD_READ, 9, 10).empty());
    EXPECT_TRUE(Entries(ASP_CMD_READ, 9, 12).empty());

    // Another program names slot 3 and stores the setting there.
    dev->Objects().SetText(9, 12, "Night");
    dev->Record().Clear();
    const uint32_t store = K(5, 12);
    dispatcher.SetValue<int>(DEV, &store, {3}, 0, nullptr);
    ASSERT_TRUE(Settles([&] { return !Entries(ASP_CMD_WRITE, 5, 12).empty(); }));
    ASSERT_TRUE(Settles([&] { return presets->GetEntryLabel(2) == "3|Night||"; })) << presets->GetEntryLabel(2);
    EXPECT_FALSE(Entries(ASP_CMD_READ, 5, 15).empty()) << "the slot table was read again";
    EXPECT_FALSE(Entries(ASP_CMD_READ, 5, 11).empty()) << "and the active slot";
    EXPECT_TRUE(Settles([&] { return presets->GetValue() == 3; })) << "the stored preset is active";

    // Choosing slot 1 writes the slot into the object's parameter.
    dev->Record().Clear();
    presets->activated(0);
    ASSERT_TRUE(Settles([&] { return !WritesTo(5, 10).empty(); }));
    EXPECT_EQ(WritesTo(5, 10), std::vector<int>{1});

    // The split screen on the emulated device when a screenshot is asked for.
    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        dev->Objects().SetInts(1, 6, {0x2F});
        dev->Push(1, 6);
        ASSERT_TRUE(ModelHolds(1, 6, 0x2F));
        Tick();
        screen->setWindowTitle("Split screen on an emulated module");
        screen->resize(620, 260);
        screen->show();
        QTest::qWait(100);
        presets->showPopup();
        QTest::qWait(200);
        QPixmap shot = screen->grab();
        if (QWidget* popup = presets->view() ? presets->view()->window() : nullptr; popup && popup->isVisible()) {
            QPixmap all(shot.width(), std::max(shot.height(), popup->y() - screen->y() + popup->height()));
            all.fill(Qt::white);
            QPainter p(&all);
            p.drawPixmap(0, 0, shot);
            p.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - screen->mapToGlobal(QPoint(0, 0)), popup->grab());
            p.end();
            shot = all;
        }
        shot.save(QString::fromUtf8(dir) + "/split-scroller-droplist-preset-emu.png");
        presets->hidePopup();
    }
}
