#include "controls/CSlider.h"
#include "controls/CSliderCtrl.h"

#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"
#include "RenderOverWhite.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <thread>

namespace {

QString GrafikPath(const char* name)
{
    return QString(VELTANO_DATA_DIR) + "/Grafik/" + name;
}

struct Counts {
    int action = 0;
    int finish = 0;
};

template <class S> void Count(S& s, Counts& c)
{
    s.WhenAction = [&c] { ++c.action; };
    s.WhenSlideFinish = [&c] { ++c.finish; };
}

// A vertical 60 x 220 slider: the longer side is 220, so the first bound sits
// at 210 and the second at 10.
struct DrawnSlider : ::testing::Test {
    CSlider s;
    Counts counts;
    DrawnSlider()
    {
        s.resize(60, 220);
        Count(s, counts);
    }
};

} // namespace

TEST_F(DrawnSlider, MapsValuesToPositionsBothWaysAndReversedRangesTheOtherWay)
{
    EXPECT_EQ(s.ValueToPos(0), 210);
    EXPECT_EQ(s.ValueToPos(100), 10);
    EXPECT_EQ(s.ValueToPos(50), 110);
    EXPECT_EQ(s.PosToValue(110), 50);
    EXPECT_EQ(s.PosToValue(0), 100); // beyond the ends: clamped
    EXPECT_EQ(s.PosToValue(400), 0);

    s.SetRange(100, 0);
    EXPECT_EQ(s.ValueToPos(100), 210);
    EXPECT_EQ(s.ValueToPos(0), 10);
    EXPECT_EQ(s.PosToValue(60), 25);
    EXPECT_EQ(s.PosToValue(-50), 0);
    EXPECT_EQ(s.PosToValue(500), 100);
}

TEST_F(DrawnSlider, RangeClampsTheValueButEqualBoundsAreRefused)
{
    s.SetData(500); // set by code: stored as it is
    EXPECT_EQ(s.GetData(), 500);
    s.SetRange(100, 0);
    EXPECT_EQ(s.GetData(), 100);
    EXPECT_EQ(s.GetMin(), 100);
    EXPECT_EQ(s.GetMax(), 0);
    s.SetRange(5, 5);
    EXPECT_EQ(s.GetMin(), 100);
    EXPECT_EQ(s.GetMax(), 0);
    s.SetData(-20);
    s.SetRange(0, 10);
    EXPECT_EQ(s.GetData(), 0);
    EXPECT_EQ(counts.action, 0);
}

TEST(SliderSteps, KeyStepsSnapToMultiplesOfTheStepAndStopAtTheBounds)
{
    struct Case {
        int from;
        bool up;
        int step;
        bool snap;
        int to;
    } cases[] = {
        {12, false, 5, true, 10}, {10, false, 5, true, 5},    {12, true, 5, true, 15},  {15, true, 5, true, 20},
        {12, false, 5, false, 7}, {12, true, 5, false, 17},   {2, false, 5, true, 0},   {98, true, 5, true, 100},
        {0, false, 5, true, -5},  {100, true, 5, true, 100},  {-3, false, 5, true, -5}, {-7, true, 5, true, -5},
        {12, false, 1, true, 11}, {-20, false, 5, true, -20}, // already beyond the lower bound: unchanged
    };
    const int lo = -20, hi = 100;
    for (const Case& c : cases) {
        int got = c.up ? CSlider::StepUp(c.from, hi, c.step, c.snap) : CSlider::StepDown(c.from, lo, c.step, c.snap);
        EXPECT_EQ(got, c.to) << c.from << (c.up ? " up" : " down") << " step " << c.step;
    }
}

TEST_F(DrawnSlider, ArrowKeysStepAndReportOnlyChanges)
{
    s.SetStep(5);
    s.SetData(12);
    QTest::keyClick(&s, Qt::Key_Down);
    EXPECT_EQ(s.GetData(), 10);
    QTest::keyClick(&s, Qt::Key_Left);
    EXPECT_EQ(s.GetData(), 5);
    QTest::keyClick(&s, Qt::Key_Up);
    QTest::keyClick(&s, Qt::Key_Plus);
    EXPECT_EQ(s.GetData(), 15);
    EXPECT_EQ(counts.action, 4);
    EXPECT_EQ(counts.finish, 4);
    s.SetData(0);
    QTest::keyClick(&s, Qt::Key_Minus);
    EXPECT_EQ(s.GetData(), 0);
    EXPECT_EQ(counts.action, 4);

    s.SetEditable(false);
    QTest::keyClick(&s, Qt::Key_Up);
    EXPECT_EQ(s.GetData(), 0);
}

