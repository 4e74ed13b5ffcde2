// A screen of label and option objects on a module of the installation's
// own device type, its handler connected over loopback to an emulated device:
// values the device pushes show within one publish tick, a click writes once,
// and nothing received goes back to the device.

#include "ModuleScreenFixture.h"
#include "TestGuiPump.h"
#include "guiobjects/CButtonOptionObj.h"
#include "guiobjects/CLabelObj.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <typeinfo>

namespace {

// Labels of all seven value types and options with and without pictures.
std::string FixtureScreen()
{
    const std::string body =
        Ctl("LABEL", 1, 6, "int", 10, 10, 140) + Ctl("LABEL", 100, 10, "gain", 10, 40, 140) +
        Ctl("LABEL", 50, 13, "quali", 10, 70, 140) + Ctl("LABEL", 6, 83, "temp", 10, 100, 140) +
        Ctl("LABEL", 6, 80, "voltage", 10, 130, 140) + Ctl("LABEL", 48, 104, "float", 10, 160, 300) +
        Ctl("LABEL", 9, 7, "char", 10, 190, 140) +
        Ctl("BUTTONOPTION", 1, 6, "mode", 170, 10, 80, "<SetLabel>Mode</SetLabel>") +
        Ctl("BUTTONOPTION", 100, 10, "gain on", 170, 40, 80, "<SetLabel>+1 dB</SetLabel>") +
        Ctl("BUTTONOPTION", 34, 10, "sum", 170, 70, 80,
            "<Imagepath>Grafik/warning2.png</Imagepath><SetLabel>Sum</SetLabel>") +
        Ctl("BUTTONOPTION", 1, 6, "bit", 170, 100, 80, "<bit_elem>2</bit_elem><SetLabel>Bit 2</SetLabel>");
    return Document(body);
}

class ControlOnEmulator : public CopiedScreenOnEmulator {
protected:
    std::string ScreenDocument() override { return FixtureScreen(); }
};

} // namespace

TEST_F(ControlOnEmulator, PushedValuesShowAtTheNextTickAndAClickWritesOnceWithTheRawValue)
{
    auto* gainLabel = Find<CLabelObj<spec_dataobj::gain>>(screen, "gain");
    auto* voltLabel = Find<CLabelObj<spec_dataobj::voltage>>(screen, "voltage");
    auto* floatLabel = Find<CLabelObj<float>>(screen, "float");
    auto* gainOption = Find<CButtonOptionObj<spec_dataobj::gain>>(screen, "gain on");
    auto* modeOption = Find<CButtonOptionObj<int>>(screen, "mode");
    ASSERT_TRUE(gainLabel && voltLabel && floatLabel && gainOption && modeOption);
    ASSERT_NE(Find<CLabelObj<char>>(screen, "char"), nullptr);
    ASSERT_NE(Find<CLabelObj<spec_dataobj::quali>>(screen, "quali"), nullptr);
    ASSERT_NE(Find<CLabelObj<spec_dataobj::temp>>(screen, "temp"), nullptr);
    ASSERT_NE(Find<CLabelObj<int>>(screen, "int"), nullptr);
    EXPECT_EQ(voltLabel->text(), "230.00") << "the refresh after binding showed the stored value";

    dev->Objects().SetInts(100, 10, {-35});
    dev->Push(100, 10);
    dev->Objects().SetInts(6, 80, {23412});
    dev->Push(6, 80);
    ASSERT_TRUE(ModelHolds(100, 10, -35));
    ASSERT_TRUE(ModelHolds(6, 80, 23412));
    Tick();
    EXPECT_EQ(gainLabel->text(), "-3.5");
    EXPECT_EQ(voltLabel->text(), "234.12");
    EXPECT_FALSE(gainOption->isChecked());

    dev->Objects().SetInts(100, 10, {10});
    dev->Push(100, 10);
    ASSERT_TRUE(ModelHolds(100, 10, 10));
    Tick();
    EXPECT_TRUE(gainOption->isChecked()) << "1.0 dB is the option's on value";
    // Received values never go back to the device.
    EXPECT_TRUE(Drained());
    EXPECT_EQ(AllWrites(), 0);

    QTest::mouseClick(modeOption, Qt::LeftButton);
    // Writes leave in batches, a moment after they are made.
    ASSERT_TRUE(WaitUntil([&] { return !WritesTo(1, 6).empty(); }));
    EXPECT_TRUE(Drained());
    Tick();
    EXPECT_EQ(WritesTo(1, 6), std::vector<int>{1}) << "exactly one write entry";
    EXPECT_EQ(dev->Objects().GetInts(1, 6), std::vector<int>{1});
    EXPECT_EQ(Find<CLabelObj<int>>(screen, "int")->text(), "1") << "the other object of the parameter follows";
    EXPECT_TRUE(Find<CButtonOptionObj<int>>(screen, "bit")->isChecked() == false);

    // A screenshot of the live screen when asked for.
    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        screen.SetErrorMark(0);
        Find<CLabelObj<spec_dataobj::temp>>(screen, "temp")->SetErrorMark(DF_ERROR);
        screen.show();
        ReadyForShot(&screen);
        screen.grab().save(QString::fromUtf8(dir) + "/control-objects-emu.png");
    }
}

