// The meters a user watches, as they show: the dynamic equaliser's bars on a
// page, and the meter bridge's cells, each meter with the mute of the channel
// it meters.
#include "ProgramFixture.h"
#include "ScreenHelpers.h"

#include "app/MeterBridge.h"
#include "controls/CMeter.h"
#include "controls/MeterBridge.h"
#include "guiobjects/ObjectTypeMap.h"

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

// The control of the screen bound to that object, null when none.
CBase* BoundTo(CFactory* screen, uint32_t key, int type)
{
    if (screen)
        for (const auto& [k, o] : screen->objects)
            if (o->init.ObjectKey() == key && o->init.type == type)
                return o.get();
    return nullptr;
}

QRect OnScreen(CBase& c)
{
    QWidget* w = c.GetCtrl();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Each family's cell of the meter bridge, opened from the toolbar: under
// every level meter stands the mute of the channel it meters (the one the
// device's page puts in that channel's strip), and the first outputs' mutes
// are there whether or not the type meters its outputs. The window is no
// larger than its cells need beyond its least size.
TEST_F(MeterBridgeCellsTest, TheBridgeOpensAroundItsCellsAndUnderEachMeterStandsTheMuteOfItsChannel)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.0.75.")));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectAll(w));
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            MeterBridgeWindow* window = w.GetMeterBridgeWindow();
            ASSERT_NE(window, nullptr);
            for (dspemu::EmuDevice* d : devices) {
                const std::string model = d->Objects().GetText(9, 7);
                SCOPED_TRACE(model);
                const int id = DeviceIdAt(w, d->Address());
                QWidget* shown = w.GetDevicePanes()->MonitorCell(id);
                ASSERT_NE(shown, nullptr);
                ASSERT_TRUE(WaitUntil([&] { return shown->isVisible(); }));
                CFactory* cell = CellScreen(w, id);
                CFactory* page = PageScreen(w, id);
                ASSERT_NE(cell, nullptr);
                ASSERT_NE(page, nullptr);
                int meters = 0;
                for (const auto& [key, meter] : cell->objects) {
                    if (meter->init.type != OT_METER)
                        continue;
                    ++meters;
                    const std::string channel = meter->init.name;
                    CBase* mute = Control(page, channel + " mute");
                    ASSERT_NE(mute, nullptr) << "the page has no mute for " << channel;
                    CBase* below = nullptr;
                    const QRect m = OnScreen(*meter);
                    for (const auto& [k, o] : cell->objects) {
                        const QRect r = OnScreen(*o);
                        if (o->init.type == OT_BUTTONOPTION && r.top() >= m.bottom() && r.left() <= m.center().x() &&
                            r.right() >= m.center().x())
                            below = o.get();
                    }
                    ASSERT_NE(below, nullptr) << "no mute stands under the meter of " << channel;
                    EXPECT_EQ(below->init.ObjectKey(), mute->init.ObjectKey())
                        << "the mute under the meter of " << channel << " is \"" << below->init.name << "\"";
                }
                EXPECT_GT(meters, 0) << "the cell shows no meter";
                for (int c = 1; c <= 4; ++c)
                    if (CBase* out = Control(page, "Out " + std::to_string(c) + " mute"))
                        EXPECT_NE(BoundTo(cell, out->init.ObjectKey(), OT_BUTTONOPTION), nullptr)
                            << "the cell offers no mute of Out " << c;
            }
            // The window holds its cells with no empty row below them beyond its least height.
            int cellsBottom = 0;
            for (dspemu::EmuDevice* d : devices) {
                QWidget* shown = w.GetDevicePanes()->MonitorCell(DeviceIdAt(w, d->Address()));
                cellsBottom = std::max(cellsBottom, shown->mapTo(window, QPoint(0, shown->height())).y());
            }
            EXPECT_LE(window->height(), std::max(MeterBridgeWindow::Height, cellsBottom + 20))
                << "the meter bridge's cells end at " << cellsBottom << " px of its " << window->height();
            window->reject();
        });
        w.MeterBridge();
        EXPECT_TRUE(ran);
    });
}

} // namespace
} // namespace program
