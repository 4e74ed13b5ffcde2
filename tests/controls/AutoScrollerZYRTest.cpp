#include "controls/AutoScrollerZYR.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// The scroll area shows and hides its bars from a queued notification.
void Settle()
{
    QCoreApplication::processEvents();
}

struct Scroller : ::testing::Test {
    AutoScrollerZYR s;
    void SetUp() override
    {
        s.resize(200, 150);
        s.show();
        Settle();
    }
};

} // namespace

TEST_F(Scroller, AFreshPaneIsEmptyUntilItGetsASize)
{
    AutoScrollerZYR fresh;
    fresh.resize(120, 80);
    fresh.show();
    Settle();
    EXPECT_EQ(fresh.pane.geometry(), QRect(0, 0, 0, 0));
    EXPECT_EQ(fresh.GetTotal(), QSize(0, 0));
    EXPECT_FALSE(fresh.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(fresh.verticalScrollBar()->isVisible());
}

TEST_F(Scroller, TheBarsMoveAFixedPaneUnderTheView)
{
    QLabel content("content", &s.pane);
    s.SetPaneSize(QSize(400, 300));
    Settle();
    EXPECT_EQ(s.pane.geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(s.GetTotal(), QSize(400, 300));
    QScrollBar* h = s.horizontalScrollBar();
    QScrollBar* v = s.verticalScrollBar();
    ASSERT_TRUE(h->isVisible());
    ASSERT_TRUE(v->isVisible());
    const QSize view = s.viewport()->size();
    EXPECT_EQ(s.GetPage(), view);
    EXPECT_EQ(h->maximum(), 400 - view.width());
    EXPECT_EQ(v->maximum(), 300 - view.height());
    EXPECT_EQ(h->pageStep(), view.width());
    h->setValue(50);
    v->setValue(h->maximum() > 0 ? 30 : 0);
    EXPECT_EQ(s.pane.pos(), QPoint(-50, -30));
    EXPECT_EQ(s.pane.size(), QSize(400, 300));
    // A new pane size starts again at the origin, bars included.
    s.SetPaneSize(QSize(500, 300));
    EXPECT_EQ(s.pane.pos(), QPoint(0, 0));
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(v->value(), 0);
    // A pane that fits needs no bars.
    s.SetPaneSize(QSize(100, 100));
    Settle();
    EXPECT_FALSE(h->isVisible());
    EXPECT_FALSE(v->isVisible());
}

TEST_F(Scroller, ResizingKeepsALargePaneAtItsSizeAndTheBarsFollowTheView)
{
    s.SetPaneSize(QSize(400, 300));
    Settle();
    s.horizontalScrollBar()->setValue(40);
    s.resize(300, 250);
    Settle();
    EXPECT_EQ(s.pane.geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(s.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(s.GetPage(), s.viewport()->size());
    EXPECT_EQ(s.horizontalScrollBar()->maximum(), 400 - s.viewport()->width());
    s.resize(500, 400);
    Settle();
    EXPECT_FALSE(s.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(s.verticalScrollBar()->isVisible());
    EXPECT_EQ(s.pane.geometry(), QRect(0, 0, 400, 300));
}

TEST_F(Scroller, APaneBelow31By31KeepsItsPlaceAndTotal)
{
    s.SetPaneSize(QSize(30, 40));
    s.pane.move(7, 9); // where its owner put it
    s.resize(260, 180);
    Settle();
    EXPECT_EQ(s.pane.geometry(), QRect(7, 9, 30, 40));
    EXPECT_EQ(s.GetTotal(), QSize(30, 40));
    EXPECT_EQ(s.GetPage(), s.viewport()->size());
    // At 31 x 31 it goes back to the origin.
    s.SetPaneSize(QSize(31, 31));
    s.pane.move(7, 9);
    s.resize(200, 150);
    EXPECT_EQ(s.pane.geometry(), QRect(0, 0, 31, 31));
}

TEST_F(Scroller, WithScrollingOffThePaneFillsTheScroller)
{
    s.SetPaneSize(QSize(400, 300));
    s.EnableScroll(false);
    Settle();
    EXPECT_FALSE(s.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(s.verticalScrollBar()->isEnabled());
    EXPECT_EQ(s.pane.geometry(), QRect(QPoint(0, 0), s.size()));
    for (QSize size : {QSize(80, 60), QSize(640, 480), QSize(10, 10)}) {
        s.resize(size);
        Settle();
        EXPECT_EQ(s.pane.geometry(), QRect(QPoint(0, 0), size));
    }
    s.EnableScroll(true);
    s.SetPaneSize(QSize(400, 300));
    Settle();
    EXPECT_TRUE(s.horizontalScrollBar()->isVisible());
}

TEST_F(Scroller, PaneSizeOfTheGroupScroller)
{
    // The group scroller fills its view until a "PaneSize" arrives.
    s.EnableScroll(false);
    struct Case {
        const char* value;
        bool applied;
        QSize size;
    };
    for (const Case& c :
         {Case{"400", false, {}}, Case{"", false, {}}, Case{",,", false, {}}, Case{"400,,300", true, {400, 300}},
          Case{"640,480,9", true, {640, 480}}, Case{" 90,70", true, {90, 70}},
          Case{"99999999999999999999,5", true, {32767, 5}}, Case{"-5,x", true, {0, 0}}}) {
        SCOPED_TRACE(c.value);
        const QRect before = s.pane.geometry();
        const bool wasOn = s.IsScrollEnabled();
        EXPECT_EQ(s.ApplyPaneSize(c.value), c.applied);
        if (c.applied) {
            EXPECT_TRUE(s.IsScrollEnabled());
            EXPECT_EQ(s.pane.geometry(), QRect(QPoint(0, 0), c.size));
            EXPECT_EQ(s.GetTotal(), c.size);
        } else {
            EXPECT_EQ(s.IsScrollEnabled(), wasOn);
            EXPECT_EQ(s.pane.geometry(), before);
        }
    }
}