TEST_F(DrawnSlider, DragSetsTheValueAtThePointerAndReleaseFinishes)
{
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(30, 110));
    EXPECT_EQ(s.GetData(), 50);
    EXPECT_EQ(counts.action, 0); // the press alone reports nothing
    QTest::mouseMove(&s, QPoint(30, 60));
    EXPECT_EQ(s.GetData(), 75);
    EXPECT_EQ(counts.action, 1);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(30, 60));
    EXPECT_EQ(counts.finish, 1);
    QTest::mouseMove(&s, QPoint(30, 10));
    EXPECT_EQ(s.GetData(), 75); // no longer captured
}

TEST_F(DrawnSlider, PaintsTheBarFromTheFirstBoundAndTheMarks)
{
    s.SetData(50);
    s.AddMark(100, QColor(0, 0, 128));
    s.AddMark(0, QColor(128, 0, 0));
    QImage img = RenderOverWhite(s);
    EXPECT_EQ(img.pixelColor(40, 150), QColor(0, 128, 0)); // between 210 and 110
    EXPECT_EQ(img.pixelColor(40, 100), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(10, 150), QColor(Qt::white)); // the mark strip is left free
    EXPECT_EQ(img.pixelColor(3, 10), QColor(0, 0, 128));
    EXPECT_EQ(img.pixelColor(3, 210), QColor(128, 0, 0));
    EXPECT_EQ(img.pixelColor(30, 10), QColor(Qt::white)); // the triangle ends at x 19
}

TEST(DrawnSliderPaint, TooSmallASliderPaintsNothing)
{
    for (QSize size : {QSize(40, 100), QSize(100, 20)}) {
        CSlider s;
        s.resize(size);
        s.SetData(50);
        s.AddMark(50, Qt::black);
        QImage img = RenderOverWhite(s);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(img.pixelColor(x, y), QColor(Qt::white)) << x << "," << y << " of " << size.width();
    }
    CSlider wide;
    wide.resize(41, 100);
    wide.SetData(50);
    EXPECT_EQ(RenderOverWhite(wide).pixelColor(30, 70), QColor(0, 128, 0));
}

namespace {

// A fader of the sample installation's pictures: background 40 x 200, thumb
// 34 x 18, so the track is 182 pixels long.
struct ImageSlider : ::testing::Test {
    QImage back{GrafikPath("Slider_back.png")};
    QImage back2{GrafikPath("Slider_back2.png")};
    QImage button{GrafikPath("Slider_button.png")};
    QImage button2{GrafikPath("Slider_button2.png")};
    CSliderCtrl s;
    Counts counts;
    ImageSlider()
    {
        s.resize(10, 10);
        Count(s, counts);
    }
    void SetUp() override
    {
        ASSERT_FALSE(back.isNull());
        ASSERT_FALSE(button.isNull());
        ASSERT_EQ(s.SetBackImages(&back, &back2), 0);
        ASSERT_EQ(s.SetButtonImages(&button, &button2), 0);
    }
};

} // namespace

TEST_F(ImageSlider, TakesTheSizeOfItsBackgroundAndOfItsThumb)
{
    EXPECT_EQ(s.size(), back.size());
    EXPECT_EQ(s.GetThumbSize(), button.size());
    s.resize(80, 80);
    EXPECT_EQ(s.size(), back.size());
    EXPECT_EQ(s.SetButtonImages(nullptr, &button), -1);
    EXPECT_EQ(s.SetBackImages(nullptr, nullptr), -1);
    EXPECT_EQ(s.GetThumbSize(), button.size());
}

TEST_F(ImageSlider, AFreshSliderIsNullAndTheFirstKeyGivesABound)
{
    EXPECT_TRUE(s.IsNull());
    EXPECT_EQ(s.GetData(), CSliderCtrl::Null);
    QTest::keyClick(&s, Qt::Key_Up);
    EXPECT_EQ(s.GetData(), 0);
    EXPECT_EQ(counts.finish, 1);
    EXPECT_EQ(counts.action, 1);

    CSliderCtrl other;
    QTest::keyClick(&other, Qt::Key_Down);
    EXPECT_EQ(other.GetData(), 100);
}

TEST_F(ImageSlider, ValuesSetByCodeAreClampedAndNullStaysNull)
{
    s.SetData(500);
    EXPECT_EQ(s.GetData(), 100);
    s.SetData(-5);
    EXPECT_EQ(s.GetData(), 0);
    s.SetData(CSliderCtrl::Null);
    EXPECT_TRUE(s.IsNull());
    s.SetRange(10, 20);
    EXPECT_TRUE(s.IsNull());
    s.SetData(15);
    s.SetRange(100, 50);
    EXPECT_EQ(s.GetData(), 50);
    s.SetRange(7, 7);
    EXPECT_EQ(s.GetMin(), 100);
    EXPECT_EQ(counts.action, 0);
}

