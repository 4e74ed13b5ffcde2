// The device-view object base on a canvas: geometry from metres, the frame's
// moves and resizes, locking, keys, followers, tooltip and XML item.
#include "ViewObjects.h"

#include "devices/GroupInfoGui.h"

#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <memory>
#include <vector>

namespace {

using viewtest::Drag;

struct Notice {
    DCtrl* obj;
    int code;
    QPoint p;
};

class ViewObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetViewScale(100.0f);
        canvas = std::make_unique<DParentCtrl>();
        canvas->SetSheetSize(10.0, 10.0);
        canvas->resize(1000, 1000);
        canvas->WhenObjectEvent = [this](DCtrl& o, int code, std::uint32_t, QPoint p) {
            notices.push_back({&o, code, p});
        };
        canvas->show();
    }
    void TearDown() override { SetViewScale(100.0f); }

    template <class T = TestBox, class... A> T* Place(A&&... args)
    {
        auto obj = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = obj.get();
        canvas->Add(*raw);
        boxes.push_back(std::move(obj));
        return raw;
    }

    int Count(int code) const
    {
        int n = 0;
        for (const Notice& x : notices)
            n += x.code == code;
        return n;
    }

    std::unique_ptr<DParentCtrl> canvas;
    std::vector<std::unique_ptr<TestBox>> boxes; // die before the canvas
    std::vector<Notice> notices;
};

void ExpectRect(const LogicalRect& got, const LogicalRect& want)
{
    EXPECT_NEAR(got.left, want.left, 1e-5);
    EXPECT_NEAR(got.right, want.right, 1e-5);
    EXPECT_NEAR(got.top, want.top, 1e-5);
    EXPECT_NEAR(got.bottom, want.bottom, 1e-5);
}

TEST_F(ViewObject, PixelsFollowTheScaleAndTheMetresStay)
{
    TestBox* box = Place(LogicalRect{1.234f, 1.999f, 2.5f, 3.0f});
    EXPECT_EQ(box->geometry(), QRect(QPoint(123, 250), QPoint(198, 299))); // right/bottom one past: 199, 300
    canvas->SetScale(250.0f);
    EXPECT_EQ(box->geometry(), QRect(308, 625, 499 - 308, 750 - 625));
    EXPECT_EQ(box->logicalRect, (LogicalRect{1.234f, 1.999f, 2.5f, 3.0f}));
}

TEST_F(ViewObject, RegistersTheCommonPropertyRows)
{
    TestBox* box = Place(LogicalRect{0, 1, 0, 1});
    std::vector<int> kinds, several;
    for (const PropertyEntry& e : box->Entries()) {
        kinds.push_back(e.kind);
        EXPECT_TRUE(e.flags & PropertyEntry::ALONE) << e.kind;
        if (e.flags & PropertyEntry::SEVERAL)
            several.push_back(e.kind);
    }
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 6, 3, 4, 7, 8, 12, 13, 37}));
    EXPECT_EQ(several, (std::vector<int>{3, 4, 12, 13, 37}));
    ASSERT_NE(box->FindEntry(6), nullptr);
    EXPECT_EQ(box->FindEntry(6)->flags, 7);
    EXPECT_EQ(box->FindEntry(5), nullptr);
}

