#include "controls/DRectCtrl.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Moves carry modifiers, which QTest::mouseMove cannot send.
void Move(QWidget* w, QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, buttons, mods);
    QApplication::sendEvent(w, &e);
}

void Press(QWidget* w, QPoint p, Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers mods = {})
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, mods);
    QApplication::sendEvent(w, &e);
}

class DRectCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = std::make_unique<QWidget>();
        parent->resize(400, 300);
        QPalette pal = parent->palette();
        pal.setColor(QPalette::Window, Qt::white);
        parent->setPalette(pal);
        parent->setAutoFillBackground(true);
        frame = new DRectCtrl(parent.get());
        frame->setGeometry(0, 0, 400, 300);
        style.fill = QColor(0, 128, 128);
        style.handlecolor = QColor(255, 0, 0);
        style.linecolor = QColor(0, 0, 255);
        style.textcolor = QColor(255, 255, 255);
        frame->style = &style;
        frame->resizable = true;
        frame->SetData(QRect(100, 100, 100, 50)); // right 200, bottom 150
        frame->WhenAction = [this] { actions.push_back(*frame->GetRect()); };
        parent->show();
    }

    DRectI Rect() const { return *frame->GetRect(); }
    QImage Shot() const { return parent->grab().toImage(); }

    DRectCtrl::Style style;
    std::unique_ptr<QWidget> parent;
    DRectCtrl* frame = nullptr;
    std::vector<DRectI> actions;
};

} // namespace

TEST_F(DRectCtrlTest, ValueRoundTripsAsQRectAndNullIsNoRectangle)
{
    EXPECT_EQ(Rect(), (DRectI{100, 100, 200, 150}));
    EXPECT_EQ(frame->GetData().toRect(), QRect(100, 100, 100, 50));
    frame->SetData(QVariant());
    EXPECT_FALSE(frame->GetRect().has_value());
    EXPECT_FALSE(frame->GetData().isValid());
    // With no rectangle a press is outside and draws nothing.
    std::vector<QPoint> outside;
    frame->WhenPressOutside = [&](QPoint p, std::uint32_t) { outside.push_back(p); };
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(150, 125));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(150, 125));
    EXPECT_EQ(outside.size(), 1u);
    EXPECT_EQ(Shot().pixelColor(150, 125), QColor(Qt::white));
}

TEST_F(DRectCtrlTest, DraggingTheRightEdgeSnapsUnlessAltIsHeld)
{
    struct Case {
        Qt::KeyboardModifiers mods;
        DRectI want;
    } cases[] = {
        {{}, {100, 100, 204, 150}},
        {Qt::AltModifier, {100, 100, 207, 150}},
        {Qt::ShiftModifier, {96, 100, 204, 150}},
    };
    for (const auto& c : cases) {
        frame->SetData(QRect(100, 100, 100, 50));
        actions.clear();
        QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(200, 125));
        EXPECT_EQ(frame->GetHit(), DRectMath::RIGHT);
        Move(frame, QPoint(207, 125), Qt::LeftButton, c.mods);
        EXPECT_EQ(Rect(), c.want);
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions.back(), c.want);
        QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(207, 125));
        EXPECT_EQ(Rect(), c.want);
        EXPECT_EQ(frame->GetHit(), 0);
    }
}

TEST_F(DRectCtrlTest, ShiftDragMirrorsAndCtrlDragKeepsTheAspect)
{
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(200, 125));
    Move(frame, QPoint(208, 125), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Rect(), (DRectI{92, 100, 208, 150}));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(208, 125));

    frame->SetData(QRect(100, 100, 100, 50));
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(frame->GetHit(), DRectMath::BOTTOMRIGHT);
    Move(frame, QPoint(220, 153), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Rect(), (DRectI{100, 100, 220, 160}));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(220, 153));
}

TEST_F(DRectCtrlTest, EdgesThatCrossAreSwappedAndTheCentreScales)
{
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(200, 125));
    Move(frame, QPoint(60, 125), Qt::LeftButton);
    EXPECT_EQ(Rect(), (DRectI{60, 100, 100, 150}));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(60, 125));

    frame->SetData(QRect(100, 100, 100, 50));
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(150, 125));
    EXPECT_EQ(frame->GetHit(), DRectMath::CENTRE);
    Move(frame, QPoint(158, 129), Qt::LeftButton);
    EXPECT_EQ(Rect(), (DRectI{92, 96, 208, 154}));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(158, 129));
}