TEST_F(ImageSlider, MapsTheThumbAlongTheTrackBothWays)
{
    EXPECT_EQ(s.SliderToClient(100), 0);
    EXPECT_EQ(s.SliderToClient(0), 182);
    EXPECT_EQ(s.SliderToClient(50), 91);
    EXPECT_EQ(s.SliderToClient(CSliderCtrl::Null), CSliderCtrl::Null);
    EXPECT_EQ(s.ClientToSlider(9), 100); // the thumb's middle at the top
    EXPECT_EQ(s.ClientToSlider(191), 0);
    EXPECT_EQ(s.ClientToSlider(100), 50);
    EXPECT_EQ(s.ClientToSlider(-40), 100);
    s.SetRange(100, 0); // reversed: the first bound stays at the bottom
    EXPECT_EQ(s.SliderToClient(100), 182);
    EXPECT_EQ(s.SliderToClient(0), 0);
    EXPECT_EQ(s.ClientToSlider(9), 0);
}

TEST_F(ImageSlider, AClickBesideTheThumbPagesOneStep)
{
    s.SetData(50); // thumb from 91 to 109
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(s.GetData(), 51);
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(20, 190));
    EXPECT_EQ(s.GetData(), 50);
    EXPECT_EQ(counts.finish, 2);
    EXPECT_EQ(counts.action, 2);

    s.SetRange(100, 0); // reversed: above the thumb now goes down
    s.SetData(50);
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(s.GetData(), 49);
}

TEST_F(ImageSlider, AClickOnANullSliderOrWithJumpSetsTheValueAtThePointer)
{
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(20, 100));
    EXPECT_EQ(s.GetData(), 50);
    s.SetJump(true);
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(20, 9));
    EXPECT_EQ(s.GetData(), 100);
}

TEST_F(ImageSlider, DraggingTheThumbFollowsThePointerAndFinishesOnRelease)
{
    s.SetData(50);
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(20, 95)); // 4 below the thumb's top
    EXPECT_EQ(s.GetData(), 50);
    QTest::mouseMove(&s, QPoint(20, 4));
    EXPECT_EQ(s.GetData(), 100);
    EXPECT_EQ(counts.finish, 0);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(20, 4));
    EXPECT_EQ(counts.finish, 1);
    EXPECT_EQ(counts.action, 1);
}

TEST_F(ImageSlider, PaintsTheThumbAtItsValueOnlyWhenThereIsOne)
{
    const QColor thumbMiddle = button.pixelColor(17, 4);
    const QColor trackBack = back.pixelColor(14, 95);
    ASSERT_NE(thumbMiddle, trackBack);
    QImage nothing = s.grab().toImage();
    EXPECT_EQ(nothing.pixelColor(14, 95), trackBack);
    s.SetData(50);
    QImage shown = s.grab().toImage();
    EXPECT_EQ(shown.pixelColor(3 + 17, 91 + 4), thumbMiddle);
    EXPECT_EQ(shown.pixelColor(14, 20), back.pixelColor(14, 20));
    s.SetData(100);
    EXPECT_EQ(s.grab().toImage().pixelColor(3 + 17, 4), thumbMiddle);
}

TEST(ImageSliderPlain, WithoutPicturesTheTrackIsRedAndAWideControlShowsNoThumb)
{
    CSliderCtrl s;
    s.resize(30, 120);
    EXPECT_EQ(s.grab().toImage().pixelColor(5, 5), QColor(255, 0, 0));
    CSliderCtrl wide;
    wide.resize(120, 30);
    wide.SetData(50);
    QImage img(wide.size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    wide.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_NE(img.pixelColor(60, 15), QColor(255, 0, 0));
}

TEST(ImageSliderThreads, AValueFromAnotherThreadIsAppliedOnTheGuiThread)
{
    TestGuiPump pump;
    CSliderCtrl s;
    std::thread([&] { s.SetData(42); }).join();
    EXPECT_TRUE(s.IsNull());
    pump.RunPending();
    EXPECT_EQ(s.GetData(), 42);

    auto* gone = new CSliderCtrl;
    std::thread([&] { gone->SetData(7); }).join();
    delete gone;
    EXPECT_EQ(pump.RunPending(), 1); // runs and finds the control gone
}
