#include "controls/CMeter.h"

#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"
#include "RenderOverWhite.h"

#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace {

CMeter::Style TestStyle()
{
    CMeter::Style s = CMeter::StyleDefault();
    s.background = QColor(200, 200, 200);
    s.text = QColor(0, 0, 0);
    s.low = QColor(0, 0, 255);
    s.high = QColor(255, 0, 0);
    return s;
}

// The widget shown in front with the keyboard focus: a control takes the
// wheel only then.
bool Focused(QWidget& w)
{
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        return false;
    w.setFocus();
    return w.hasFocus();
}

void Wheel(QWidget& w, int delta, Qt::KeyboardModifiers mods = {})
{
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(&w, &e);
}

// A horizontal meter over 0..100, 200 pixels long: one pixel is half a unit.
struct InputMeter : ::testing::Test {
    TestGuiPump pump;
    CMeter m{0.0, 100.0};
    int actions = 0;
    InputMeter()
    {
        m.resize(200, 20);
        m.WhenAction = [this] { ++actions; };
    }
};

} // namespace

TEST(MeterValue, ANewMeterRequestsHalfTheSpanClampedIntoItsRange)
{
    CMeter unit(0.0, 1.0);
    EXPECT_DOUBLE_EQ(unit.GetData(), 0.5);
    EXPECT_DOUBLE_EQ(unit.GetFraction(), 0.5);
    CMeter db(-60.0, 0.0, true);
    EXPECT_DOUBLE_EQ(db.GetData(), 0.0);
    EXPECT_DOUBLE_EQ(db.GetFraction(), 1.0);
}

TEST(MeterValue, SetRangeAloneDoesNotMoveTheBar)
{
    CMeter m(0.0, 1.0);
    m.resize(100, 20);
    m.SetValue(0.5);
    EXPECT_EQ(m.GetFill()[0], 50);
    m.SetRange(0.0, 2.0);
    EXPECT_EQ(m.GetFill()[0], 50);
    EXPECT_DOUBLE_EQ(m.GetFraction(), 0.5);
    m.SetValue(0.5);
    EXPECT_EQ(m.GetFill()[0], 25);
    m.SetRange(0.0, 0.25); // the shown value is clamped, the bar still waits
    EXPECT_DOUBLE_EQ(m.GetData(), 0.25);
    EXPECT_EQ(m.GetFill()[0], 25);
}

TEST(MeterValue, StepsModeShowsTheThresholdReached)
{
    CMeter m(0.0, 40.0);
    m.resize(300, 20);
    m.SetSteps({10, 20, 30}).SetStepMode(true);
    struct Case {
        double in;
        double shown;
        int index;
        double plain; // fraction without equal spacing
        double equal; // with equal spacing
    } cases[] = {
        {25, 20, 1, 0.5, 2.0 / 3}, {5, 0, -1, 0, 0},           {30, 30, 2, 0.75, 1},
        {40, 30, 2, 0.75, 1},      {10, 10, 0, 0.25, 1.0 / 3},
    };
    for (const Case& c : cases) {
        m.SetEqualSteps(false).SetValue(c.in);
        EXPECT_DOUBLE_EQ(m.GetData(), c.shown) << c.in;
        EXPECT_EQ(m.GetStepIndex(), c.index) << c.in;
        EXPECT_DOUBLE_EQ(m.GetFraction(), c.plain) << c.in;
        m.SetEqualSteps(true).SetValue(c.in);
        EXPECT_DOUBLE_EQ(m.GetFraction(), c.equal) << c.in;
    }
    m.SetValue(25);
    EXPECT_EQ(m.GetFill()[0], 200); // 2/3 of 300
    std::vector<double> down{30, 20, 10};
    m.SetSteps(down, true);
    EXPECT_EQ(m.GetSteps(), (std::vector<double>{10, 20, 30}));
    m.SetSteps({});
    EXPECT_EQ(m.GetSteps(), (std::vector<double>{40}));
}