TEST_F(DRectCtrlTest, RightClickDuringADragPutsTheRectangleBack)
{
    std::vector<QPoint> rights;
    frame->WhenRightPress = [&](QPoint p) { rights.push_back(p); };
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(120, 120));
    Move(frame, QPoint(160, 140), Qt::LeftButton);
    EXPECT_EQ(Rect(), (DRectI{140, 120, 240, 170}));
    Press(frame, QPoint(160, 140), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(Rect(), (DRectI{100, 100, 200, 150}));
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions.back(), (DRectI{100, 100, 200, 150}));
    ASSERT_EQ(rights.size(), 1u);
    EXPECT_EQ(rights[0], QPoint(160, 140));
    EXPECT_EQ(frame->GetHit(), 0);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(160, 140));
    EXPECT_EQ(Rect(), (DRectI{100, 100, 200, 150}));

    // A right click with no drag changes nothing but is reported.
    QTest::mouseClick(frame, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(rights.size(), 2u);
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(DRectCtrlTest, PressWhereNoHandleIsReportsPointAndKeys)
{
    std::vector<std::pair<QPoint, std::uint32_t>> outside;
    frame->WhenPressOutside = [&](QPoint p, std::uint32_t k) { outside.emplace_back(p, k); };
    QTest::mousePress(frame, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 30));
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside[0].first, QPoint(20, 30));
    EXPECT_TRUE(outside[0].second & DRectMath::K_SHIFT);
    EXPECT_TRUE(outside[0].second & DRectMath::K_MOUSELEFT);
    Move(frame, QPoint(40, 40), Qt::LeftButton);
    EXPECT_EQ(Rect(), (DRectI{100, 100, 200, 150})); // nothing dragged
    EXPECT_TRUE(actions.empty());
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(40, 40));
    // A press on the rectangle is no press outside.
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(120, 120));
    EXPECT_EQ(outside.size(), 1u);
}

TEST_F(DRectCtrlTest, CursorFollowsTheHandleUnderThePointer)
{
    struct Case {
        QPoint p;
        const char* name;
        Qt::CursorShape shape;
    } cases[] = {
        {{100, 125}, "lr", Qt::SizeHorCursor},     {{150, 150}, "tb", Qt::SizeVerCursor},
        {{200, 150}, "ltrb", Qt::SizeFDiagCursor}, {{200, 100}, "rtlb", Qt::SizeBDiagCursor},
        {{150, 125}, "fr", Qt::CrossCursor},       {{120, 120}, "", Qt::ArrowCursor},
        {{10, 10}, "", Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        Move(frame, c.p, Qt::NoButton);
        EXPECT_STREQ(frame->GetCursorName(), c.name) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(frame->cursor().shape(), c.shape) << c.p.x() << "," << c.p.y();
    }
    // The move cursor shows while the rectangle is grabbed, the arrow after.
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(120, 120));
    EXPECT_STREQ(frame->GetCursorName(), "mv");
    EXPECT_EQ(frame->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(120, 120));
    EXPECT_STREQ(frame->GetCursorName(), "");
    EXPECT_EQ(frame->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DRectCtrlTest, FixedSizeFrameOnlyMoves)
{
    frame->resizable = false;
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(200, 150)); // a corner of a resizable frame
    EXPECT_EQ(frame->GetHit(), DRectMath::MOVE);
    Move(frame, QPoint(209, 155), Qt::LeftButton);
    EXPECT_EQ(Rect(), (DRectI{108, 104, 208, 154}));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(209, 155));
}

TEST_F(DRectCtrlTest, ReadOnlyOrDisabledFrameIgnoresTheMouse)
{
    int rights = 0, outside = 0;
    frame->WhenRightPress = [&](QPoint) { ++rights; };
    frame->WhenPressOutside = [&](QPoint, std::uint32_t) { ++outside; };
    for (int variant = 0; variant < 2; ++variant) {
        frame->SetEditable(variant != 0);
        frame->setEnabled(variant == 0);
        Press(frame, QPoint(200, 125), Qt::LeftButton, Qt::LeftButton);
        Move(frame, QPoint(240, 125), Qt::LeftButton);
        QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(240, 125));
        Press(frame, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        Press(frame, QPoint(10, 10), Qt::RightButton, Qt::RightButton);
        EXPECT_EQ(Rect(), (DRectI{100, 100, 200, 150}));
    }
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(rights, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(DRectCtrlTest, PaintsFillOutlineHandlesAndTheSizeWhileDragging)
{
    QImage img = Shot();
    EXPECT_EQ(img.pixelColor(130, 110), style.fill);
    EXPECT_EQ(img.pixelColor(199, 140), style.linecolor); // right outline at right - 1
    EXPECT_EQ(img.pixelColor(100, 100), style.handlecolor);
    EXPECT_EQ(img.pixelColor(150, 125), style.handlecolor);
    EXPECT_EQ(img.pixelColor(150 + 3, 125 + 3), QColor(Qt::black)); // the shadow square
    EXPECT_EQ(img.pixelColor(300, 250), QColor(Qt::white));
    EXPECT_TRUE(frame->ShownText().isEmpty());
    EXPECT_EQ(img.pixelColor(9, 9), QColor(Qt::white));

    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(200, 125));
    Move(frame, QPoint(207, 125), Qt::LeftButton);
    EXPECT_EQ(frame->ShownText(), "[100, 100] - [204, 150] : (104, 50)");
    img = Shot();
    EXPECT_EQ(img.pixelColor(9, 9), style.linecolor);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(207, 125));
    EXPECT_TRUE(frame->ShownText().isEmpty());

    // A fixed-size frame shows only the centre handle; a disabled one no fill and no handles.
    frame->resizable = false;
    img = Shot();
    EXPECT_EQ(img.pixelColor(100, 100), style.linecolor);
    EXPECT_EQ(img.pixelColor(152, 125), style.handlecolor);
    frame->setEnabled(false);
    img = Shot();
    EXPECT_EQ(img.pixelColor(130, 110), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(152, 125), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(100, 140), style.linecolor);
}