// The object spans pixels (200, 200)-(400, 300); its frame lies one pixel
// outside. Drags hold Alt, so the frame does not snap to its grid.
TEST_F(ViewObject, FrameDragsResizeFromAnyEdgeAndMoveWithoutResizing)
{
    const struct {
        const char* what;
        QPoint from, to;
        Qt::KeyboardModifiers mods;
        LogicalRect want;
        int resized;
    } cases[] = {
        {"right edge", {401, 250}, {411, 250}, Qt::AltModifier, {2, 4.1f, 2, 3}, 1},
        {"left edge", {199, 250}, {189, 250}, Qt::AltModifier, {1.9f, 4, 2, 3}, 1},
        {"top edge", {300, 199}, {300, 189}, Qt::AltModifier, {2, 4, 1.9f, 3}, 1},
        {"both sides", {401, 250}, {411, 250}, Qt::AltModifier | Qt::ShiftModifier, {1.9f, 4.1f, 2, 3}, 1},
        {"snapped", {401, 250}, {411, 250}, Qt::NoModifier, {2, 4.08f, 2, 3}, 1},
        {"move", {250, 220}, {270, 230}, Qt::AltModifier, {2.2f, 4.2f, 2.1f, 3.1f}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        notices.clear();
        TestBox* box = Place(LogicalRect{2, 4, 2, 3}, true);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(box->selected);
        Drag(&box->Frame(), c.from, c.to, c.mods);
        ExpectRect(box->logicalRect, c.want);
        EXPECT_EQ(box->geometry(),
                  QRect(QPoint(MetresToPixels(c.want.left, 100), MetresToPixels(c.want.top, 100)),
                        QPoint(MetresToPixels(c.want.right, 100) - 1, MetresToPixels(c.want.bottom, 100) - 1)));
        EXPECT_EQ(Count(DCtrl::EV_RESIZED), c.resized);
        EXPECT_EQ(Count(DCtrl::EV_MOVE), 1 - c.resized);
        // The pixels survive the next zoom.
        const QRect shown = box->geometry();
        canvas->SetScale(100.0f);
        EXPECT_EQ(box->geometry(), shown);
    }
}

TEST_F(ViewObject, ALockedObjectShowsAFrameResizeUntilTheNextRescale)
{
    TestBox* box = Place(LogicalRect{2, 4, 2, 3}, true);
    box->SetLocked(true);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    Drag(&box->Frame(), {401, 250}, {411, 250}, Qt::AltModifier);
    EXPECT_EQ(box->width(), 210);
    EXPECT_EQ(box->logicalRect, (LogicalRect{2, 4, 2, 3}));
    EXPECT_EQ(Count(DCtrl::EV_RESIZED), 0);
    canvas->SetScale(100.0f);
    EXPECT_EQ(box->geometry(), QRect(200, 200, 200, 100));
    // Nor does it move.
    Drag(&box->Frame(), {250, 220}, {270, 230}, Qt::AltModifier);
    EXPECT_EQ(box->logicalRect, (LogicalRect{2, 4, 2, 3}));
}

TEST_F(ViewObject, ArrowKeysMoveTheWholeSelectionByFivePixels)
{
    const struct {
        int key;
        QPoint d;
    } keys[] = {{Qt::Key_Left, {-5, 0}}, {Qt::Key_Right, {5, 0}}, {Qt::Key_Up, {0, -5}}, {Qt::Key_Down, {0, 5}}};
    TestBox* a = Place(LogicalRect{1, 2, 1, 2});
    TestBox* b = Place(LogicalRect{3, 4, 3, 4});
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(b, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5)); // both show their own frames
    ASSERT_EQ(canvas->selection.size(), 2u);
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        const QPoint pa = a->pos(), pb = b->pos();
        const LogicalRect la = a->logicalRect;
        // The object with the focus passes the key on to the whole selection.
        QTest::keyClick(b, static_cast<Qt::Key>(k.key));
        EXPECT_EQ(a->pos(), pa + k.d);
        EXPECT_EQ(b->pos(), pb + k.d);
        EXPECT_NEAR(a->logicalRect.left, la.left + k.d.x() * 0.01f, 1e-5);
        EXPECT_NEAR(a->logicalRect.top, la.top + k.d.y() * 0.01f, 1e-5);
        EXPECT_EQ(a->Frame().GetRect()->left, a->pos().x() - 1); // the frames follow
    }
}

TEST_F(ViewObject, KeysAreConsumedOnlyByASelectedMovableObject)
{
    QWidget plain; // no canvas: the object keeps its keys to itself
    TestBox box(LogicalRect{1, 2, 1, 2});
    box.setParent(&plain);
    const auto consumed = [&box](int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        e.ignore();
        QApplication::sendEvent(&box, &e);
        return e.isAccepted();
    };
    EXPECT_FALSE(consumed(Qt::Key_Left));
    box.SetSelected(true);
    EXPECT_TRUE(consumed(Qt::Key_A)); // any other key, no effect
    EXPECT_EQ(box.logicalRect, (LogicalRect{1, 2, 1, 2}));
    EXPECT_TRUE(consumed(Qt::Key_Left));
    box.movable = false;
    EXPECT_FALSE(consumed(Qt::Key_Left));
}

