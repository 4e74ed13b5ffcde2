#include "controls/CBar.h"
#include "RenderOverWhite.h"

#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QColor On(0, 220, 0);
const QColor Off(0, 60, 0);
const QColor Frame(90, 90, 90);

CBar::Element Seg(float lo, float hi, QString text = {})
{
    return CBar::Element{lo, hi, On, Off, std::move(text)};
}

class CountingBar : public CBar {
public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

// Three segments, gap 2, frame 1, 100 pixels high, no text column.
struct ThreeSegments : ::testing::Test {
    CountingBar bar;
    ThreeSegments()
    {
        bar.resize(20, 100);
        bar.align = 0;
        bar.framecolor = Frame;
        bar.SetSpacing(0, 0, 2);
        bar.SetElements({Seg(20, 30), Seg(10, 20), Seg(0, 15)});
    }
};

} // namespace

TEST_F(ThreeSegments, SegmentsAreThirtyPixelsHighAtZeroThirtyTwoAndSixtyFour)
{
    bar.SetData(-5);
    QImage img = RenderOverWhite(bar);
    EXPECT_EQ(bar.GetSegHeight(), 30);
    EXPECT_EQ(bar.GetSegWidth(), 20);
    for (int top : {0, 32, 64}) {
        EXPECT_EQ(img.pixelColor(0, top), Frame) << top;
        EXPECT_EQ(img.pixelColor(10, top), Frame) << top;                  // the frame's top
        EXPECT_EQ(img.pixelColor(10, top + 1), Off) << top;                // inner area
        EXPECT_EQ(img.pixelColor(10, top + 29), Off) << top;               // reaches the bottom edge
        EXPECT_EQ(img.pixelColor(19, top + 15), Frame) << top;             // right frame
        EXPECT_EQ(img.pixelColor(10, top + 30), QColor(Qt::white)) << top; // the gap
        EXPECT_EQ(img.pixelColor(10, top + 31), QColor(Qt::white)) << top;
    }
}

TEST_F(ThreeSegments, ASegmentIsLitInsideItsIntervalEndsIncluded)
{
    struct Case {
        float v;
        bool lit[3];
    } cases[] = {
        {20, {true, true, false}}, // on both ends of neighbours
        {12, {false, true, true}}, // inside two overlapping intervals
        {30, {true, false, false}},  {0, {false, false, true}},
        {31, {false, false, false}}, {NAN, {false, false, false}},
    };
    for (const Case& c : cases) {
        bar.SetData(c.v);
        QImage img = RenderOverWhite(bar);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(img.pixelColor(10, k * 32 + 10), c.lit[k] ? On : Off) << c.v << " segment " << k;
    }
}

TEST_F(ThreeSegments, TheSameValueDoesNotRepaintButNaNAlwaysDoes)
{
    bar.SetData(5);
    EXPECT_EQ(bar.updates, 1);
    bar.SetData(5);
    EXPECT_EQ(bar.updates, 1);
    bar.SetData(5.0000000001); // the same float
    EXPECT_EQ(bar.updates, 1);
    bar.SetData(NAN);
    bar.SetData(NAN);
    EXPECT_EQ(bar.updates, 3);
    bar.autorefresh = false;
    bar.SetData(7);
    EXPECT_EQ(bar.updates, 3);
    EXPECT_DOUBLE_EQ(bar.GetData(), 7);
}

TEST_F(ThreeSegments, SettersRefuseOnlyLargeFramesAndIgnoreBadFontHeights)
{
    EXPECT_EQ(bar.SetFrameSize(11), -1);
    EXPECT_EQ(bar.GetFrameSize(), 1);
    EXPECT_EQ(bar.SetFrameSize(10), 0);
    EXPECT_EQ(bar.GetFrameSize(), 10);
    EXPECT_EQ(bar.SetFontHeight(0), 0);
    EXPECT_EQ(bar.GetFontHeight(), 15);
    EXPECT_EQ(bar.SetFontHeight(1001), 0);
    EXPECT_EQ(bar.GetFontHeight(), 15);
    EXPECT_EQ(bar.SetFontHeight(20), 0);
    EXPECT_EQ(bar.GetFont().pixelSize(), 20);
}

TEST_F(ThreeSegments, AFrameTooLargeForTheSegmentFillsItWhole)
{
    bar.SetFrameSize(10); // inner width 0: no frame drawn
    bar.SetData(25);
    QImage img = RenderOverWhite(bar);
    EXPECT_EQ(bar.GetSegHeight(), 27); // (100 - 8 - 10) / 3
    EXPECT_EQ(img.pixelColor(0, 0), On);
}

TEST(Bar, NoSegmentsPaintNothingNotEvenTheBackground)
{
    CBar bar;
    bar.resize(30, 60);
    bar.SetBackground(true, Qt::blue);
    QImage img = RenderOverWhite(bar);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(img.pixelColor(x, y), QColor(Qt::white));
    bar.SetElements({Seg(0, 1)});
    EXPECT_EQ(RenderOverWhite(bar).pixelColor(15, 30), On); // 0 lies in 0..1
}

TEST(Bar, TheTextColumnKeepsItsLongestWidth)
{
    CBar bar;
    bar.resize(120, 60);
    bar.SetElements({Seg(0, 1, "-10 dB"), Seg(1, 2, "0 dB")});
    EXPECT_EQ(bar.GetMaxTextLen(), 6);
    bar.SetElements({Seg(0, 1, "abc")});
    EXPECT_EQ(bar.GetMaxTextLen(), 6);
    bar.grab();
    const int zero = QFontMetrics(bar.GetFont()).horizontalAdvance(QLatin1Char('0'));
    EXPECT_EQ(bar.GetSegWidth(), 120 - 6 * zero);
    bar.align = 0;
    bar.grab();
    EXPECT_EQ(bar.GetSegWidth(), 120);
}

// A text wider than as many digits as it has letters still stays clear of the segments.
TEST(Bar, TheTextColumnHoldsItsWidestTextAsDrawn)
{
    CBar bar;
    bar.resize(120, 60);
    bar.SetElements({Seg(0, 1, "WW"), Seg(1, 2, "-24")});
    bar.grab();
    const QFontMetrics fm(bar.GetFont());
    const int column = 120 - bar.GetSegWidth();
    EXPECT_GT(column, fm.horizontalAdvance("WW"));
    EXPECT_GT(column, fm.horizontalAdvance("-24"));
}

TEST(Bar, TextsSitLeftOrRightOfTheSegments)
{
    CBar bar;
    bar.resize(120, 40);
    bar.SetBackground(true, QColor(0, 0, 0));
    bar.SetFontHeight(16);
    bar.SetElements({Seg(0, 1, "8888")});
    bar.SetData(5);
    QImage img = RenderOverWhite(bar);
    const int column = 120 - bar.GetSegWidth();
    ASSERT_GT(column, 10);
    auto lightIn = [&](int x0, int x1) {
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = x0; x < x1; ++x)
                n += img.pixelColor(x, y).lightness() > 128;
        return n;
    };
    EXPECT_GT(lightIn(0, column), 10); // white text on black at the left
    EXPECT_EQ(img.pixelColor(column + 10, 20), Off);
    bar.align = 2;
    img = RenderOverWhite(bar);
    EXPECT_EQ(img.pixelColor(10, 20), Off);
    EXPECT_GT(lightIn(bar.GetSegWidth(), 120), 10);
}
