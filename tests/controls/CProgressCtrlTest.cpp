// The progress bar built offscreen: the filled length, the busy chunk on an
// injected clock, the percentage text, and a text drawn in two colours split
// at the edge of the fill.

#include "controls/CProgressCtrl.h"

#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The bar's inner length is 200 pixels: the frame takes two on each side.
constexpr int kWidth = 204;
constexpr int kHeight = 24;

TEST(CProgressCtrlTest, SetFillsTheShareOfTheLengthAndNeverMoreThanTheBar)
{
    CProgressCtrl bar;
    bar.resize(kWidth, kHeight);
    ASSERT_EQ(bar.Length(), 200);
    struct Case {
        int actual, total, pxp;
    };
    for (const Case& c : {Case{5, 10, 100}, Case{20, 10, 200}, Case{0, 1, 0}, Case{1, 1, 200}, Case{-3, 10, 0},
                          Case{2000000000, 2100000000, 190}}) {
        bar.Set(c.actual, c.total);
        EXPECT_EQ(bar.GetPxp(), c.pxp) << c.actual << " of " << c.total;
        EXPECT_EQ(bar.GetActual(), c.actual);
        EXPECT_EQ(bar.GetTotal(), c.total);
    }
    // A vertical bar measures its height.
    CProgressCtrl tall;
    tall.resize(24, 104);
    tall.Set(1, 4);
    EXPECT_EQ(tall.GetPxp(), 25);
    // A shown bar given a new size keeps the share.
    bar.Set(5, 10);
    bar.show();
    bar.resize(404, kHeight);
    EXPECT_EQ(bar.GetPxp(), 200);
}

TEST(CProgressCtrlTest, ATotalOfNothingRunsTheBusyChunkOnePixelEvery15Milliseconds)
{
    std::uint64_t now = 1000 * 15;
    CProgressCtrl bar(nullptr, [&now] { return now; });
    bar.resize(kWidth, kHeight);
    bar.Set(0, 0);
    const int first = bar.GetPxp();
    EXPECT_EQ(first, 1000 % 250);
    now += 14;
    bar.Set(0, 0);
    EXPECT_EQ(bar.GetPxp(), first) << "not yet a step";
    now += 1;
    bar.Set(0, 0);
    EXPECT_EQ(bar.GetPxp(), first + 1);
    now += 15 * 10;
    bar.Set(0, -1);
    EXPECT_EQ(bar.GetPxp(), first + 11);
    // The chunk, a quarter of the bar long, is drawn where the clock put it:
    // entering from the start, it covers the columns up to its position.
    static const CProgressCtrl::Style classic{true, false, false};
    bar.style = &classic;
    QPalette pal = bar.palette();
    const QColor chunk(0, 0, 160);
    pal.setColor(QPalette::Highlight, chunk);
    bar.setPalette(pal);
    const QImage img = bar.grab().toImage();
    const int end = 2 + bar.GetPxp();
    for (int x = 0; x < kWidth; ++x)
        EXPECT_EQ(img.pixelColor(x, kHeight / 2) == chunk, x >= 2 && x < end) << x;
    now += 15 * 100; // 111: the chunk now runs from 61 to 111
    bar.Set(0, 0);
    const QImage later = bar.grab().toImage();
    for (int x = 0; x < kWidth; ++x)
        EXPECT_EQ(later.pixelColor(x, kHeight / 2) == chunk, x >= 2 + 61 && x < 2 + 111) << x;
}

TEST(CProgressCtrlTest, PercentShowsTheShareWhenNoTextIsSetAndTheOwnersTextWins)
{
    CProgressCtrl bar;
    bar.resize(kWidth, kHeight);
    bar.Set(1, 3);
    EXPECT_EQ(bar.ShownText().toStdString(), "");
    bar.percent = true;
    EXPECT_EQ(bar.ShownText().toStdString(), "33 %");
    bar.Set(1, 0);
    EXPECT_EQ(bar.ShownText().toStdString(), "100 %");
    bar.SetText("OK");
    EXPECT_EQ(bar.ShownText().toStdString(), "OK");
    bar.SetText("");
    EXPECT_EQ(bar.ShownText().toStdString(), "100 %");
}

// Pixels of exactly that colour in the columns [x0, x1) of the image.
int CountColour(const QImage& img, int x0, int x1, QColor c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x < x1; ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

TEST(CProgressCtrlTest, ATextOverAHalfFilledBarIsDrawnInTwoColoursSplitAtTheFillEdge)
{
    CProgressCtrl bar;
    QPalette pal = bar.palette();
    const QColor fill(0, 0, 160), paper(255, 255, 255), light(250, 250, 40), dark(10, 120, 10);
    pal.setColor(QPalette::Highlight, fill);
    pal.setColor(QPalette::Base, paper);
    pal.setColor(QPalette::HighlightedText, light);
    pal.setColor(QPalette::Text, dark);
    bar.setPalette(pal);
    QFont f = bar.font();
    f.setPixelSize(18);
    f.setBold(true);
    bar.setFont(f);
    bar.resize(kWidth, 30);
    bar.Set(5, 10);
    ASSERT_EQ(bar.GetPxp(), 100);
    // Wide letters on both sides of the middle.
    bar.SetText("MMMMMMMMMMMM");
    const QImage img = bar.grab().toImage();
    const int edge = 2 + 100;
    EXPECT_GT(CountColour(img, 2, edge, light), 20) << "the filled half has its text in the light colour";
    EXPECT_EQ(CountColour(img, 2, edge, dark), 0) << "no dark text over the fill";
    EXPECT_GT(CountColour(img, edge, kWidth - 2, dark), 20) << "the empty half has its text in the text colour";
    EXPECT_EQ(CountColour(img, edge, kWidth - 2, light), 0) << "no light text over the paper";
    EXPECT_GT(CountColour(img, 2, edge, fill), 100);
    EXPECT_EQ(CountColour(img, edge, kWidth - 2, fill), 0);

    // The owner's colour serves both parts.
    const QColor red(255, 0, 0);
    bar.SetText("MMMMMMMMMMMM", red);
    const QImage own = bar.grab().toImage();
    EXPECT_GT(CountColour(own, 2, edge, red), 20);
    EXPECT_GT(CountColour(own, edge, kWidth - 2, red), 20);
    EXPECT_EQ(CountColour(own, 0, kWidth, light) + CountColour(own, 0, kWidth, dark), 0);
}

TEST(CProgressCtrlTest, TextWrittenByOtherThreadsIsPaintedWhole)
{
    CProgressCtrl bar;
    bar.resize(kWidth, kHeight);
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([&bar, w] {
            for (int i = 0; i < 2000; ++i)
                bar.State().SetText(w ? "device written" : "waiting");
        });
    for (int i = 0; i < 50; ++i) {
        const QString t = bar.ShownText();
        EXPECT_TRUE(t.isEmpty() || t == "device written" || t == "waiting") << t.toStdString();
        (void)bar.grab();
    }
    for (std::thread& t : writers)
        t.join();
}

} // namespace