TEST(MeterValue, EqualStepPositionsAreTruncatedTowardZero)
{
    CMeter m(0.0, 30.0);
    m.resize(300, 20);
    m.SetSteps({10, 20, 30}).SetStepMode(true).SetEqualSteps(true);
    EXPECT_EQ(m.ValueToPos(0), 100); // index 0 ends a third along
    EXPECT_EQ(m.ValueToPos(2), 300);
    EXPECT_DOUBLE_EQ(m.PosToValue(QPoint(150, 5)), 0.5);
    // Ctrl+click just above the low end: the index -0.95 truncates to 0.
    QTest::mouseClick(&m, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 10));
    EXPECT_DOUBLE_EQ(m.GetData(), 10);
    EXPECT_EQ(m.GetStepIndex(), 0);
    QTest::mouseClick(&m, Qt::LeftButton, Qt::ControlModifier, QPoint(299, 10)); // index 1.99
    EXPECT_DOUBLE_EQ(m.GetData(), 20);
}

TEST(MeterValue, ARangeWithoutSpanShowsAnEmptyBarAndStaysUsable)
{
    CMeter m(0.0, 10.0, true);
    m.resize(20, 100);
    m.SetRange(5.0, 5.0).SetValue(7.0);
    EXPECT_DOUBLE_EQ(m.GetData(), 5.0);
    EXPECT_DOUBLE_EQ(m.GetFraction(), 0.0);
    EXPECT_EQ(m.GetFill()[2], 0);
    EXPECT_EQ(m.ValueToPos(5.0), 100); // the bottom of a vertical meter
    EXPECT_DOUBLE_EQ(m.PosToValue(QPoint(5, 40)), 5.0);
    QTest::keyClick(&m, Qt::Key_Down);
    m.grab(); // paints without dividing by the span
    m.SetRange(0.0, 10.0).SetValue(5.0);
    EXPECT_DOUBLE_EQ(m.GetFraction(), 0.5);
}

