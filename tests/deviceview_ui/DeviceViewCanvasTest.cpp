// The device-view sheet: selection by click and rubber band, the frame around
// several objects, stacking order, modes, the grid, and objects that die
// while selected.
#include "ViewObjects.h"

#include "devices/GroupInfoGui.h"
#include "devices/GroupTable.h"

#include <QAction>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using viewtest::Drag;

class Canvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetViewScale(100.0f);
        canvas = std::make_unique<DParentCtrl>();
        canvas->SetSheetSize(10.0, 10.0);
        canvas->resize(1000, 1000);
        canvas->WhenSelection = [this](const DParentCtrl::Selection* s) { reports.push_back(s ? s->size() : 0); };
        canvas->show();
    }

    TestBox* Place(LogicalRect r)
    {
        boxes.push_back(std::make_unique<TestBox>(r));
        canvas->Add(*boxes.back());
        return boxes.back().get();
    }

    std::vector<QWidget*> Objects() const
    {
        std::vector<QWidget*> list;
        for (QWidget* w : canvas->StackTopDown())
            if (qobject_cast<DCtrl*>(w))
                list.push_back(w);
        return list;
    }

    std::unique_ptr<DParentCtrl> canvas;
    std::vector<std::unique_ptr<TestBox>> boxes; // die before the canvas
    std::vector<std::size_t> reports;            // sizes WhenSelection saw
};

TEST_F(Canvas, APlainClickOnTheFreeSheetDeselectsAndReportsAnEmptySelection)
{
    TestBox* box = Place(LogicalRect{2, 3, 2, 3});
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(box->selected);
    ASSERT_EQ(reports, (std::vector<std::size_t>{1}));
    // The object's frame lies over the sheet: the click lands on it, off the object.
    QTest::mouseClick(&box->Frame(), Qt::LeftButton, {}, QPoint(700, 700));
    EXPECT_FALSE(box->selected);
    EXPECT_TRUE(canvas->selection.empty());
    EXPECT_EQ(reports, (std::vector<std::size_t>{1, 0}));
    // With nothing selected the click reaches the sheet itself.
    QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(700, 700));
    EXPECT_EQ(reports, (std::vector<std::size_t>{1, 0, 0}));
}

TEST_F(Canvas, AClickOnAFrameOffItsObjectSelectsTheObjectUnderThePoint)
{
    TestBox* a = Place(LogicalRect{1, 2, 1, 2});
    TestBox* b = Place(LogicalRect{5, 6, 5, 6});
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&a->Frame(), Qt::LeftButton, {}, QPoint(550, 550));
    EXPECT_FALSE(a->selected);
    EXPECT_TRUE(b->selected);
    ASSERT_EQ(canvas->selection.size(), 1u);
    EXPECT_EQ(canvas->selection[0], b);
}

TEST_F(Canvas, TheRubberBandTakesOnlyEnclosedSelectableObjects)
{
    TestBox* inside = Place(LogicalRect{1, 2, 1, 2});
    TestBox* touched = Place(LogicalRect{3.5f, 5, 1, 2});
    TestBox* fixed = Place(LogicalRect{2.5f, 3, 1, 2});
    fixed->selectable = false;
    TestBox* caption = Place(LogicalRect{1, 2, 2.5f, 2.7f});
    caption->SetFollower(true);
    TestBox* second = Place(LogicalRect{1, 3, 3, 3.5f});
    Drag(canvas.get(), {50, 50}, {400, 400});
    ASSERT_EQ(canvas->selection.size(), 2u);
    EXPECT_EQ(canvas->selection[0], second); // topmost first
    EXPECT_EQ(canvas->selection[1], inside);
    EXPECT_EQ(reports.back(), 2u);
    // One frame around the union; the objects show none of their own.
    EXPECT_EQ(canvas->GroupFrame().parentWidget(), canvas.get());
    EXPECT_EQ(*canvas->GroupFrame().GetRect(), (DRectI{100, 100, 300, 350}));
    EXPECT_FALSE(inside->selected);
    EXPECT_FALSE(touched->selected);
    // A band dragged up and left is the same rectangle.
    Drag(canvas.get(), {400, 400}, {50, 50});
    EXPECT_EQ(canvas->selection.size(), 2u);
}

