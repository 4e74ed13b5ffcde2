#include "controls/ColumnList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using CtrlColumnList::ColumnList;

namespace {

// The scroll area shows and hides its bars from a queued notification.
void Settle()
{
    QCoreApplication::processEvents();
}

// A list of n hosted labels keyed 100, 101, ..., shown with a viewport of
// exactly w x h (no frame) while no scroll bar is needed.
struct ListFixture : ::testing::Test {
    std::unique_ptr<ColumnList> list = std::make_unique<ColumnList>();
    std::vector<QPointer<QLabel>> labels;

    void Build(int n, int w, int h)
    {
        list->setFrameShape(QFrame::NoFrame);
        list->resize(w, h);
        for (int i = 0; i < n; ++i) {
            auto* l = new QLabel(QString("tile %1").arg(i));
            labels.push_back(l);
            list->Add(100 + i, l);
        }
        list->show();
        Settle();
    }
    void TearDown() override
    {
        list.reset();
        for (auto& l : labels)
            delete l.data();
    }
    QPoint Center(int i) const { return list->GetItemRect(i).center(); }
    std::vector<int> Keys() const
    {
        std::vector<int> k;
        for (int i = 0; i < list->GetCount(); ++i)
            k.push_back(list->GetKey(i).toInt());
        return k;
    }
    void Click(int i, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseClick(list->viewport(), b, mods, Center(i));
    }
    void ExpectPanesOnTheirCells() const
    {
        for (int i = 0; i < list->GetCount(); ++i) {
            const QRect r = list->GetItemRect(i);
            EXPECT_EQ(list->GetPane(i)->isVisible(), !r.isNull()) << i;
            if (!r.isNull()) {
                EXPECT_EQ(list->GetPane(i)->geometry(), r.adjusted(4, 4, -4, -4)) << i;
            }
        }
    }
    std::vector<int> Selected() const
    {
        std::vector<int> s;
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->IsSelected(i))
                s.push_back(i);
        return s;
    }
};

} // namespace

