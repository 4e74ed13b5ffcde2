// The beam-steering object on a cloned, re-targeted screen of a line-array
// controller whose handler is connected over loopback to an emulated device:
// beam values the device pushes reach the view, the values the object derives
// arrive at the device as entries, and a cursor area arrives as four floats.

#include "../devices/LineArrayFixture.h"
#include "EmuScreen.h"
#include "TestEvents.h"
#include "devices/ComClassLink.h"
#include "dspemu/DeviceTypeSource.h"
#include "dspemu/Emulator.h"
#include "foundation/ASPPacket.h"
#include "foundation/IOCPPool.h"
#include "guiobjects/CBeamStearing2Obj.h"
#include "guiobjects/CMonoBitmapObj.h"
#include "guiobjects/ControlObjects.h"
#include "guiobjects/DeviceControlMap.h"
#include "model/InternalObjects.h"
#include "model/ValueRegistry.h"

#include <QTest>

#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

constexpr int TYPE = 99;

// A control beside the beam view, on the element count (14,26).
std::string Side(const char* type, const char* name, int y, int w, int h, const std::string& params)
{
    return std::string("<control type=\"") + type + "\" id=\"14\" sid=\"26\" name=\"" + name +
           "\"><left a=\"650\" size=\"" + std::to_string(w) + "\"/><top a=\"" + std::to_string(y) + "\" size=\"" +
           std::to_string(h) + "\"/>" + (params.empty() ? "" : "<param>" + params + "</param>") + "</control>";
}