TEST_F(Canvas, DraggingTheGroupFrameMovesEveryObjectByTheDraggedPixels)
{
    const struct {
        Qt::KeyboardModifiers mods;
        QPoint drag, moved;
    } cases[] = {
        {Qt::AltModifier, {10, 0}, {10, 0}}, {Qt::AltModifier, {-7, 13}, {-7, 13}}, {Qt::NoModifier, {10, 0}, {8, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drag.x() << "," << c.drag.y());
        canvas->SelectObjects(nullptr);
        boxes.clear();
        TestBox* objs[] = {Place(LogicalRect{1, 2, 1, 2}), Place(LogicalRect{3, 3.5f, 2, 2.5f}),
                           Place(LogicalRect{1.5f, 2.5f, 4, 5})};
        Drag(canvas.get(), {50, 50}, {600, 600});
        ASSERT_EQ(canvas->selection.size(), 3u);
        std::vector<QPoint> before;
        std::vector<LogicalRect> metres;
        for (TestBox* o : objs) {
            before.push_back(o->pos());
            metres.push_back(o->logicalRect);
        }
        Drag(&canvas->GroupFrame(), {200, 200}, QPoint(200, 200) + c.drag, c.mods);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(objs[i]->pos(), before[i] + c.moved) << i;
            EXPECT_NEAR(objs[i]->logicalRect.left, metres[i].left + c.moved.x() * 0.01f, 1e-5);
            EXPECT_NEAR(objs[i]->logicalRect.bottom, metres[i].bottom + c.moved.y() * 0.01f, 1e-5);
        }
        EXPECT_EQ(*canvas->GroupFrame().GetRect(), canvas->SelectionRect(canvas->selection));
        // Left arrow moves them all again, by 5 pixels.
        QTest::keyClick(canvas.get(), Qt::Key_Left);
        EXPECT_EQ(objs[2]->pos(), before[2] + c.moved + QPoint(-5, 0));
    }
}

TEST_F(Canvas, MoveFirstSwapsTheObjectWithTheTopmostChild)
{
    TestBox* a = Place(LogicalRect{1, 2, 1, 2}); // bottom-most
    TestBox* b = Place(LogicalRect{2, 3, 1, 2});
    TestBox* c = Place(LogicalRect{3, 4, 1, 2}); // topmost
    std::unique_ptr<QMenu> menu(canvas->MakeObjectMenu(a));
    QStringList texts;
    for (QAction* act : menu->actions())
        texts << act->text();
    ASSERT_EQ(texts, (QStringList{"Move back", "Move front", "Move first", "Move last"}));
    menu->actions()[2]->trigger();
    EXPECT_EQ(Objects(), (std::vector<QWidget*>{a, b, c}));
    menu->actions()[3]->trigger(); // "Move last": back to the bottom, swapping with c
    EXPECT_EQ(Objects(), (std::vector<QWidget*>{c, b, a}));
    canvas->ZOrder(b, 1); // one step down
    EXPECT_EQ(Objects(), (std::vector<QWidget*>{c, a, b}));

    TestBox stranger(LogicalRect{0, 1, 0, 1}); // not on this sheet
    canvas->ZOrder(&stranger, -100);
    EXPECT_EQ(Objects(), (std::vector<QWidget*>{c, a, b}));
    std::unique_ptr<QMenu> sheetMenu(canvas->MakeObjectMenu(nullptr));
    EXPECT_TRUE(sheetMenu->actions().isEmpty());
}

TEST_F(Canvas, ModesAreReportedEveryTimeAndChangedOnlyWhenTheyChange)
{
    TestBox* g = Place(LogicalRect{1, 2, 1, 2});
    TestBox* h = Place(LogicalRect{3, 4, 1, 2});
    int reportsOfMode = 0;
    canvas->WhenModeChanged = [&] { ++reportsOfMode; };
    const struct {
        int mode;
        DCtrl* object;
        bool changed;
    } steps[] = {{1, g, true}, {1, g, false}, {1, h, true}, {0, nullptr, true}, {0, g, false}, {2, nullptr, true}};
    std::vector<int> expected;
    int n = 0;
    for (const auto& s : steps) {
        canvas->SetMode(s.mode, s.object);
        ++n;
        if (s.changed)
            expected.push_back(s.mode);
        EXPECT_EQ(g->modes, expected) << n;
        EXPECT_EQ(h->modes, expected) << n;
        EXPECT_EQ(reportsOfMode, n);
        EXPECT_EQ(canvas->GetModeObject(), s.mode == 1 ? s.object : nullptr);
    }
    // An object that is no listed group gives a template that is not enabled;
    // leaving the grouping mode restores the default record.
    canvas->SetMode(1, g);
    EXPECT_FALSE(GetGroupTemplate().Enable);
    canvas->SetMode(0, nullptr);
    EXPECT_TRUE(GetGroupTemplate().Enable);
    EXPECT_EQ(GetGroupTemplate().Mode, 0x2871u);
    // Objects reach the mode through the canvas.
    h->SetCanvasMode(1);
    EXPECT_EQ(g->GetCanvasMode(), 1);
    EXPECT_TRUE(h->IsCanvasModeObject());
    EXPECT_FALSE(g->IsCanvasModeObject());
    canvas->SetMode(0, nullptr);
}

