// The meters a user watches, as they show: the dynamic equaliser's bars on a
// page, and the meter bridge's cells, each meter with the mute of the channel
// it meters.
#include "ProgramFixture.h"
#include "ScreenHelpers.h"

#include "app/MeterBridge.h"
#include "controls/CMeter.h"
#include "controls/MeterBridge.h"

#include <QImage>
#include <QScrollArea>
#include <QTimer>

#include <map>

namespace program {
namespace {

class MeterBridgeCellsTest : public ProgramTest {
protected:
    MeterBridgeCellsTest() { prompts.answers[kStoreQuestion] = false; }

    bool ConnectAll(Orvilla3& w)
    {
        return ConnectDevices(w) && WaitUntil([&] { return PagesPopulated(w, addresses); });
    }
};

// Dark pixels over the bar of a meter (right of its mark strip): text
// written across the bar it belongs to.
int InkOverBar(CMeter& m)
{
    const QImage shown = m.grab().toImage();
    int ink = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = m.GetScaleOffset().x(); x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            ink += std::max({c.red(), c.green(), c.blue()}) < 80;
        }
    return ink;
}

TEST_F(MeterBridgeCellsTest, TheDynamicEqualisersBarsCarryNoNumbersAcrossThem)
{
    ASSERT_TRUE(StartDevices({{"127.0.75.2", 99}}));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectAll(w));
        const int id = DeviceIdAt(w, devices.front()->Address());
        w.GetDevicePanes()->DeviceTabs()->setCurrentIndex(w.GetDevicePanes()->TabIndex(id));
        CBase* eq = Control(PageScreen(w, id), "dynamic EQ");
        ASSERT_NE(eq, nullptr) << "the page shows no dynamic equaliser";
        auto* bridge = qobject_cast<MeterBridge*>(eq->GetCtrl());
        ASSERT_NE(bridge, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return bridge->isVisible(); }));
        for (int i = 0; i < bridge->GetLevelCount(); ++i)
            EXPECT_EQ(InkOverBar(bridge->Level(i)), 0) << "a number is written across bar " << i + 1;
    });
}

} // namespace
} // namespace program
