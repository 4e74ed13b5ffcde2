// N-state buttons, transparent buttons and nested tab objects on a screen of
// the installation's own device type, its handler connected over loopback to
// an emulated device: a click, a press and a tab choice reach the device as
// their writes; pushed values show their state and page and are never
// written back; writes to the program's internal ids never reach the device.

#include "../devices/VornFixture.h"
#include "ImageSetFixture.h"

#include "controls/NStateButton.h"
#include "devices/ComClassLink.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "guiobjects/CGroup.h"
#include "guiobjects/CNStateButtonObj.h"
#include "guiobjects/CTabControlObj.h"
#include "guiobjects/CTransparentButtonObj.h"
#include "guiobjects/ControlObjects.h"
#include "guiobjects/DeviceControlMap.h"

#include <QHBoxLayout>
#include <QTest>

#include <cstdlib>

namespace {

constexpr int kWait = 10000;
constexpr int DEV = 5, TYPE = 112;

// A control element; params are the children of its param element (the key among them).
std::string Ctl(const char* type, int id, int sid, const char* name, const std::string& params = "",
                const std::string& children = "", int key = 0)
{
    const std::string all = params + (key ? "<key>" + std::to_string(key) + "</key>" : "");
    return std::string("<control type=\"") + type + "\" id=\"" + std::to_string(id) + "\" sid=\"" +
           std::to_string(sid) + "\" name=\"" + name + "\"><left a=\"10\" size=\"120\"/><top a=\"10\" size=\"30\"/>" +
           (all.empty() ? "" : "<param>" + all + "</param>") + children + "</control>";
}

std::string Screen()
{
    const std::string input =
        Ctl("GROUP", 0, 0, "Input", "",
            Ctl("NSTATEBUTTON", 8, 43, "mode", "<AddVal>0/Off/1/On/2/Auto/</AddVal><color1>0x3060c0</color1>"), 1);
    const std::string output =
        Ctl("GROUP", 0, 0, "Output", "",
            Ctl("TRANSBUTTON", 8, 22, "glass", "<IsButton/><SetValue>5</SetValue>") +
                Ctl("TRANSBUTTON", 60001, 100, "internal", "<IsButton/><SetValue>2</SetValue>"),
            2);
    const std::string inner =
        Ctl("TAB", 8, 44, "Inner", "", Ctl("GROUP", 0, 0, "Low", "", "", 1) + Ctl("GROUP", 0, 0, "High", "", "", 2), 3);
    const std::string body = Ctl("TAB", 8, 42, "pages", "", input + output + inner);
    return "<?xml version=\"1.0\"?><root><guilist><desc>tabs</desc><head><deviceinfo><type>" + std::to_string(TYPE) +
           "</type><name>Vorn24</name><guityp>DEVGUI</guityp><usermode>user</usermode>" + "</deviceinfo></head><body>" +
           body + "</body></guilist></root>";
}

template <class O> O* Find(CFactory& screen, const std::string& name)
{
    for (auto& [key, o] : screen.objects)
        if (o->init.name == name)
            return dynamic_cast<O*>(o.get());
    return nullptr;
}

class NStateTabGlassOnEmulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        pictures.files["knob_1.png"] = InstalledPictures::Framed(24, 24, 4, QColor(40, 40, 40), QColor(200, 200, 200));
        pictures.files["knob_2.png"] = InstalledPictures::Framed(24, 24, 4, QColor(40, 40, 40), QColor(230, 230, 120));
        pictures.files["knob_3.png"] = InstalledPictures::Framed(24, 24, 4, QColor(40, 40, 40), QColor(120, 120, 230));
        pictures.files["logo.png"] = InstalledPictures::Framed(30, 30, 6, Qt::darkGreen, Qt::yellow);

        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
        dev = emu.AddDevice();
        ASSERT_NE(dev, nullptr) << emu.Error();
        dspemu::DeviceTypeData data;
        std::string error;
        ASSERT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, TYPE, data, error)) << error;
        dev->Objects().Clear();
        dev->Objects().Load(data.objects);
        ASSERT_TRUE(emu.Start());

        dispatcher.SetObjectList(DEV, DeviceList(TYPE));
        {
            auto g = dispatcher.Lock();
            dispatcher.templates.Add(TYPE, DeviceList(TYPE));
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
        ASSERT_EQ(map.ParseXML(Screen(), GUI_PARSE_TEMPLATE, 0, ""), 0);
        screen.resize(420, 240);
        screen.CopyFrom(*map.GetScreen(0));
        screen.RetargetDevice(DEV);
        Tick();
        dev->Record().Clear();
    }
    void TearDown() override
    {
        if (handler)
            handler->GetLink().Stop(true);
        screen.Clear();
        handler.reset();
        pump.RunPending();
        SetGuiLocalLoop(nullptr);
    }

    void Tick()
    {
        pump.RunPending();
        handler->PopulateLiveData();
    }
    bool ModelHolds(int cls, int obj, int v)
    {
        return pump.RunUntil(
            [&] {
                std::vector<int> got;
                return dispatcher.GetValues<int>(DEV, K(cls, obj), got) && !got.empty() && got[0] == v;
            },
            kWait);
    }
    // Every write the device received, in order, with its values.
    struct Write {
        int cls, obj;
        std::vector<int> values;
        bool operator==(const Write&) const = default;
    };
    std::vector<Write> Writes()
    {
        std::vector<Write> out;
        for (const auto& e : dev->Record().Snapshot())
            if (e.Command() == ASP_CMD_WRITE) {
                Write w{e.cls, e.obj, {}};
                for (size_t i = 0; i < e.payload.size() / 4; ++i)
                    w.values.push_back(e.Int(i));
                out.push_back(std::move(w));
            }
        return out;
    }
    // Waits until n writes arrived, then a little longer for any surplus.
    std::vector<Write> WaitWrites(size_t n)
    {
        pump.RunUntil([&] { return Writes().size() >= n; }, kWait);
        pump.RunUntil([] { return false; }, 250);
        return Writes();
    }

    InstalledPictures pictures;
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
    CFactory screen;

    void ClickTab(TabBarCtrl& t, int index)
    {
        QTest::mouseClick(&t.Bar(), Qt::LeftButton, {}, t.Bar().tabRect(index).center());
    }
    void Push(int cls, int obj, int v)
    {
        dev->Objects().SetInts(cls, obj, {v});
        dev->Push(cls, obj);
        ASSERT_TRUE(ModelHolds(cls, obj, v));
        Tick();
    }
    void Quiet() { pump.RunUntil([] { return false; }, 250); }
};