TEST_F(Canvas, TheGridHasALineEveryMetreOnATenMetreSheet)
{
    const QImage img = canvas->grab().toImage();
    ASSERT_EQ(img.size(), QSize(1000, 1000));
    const QColor grid(178, 178, 178), back(192, 192, 192);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        for (int along : {0, 333, 999}) {
            EXPECT_EQ(img.pixelColor(k * 100, along), grid);
            EXPECT_EQ(img.pixelColor(along, k * 100), grid);
        }
        EXPECT_EQ(img.pixelColor(k * 100 + 50, 555), back);
        EXPECT_EQ(img.pixelColor(555, k * 100 + 50), back);
        EXPECT_EQ(img.pixelColor(k * 100 + 1, 555), back);
    }
    EXPECT_EQ(img.pixelColor(999, 555), back);
}

TEST_F(Canvas, WithoutTheGridTheSheetPaintsNothingOfItsOwn)
{
    QWidget holder;
    holder.resize(1000, 1000);
    QPalette pal = holder.palette();
    pal.setColor(QPalette::Window, QColor(200, 0, 0));
    holder.setPalette(pal);
    holder.setAutoFillBackground(true);
    canvas->setParent(&holder);
    canvas->move(0, 0);
    canvas->show();
    canvas->showGrid = false;
    QImage img = holder.grab().toImage();
    for (QPoint p : {QPoint(0, 0), QPoint(100, 555), QPoint(555, 100), QPoint(550, 550)})
        EXPECT_EQ(img.pixelColor(p), QColor(200, 0, 0)) << p.x() << "," << p.y();
    canvas->showGrid = true;
    img = holder.grab().toImage();
    EXPECT_EQ(img.pixelColor(100, 555), QColor(178, 178, 178));
    canvas->setParent(nullptr);
}

TEST_F(Canvas, AGridStepThatCannotStepDrawsNoLinesInsteadOfHanging)
{
    for (float step : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(step);
        canvas->gridX = step;
        canvas->gridY = 1.0f;
        const QImage img = canvas->grab().toImage();
        EXPECT_EQ(img.pixelColor(100, 555), QColor(192, 192, 192)); // no vertical line
        EXPECT_EQ(img.pixelColor(555, 100), QColor(178, 178, 178)); // the horizontal ones stay
    }
}

TEST_F(Canvas, ObjectsDeletedWhileSelectedAreSkipped)
{
    TestBox* a = Place(LogicalRect{1, 2, 1, 2});
    Place(LogicalRect{3, 4, 1, 2});
    TestBox* c = Place(LogicalRect{5, 6, 1, 2});
    Drag(canvas.get(), {50, 50}, {700, 300});
    ASSERT_EQ(canvas->selection.size(), 3u);
    boxes.erase(boxes.begin() + 1); // the middle one dies
    EXPECT_EQ(canvas->SelectionRect(canvas->selection), (DRectI{100, 100, 600, 200}));
    QTest::keyClick(canvas.get(), Qt::Key_Down);
    EXPECT_EQ(a->pos(), QPoint(100, 105));
    EXPECT_EQ(c->pos(), QPoint(500, 105));
    Drag(&canvas->GroupFrame(), {300, 150}, {320, 150}, Qt::AltModifier);
    EXPECT_EQ(c->pos(), QPoint(520, 105));

    // A single selected object that dies: the next click on the sheet goes on.
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(canvas->selection.size(), 1u);
    boxes.erase(boxes.begin());
    QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(900, 900));
    EXPECT_TRUE(canvas->selection.empty());
    QTest::keyClick(canvas.get(), Qt::Key_Left);
    const DParentCtrl::Selection stale{QPointer<DCtrl>()};
    canvas->SelectObjects(&stale);
    EXPECT_TRUE(canvas->selection.empty());
}

} // namespace