class CBeamStearing2ObjOnEmulator : public LineArrayTest {
protected:
    void SetUp() override
    {
        LineArrayTest::SetUp();
        std::string error;
        ASSERT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, TYPE, type, error)) << error;
        dev = emu.AddDevice("127.0.0.1", 0);
        ASSERT_NE(dev, nullptr) << emu.Error();
        dev->Objects().Load(type.objects);
        dev->Objects().SetInts(15, 1, {1});
        dev->Objects().SetInts(15, 2, {0});
        ASSERT_TRUE(emu.Start());

        Unit<VORN3FARSKDeviceHandler> u;
        u.id = ID;
        host.makeLink = [this] { return std::make_unique<ComClassLink>(pool, &registry); };
        dispatcher.SetObjectList(ID, DeviceList(TYPE));
        {
            auto g = dispatcher.Lock();
            dispatcher.templates.Add(TYPE, DeviceList(TYPE));
        }
        DeviceInfo info;
        info.DevId = ID;
        info.Type = TYPE;
        info.DevName = "Drevo-8D";
        info.Con.SetEthernet({127, 0, 0, 1});
        info.ChainPos = 1;
        info.Followers = 0;
        u.h = std::make_unique<VORN3FARSKDeviceHandler>(info, &dispatcher, &host);
        u.h->SetFlagBits(CDeviceHandler::FLAG_VIRTUAL, false);
        u.h->SetLineArrayHost(&chain);
        u.h->SetUi(&ui);
        chain.devices[ID] = u.h.get();
        handler = u.h.get();
        vorn.push_back(std::move(u));
        ASSERT_EQ(handler->GetLink().Connect(0, "127.0.0.1", dev->Port()), 0);
        ASSERT_TRUE(WaitUntil([&] { return handler->IsConnected(); }));
        pump.RunPending();
        ASSERT_EQ(handler->Wait(kTestWait), 1);
        pump.RunPending();
        ASSERT_TRUE(WaitUntil([&] { return IntOf(ID, InternalObject::CLASS, InternalObject::ONLINE) == 1; }));
        pump.RunPending();

        const std::string doc =
            "<?xml version=\"1.0\"?><root><guilist><desc>beam</desc><head><deviceinfo><type>99</type>"
            "<name>Drevo-8D</name><guityp>DEVGUI</guityp><usermode>user</usermode></deviceinfo></head><body>"
            "<control type=\"BEAMV2\" id=\"14\" sid=\"10\" name=\"beam\"><left a=\"0\" size=\"640\"/>"
            "<top a=\"0\" size=\"480\"/></control>" +
            Side("EDITHEX", "hex", 10, 140, 24, "") + Side("EDITHEX", "dez", 40, 140, 24, "<Unit>dez</Unit>") +
            Side("EDITHEX", "bin", 70, 140, 24, "<Unit>bin</Unit>") +
            Side("MONOBITMAP", "bmp", 100, 300, 150, "<BitmapSize>32,16</BitmapSize><UNIT>6</UNIT>") +
            Side("IMAGE", "img", 260, 320, 120, "<Imagepath>Grafik/logo.png</Imagepath>") +
            Side("IMAGE", "imgfixed", 390, 320, 120,
                 "<Imagepath>Grafik/logo.png</Imagepath><EnableScale>0</EnableScale>") +
            "</body></guilist></root>";
        ASSERT_TRUE(ReadScreens(map, creators, dispatcher, doc));
        screen = std::make_unique<CFactory>();
        CopyFirstScreen(map, *screen, 980, 520, ID);
        pump.RunPending();
        for (auto& [key, o] : screen->objects)
            if (o->init.name == "beam")
                beam = dynamic_cast<CBeamStearing2Obj*>(o.get());
        ASSERT_NE(beam, nullptr);
    }
    void TearDown() override
    {
        if (handler)
            handler->GetLink().Stop(true);
        screen.reset();
        pump.RunPending();
        LineArrayTest::TearDown();
    }

    std::vector<dspemu::RecordedEntry> Writes(int cls, int obj)
    {
        return RecordedEntries(*dev, ASP_CMD_WRITE, cls, obj);
    }
    static std::vector<float> Floats(const dspemu::RecordedEntry& e)
    {
        std::vector<float> out(e.payload.size() / 4);
        std::memcpy(out.data(), e.payload.data(), out.size() * 4);
        return out;
    }
    bool Until(const std::function<bool()>& pred) { return TickedUntil(*handler, pred); }

    static constexpr int ID = 100;
    IOCPPool pool{4};
    ValueRegistry registry;
    dspemu::Emulator emu;
    dspemu::DeviceTypeData type;
    dspemu::EmuDevice* dev = nullptr;
    VORN3FARSKDeviceHandler* handler = nullptr;
    ObjectCreatorRegistry creators;
    DeviceControlMap map;
    std::unique_ptr<CFactory> screen;
    CBeamStearing2Obj* beam = nullptr;
};

} // namespace

TEST_F(CBeamStearing2ObjOnEmulator, PushedValuesReachTheViewAndOnlyTheUsersChangeIsWrittenBack)
{
    dev->Objects().SetFloats(14, 12, {10.0f});
    dev->Push(14, 12);
    ASSERT_TRUE(
        Until([&] { return std::abs(beam->GetArray(0)->tilt - 10.0f / 180.0f * std::numbers::pi_v<float>) < 1e-5f; }));

    dev->Record().Clear();
    dev->Objects().SetInts(14, 16, {16});
    dev->Push(14, 16);
    const int second = beam->GetArray(1)->elementCount;
    ASSERT_TRUE(Until([&] { return beam->GetArray(0)->elementCount == 16; }));
    EXPECT_EQ(beam->GetArray(1)->elementCount, second) << "the second array took the first one's count";
    // What the device reported is its own: nothing of it goes back.
    for (int obj : {16, 17, 26, 27})
        EXPECT_TRUE(Writes(14, obj).empty()) << obj;

    // The user's count: its array's length follows (the handler works it
    // out); the second array is left alone.
    const uint32_t key = ObjectKey::Make(14, 16);
    dispatcher.SetValue<int>(ID, &key, std::vector<int>{12}, 0, nullptr);
    auto wrote = [&](int obj, auto match) {
        for (const auto& e : Writes(14, obj))
            if (match(e))
                return true;
        return false;
    };
    auto lengthWritten = [&](const dspemu::RecordedEntry& e) { return Floats(e)[0] == 1.2f; };
    EXPECT_TRUE(Until([&] { return wrote(17, lengthWritten); }));
    EXPECT_TRUE(Until([&] { return std::abs(beam->GetArray(0)->length - 1.2f) < 1e-6f; }));
    for (int obj : {26, 27})
        EXPECT_TRUE(Writes(14, obj).empty()) << obj;
}