TEST_F(ListFixture, CellsOfTheThreeModes)
{
    struct Case {
        const char* what;
        int mode, columns, itemWidth, itemHeight, count, w, h;
        std::vector<QRect> cells; // null: not visible
    };
    const Case cases[] = {
        {"rows of three",
         2,
         1,
         120,
         100,
         5,
         400,
         300,
         {{0, 0, 120, 100}, {120, 0, 120, 100}, {240, 0, 120, 100}, {0, 100, 120, 100}, {120, 100, 120, 100}}},
        {"narrower than one item", 2, 1, 120, 100, 2, 100, 300, {{0, 0, 120, 100}, {0, 100, 120, 100}}},
        {"list mode, two columns",
         0,
         2,
         0,
         50,
         6,
         300,
         200,
         {{0, 0, 149, 50},
          {0, 50, 149, 50},
          {0, 100, 149, 50},
          {0, 150, 149, 50},
          {150, 0, 149, 50},
          {150, 50, 149, 50}}},
        {"column mode, two columns",
         1,
         2,
         0,
         60,
         6,
         300,
         190,
         {{0, 0, 149, 60},
          {0, 60, 149, 60},
          {0, 120, 149, 60},
          {150, 0, 149, 60},
          {150, 60, 149, 60},
          {150, 120, 149, 60}}},
        {"last column takes the odd pixels",
         0,
         3,
         0,
         40,
         3,
         100,
         40,
         {{0, 0, 32, 40}, {33, 0, 32, 40}, {66, 0, 33, 40}}},
        {"no item height", 2, 1, 120, 0, 3, 400, 300, {QRect(), QRect(), QRect()}},
        {"no item height, list mode", 0, 1, 0, 0, 2, 400, 300, {QRect(), QRect()}},
        {"no item width", 2, 1, 0, 50, 2, 400, 300, {QRect(), QRect()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColumnList l;
        l.setFrameShape(QFrame::NoFrame);
        l.resize(c.w, c.h);
        l.SetMode(c.mode).Columns(c.columns).ItemWidth(c.itemWidth).ItemHeight(c.itemHeight);
        std::vector<std::unique_ptr<QLabel>> tiles;
        for (int i = 0; i < c.count; ++i) {
            tiles.push_back(std::make_unique<QLabel>("x"));
            l.Add(i, tiles.back().get());
        }
        l.show();
        Settle();
        if (c.itemHeight > 0) { // a zero item height gives the list-mode bar a page of 0
            ASSERT_EQ(l.viewport()->size(), QSize(c.w, c.h));
        }
        for (int i = 0; i < c.count; ++i) {
            SCOPED_TRACE(i);
            const QRect want = c.cells[static_cast<size_t>(i)];
            EXPECT_EQ(l.GetItemRect(i), want);
            QWidget* pane = l.GetPane(i);
            EXPECT_EQ(pane->isVisible(), !want.isNull());
            if (!want.isNull()) {
                EXPECT_EQ(pane->geometry(), want.adjusted(4, 4, -4, -4));
                // The hosted widget fills its pane.
                EXPECT_EQ(l.GetCtrl(i)->geometry(), QRect(QPoint(0, 0), pane->size()));
                EXPECT_TRUE(l.GetCtrl(i)->isVisible());
            }
        }
        if (c.mode == 2 && c.itemWidth > 0) {
            EXPECT_EQ(l.GetColumns(), std::max(1, c.w / c.itemWidth));
        }
        l.Clear();
    }
}

TEST_F(ListFixture, ScrollingMovesOnlyTheCellsInViewAndHidesTheRest)
{
    Build(40, 320, 200);
    list->SetMode(2).ItemWidth(100).ItemHeight(50);
    Settle();
    const int vw = list->viewport()->width();
    const int ncl = vw / 100;
    ASSERT_EQ(list->GetColumns(), ncl);
    QScrollBar* sb = list->verticalScrollBar();
    EXPECT_TRUE(sb->isVisible());
    const int rows = (40 + ncl - 1) / ncl;
    EXPECT_EQ(sb->maximum(), rows * 50 - 200);
    EXPECT_EQ(sb->pageStep(), 200);
    EXPECT_EQ(sb->singleStep(), 50);
    EXPECT_FALSE(list->GetPane(39)->isVisible());

    // One line down: the first row leaves, row 1 is at the top.
    list->SetScroll(50);
    EXPECT_TRUE(list->GetItemRect(0).isNull());
    EXPECT_FALSE(list->GetPane(0)->isVisible());
    EXPECT_EQ(list->GetItemRect(ncl), QRect(0, 0, 100, 50));
    EXPECT_TRUE(list->GetPane(ncl)->isVisible());
    // Half a row: the first row is cut at the top.
    list->SetScroll(25);
    EXPECT_EQ(list->GetItemRect(0), QRect(0, -25, 100, 50));
    EXPECT_EQ(list->GetPane(0)->geometry(), QRect(4, -21, 92, 42));
    // To the end: the last item is in view.
    list->SetScroll(sb->maximum());
    EXPECT_TRUE(list->GetPane(39)->isVisible());
    EXPECT_TRUE(list->GetItemRect(39).bottom() < list->viewport()->height());
    ExpectPanesOnTheirCells();

    // Items removed at the end pull the position back; later steps still
    // land every pane on its cell.
    for (int i = 0; i < 3 * ncl; ++i)
        list->Remove(list->GetCount() - 1);
    Settle();
    ExpectPanesOnTheirCells();
    for (int pos : {sb->maximum() - 30, 10, sb->maximum(), 0}) {
        SCOPED_TRACE(pos);
        list->SetScroll(pos);
        ExpectPanesOnTheirCells();
    }
}

TEST_F(ListFixture, ScrollBarOfEachMode)
{
    Build(10, 300, 100);
    list->ItemHeight(30);
    struct Case {
        int mode;
        Qt::Orientation orientation;
        int max, page, line;
    };
    for (const Case& c : {Case{0, Qt::Vertical, 10 - 3, 3, 1}, Case{2, Qt::Vertical, 0, 0, 30}}) {
        SCOPED_TRACE(c.mode);
        list->SetMode(c.mode).Columns(1).ItemWidth(300);
        Settle();
        QScrollBar* sb = list->verticalScrollBar();
        EXPECT_EQ(sb->orientation(), c.orientation);
        if (c.mode == 2) {
            const int h = list->viewport()->height();
            EXPECT_EQ(sb->maximum(), 10 * 30 - (h - h % 30));
            EXPECT_EQ(sb->pageStep(), h - h % 30);
        } else {
            EXPECT_EQ(sb->maximum(), c.max);
            EXPECT_EQ(sb->pageStep(), c.page);
        }
        EXPECT_EQ(sb->singleStep(), c.line);
    }
    // Column mode scrolls by columns, horizontally.
    list->SetMode(1).Columns(2);
    Settle();
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    QScrollBar* hb = list->horizontalScrollBar();
    EXPECT_TRUE(hb->isVisible());
    const int rows = std::max(1, list->viewport()->height() / 30);
    EXPECT_EQ(hb->maximum(), (10 + rows - 1) / rows - 2);
    EXPECT_EQ(hb->pageStep(), 2);
    list->SetScroll(1);
    EXPECT_TRUE(list->GetItemRect(0).isNull());
    EXPECT_EQ(list->GetItemRect(rows).topLeft(), QPoint(0, 0));
}

TEST_F(ListFixture, PanesWithoutPositiveSizeAreHidden)
{
    Build(3, 300, 300);
    list->SetMode(2).ItemWidth(100).ItemHeight(50);
    EXPECT_TRUE(list->GetPane(0)->isVisible());
    list->Inset(25); // 50 - 2 * 25 = 0 pixels high
    EXPECT_FALSE(list->GetPane(0)->isVisible());
    list->Inset(30);
    EXPECT_FALSE(list->GetPane(0)->isVisible());
    list->Inset(2);
    EXPECT_TRUE(list->GetPane(0)->isVisible());
    EXPECT_EQ(list->GetPane(0)->geometry(), QRect(2, 2, 96, 46));
    list->ItemHeight(0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(list->GetPane(i)->isVisible());
}

TEST_F(ListFixture, HostedWidgetsAreNotOwned)
{
    Build(4, 400, 300);
    list->SetMode(2).ItemWidth(100).ItemHeight(60);
    // Deleted by its owner: the cell is empty, the item and key stay.
    delete labels[1].data();
    EXPECT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->GetCtrl(1), nullptr);
    EXPECT_EQ(list->Find(101), 1);
    list->grab(); // paints without the widget
    list->ItemWidth(90);
    list->Remove(1);
    EXPECT_EQ(Keys(), (std::vector<int>{100, 102, 103}));

    // Removing an item gives its widget back.
    list->Remove(list->Find(102));
    ASSERT_TRUE(labels[2]);
    EXPECT_EQ(labels[2]->parentWidget(), nullptr);
    EXPECT_FALSE(labels[2]->isVisible());

    // So does destroying the list.
    list.reset();
    ASSERT_TRUE(labels[0]);
    ASSERT_TRUE(labels[3]);
    EXPECT_EQ(labels[0]->parentWidget(), nullptr);
}

TEST_F(ListFixture, ItemsRemovedUnderAHoldAreLaidOutOnceWhenTheLastHoldEnds)
{
    Build(6, 400, 300);
    list->SetMode(2).ItemWidth(100).ItemHeight(60);
    const QRect third = list->GetItemRect(2);
    list->HoldLayout(true);
    list->HoldLayout(true);
    list->Remove(0);
    list->Remove(list->Find(104));
    EXPECT_EQ(Keys(), (std::vector<int>{101, 102, 103, 105}));
    EXPECT_EQ(list->GetItemRect(1), third) << "laid out while held";
    list->HoldLayout(false);
    EXPECT_EQ(list->GetItemRect(1), third) << "laid out before the last hold ended";
    list->HoldLayout(false);
    EXPECT_EQ(list->GetItemRect(1), QRect(100, 0, 100, 60));
    ExpectPanesOnTheirCells();
    list->HoldLayout(false); // not held: nothing happens
    list->Remove(0);
    EXPECT_EQ(list->GetItemRect(0), QRect(0, 0, 100, 60));
}

TEST_F(ListFixture, DeviceIdsAsKeys)
{
    Build(0, 300, 300);
    std::vector<std::unique_ptr<QLabel>> tiles;
    for (int id : {17, 4, 2041}) {
        tiles.push_back(std::make_unique<QLabel>());
        list->Add(id, tiles.back().get());
    }
    EXPECT_EQ(list->Find(4), 1);
    EXPECT_EQ(list->Find(2041), 2);
    EXPECT_EQ(list->Find(5), -1);
    EXPECT_EQ(list->Find(QVariant()), -1);
    list->Remove(list->Find(4));
    EXPECT_EQ(list->Find(2041), 1);
    EXPECT_EQ(list->GetCtrl(1), tiles[2].get());
    list->Remove(list->Find(4)); // gone already: nothing happens
    EXPECT_EQ(list->GetCount(), 2);
    list->SetData(2041);
    EXPECT_EQ(list->GetCursor(), 1);
    EXPECT_EQ(list->GetData().toInt(), 2041);
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_FALSE(list->IsCursor());
}

TEST_F(ListFixture, CursorFollowsItsItemAcrossInsertAndRemove)
{
    Build(5, 400, 400);
    list->ItemHeight(40);
    int cursorEvents = 0;
    list->WhenSel = [&] { ++cursorEvents; };
    list->SetCursor(2);
    EXPECT_EQ(cursorEvents, 1);
    QLabel extra;
    list->Insert(1, 99, &extra); // before the cursor
    EXPECT_EQ(list->GetCursor(), 3);
    EXPECT_EQ(list->GetData().toInt(), 102);
    list->Insert(4, 98, nullptr); // after it
    EXPECT_EQ(list->GetCursor(), 3);
    list->Remove(0); // before it
    EXPECT_EQ(list->GetData().toInt(), 102);
    // Removing the cursor item moves the cursor to the item now at its index.
    list->Remove(list->GetCursor());
    EXPECT_EQ(list->GetCursor(), 2);
    EXPECT_EQ(list->GetData().toInt(), 98);
    // ... or kills it at the end of the list.
    list->SetCursor(list->GetCount() - 1);
    list->Remove(list->GetCount() - 1);
    EXPECT_FALSE(list->IsCursor());
    list->Remove(list->Find(99));
}

TEST_F(ListFixture, ShiftAndCtrlClicksSelectFromTheAnchor)
{
    Build(8, 400, 300);
    list->SetMode(2).ItemWidth(100).ItemHeight(60);
    list->Multi();
    int selections = 0;
    list->WhenSelection = [&] { ++selections; };
    Click(1);
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    EXPECT_EQ(list->GetAnchor(), 1);
    Click(4, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list->GetCursor(), 4);
    EXPECT_EQ(list->GetAnchor(), 1);
    Click(2, Qt::ShiftModifier); // the range shrinks back towards the anchor
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
    Click(6, Qt::ControlModifier); // toggles one item and moves the anchor
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 6}));
    EXPECT_EQ(list->GetAnchor(), 6);
    Click(1, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 6}));
    EXPECT_EQ(list->GetSelectCount(), 2);
    Click(7, Qt::ShiftModifier); // from the anchor the last Ctrl click left
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_GE(selections, 6);
    // Items that cannot be selected are skipped.
    QLabel fixed;
    list->Insert(7, 50, &fixed, false);
    Click(5);
    Click(8, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{5, 6, 8}));
    list->Remove(7);
    // Keys extend the selection too.
    Click(0);
    QTest::keyClick(list.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(list.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list->GetCursor(), 1 + list->GetColumns());
    EXPECT_EQ(static_cast<int>(Selected().size()), 2 + list->GetColumns());
    QTest::keyClick(list.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->GetSelectCount(), list->GetCount());
}

