// Meters, bar graphs, the meter bridge and the sliders on a cloned screen
// retargeted to a module whose emulated device moves its levels by itself:
// what the device reports shows at the next publish tick, received levels
// never go back, and one slider move gives exactly one write.

#include "ModuleScreenFixture.h"
#include "guiobjects/CAnalogMeterObj.h"
#include "guiobjects/CBarGraphObj.h"
#include "guiobjects/CMeterBridgeObj.h"
#include "guiobjects/CMeterObj.h"
#include "guiobjects/CSliderObjs.h"
#include "guiobjects/ImageCache.h"

#include <QTest>

#include <cstdlib>
#include <filesystem>

namespace {

// The module's output meters, its dynamic-EQ block (twelve floats), the mains voltage
// and the input headroom (writeable) as meters, bars, a bridge, dials and a fader.
std::string LevelScreen()
{
    const std::string body =
        Ctl("METER", 8, 12, "out1", 10, 10, 24, 200) +
        Ctl("METER", 8, 13, "out2", 40, 10, 24, 200, "<Steps>300,0,-60,-120,-240,-480,-1000</Steps>") +
        Ctl("METER", 8, 14, "out3", 70, 10, 200, 24, "<Horizontal/>") +
        Ctl("BARGRAPH", 8, 15, "bar", 280, 10, 60, 330, "<DefaultSetting>dynamic3</DefaultSetting>") +
        Ctl("BARLED", 8, 12, "led", 350, 10, 60, 330, "<DefaultSetting>medium</DefaultSetting>") +
        Ctl("DEVICEMETER", 48, 104, "bridge", 420, 10, 150, 220, "<Steps>30,20,10,0,-10,-20,-30</Steps>") +
        Ctl("DEVICEMETER", 48, 104, "bridge2", 420, 240, 150, 100) +
        Ctl("ANALOGMETER", 6, 80, "Mains V", 580, 10, 160, 160, "<Steps>50</Steps><Peak>250</Peak>") +
        Ctl("ANALOGMETER", 6, 87, "Fan", 580, 180, 160, 160, "<colortype>1</colortype><Steps>1000</Steps>") +
        Ctl("SLIDER2", 8, 2, "headroom", 750, 10, 40, 200);
    return "<?xml version=\"1.0\"?><root><guilist><desc>level screen</desc><head><deviceinfo><type>" +
           std::to_string(TYPE) + "</type><name>Vorn24</name><guityp>DEVGUI</guityp><usermode>user</usermode>" +
           "</deviceinfo></head><body>" + body + "</body></guilist></root>";
}

class MeterObjectsOnEmulator : public CopiedScreenOnEmulator {
protected:
    void Loaded(const dspemu::DeviceTypeData& data) override { ticker.Add(dev->Objects(), data.live, 46); }
    std::string ScreenDocument() override { return LevelScreen(); }
    int ScreenWidth() const override { return 800; }
    int ScreenHeight() const override { return 350; }
    void SetUp() override
    {
        // The fader's pictures, as the program loads them at start, from the
        // sample installation: also when no runner names it in VELTANO_HOME
        // (the program folder is then the test program's own, without them).
        saved = ImageCache::Install(&pictures);
        for (const char* n : {SLIDER_THUMB_IMAGE, SLIDER_THUMB2_IMAGE, SLIDER_BACK_IMAGE, SLIDER_BACK2_IMAGE})
            ASSERT_FALSE(GetCachedImage(n).isNull()) << n;
        CopiedScreenOnEmulator::SetUp();
    }
    void TearDown() override
    {
        ticker.Stop();
        CopiedScreenOnEmulator::TearDown();
        ImageCache::Install(saved);
    }
    std::vector<int> Model(int cls, int obj)
    {
        std::vector<int> v;
        dispatcher.GetValues<int>(DEV, K(cls, obj), v);
        return v;
    }
    std::vector<float> Block()
    {
        std::vector<float> v;
        dispatcher.GetValues<float>(DEV, K(48, 104), v);
        return v;
    }
    int Writes(int cls, int obj) { return WriteCount(*dev, cls, obj); }

    dspemu::LiveValueTicker ticker;
    ImageCache pictures{nullptr, [] { return std::filesystem::path(VELTANO_DATA_DIR); }};
    ImageCache* saved = nullptr;
};

} // namespace

