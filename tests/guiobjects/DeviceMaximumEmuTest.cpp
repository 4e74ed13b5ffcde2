// A limit the device reports reaches the controls bound to the objects it
// limits: an emulated module reports its longest input delay, and the delay
// edit of the first input and the slider of its effective delay take it as
// their maximum; a value typed beyond it is clamped before it is sent.

#include "ModuleScreenFixture.h"
#include "TestEvents.h"

#include "guiobjects/CDelayObj.h"
#include "guiobjects/CSliderObjs.h"

#include <QApplication>
#include <QTest>

namespace {

// The module's longest input delay, the first input's delay and the
// delay the device runs for it.
constexpr int MAX_CLS = 24, MAX_OBJ = 1;
constexpr int IN_DELAY_CLS = 100, IN_DELAY_OBJ = 30;
constexpr int EFF_CLS = 24, EFF_OBJ = 10;
// The first input's mute: an int control of an object the limit does not name.
constexpr int MUTE_CLS = 100, MUTE_OBJ = 20;

class DeviceMaximumOnEmulator : public ModuleScreenEmulator {
protected:
    std::string Body() override
    {
        return Ctl("DELAY", IN_DELAY_CLS, IN_DELAY_OBJ, "in delay", 10, 10, 160) +
               Ctl("SLIDER2", EFF_CLS, EFF_OBJ, "effective", 200, 10, 30, 150) +
               Ctl("SLIDER2", MUTE_CLS, MUTE_OBJ, "mute", 260, 10, 30, 150);
    }
};

} // namespace

TEST_F(DeviceMaximumOnEmulator, TheReportedLongestDelayBecomesTheMaximumOfTheDelayControls)
{
    auto* delay = Find<CDelayObj<int>>(*screen, "in delay");
    auto* effective = Find<CSlider2Obj<int>>(*screen, "effective");
    auto* mute = Find<CSlider2Obj<int>>(*screen, "mute");
    ASSERT_NE(delay, nullptr);
    ASSERT_NE(effective, nullptr);
    ASSERT_NE(mute, nullptr);
    const int muteMax = mute->GetMax();
    ASSERT_NE(delay->GetMax(), 4800) << "the test needs a limit the description does not give";

    dev->Objects().SetInts(MAX_CLS, MAX_OBJ, {4800});
    dev->Push(MAX_CLS, MAX_OBJ);
    ASSERT_TRUE(Until([&] { return delay->GetMax() == 4800; })) << delay->GetMax();
    ASSERT_TRUE(Until([&] { return effective->GetMax() == 4800; })) << effective->GetMax();
    EXPECT_EQ(mute->GetMax(), muteMax) << "a control of another object keeps its range";

    // The new limit holds for what the user enters.
    screen->show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(WaitActive(screen.get()));
    dev->Record().Clear();
    delay->setFocus();
    delay->selectAll();
    QTest::keyClick(delay, Qt::Key_Delete);
    QTest::keyClicks(delay, "500");
    QTest::keyClick(delay, Qt::Key_Return);
    ASSERT_TRUE(Until([&] { return !WritesTo(IN_DELAY_CLS, IN_DELAY_OBJ).empty(); }));
    EXPECT_EQ(WritesTo(IN_DELAY_CLS, IN_DELAY_OBJ), std::vector<int>{4800});
}