TEST_F(ListFixture, SingleSelectClicksOnlyMoveTheCursor)
{
    Build(4, 400, 300);
    list->SetMode(2).ItemWidth(100).ItemHeight(60);
    int clicks = 0;
    list->WhenLeftClick = [&] { ++clicks; };
    Click(2, Qt::ShiftModifier);
    EXPECT_EQ(list->GetCursor(), 2);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(clicks, 1);
    // A click on empty space keeps the cursor unless click-kill is on.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(350, 250));
    EXPECT_EQ(list->GetCursor(), 2);
    list->ClickKill();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(350, 250));
    EXPECT_FALSE(list->IsCursor());
}

TEST_F(ListFixture, RightClick)
{
    Build(4, 400, 300);
    list->SetMode(2).ItemWidth(100).ItemHeight(60).Multi();
    int menus = 0;
    list->WhenBar = [&](QMenu&) { ++menus; }; // an empty menu is not shown
    Click(0);
    Click(1, Qt::ShiftModifier);
    // On a selected item: the cursor and the selection stay.
    Click(0, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(list->GetCursor(), 1);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    // On another item: it becomes the cursor, the selection stays.
    Click(3, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(list->GetCursor(), 3);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    // On empty space with click-kill off the cursor stays.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(350, 250));
    EXPECT_EQ(list->GetCursor(), 3);
    list->ClickKill();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(350, 250));
    EXPECT_FALSE(list->IsCursor());
    EXPECT_EQ(menus, 4);
}

namespace {

void SendDrag(QWidget* target, QEvent::Type type, const QPoint& at, QMimeData* data)
{
    if (type == QEvent::DragEnter) {
        QDragEnterEvent e(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    } else if (type == QEvent::DragMove) {
        QDragMoveEvent e(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    } else {
        QDropEvent e(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
}

} // namespace

TEST_F(ListFixture, DraggedItemsMoveToTheShownInsertPosition)
{
    Build(6, 400, 300);
    list->SetMode(2).ItemWidth(100).ItemHeight(60);
    list->SetCursor(0);
    std::unique_ptr<QMimeData> data(list->CreateDragData({0, 1}));
    QWidget* vp = list->viewport();
    const QRect r4 = list->GetItemRect(4);
    SendDrag(vp, QEvent::DragEnter, r4.topLeft() + QPoint(10, 10), data.get());
    EXPECT_EQ(list->GetDropPos(), 4); // left half: before item 4
    SendDrag(vp, QEvent::DragMove, r4.topLeft() + QPoint(90, 10), data.get());
    EXPECT_EQ(list->GetDropPos(), 5); // right half: after it
    // The marker stands in the margin before item 5.
    const QRect r5 = list->GetItemRect(5);
    const QImage shot = list->grab().toImage();
    EXPECT_EQ(shot.pixelColor(r5.left(), r5.top() + 2), list->palette().color(QPalette::Highlight));
    EXPECT_NE(shot.pixelColor(r5.left() - 10, r5.top() + 2), list->palette().color(QPalette::Highlight));
    SendDrag(vp, QEvent::Drop, r4.topLeft() + QPoint(90, 10), data.get());
    EXPECT_EQ(list->GetDropPos(), -1);
    EXPECT_EQ(Keys(), (std::vector<int>{102, 103, 104, 100, 101, 105}));
    EXPECT_EQ(list->GetData().toInt(), 100);
    EXPECT_EQ(list->GetCtrl(3), labels[0].data());
    EXPECT_EQ(list->GetPane(3)->geometry(), list->GetItemRect(3).adjusted(4, 4, -4, -4));

    // The owner may take the drop over.
    std::vector<int> got;
    int gotAt = -1;
    list->WhenDropInsert = [&](int at, const std::vector<int>& items) {
        gotAt = at;
        got = items;
    };
    std::unique_ptr<QMimeData> one(list->CreateDragData({5}));
    SendDrag(vp, QEvent::DragEnter, list->GetItemRect(0).topLeft() + QPoint(5, 5), one.get());
    SendDrag(vp, QEvent::Drop, list->GetItemRect(0).topLeft() + QPoint(5, 5), one.get());
    EXPECT_EQ(gotAt, 0);
    EXPECT_EQ(got, (std::vector<int>{5}));

    // Items of another list are refused.
    ColumnList other;
    std::unique_ptr<QMimeData> foreign(other.CreateDragData({0}));
    QDragEnterEvent e(QPoint(5, 5), Qt::MoveAction, foreign.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
    EXPECT_FALSE(e.isAccepted());
    EXPECT_EQ(list->GetDropPos(), -1);
}

TEST_F(ListFixture, InfoPopupShowsTheKeyOfTheItemUnderThePointer)
{
    Build(3, 400, 300);
    list->SetMode(2).ItemWidth(100).ItemHeight(60);
    list->display = [](const QVariant& k) { return QString("device %1").arg(k.toInt()); };
    const QRect r = list->GetItemRect(1);
    auto move = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, list->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &e);
    };
    move(r.center());
    ASSERT_TRUE(list->GetInfoPopup()->isVisible());
    EXPECT_EQ(list->GetInfoPopup()->text(), "device 101");
    // Too near the cell's left or right edge: closed.
    move(QPoint(r.left() + 3, r.center().y()));
    EXPECT_FALSE(list->GetInfoPopup()->isVisible());
    move(QPoint(r.left() + 4, r.center().y()));
    EXPECT_TRUE(list->GetInfoPopup()->isVisible());
    move(QPoint(r.right() - 2, r.center().y()));
    EXPECT_FALSE(list->GetInfoPopup()->isVisible());
    move(QPoint(390, 290)); // no item
    EXPECT_FALSE(list->GetInfoPopup()->isVisible());
    move(r.center());
    EXPECT_TRUE(list->GetInfoPopup()->isVisible());
    list->PopUpEx(false);
    EXPECT_FALSE(list->GetInfoPopup()->isVisible());
}

TEST_F(ListFixture, KeysMoveTheCursorByTheModesLayout)
{
    Build(12, 400, 300);
    list->SetMode(2).ItemWidth(100).ItemHeight(60);
    const int ncl = list->GetColumns();
    list->setFocus();
    QTest::keyClick(list.get(), Qt::Key_Right);
    EXPECT_EQ(list->GetCursor(), 0); // no cursor yet: the first item
    QTest::keyClick(list.get(), Qt::Key_Right);
    QTest::keyClick(list.get(), Qt::Key_Down);
    EXPECT_EQ(list->GetCursor(), 1 + ncl);
    QTest::keyClick(list.get(), Qt::Key_End);
    EXPECT_EQ(list->GetCursor(), 11);
    QTest::keyClick(list.get(), Qt::Key_Home);
    EXPECT_EQ(list->GetCursor(), 0);
    list->SetMode(0).Columns(2).ItemHeight(50);
    QTest::keyClick(list.get(), Qt::Key_Down);
    EXPECT_EQ(list->GetCursor(), 1);
    QTest::keyClick(list.get(), Qt::Key_Right); // one column: rows per column on
    EXPECT_EQ(list->GetCursor(), 1 + list->viewport()->height() / 50);
}