using CTabControlObjEmuTest = NStateTabGlassOnEmulator;
using CNStateButtonObjEmuTest = NStateTabGlassOnEmulator;
using CTransparentButtonObjEmuTest = NStateTabGlassOnEmulator;

} // namespace

TEST_F(CTabControlObjEmuTest, ATabClickWritesThePagesKeyAndAPushedKeyRevealsTheNestedPage)
{
    auto* pages = Find<CTabControlObj<int>>(screen, "pages");
    auto* inner = Find<CTabControlObj<int>>(screen, "Inner");
    ASSERT_TRUE(pages && inner);
    ASSERT_EQ(pages->GetCount(), 3);
    EXPECT_EQ(pages->GetPageKey(2), QVariant(3));
    screen.show();
    ClickTab(*pages, 1);
    auto w = WaitWrites(1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], (Write{8, 42, {2}}));
    EXPECT_EQ(dev->Objects().GetInts(8, 42), std::vector<int>{2});

    dev->Record().Clear();
    Push(8, 44, 2);
    EXPECT_EQ(inner->GetCursor(), 1);
    EXPECT_EQ(pages->GetCursor(), 2) << "the outer tab object shows the page holding the inner one";
    Push(8, 42, 1);
    EXPECT_EQ(pages->GetCursor(), 0);
    Quiet();
    EXPECT_TRUE(Writes().empty()) << "pushed keys are not written back";

    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        Push(8, 43, 1);
        screen.setWindowTitle("Tabs and an n-state button on an emulated device");
        screen.show();
        QTest::qWait(150);
        screen.grab().save(QString::fromUtf8(dir) + "/tab-nstate-emu.png");
        Push(8, 44, 2);
        QTest::qWait(150);
        screen.grab().save(QString::fromUtf8(dir) + "/tab-nested-emu.png");
    }
}

TEST_F(CNStateButtonObjEmuTest, AClickWritesTheNextStateAndAPushedValueShowsItsState)
{
    auto* mode = Find<CNStateButtonObj<int>>(screen, "mode");
    ASSERT_NE(mode, nullptr);
    Push(8, 43, 2);
    EXPECT_EQ(mode->button->GetText(), "Auto");
    screen.show();
    QTest::mouseClick(mode, Qt::LeftButton);
    const auto w = WaitWrites(1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], (Write{8, 43, {0}})) << "from the last state to the first";
    EXPECT_EQ(mode->button->GetText(), "Off");
}

TEST_F(CTransparentButtonObjEmuTest, APressWritesItsValueAndInternalIdsNeverReachTheDevice)
{
    auto* glass = Find<CTransparentButtonObj<int>>(screen, "glass");
    auto* internal = Find<CTransparentButtonObj<int>>(screen, "internal");
    ASSERT_TRUE(glass && internal);
    QTest::mouseClick(glass, Qt::LeftButton);
    auto w = WaitWrites(1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], (Write{8, 22, {5}}));

    dev->Record().Clear();
    QTest::mouseClick(internal, Qt::LeftButton);
    Quiet();
    EXPECT_TRUE(Writes().empty()) << "ids from 60000 up stay in the program";
}