TEST_F(MeterObjectsOnEmulator, LevelsFollowAtThePublishTickAndOnlyTheSliderWrites)
{
    auto* out1 = Find<CMeterObj<int>>(screen, "out1");
    auto* out2 = Find<CMeterObj<int>>(screen, "out2");
    auto* bar = Find<CBarGraphObj<int>>(screen, "bar");
    auto* led = Find<CBarGraphObj<int>>(screen, "led");
    auto* bridge = Find<CMeterBridgeObj<float>>(screen, "bridge");
    auto* fader = Find<CSlider2Obj<int>>(screen, "headroom");
    auto* bridge2 = Find<CMeterBridgeObj<float>>(screen, "bridge2");
    ASSERT_TRUE(out1 && out2 && bar && led && bridge && bridge2 && fader);
    ASSERT_NE(Find<CAnalogMeterObj<spec_dataobj::voltage>>(screen, "Mains V"), nullptr);
    EXPECT_EQ(bar->GetElements().size(), 44u);
    EXPECT_EQ(bridge->Scale().marks.size(), 7u);

    ticker.Start(50);
    std::vector<double> seen1, seenBridge;
    std::vector<int> prev12 = Model(8, 12);
    std::vector<float> prevBlock = Block();
    for (int round = 0; round < 6; ++round) {
        // Publish ticks run as the program's timer runs them: every tenth asks
        // for the output meters, and the device sends its dynamic-EQ block.
        int ticks = 0;
        ASSERT_TRUE(WaitUntil([&] {
            Tick();
            if (++ticks % 10 == 0)
                dev->Push(48, 104);
            return Model(8, 12) != prev12 && Block() != prevBlock;
        })) << "the device's levels did not move, round "
            << round;
        prev12 = Model(8, 12);
        prevBlock = Block();
        ASSERT_TRUE(WaitUntil([&] {
            handler->PublishPendingKeys();
            const std::vector<int> m12 = Model(8, 12), m15 = Model(8, 15);
            const std::vector<float> block = Block();
            if (m12.empty() || m15.empty() || block.size() != 12)
                return false;
            bool same = out1->GetData() == m12[0] && bar->GetData() == m15[0] && led->GetData() == m12[0];
            // The bridge's segment meters show the step each value reached.
            for (int i = 0; i < 6; ++i) {
                CMeter ref(-30.0, 30.0);
                ref.SetStepMode(true).SetEqualSteps(true).SetSteps(bridge->Level(i).GetSteps());
                ref.SetValue(block[i]);
                same = same && bridge->Level(i).GetStepIndex() == ref.GetStepIndex() &&
                       bridge2->Level(i).GetData() == static_cast<double>(block[i]);
            }
            return same;
        })) << "round "
            << round;
        seen1.push_back(out1->GetData());
        seenBridge.push_back(bridge2->Level(0).GetData());
    }
    ticker.Stop();
    std::sort(seen1.begin(), seen1.end());
    std::sort(seenBridge.begin(), seenBridge.end());
    EXPECT_NE(seen1.front(), seen1.back()) << "the device's meter moved and the meter followed";
    EXPECT_NE(seenBridge.front(), seenBridge.back()) << "the level block moved and the bridge followed";
    EXPECT_TRUE(Drained());
    EXPECT_EQ(Writes(-1, -1), 0) << "received levels never produce a write";

    // One key step on the fader: exactly one write of its new value.
    const int before = fader->GetData();
    QTest::keyClick(fader, Qt::Key_Up);
    const int after = fader->GetData();
    ASSERT_NE(after, before);
    ASSERT_TRUE(WaitUntil([&] { return Writes(8, 2) > 0; }));
    EXPECT_TRUE(Drained());
    Tick();
    EXPECT_EQ(Writes(8, 2), 1);
    EXPECT_EQ(Writes(-1, -1), 1);
    EXPECT_EQ(dev->Objects().GetInts(8, 2), std::vector<int>{after});

    if (const char* dir = std::getenv("VELTANO_SHOT_DIR")) {
        ticker.Start(50);
        QWidget window;
        window.setWindowTitle("Level meters, bar graphs, dials, a meter bridge and sliders on an emulated module");
        // The cloned, retargeted screen as the program shows it.
        screen.setParent(&window);
        screen.setGeometry(0, 0, 800, 350);
        // Below it: the meter in its three drawing modes, a bar of every
        // built-in set and a drawn slider, all on the same live device.
        std::vector<std::unique_ptr<CBase>> extra;
        int x = 10;
        auto bind = [&](CBase* o, const char* keyword, int id, int sid, int w, int h, std::string params = "") {
            CInit r(0, PackPos(ALIGN_LEFT, x, w), PackPos(ALIGN_TOP, 370, h), keyword, id, sid);
            if (!params.empty()) {
                const size_t eq = params.find('=');
                r.params.Add(params.substr(0, eq), params.substr(eq + 1));
            }
            o->SetDispatcher(&dispatcher);
            o->Init(DEV, r);
            o->RegisterAll();
            extra.emplace_back(o);
            QWidget* c = o->GetCtrl();
            c->setParent(&window);
            SetLogPos(c, r.x, r.y);
            c->show();
            x += w + 20;
        };
        for (int mode = 0; mode < 3; ++mode) {
            auto* m = new CMeterObj<int>;
            m->SetDrawMode(mode);
            bind(m, "mode", 8, 13 + mode, 30, 300);
        }
        for (const char* set : {"medium", "dynamic", "dynamic2", "dynamic3"})
            bind(new CBarGraphObj<float>, "bar", 48, 104, 60, 330, std::string("DefaultSetting=") + set);
        bind(new CSliderObj<int>, "slider", 8, 2, 50, 300);
        // Levels from the middle of their ranges, so every control has something to show.
        for (int o = 12; o <= 15; ++o)
            dev->Objects().SetInts(8, o, {-100 * (o - 11)});
        window.resize(820, 720);
        window.show();
        for (int t = 0; t < 40; ++t) {
            Tick();
            dev->Push(48, 104);
            ReadyForShot(&window);
        }
        ticker.Stop();
        window.grab().save(QString::fromUtf8(dir) + "/meters-emu.png");
        // The extra objects go before the window; the screen is the fixture's.
        extra.clear();
        screen.setParent(nullptr);
    }
}