namespace {

// Two emulated devices of one type, each on a loopback port of its own and
// each with its own handler; one template screen copied for both.
class TwoDevicesOnEmulator : public ModuleOnEmulator {
protected:
    struct Side {
        int devId = 0;
        dspemu::EmuDevice* dev = nullptr;
        DeviceInfo info;
        std::unique_ptr<CDeviceHandler> handler;
        std::unique_ptr<CFactory> screen;
    };

    void SetUp() override
    {
        SetGuiLocalLoop([this](int ms) { pump.WaitAndRun(ms); });
        dspemu::DeviceTypeData data;
        std::string error;
        ASSERT_TRUE(dspemu::LoadDeviceType(VELTANO_DATA_DIR, TYPE, data, error)) << error;
        a.devId = DEV;
        b.devId = DEV + 1;
        for (Side* s : {&a, &b}) {
            s->dev = emu.AddDevice();
            ASSERT_NE(s->dev, nullptr) << emu.Error();
            s->dev->Objects().Clear();
            s->dev->Objects().Load(data.objects);
        }
        ASSERT_NE(a.dev->Port(), b.dev->Port());
        ASSERT_TRUE(emu.Start());
        {
            auto g = dispatcher.Lock();
            dispatcher.templates.Add(TYPE, DeviceList(TYPE));
        }
        host.makeLink = [this] { return std::make_unique<ComClassLink>(pool); };
        for (Side* s : {&a, &b}) {
            dispatcher.SetObjectList(s->devId, DeviceList(TYPE));
            ASSERT_NO_FATAL_FAILURE(ConnectHandler(*s->dev, s->devId, s->info, s->handler));
        }

        ASSERT_TRUE(ReadScreens(map, creators, dispatcher, FixtureScreen()));
        for (Side* s : {&a, &b}) {
            s->screen = NewScreen(s->devId);
            Tick();
            s->dev->Record().Clear();
        }
    }
    void TearDown() override
    {
        for (Side* s : {&a, &b})
            if (s->handler)
                s->handler->GetLink().Stop(true);
        for (Side* s : {&a, &b}) {
            s->screen.reset();
            s->handler.reset();
        }
        pump.RunPending();
        SetGuiLocalLoop(nullptr);
    }

    // A copy of the template bound to one device, as the program opens one.
    std::unique_ptr<CFactory> NewScreen(int devId)
    {
        auto s = std::make_unique<CFactory>();
        CopyFirstScreen(map, *s, 480, 230, devId);
        return s;
    }
    // What the program has made so far has reached both devices (see
    // ModuleOnEmulator::Drained).
    bool Drained()
    {
        pump.RunPending();
        bool all = true;
        for (Side* s : {&a, &b})
            all = s->handler->Wait(TestWaitInt(kTestWait)) == 1 && all;
        return all;
    }
    void Tick()
    {
        pump.RunPending();
        for (Side* s : {&a, &b})
            if (s->handler)
                s->handler->PopulateLiveData();
    }
    // As the single-device fixture's: the model holds the value and the
    // receive that stored it (and queued it for the next tick) has ended.
    bool ModelHolds(int devId, int cls, int obj, int v)
    {
        Side& s = devId == a.devId ? a : b;
        return WaitUntil([&] {
            std::vector<int> got;
            return dispatcher.GetValues<int>(devId, K(cls, obj), got) && !got.empty() && got[0] == v;
        }) && s.handler->Wait(TestWaitInt(kTestWait)) == 1;
    }
    static int Writes(dspemu::EmuDevice* device, int cls, int obj) { return WriteCount(*device, cls, obj); }

    Side a, b;
};

} // namespace