TEST_F(InputMeter, KeysStepTowardTheEndsAndShiftTakesTenIncrements)
{
    const double inc = static_cast<double>(0.1f);
    QTest::keyClick(&m, Qt::Key_Up); // toward min
    EXPECT_DOUBLE_EQ(m.GetData(), 50 - inc);
    QTest::keyClick(&m, Qt::Key_Down);
    QTest::keyClick(&m, Qt::Key_Down);
    EXPECT_NEAR(m.GetData(), 50 + inc, 1e-9);
    QTest::keyClick(&m, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_NEAR(m.GetData(), 51 + inc, 1e-6);
    QTest::keyClick(&m, Qt::Key_PageUp);
    EXPECT_NEAR(m.GetData(), 50 + inc, 1e-6);
    EXPECT_EQ(actions, 5);
    QTest::keyClick(&m, Qt::Key_A);
    EXPECT_EQ(actions, 5);
}

TEST_F(InputMeter, ReachingTheEndWithAKeyDoesNotLockTheKeyboard)
{
    ASSERT_TRUE(Focused(m));
    m.SetValue(99.95);
    QTest::keyClick(&m, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(m.GetData(), 100);
    EXPECT_EQ(m.GetMouseState(), 0);
    QTest::keyClick(&m, Qt::Key_Down); // nothing left to move: no action
    EXPECT_EQ(actions, 1);
    QTest::keyClick(&m, Qt::Key_Up);
    EXPECT_NEAR(m.GetData(), 100 - static_cast<double>(0.1f), 1e-9);
    Wheel(m, -120); // the wheel reaches the end too and stays usable
    m.SetValue(0.05);
    Wheel(m, -120);
    EXPECT_DOUBLE_EQ(m.GetData(), 0);
    Wheel(m, 120);
    EXPECT_NEAR(m.GetData(), static_cast<double>(0.1f), 1e-9);
}

TEST_F(InputMeter, TheWheelStepsAsKeysPerNotchOnlyWhileTheMeterHasTheFocus)
{
    Wheel(m, 240);
    EXPECT_EQ(m.GetData(), 50) << "without the focus the wheel is the parents'";
    ASSERT_TRUE(Focused(m));
    Wheel(m, 240); // two notches toward max
    EXPECT_NEAR(m.GetData(), 50 + 2 * static_cast<double>(0.1f), 1e-9);
    Wheel(m, -120, Qt::ShiftModifier);
    EXPECT_NEAR(m.GetData(), 50 + 2 * static_cast<double>(0.1f) - 1.0, 1e-6);
    Wheel(m, 60); // less than a notch
    EXPECT_EQ(actions, 2);
}

TEST_F(InputMeter, AClickStepsAThousandthTowardThePointerAndCtrlClickJumps)
{
    QTest::mouseClick(&m, Qt::LeftButton, {}, QPoint(150, 10)); // 75
    EXPECT_DOUBLE_EQ(m.GetData(), 50.1);
    QTest::mouseClick(&m, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_DOUBLE_EQ(m.GetData(), 50.0);
    QTest::mouseClick(&m, Qt::LeftButton, Qt::ControlModifier, QPoint(150, 10));
    EXPECT_DOUBLE_EQ(m.GetData(), 75.0);
    EXPECT_EQ(actions, 3);
    EXPECT_EQ(m.GetMouseState(), 0);
    m.SetClickStep(false); // then a click jumps as well
    QTest::mouseClick(&m, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_DOUBLE_EQ(m.GetData(), 20.0);
}

TEST_F(InputMeter, AHeldButtonRepeatsWithAStepThatGrowsAtThe11thAnd21stRepeat)
{
    QTest::mousePress(&m, Qt::LeftButton, {}, QPoint(198, 10)); // toward 99
    EXPECT_DOUBLE_EQ(m.GetData(), 50.0);
    pump.AdvanceTime(CMeter::RepeatDelayMs - 1);
    EXPECT_DOUBLE_EQ(m.GetData(), 50.0);
    pump.AdvanceTime(1 + 9 * CMeter::RepeatPeriodMs); // repeats 1 .. 10: 0.1 each
    EXPECT_NEAR(m.GetData(), 51.0, 1e-9);
    pump.AdvanceTime(CMeter::RepeatPeriodMs); // 11th: 1.1
    EXPECT_NEAR(m.GetData(), 52.1, 1e-9);
    pump.AdvanceTime(9 * CMeter::RepeatPeriodMs); // 12 .. 20
    EXPECT_NEAR(m.GetData(), 62.0, 1e-9);
    pump.AdvanceTime(CMeter::RepeatPeriodMs); // 21st: 4.2
    EXPECT_NEAR(m.GetData(), 66.2, 1e-9);
    EXPECT_EQ(actions, 21);
    QTest::mouseRelease(&m, Qt::LeftButton, {}, QPoint(198, 10));
    EXPECT_EQ(actions, 21); // the release after repeats adds no step
    EXPECT_EQ(m.GetMouseState(), 0);
    pump.AdvanceTime(1000);
    EXPECT_NEAR(m.GetData(), 66.2, 1e-9);
}

TEST_F(InputMeter, RepeatsStopAtThePointer)
{
    QTest::mousePress(&m, Qt::LeftButton, {}, QPoint(101, 10)); // 50.5
    pump.AdvanceTime(CMeter::RepeatDelayMs + 20 * CMeter::RepeatPeriodMs);
    EXPECT_DOUBLE_EQ(m.GetData(), 50.5);
    QTest::mouseRelease(&m, Qt::LeftButton, {}, QPoint(101, 10));
    EXPECT_EQ(actions, 5);
}

TEST_F(InputMeter, ValuesSetByCodeFireNothing)
{
    m.SetValue(10);
    m.SetData(20);
    m.SetRange(0, 50);
    m.SetStepMode(true);
    EXPECT_EQ(actions, 0);
}

TEST(MeterText, PatternsOfTheValueTexts)
{
    struct Case {
        const char* pattern;
        double v;
        const char* text;
    } cases[] = {
        {"%1!n", 0.5, "0.5"},         {"%1!n", 20, "20.0"}, {"%1!n", -6.04, "-6.0"}, {"%1!n", -0.04, "0.0"},
        {"%1!n", 1e6, "1000000.0"},   {"%0n", 50, "50"},    {"%0n", 66.6667, "67"},  {"%0n", -0.2, "0"},
        {"%2n", 1.5, "1.5"},          {"%2n", 2.0, "2"},    {"%2!n", 2.0, "2.00"},   {"%n", 2.4, "2"},
        {"a %1n b", 3.26, "a 3.3 b"}, {"%1!n", NAN, "nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMeter::FormatNumber(c.pattern, c.v).toStdString(), c.text) << c.pattern << " " << c.v;
}

TEST(MeterText, TheValueTextOrThePercentageOfTheFill)
{
    CMeter m(0.0, 100.0);
    m.resize(200, 20);
    m.SetValue(20);
    EXPECT_EQ(m.GetText(), "20.0");
    m.ShowPercent(true);
    m.SetValue(50);
    EXPECT_EQ(m.GetText(), "50 %");
    m.SetSteps({25, 75}).SetStepMode(true).SetEqualSteps(true).SetValue(30);
    EXPECT_EQ(m.GetText(), "50 %"); // the fill, not the value
}

namespace {

struct PaintedMeter : ::testing::Test {
    CMeter::Style style = TestStyle();
    // A horizontal meter of 0 .. max at that size, bar drawn whole (mode 1),
    // with one mark at mark, showing value.
    void Marked(CMeter& m, QSize size, double mark, double value)
    {
        m.SetStyle(style).ShowValueText(false).SetDrawMode(1);
        m.resize(size);
        m.marks.clear();
        m.marks.emplace_back(mark, "", QColor(0, 160, 0));
        m.RefreshLayout();
        m.SetValue(value);
    }
};

} // namespace

TEST_F(PaintedMeter, MarksTakeAThreePixelStripAndShiftTheBar)
{
    CMeter m(0.0, 1.0);
    Marked(m, QSize(200, 30), 0.5, 0.5);
    EXPECT_EQ(m.GetScaleOffset(), QPoint(0, 3));
    QImage img = RenderOverWhite(m);
    EXPECT_EQ(img.pixelColor(50, 2), style.background); // the strip
    EXPECT_EQ(img.pixelColor(50, 3), style.low);        // the bar starts below it
    EXPECT_EQ(img.pixelColor(150, 10), style.background);
    EXPECT_GT(img.pixelColor(100, 0).green(), 120); // the mark's triangle
    EXPECT_LT(img.pixelColor(100, 0).blue(), 120);

    m.marks.clear();
    m.RefreshLayout();
    EXPECT_EQ(m.GetScaleOffset(), QPoint(0, 0));
    img = RenderOverWhite(m);
    EXPECT_EQ(img.pixelColor(50, 1), style.low);
}

// A horizontal bar with a mark (the temperature on a page): the mark's
// number never lies over the bar.
TEST_F(PaintedMeter, AHorizontalMarksNumberStaysOffTheBar)
{
    CMeter m(0.0, 100.0);
    Marked(m, QSize(76, 18), 0.0, 40.0);
    const QImage img = RenderOverWhite(m);
    const QColor ink = m.palette().color(QPalette::WindowText);
    int inked = 0;
    for (int y = m.GetScaleOffset().y(); y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) <
                60)
                ++inked;
        }
    EXPECT_EQ(inked, 0) << "the mark's number is drawn over the bar";
}

TEST_F(PaintedMeter, AVerticalMeterKeepsItsStripOnTheLeftAndFillsFromTheBottom)
{
    CMeter m(0.0, 1.0, true);
    m.SetStyle(style).ShowValueText(false).SetDrawMode(1);
    m.resize(20, 100);
    m.SetValue(0.25);
    EXPECT_EQ(m.GetScaleOffset(), QPoint(3, 0));
    QImage img = RenderOverWhite(m);
    EXPECT_EQ(img.pixelColor(1, 50), style.background);
    EXPECT_EQ(img.pixelColor(10, 90), style.low);
    EXPECT_EQ(img.pixelColor(10, 60), style.background);

    CMeter r(0.0, 1.0, true, true); // reversed: from the top
    r.SetStyle(style).ShowValueText(false).SetDrawMode(1);
    r.resize(20, 100);
    r.SetValue(0.25);
    img = RenderOverWhite(r);
    EXPECT_EQ(img.pixelColor(10, 10), style.low);
    EXPECT_EQ(img.pixelColor(10, 90), style.background);
}

TEST_F(PaintedMeter, DrawModeZeroIsAStripedGradientShownAboveTheFloorOnly)
{
    CMeter m(0.0, 2.0, true);
    m.SetStyle(style).ShowValueText(false).SetDrawMode(0);
    m.marks.clear();
    m.RefreshLayout();
    m.resize(20, 100);
    m.SetValue(1.0); // not more than 1.0 above min: the owner's surface shows through
    QImage img = RenderOverWhite(m);
    EXPECT_EQ(img.pixelColor(10, 49), style.background);
    for (int y = 50; y < 100; ++y)
        ASSERT_EQ(img.pixelColor(10, y), QColor(Qt::white)) << y;
    m.SetValue(1.5);
    img = RenderOverWhite(m);
    EXPECT_EQ(img.pixelColor(10, 97), style.background); // odd lines are stripes
    // Line i of 100 blends high into low by i * 256 / 100.
    EXPECT_EQ(img.pixelColor(10, 98), QColor(6, 0, 249)); // near the low end at the bottom
    EXPECT_EQ(img.pixelColor(10, 26), QColor(190, 0, 65));
    EXPECT_EQ(img.pixelColor(10, 20), style.background); // above the fill (75 of 100)
}

TEST_F(PaintedMeter, GradientModesRunFromLowToHigh)
{
    for (int mode : {2, 3}) {
        CMeter m(0.0, 1.0);
        m.SetStyle(style).ShowValueText(false).SetDrawMode(mode);
        m.marks.clear();
        m.RefreshLayout();
        m.resize(200, 20);
        m.SetValue(0.5);
        QImage img = RenderOverWhite(m);
        const QColor start = img.pixelColor(1, 10);
        const QColor end = img.pixelColor(98, 10);
        EXPECT_GT(start.blue(), 240) << mode;
        // Mode 2 keeps the scale: half way is half red; mode 3 stretches it.
        if (mode == 2)
            EXPECT_NEAR(end.red(), 125, 10);
        else
            EXPECT_GT(end.red(), 240);
    }
}

TEST(MeterDrag, WithoutClickStepsDraggingFollowsThePointerWhileFocused)
{
    QWidget window;
    window.resize(240, 40);
    auto* m = new CMeter(0.0, 100.0, false, false, &window);
    m->setGeometry(0, 0, 200, 20);
    int actions = 0;
    m->WhenAction = [&] { ++actions; };
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    m->SetClickStep(false);
    QTest::mousePress(m, Qt::LeftButton, {}, QPoint(100, 10));
    ASSERT_TRUE(m->hasFocus());
    EXPECT_DOUBLE_EQ(m->GetData(), 50.0); // the press alone changes nothing
    QTest::mouseMove(m, QPoint(40, 10));
    EXPECT_DOUBLE_EQ(m->GetData(), 20.0);
    EXPECT_EQ(m->GetMouseState(), -1);
    QTest::mouseMove(m, QPoint(180, 10));
    EXPECT_DOUBLE_EQ(m->GetData(), 90.0);
    QTest::mouseRelease(m, Qt::LeftButton, {}, QPoint(180, 10));
    EXPECT_EQ(actions, 2); // the release after a drag adds nothing
    EXPECT_EQ(m->GetMouseState(), 0);

    m->SetClickStep(true); // click steps turn dragging off
    QTest::mousePress(m, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(m, QPoint(20, 10));
    EXPECT_DOUBLE_EQ(m->GetData(), 90.0);
    QTest::mouseRelease(m, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_DOUBLE_EQ(m->GetData(), 89.9);
}
