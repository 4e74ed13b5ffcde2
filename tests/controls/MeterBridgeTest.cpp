// The meter bridge control: seven display-only meters, the two shared
// styles, and that destruction frees every meter.

#include "controls/MeterBridge.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

TEST(MeterBridgeTest, SevenVerticalDisplayPanesScaleFirst)
{
    MeterBridge b;
    ASSERT_EQ(b.count(), 7);
    ASSERT_EQ(b.GetLevelCount(), 6);
    EXPECT_EQ(b.widget(0), &b.Scale());
    EXPECT_EQ(b.orientation(), Qt::Horizontal) << "panes side by side";
    for (int i = 0; i < 7; ++i) {
        CMeter* m = i == 0 ? &b.Scale() : &b.Level(i - 1);
        if (i > 0) {
            EXPECT_EQ(b.widget(i), m) << "level meters in creation order";
        }
        EXPECT_DOUBLE_EQ(m->GetMin(), 0.0) << i;
        EXPECT_DOUBLE_EQ(m->GetMax(), 1.0) << i;
        EXPECT_TRUE(m->GetFlags() & CMeter::VERTICAL) << i;
        EXPECT_FALSE(m->GetFlags() & CMeter::SHOWTEXT) << i;
        EXPECT_FALSE(m->isEnabled()) << i << ": a pure display";
    }
    // A display ignores the mouse.
    b.resize(140, 200);
    b.Level(0).SetValue(0.25);
    QTest::mouseClick(&b.Level(0), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_DOUBLE_EQ(b.Level(0).GetData(), 0.25);
}

TEST(MeterBridgeTest, GreenAndMagentaStylesAreSharedByEveryBridge)
{
    MeterBridge a, b;
    const CMeter::Style& level = MeterBridge::StyleLevel();
    const CMeter::Style& scale = MeterBridge::StyleScale();
    for (const CMeter::Style* s : {&level, &scale}) {
        EXPECT_EQ(s->low, QColor(0, 255, 0));
        EXPECT_EQ(s->high, QColor(255, 0, 255));
        EXPECT_EQ(s->background, CMeter::StyleDefault().background);
        EXPECT_EQ(s->text, CMeter::StyleDefault().text);
    }
    EXPECT_EQ(level.scalewidth, 3);
    EXPECT_EQ(scale.scalewidth, 0);
    for (MeterBridge* br : {&a, &b}) {
        EXPECT_EQ(&br->Scale().GetStyle(), &scale);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(&br->Level(i).GetStyle(), &level) << "one style, not a copy per meter";
    }
}

TEST(MeterBridgeTest, DestructionFreesEveryMeter)
{
    auto* b = new MeterBridge;
    std::vector<QPointer<CMeter>> meters{&b->Scale()};
    for (int i = 0; i < 6; ++i)
        meters.emplace_back(&b->Level(i));
    delete b;
    for (size_t i = 0; i < meters.size(); ++i)
        EXPECT_TRUE(meters[i].isNull()) << i;
}

TEST(MeterBridgeTest, EveryMeterBuildsItsImageAtItsOwnSizeOnceLaidOut)
{
    MeterBridge b;
    for (int i = 0; i < 7; ++i) {
        const CMeter& m = i == 0 ? b.Scale() : b.Level(i - 1);
        EXPECT_TRUE(m.GetImageSize().isEmpty()) << i << ": nothing built before the bridge is laid out";
    }
    b.resize(150, 220);
    b.grab();
    for (int i = 0; i < 7; ++i) {
        const CMeter& m = i == 0 ? b.Scale() : b.Level(i - 1);
        EXPECT_LT(m.width(), 150) << i << ": a pane of the bridge";
        EXPECT_EQ(m.GetImageSize(), m.size()) << i;
    }
    // A new size builds the image anew at that size.
    b.resize(300, 100);
    b.grab();
    EXPECT_EQ(b.Level(3).GetImageSize(), b.Level(3).size());
    EXPECT_EQ(b.Level(3).height(), b.height() - 2 * b.frameWidth());
}