TEST_F(CBeamStearing2ObjOnEmulator, ACursorAreaArrivesAsFourFloats)
{
    beam->cursor1X = beam->cursor1Y = 10;
    beam->cursor2X = beam->cursor2Y = 20;
    beam->cursor1PosX = 2.0f;
    beam->cursor1PosY = 1.5f;
    beam->cursor2PosX = 12.0f;
    beam->cursor2PosY = 3.0f;
    const uint32_t signal = K(InternalObject::CLASS, InternalObject::BEAM_AREA);
    dispatcher.SetValue<int>(ID, &signal, std::vector<int>{0}, 0, nullptr);
    ASSERT_TRUE(Until([&] { return !Writes(15, 30).empty(); }));
    EXPECT_EQ(Floats(Writes(15, 30).back()), (std::vector<float>{2.0f, 1.5f, 12.0f, 3.0f}));
    EXPECT_TRUE(Writes(15, 35).empty());
    EXPECT_NEAR(beam->areas[0].x2, 12.0, 1e-5);
}

// The screen on the emulated controller when a screenshot is asked for: two
// arrays over the level map, both cursors and a listening area from them,
// the element count in three units, a bitmap and one picture at two zooms.
TEST_F(CBeamStearing2ObjOnEmulator, ScreenshotWhenAsked)
{
    const char* dir = std::getenv("VELTANO_SHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "VELTANO_SHOT_DIR not set";
    dev->Objects().SetFloats(14, 22, {-8.0f});
    dev->Objects().SetFloats(14, 13, {20.0f});
    dev->Objects().SetInts(14, 16, {16});
    for (int obj : {22, 13, 16})
        dev->Push(14, obj);
    ASSERT_TRUE(Until([&] { return beam->GetArray(0)->elementCount == 16; }));
    screen->setWindowTitle("Beam view, hex edits, bitmap and images on an emulated line-array controller");
    screen->show();
    // One picture follows a half zoom, the other keeps its size ("EnableScale" 0).
    for (auto& [key, o] : screen->objects)
        if (o->GetTypeName() == "IMAGE")
            o->SetZoom(0.5f);
    ASSERT_TRUE(WaitExposed(screen.get()));
    QCoreApplication::sendPostedEvents();
    QTest::mouseClick(beam, Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseClick(beam, Qt::RightButton, {}, QPoint(520, 180));
    const uint32_t signal = K(InternalObject::CLASS, InternalObject::BEAM_AREA);
    dispatcher.SetValue<int>(ID, &signal, std::vector<int>{0}, 0, nullptr);
    ASSERT_TRUE(Until([&] { return !Writes(15, 30).empty(); }));
    for (auto& [key, o] : screen->objects)
        if (auto* b = dynamic_cast<CMonoBitmapObj*>(o.get())) {
            std::vector<uint32_t> pic(17, 0);
            pic[0] = 0x4D302010;
            for (int y = 0; y < 16; ++y)
                pic[1 + y] = (y % 4 < 2) ? 0xF0F0F0F0u : 0x0F0F0F0Fu;
            b->SetBitmap(pic);
        }
    // The bitmaps are taken at once; what they posted (geometry, repaint) is
    // served before the window paints itself into the picture.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(screen->grab().save(QString::fromUtf8(dir) + "/beam-hex-bitmap-image-emu.png"));
}
