// The hex edit and bitmap objects on a module of the installation's own
// device type, its handler connected over loopback to an emulated device: a
// hex commit arrives once (clamped, in its element), an edit of the picture
// stays in the program and the send command writes the whole picture once.

#include "../devices/VornFixture.h"
#include "devices/ComClassLink.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ComClass.h"
#include "foundation/IOCPPool.h"
#include "guiobjects/CEditHexObj.h"
#include "guiobjects/CMonoBitmapObj.h"
#include "guiobjects/ControlObjects.h"
#include "guiobjects/DeviceControlMap.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include <cstdlib>
#include <functional>

namespace {

constexpr int kWait = 10000;
constexpr int DEV = 5, TYPE = 112;
// Objects of the module used here only: a two-element setting and a 32 x 16 picture.
constexpr int HEX_CLS = 77, HEX_OBJ = 10, BMP_CLS = 77, BMP_OBJ = 11;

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
class HexBitmapEmulator : public ::testing::Test {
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

class CEditHexBitmapOnEmulator : public HexBitmapEmulator {
protected:
    void Prepare(dspemu::EmuDevice& d, ObjectList& list) override
    {
        d.Objects().Define({HEX_CLS, HEX_OBJ, 0x18, 2, {}});
        d.Objects().Define({BMP_CLS, BMP_OBJ, 0x18, 17, {}});
        auto hex = std::make_unique<ObjectT<int>>(HEX_CLS, HEX_OBJ);
        hex->data = {0, 0};
        hex->min = -100;
        hex->max = 4000;
        hex->flags = OF_READABLE | OF_WRITEABLE;
        list.AddObject(K(HEX_CLS, HEX_OBJ), std::move(hex));
        auto bmp = std::make_unique<ObjectT<int>>(BMP_CLS, BMP_OBJ);
        bmp->data.assign(17, 0);
        bmp->min = INT32_MIN;
        bmp->max = INT32_MAX;
        bmp->flags = OF_READABLE | OF_WRITEABLE;
        list.AddObject(K(BMP_CLS, BMP_OBJ), std::move(bmp));
    }
    std::string Body() override
    {
        return Ctl("EDITHEX", HEX_CLS, HEX_OBJ, "hex", 10, 10, 140, "<elem>1</elem>") +
               Ctl("EDITHEX", HEX_CLS, HEX_OBJ, "dez", 10, 40, 140, "<elem>1</elem><Unit>dez</Unit>") +
               Ctl("MONOBITMAP", BMP_CLS, BMP_OBJ, "bmp", 160, 10, 300,
                   "<BitmapSize>32,16</BitmapSize><UNIT>4</UNIT><MENU>1</MENU>");
    }
    std::vector<std::vector<int>> AllWritesTo(int cls, int obj)
    {
        std::vector<std::vector<int>> out;
        for (const auto& e : Entries(ASP_CMD_WRITE, cls, obj)) {
            std::vector<int> v;
            for (size_t i = 0; i < e.payload.size() / 4; ++i)
                v.push_back(e.Int(i));
            out.push_back(v);
        }
        return out;
    }
};

} // namespace

TEST_F(CEditHexBitmapOnEmulator, AHexCommitArrivesOnceClampedAndAPushedValueShowsInEveryUnit)
{
    auto* hex = Find<CEditHexObj>(*screen, "hex");
    auto* dez = Find<CEditHexObj>(*screen, "dez");
    ASSERT_NE(hex, nullptr);
    ASSERT_NE(dez, nullptr);
    dev->Objects().SetInts(HEX_CLS, HEX_OBJ, {7, 0x2A});
    dev->Push(HEX_CLS, HEX_OBJ);
    ASSERT_TRUE(Until([&] { return hex->text() == "2A"; }));
    EXPECT_EQ(dez->text(), "42");

    hex->setText("FFFF");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(hex, &out);
    ASSERT_TRUE(Until([&] { return !AllWritesTo(HEX_CLS, HEX_OBJ).empty(); }));
    ASSERT_TRUE(Until([&] { return dev->Objects().GetInts(HEX_CLS, HEX_OBJ) == std::vector<int>{7, 4000}; }));
    Tick();
    EXPECT_EQ(AllWritesTo(HEX_CLS, HEX_OBJ).size(), 1u) << "one commit, one write";
    EXPECT_EQ(hex->text(), "FA0") << "the field shows what was sent";
    EXPECT_EQ(dez->text(), "4000");
}

TEST_F(CEditHexBitmapOnEmulator, AnEditStaysInTheProgramAndSendWritesTheWholePictureOnce)
{
    auto* bmp = Find<CMonoBitmapObj>(*screen, "bmp");
    ASSERT_NE(bmp, nullptr);
    std::vector<int> picture(17, 0);
    picture[0] = 0x4D302010;
    picture[3] = static_cast<int>(MonoBitmap::BitOf(5));
    dev->Objects().SetInts(BMP_CLS, BMP_OBJ, picture);
    dev->Push(BMP_CLS, BMP_OBJ);
    ASSERT_TRUE(Until([&] { return bmp->Bitmap().Get(5, 2); }));

    QTest::mouseClick(bmp->Button(6), Qt::LeftButton); // invert: an edit
    Tick();
    EXPECT_TRUE(AllWritesTo(BMP_CLS, BMP_OBJ).empty()) << "an edit is stored in the program only";
    QTest::mouseClick(bmp->Button(7), Qt::LeftButton); // send
    ASSERT_TRUE(Until([&] { return !AllWritesTo(BMP_CLS, BMP_OBJ).empty(); }));
    Tick();
    const auto writes = AllWritesTo(BMP_CLS, BMP_OBJ);
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].size(), 17u);
    EXPECT_EQ(static_cast<uint32_t>(writes[0][0]), 0x4D302010u);
    EXPECT_EQ(static_cast<uint32_t>(writes[0][3]), ~MonoBitmap::BitOf(5));
    EXPECT_EQ(static_cast<uint32_t>(writes[0][1]), 0xFFFFFFFFu);
}