TEST_F(ViewObject, AMoveAtTheEdgeOfTheViewStopsThere)
{
    TestBox* a = Place(LogicalRect{0.02f, 1, 1, 2});
    TestBox* b = Place(LogicalRect{9, 9.97f, 1, 2});
    const DParentCtrl::Selection one{a};
    canvas->SelectObjects(&one);
    QTest::keyClick(canvas.get(), Qt::Key_Left);
    EXPECT_EQ(a->x(), 0); // 2 of the 5 pixels
    QTest::keyClick(canvas.get(), Qt::Key_Left);
    EXPECT_EQ(a->x(), 0);
    const DParentCtrl::Selection other{b};
    canvas->SelectObjects(&other);
    QTest::keyClick(canvas.get(), Qt::Key_Right);
    EXPECT_EQ(b->geometry().right() + 1, 1000); // 3 of the 5 pixels
    EXPECT_NEAR(b->logicalRect.right, 10.0f, 1e-5);
}

TEST_F(ViewObject, FollowersMoveWithTheirOwnerAndAreNeverSelected)
{
    auto* owner = Place<CaptionedBox>(LogicalRect{2, 3, 2, 3});
    TestBox* caption = owner->caption.get();
    ASSERT_EQ(caption->parentWidget(), canvas.get());
    EXPECT_EQ(caption->geometry(), QRect(200, 180, 100, 20));

    QTest::mouseClick(owner, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(canvas.get(), Qt::Key_Right);
    EXPECT_EQ(caption->geometry(), QRect(205, 180, 100, 20));
    Drag(&owner->Frame(), {250, 250}, {250, 290}, Qt::AltModifier);
    EXPECT_EQ(owner->y(), 240);
    EXPECT_EQ(caption->geometry(), QRect(205, 220, 100, 20));

    // A rubber band around both takes the owner only.
    canvas->SelectObjects(nullptr);
    Drag(canvas.get(), {100, 100}, {400, 400});
    ASSERT_EQ(canvas->selection.size(), 1u);
    EXPECT_EQ(canvas->selection[0], owner);
}

TEST_F(ViewObject, TheTooltipNamesTypeNameAndDevice)
{
    TestBox* named = Place(LogicalRect{0, 1, 0, 1});
    named->name = "Stage";
    named->UpdateTip();
    EXPECT_EQ(named->toolTip(), "Type=TestBox\nName=Stage\nDevId=-1");
    TestBox* plain = Place(LogicalRect{0, 1, 0, 1});
    plain->devId = 12;
    plain->UpdateTip();
    EXPECT_EQ(plain->toolTip(), "Type=TestBox\nName=\nDevId=12");
}

TEST_F(ViewObject, TheXmlItemIsHeldToTheSheetAndPlacedAtTheNextRescale)
{
    TestBox* box = Place(LogicalRect{1, 2, 1, 2});
    box->locked = true;
    EXPECT_EQ(box->ToXml(), "<TestBox>\r\n\t<TypeName>TestBox</TypeName>\r\n\t<devid>-1</devid>\r\n"
                            "\t<ScreenSizeV cx=\"1\" cy=\"1\"/>\r\n\t<PosV x=\"1\" y=\"1\"/>\r\n"
                            "\t<Follower>false</Follower>\r\n\t<Locked>true</Locked>\r\n</TestBox>");
    canvas->SetSheetSize(5.0, 5.0);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<TestBox><PosV x=\"8\" y=\"1e300\"/><ScreenSizeV cx=\"0.5\"/><devid>3</devid>"
                                "<Locked>yes</Locked></TestBox>"));
    EXPECT_EQ(box->LoadXml(doc.first_child()), 4);
    EXPECT_EQ(box->logicalRect, (LogicalRect{5, 5.5f, 5, 6}));
    EXPECT_EQ(box->GetDevId(), 3);
    EXPECT_FALSE(box->IsLocked());
    EXPECT_EQ(box->geometry(), QRect(100, 100, 100, 100)); // not yet
    canvas->SetScale(100.0f);
    EXPECT_EQ(box->geometry(), QRect(500, 500, 50, 100));
}

} // namespace