TEST_F(TwoDevicesOnEmulator, EachCopyOfOneTemplateFollowsAndWritesOnlyItsOwnDevice)
{
    auto* gainA = Find<CLabelObj<spec_dataobj::gain>>(*a.screen, "gain");
    auto* gainB = Find<CLabelObj<spec_dataobj::gain>>(*b.screen, "gain");
    ASSERT_TRUE(gainA && gainB);
    ASSERT_NE(gainA, gainB);
    EXPECT_EQ(typeid(*gainA), typeid(*gainB));
    const QString before = gainA->text();

    // A push on device B changes only B's screen.
    b.dev->Objects().SetInts(100, 10, {-35});
    b.dev->Push(100, 10);
    ASSERT_TRUE(ModelHolds(b.devId, 100, 10, -35));
    Tick();
    EXPECT_EQ(gainB->text(), "-3.5");
    EXPECT_EQ(gainA->text(), before);
    std::vector<int> onA;
    ASSERT_TRUE(dispatcher.GetValues<int>(a.devId, K(100, 10), onA));
    EXPECT_NE(onA, std::vector<int>{-35});

    // And the other way round, so A's screen is shown to be live too.
    a.dev->Objects().SetInts(100, 10, {60});
    a.dev->Push(100, 10);
    ASSERT_TRUE(ModelHolds(a.devId, 100, 10, 60));
    Tick();
    EXPECT_EQ(gainA->text(), "6.0");
    EXPECT_EQ(gainB->text(), "-3.5");

    // An option click on A's screen writes only to A.
    const std::vector<int> modeOnB = b.dev->Objects().GetInts(1, 6);
    QTest::mouseClick(Find<CButtonOptionObj<int>>(*a.screen, "mode"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Writes(a.dev, 1, 6) > 0; }));
    EXPECT_TRUE(Drained());
    Tick();
    EXPECT_EQ(Writes(a.dev, 1, 6), 1);
    EXPECT_EQ(a.dev->Objects().GetInts(1, 6), std::vector<int>{1});
    EXPECT_EQ(Writes(b.dev, -1, -1), 0) << "device B received no write at all";
    EXPECT_EQ(b.dev->Objects().GetInts(1, 6), modeOnB);
    EXPECT_EQ(Find<CLabelObj<int>>(*a.screen, "int")->text(), "1");
    EXPECT_EQ(Find<CLabelObj<int>>(*b.screen, "int")->text(), QString::number(modeOnB.at(0)));
    EXPECT_FALSE(Find<CButtonOptionObj<int>>(*b.screen, "mode")->isChecked());

    // Both devices side by side, B's copy zoomed 1.5, when a screenshot is asked for.
    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        QWidget window;
        window.setWindowTitle("One template, two emulated devices");
        window.resize(500 + 720 + 20, 360);
        a.screen->setParent(&window);
        b.screen->setParent(&window);
        a.screen->setGeometry(0, 0, 480, 230);
        b.screen->setGeometry(500, 0, 720, 345);
        b.screen->Zoom(1.5f, 1.5f);
        window.show();
        ReadyForShot(&window);
        window.grab().save(QString::fromUtf8(dir) + "/template-two-emulated-devices.png");
        a.screen->setParent(nullptr);
        b.screen->setParent(nullptr);
    }
}

// The device pushes values as fast as the handler publishes them while copies
// of the screen are made and destroyed between and during the publish ticks:
// no value may reach an object that is gone (the sanitizer builds check it).
TEST_F(TwoDevicesOnEmulator, ScreensDestroyedWhileTheDevicePushesLeaveNoCallToADeletedObject)
{
    std::atomic<bool> stop{false};
    std::atomic<int> pushes{0};
    std::thread pusher([&] {
        int v = 0;
        while (!stop.load()) {
            b.dev->Objects().SetInts(100, 10, {v % 100 - 50});
            b.dev->Push(100, 10);
            b.dev->Objects().SetInts(6, 80, {20000 + v % 5000});
            b.dev->Push(6, 80);
            b.dev->Objects().SetInts(1, 6, {v & 1});
            b.dev->Push(1, 6);
            ++v;
            pushes.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int liveBefore = CBase::LiveCount();
    for (int round = 0; round < 40; ++round) {
        auto screen = NewScreen(b.devId);
        Tick();
        Tick();
        if (round % 2)
            b.screen.reset(); // the long-lived copy goes too, and comes back below
        screen.reset();
        Tick();
        if (!b.screen)
            b.screen = NewScreen(b.devId);
    }
    stop = true;
    pusher.join();
    ASSERT_GT(pushes.load(), 0);
    Tick();
    EXPECT_EQ(CBase::LiveCount(), liveBefore);
    // What is left still follows the device.
    b.dev->Objects().SetInts(100, 10, {-12});
    b.dev->Push(100, 10);
    ASSERT_TRUE(ModelHolds(b.devId, 100, 10, -12));
    Tick();
    EXPECT_EQ(Find<CLabelObj<spec_dataobj::gain>>(*b.screen, "gain")->text(), "-1.2");
}
