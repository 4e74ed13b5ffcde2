#include "controls/CDiagram.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// A diagram whose menu and print dialog the test answers.
struct Probe : CDiagram {
    std::function<int(QMenu&)> choose; // empty: the real menu runs
    int menus = 0;
    QStringList entries;
    QPoint menuAt;
    int prints = 0;
    int ExecContextMenu(QMenu& menu, QPoint global) override
    {
        ++menus;
        menuAt = mapFromGlobal(global);
        entries.clear();
        for (const QAction* a : menu.actions())
            entries << a->text();
        return choose ? choose(menu) : CDiagram::ExecContextMenu(menu, global);
    }
    bool ExecutePrintDialog(QPrinter&) override
    {
        ++prints;
        return false;
    }
};

struct DragCall {
    int graph, point;
    float x, y; // the point before the move
    uint32_t flags;
};

struct Interaction : ::testing::Test {
    Probe d;
    std::vector<int> modes;
    std::vector<DragCall> drags;
    std::vector<DragCall> releases;
    int cursors = 0;
    int a = -1, b = -1; // graph ids of the two handle graphs

    void SetUp() override
    {
        d.choose = [](QMenu&) { return -1; };
        d.resize(400, 300);
        const float r[4] = {0, 100, 10, -10};
        ASSERT_EQ(d.SetRange(r, true), 0);
        d.editpoints = true;
        a = AddHandles({{20, 0}, {40, 5}});
        b = AddHandles({{60, -5}});
        d.WhenMode = [this](int m) { modes.push_back(m); };
        d.WhenDrag = [this](int g, int k, const DiagramPoint& p, uint32_t f) { drags.push_back({g, k, p.x, p.y, f}); };
        d.WhenRelease = [this](int g, int k, const DiagramPoint& p, uint32_t f) {
            releases.push_back({g, k, p.x, p.y, f});
        };
        d.WhenCursor = [this] { ++cursors; };
        d.show();
        d.activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override { EXPECT_EQ(d.buttons.load(), 0) << "a press stayed held"; }

    int AddHandles(std::initializer_list<std::pair<float, float>> xy)
    {
        std::vector<DiagramPoint> pts;
        for (auto [x, y] : xy)
            pts.emplace_back(x, y);
        const int id = d.AddGraph(pts, Qt::red, 1, true);
        d.SetGraphHandles(id, true, true, true);
        d.SetGraphHandleSize(id, 8);
        return id;
    }
    QPoint Px(float x, float y)
    {
        PixelPoint p;
        d.ToPixel(DiagramPoint(x, y), p, false);
        return {p.x, p.y};
    }
    DiagramPoint& Pt(int id, int k) { return d.GetGraph(id)->points[k]; }
    void Click(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mouseClick(&d, Qt::LeftButton, m, p); }
    // A move with the buttons QTest holds and the given modifiers.
    void Move(QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers m = {})
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(d.mapToGlobal(p)), Qt::NoButton, held, m);
        QApplication::sendEvent(&d, &e);
    }
    // Drags the rubber band that the next press opens: its loop runs inside
    // the press, so the moves and the release are queued before it.
    void BandTo(QPoint end, Qt::MouseButton button)
    {
        QTimer::singleShot(0, &d, [this, end, button] {
            QTest::mouseMove(&d, end);
            QTest::mouseRelease(&d, button, {}, end);
        });
    }
    bool Selected(int graphIndex, int point) const
    {
        for (const QPoint& s : d.selection)
            if (s == QPoint(graphIndex, point))
                return true;
        return false;
    }
};

TEST_F(Interaction, ClicksSelectAndShiftToggles)
{
    Click(Px(20, 0));
    EXPECT_EQ(d.selection, std::vector<QPoint>{QPoint(0, 0)});
    Click(Px(60, -5)); // another point alone
    EXPECT_EQ(d.selection, std::vector<QPoint>{QPoint(1, 0)});
    modes.clear();
    Click(Px(20, 0), Qt::ShiftModifier); // added
    EXPECT_TRUE(Selected(0, 0));
    EXPECT_TRUE(Selected(1, 0));
    // Shift on a point asks for the selection band, and the release of that
    // one-shot press falls back to the normal mode.
    EXPECT_EQ(modes, (std::vector<int>{3, 0}));
    Click(Px(60, -5), Qt::ShiftModifier); // removed again
    EXPECT_EQ(d.selection, std::vector<QPoint>{QPoint(0, 0)});
    EXPECT_EQ(d.active, -1);
    Click(Px(90, 8)); // empty space
    EXPECT_TRUE(d.selection.empty());
    EXPECT_EQ(d.active, -1);
}

TEST_F(Interaction, DragMovesEverySelectedPointWithCallbacksInOrder)
{
    Click(Px(20, 0));
    Click(Px(60, -5), Qt::ShiftModifier);
    releases.clear();
    const QPoint from = Px(20, 0);
    QTest::mousePress(&d, Qt::LeftButton, {}, from);
    const QPoint to = from + QPoint(40, -30);
    Move(to, Qt::LeftButton);
    const float nx = d.PixelToX(d.plot, to.x());
    const float ny = d.PixelToY(d.plot, to.y());
    EXPECT_FLOAT_EQ(Pt(a, 0).x, nx);
    EXPECT_FLOAT_EQ(Pt(a, 0).y, ny);
    EXPECT_FLOAT_EQ(Pt(b, 0).x, 60 + (nx - 20));
    EXPECT_FLOAT_EQ(Pt(b, 0).y, -5 + (ny - 0));
    ASSERT_EQ(drags.size(), 2u);
    EXPECT_EQ(drags[0].graph, 0); // the dragged point first, with its value before the move
    EXPECT_EQ(drags[0].x, 20);
    EXPECT_EQ(drags[1].graph, 1);
    EXPECT_EQ(drags[1].x, 60);
    EXPECT_TRUE(drags[0].flags & CDiagram::K_MOUSELEFT);
    EXPECT_TRUE(releases.empty());
    QTest::mouseRelease(&d, Qt::LeftButton, {}, to);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].graph, 0);
    EXPECT_EQ(releases[0].point, 0);
    // The point's value when the press took it, not its new value.
    EXPECT_NEAR(releases[0].x, 20, 0.5);
}

TEST_F(Interaction, CtrlDragGivesTheOtherPointsTheDraggedValuesOnTheirAxes)
{
    d.SetGraphHandles(b, true, false, true); // graph b moves only in y
    Click(Px(20, 0));
    Click(Px(60, -5), Qt::ShiftModifier);
    QTest::mousePress(&d, Qt::LeftButton, {}, Px(20, 0));
    Move(Px(30, 4), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(Pt(b, 0).x, 60);
    EXPECT_FLOAT_EQ(Pt(b, 0).y, Pt(a, 0).y);
    EXPECT_NEAR(Pt(a, 0).y, 4, 0.1);
    ASSERT_EQ(drags.size(), 2u);
    EXPECT_TRUE(drags[1].flags & CDiagram::K_CTRL);
    QTest::mouseRelease(&d, Qt::LeftButton, {}, Px(30, 4));
}

TEST_F(Interaction, OwnerMayHoldThePointInItsDragCallback)
{
    d.WhenDrag = [this](int g, int k, const DiagramPoint&, uint32_t) {
        if (g == 0 && k == 0)
            Pt(a, 0).y = 0; // held on the axis
    };
    Click(Px(20, 0));
    Click(Px(60, -5), Qt::ShiftModifier);
    QTest::mousePress(&d, Qt::LeftButton, {}, Px(20, 0));
    Move(Px(30, 4), Qt::LeftButton);
    // The others follow the held movement, taken after the callback.
    EXPECT_FLOAT_EQ(Pt(b, 0).y, -5);
    EXPECT_NEAR(Pt(b, 0).x, 70, 0.5);
    QTest::mouseRelease(&d, Qt::LeftButton, {}, Px(30, 4));
}

TEST_F(Interaction, NonEditableDiagramSelectsAndScrollsButNeverMovesPoints)
{
    d.SetEditable(false);
    Click(Px(20, 0));
    EXPECT_EQ(d.selection.size(), 1u);
    QTest::mousePress(&d, Qt::LeftButton, {}, Px(20, 0));
    Move(Px(50, 5), Qt::LeftButton);
    QTest::mouseRelease(&d, Qt::LeftButton, {}, Px(50, 5));
    EXPECT_EQ(Pt(a, 0).x, 20);
    EXPECT_TRUE(drags.empty());
    EXPECT_TRUE(releases.empty());
    // Shift + drag on empty space scrolls.
    QTest::mousePress(&d, Qt::LeftButton, Qt::ShiftModifier, Px(90, 8));
    Move(Px(90, 8) + QPoint(40, 0), Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseRelease(&d, Qt::LeftButton, Qt::ShiftModifier, Px(90, 8) + QPoint(40, 0));
    EXPECT_LT(d.range[0], -5);
    EXPECT_NEAR(d.range[1] - d.range[0], 100, 1e-3);
}

TEST_F(Interaction, ScrollDragFollowsTheMouseAndStopsAtTheLimits)
{
    const QPoint start = Px(90, 8);
    QTest::mousePress(&d, Qt::LeftButton, Qt::ShiftModifier, start);
    Move(start + QPoint(40, 30), Qt::LeftButton, Qt::ShiftModifier); // a tenth of width and height
    EXPECT_NEAR(d.range[0], -10, 1e-3);
    EXPECT_NEAR(d.range[1], 90, 1e-3);
    EXPECT_NEAR(d.range[2], 12, 1e-3);
    EXPECT_NEAR(d.range[3], -8, 1e-3);
    QTest::mouseRelease(&d, Qt::LeftButton, Qt::ShiftModifier, start + QPoint(40, 30));

    const float r[4] = {20, 70, 10, -10};
    d.SetRange(r, false);
    d.SetLimits(0, 100, -10, 10);
    QTest::mousePress(&d, Qt::LeftButton, Qt::ShiftModifier, start);
    Move(start + QPoint(200, 0), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FLOAT_EQ(d.range[0], 0);
    EXPECT_FLOAT_EQ(d.range[1], 50);
    QTest::mouseRelease(&d, Qt::LeftButton, Qt::ShiftModifier, start + QPoint(200, 0));
}

TEST_F(Interaction, CtrlRightDragZoomsByAThousandOverTheWidthThenOpensTheMenu)
{
    const QPoint start = Px(50, 0);
    const float cx = d.PixelToX(d.plot, start.x());
    QTest::mousePress(&d, Qt::RightButton, Qt::ControlModifier, start);
    EXPECT_EQ(d.mode, 1);
    Move(start + QPoint(d.width(), 0), Qt::RightButton, Qt::ControlModifier);
    EXPECT_NEAR(d.range[1] - d.range[0], 0.1, 1e-4);
    EXPECT_NEAR(d.range[2] - d.range[3], 0.02, 1e-5);
    EXPECT_LE(d.range[0], cx);
    EXPECT_GE(d.range[1], cx);
    // Back to the start: the range of the press again.
    Move(start, Qt::RightButton, Qt::ControlModifier);
    EXPECT_NEAR(d.range[0], 0, 1e-4);
    EXPECT_NEAR(d.range[1], 100, 1e-3);
    EXPECT_EQ(d.menus, 0);
    QTest::mouseRelease(&d, Qt::RightButton, Qt::ControlModifier, start);
    EXPECT_EQ(d.menus, 1);
}

TEST_F(Interaction, AltBandSelectsThePointsInsideAndTheNextPressWorks)
{
    Click(Px(60, -5)); // kept: the band adds to the selection
    BandTo(Px(45, -2), Qt::LeftButton);
    QTest::mousePress(&d, Qt::LeftButton, Qt::AltModifier, Px(5, 9));
    EXPECT_TRUE(Selected(0, 0));
    EXPECT_TRUE(Selected(0, 1));
    EXPECT_TRUE(Selected(1, 0));
    EXPECT_EQ(d.buttons.load(), 0);
    EXPECT_EQ(d.mode, 0);
    // The band took the release; a click afterwards is a normal press.
    Click(Px(90, 8));
    EXPECT_TRUE(d.selection.empty());
}

TEST_F(Interaction, CtrlBandZoomsToTheRectangleAndAClickChangesNothing)
{
    const QPoint from = Px(10, 8);
    const QPoint to = Px(70, -8);
    BandTo(to, Qt::LeftButton);
    QTest::mousePress(&d, Qt::LeftButton, Qt::ControlModifier, from);
    EXPECT_NEAR(d.range[0], 10, 0.5);
    EXPECT_NEAR(d.range[1], 70, 0.5);
    EXPECT_NEAR(d.range[2], 8, 0.2);
    EXPECT_NEAR(d.range[3], -8, 0.2);
    EXPECT_EQ(d.buttons.load(), 0);

    float before[4];
    std::copy(d.range, d.range + 4, before);
    modes.clear();
    BandTo(from, Qt::LeftButton);
    QTest::mousePress(&d, Qt::LeftButton, Qt::ControlModifier, from);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.range[i], before[i]);
    // Not stuck: the press ended with the band, the one-shot mode is over.
    EXPECT_EQ(d.buttons.load(), 0);
    EXPECT_EQ(modes, (std::vector<int>{4, 0}));
    Click(Px(40, 5));
    EXPECT_EQ(d.selection.size(), 1u);
}

TEST_F(Interaction, CtrlArrowKeysPlaceTheCursorsAtTheNextClick)
{
    d.showcursors = true;
    struct Case {
        Qt::Key key;
        int mode;
    };
    const Case cases[] = {{Qt::Key_Left, 6}, {Qt::Key_Right, 7}, {Qt::Key_Down, 8}, {Qt::Key_Up, 9}};
    for (const auto& c : cases) {
        modes.clear();
        QTest::keyClick(&d, c.key, Qt::ControlModifier);
        EXPECT_EQ(modes, std::vector<int>{c.mode});
        const QPoint at = Px(30 + c.mode, -2);
        const int before = cursors;
        QTest::mousePress(&d, Qt::LeftButton, {}, at);
        EXPECT_EQ(cursors, before); // reported at the release
        QTest::mouseRelease(&d, Qt::LeftButton, {}, at);
        EXPECT_EQ(cursors, before + 1);
        EXPECT_EQ(modes.back(), 0);
    }
    EXPECT_FLOAT_EQ(d.xcursors[0].value, d.PixelToX(d.plot, Px(36, -2).x()));
    EXPECT_FLOAT_EQ(d.xcursors[1].value, d.PixelToX(d.plot, Px(37, -2).x()));
    EXPECT_FLOAT_EQ(d.ycursors[0].value, d.PixelToY(d.plot, Px(0, -2).y()));
    EXPECT_FLOAT_EQ(d.ycursors[1].value, d.PixelToY(d.plot, Px(0, -2).y()));
    // Without shown cursors the request changes nothing.
    d.showcursors = false;
    const float x1 = d.xcursors[0].value;
    QTest::keyClick(&d, Qt::Key_Left, Qt::ControlModifier);
    Click(Px(80, 0));
    EXPECT_EQ(d.xcursors[0].value, x1);
    // Other keys are not taken.
    EXPECT_FALSE(d.Key(Qt::Key_Left, 0));
    EXPECT_FALSE(d.Key(Qt::Key_A, CDiagram::K_CTRL));
}

TEST_F(Interaction, LosingTheFocusEndsTheDragWithFlagsZero)
{
    if (!d.hasFocus()) {
        d.setFocus();
        QApplication::processEvents();
    }
    QTest::mousePress(&d, Qt::LeftButton, {}, Px(20, 0));
    QTest::mouseRelease(&d, Qt::LeftButton, {}, Px(20, 0));
    if (!d.hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    releases.clear();
    d.clearFocus();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].graph, 0);
    EXPECT_EQ(releases[0].flags, 0u);
    EXPECT_TRUE(d.selection.empty());
}

TEST_F(Interaction, RemovedGraphsCannotBeDragged)
{
    Click(Px(60, -5));
    ASSERT_EQ(d.active, 0);
    d.RemoveGraph(b, true);
    QTest::mousePress(&d, Qt::LeftButton, {}, Px(90, 8));
    Move(Px(80, 0), Qt::LeftButton);
    QTest::mouseRelease(&d, Qt::LeftButton, {}, Px(80, 0));
    EXPECT_TRUE(drags.empty());
    // Points cut by the owner while selected are not reached either.
    Click(Px(40, 5));
    d.GetGraph(a)->points.resize(1);
    QTest::mousePress(&d, Qt::LeftButton, {}, Px(40, 5));
    Move(Px(50, 0), Qt::LeftButton);
    QTest::mouseRelease(&d, Qt::LeftButton, {}, Px(50, 0));
    EXPECT_TRUE(drags.empty());
}

TEST_F(Interaction, PressesWhileAnotherButtonIsHeldAreIgnored)
{
    QTest::mousePress(&d, Qt::LeftButton, {}, Px(20, 0));
    QTest::mousePress(&d, Qt::RightButton, {}, Px(60, -5));
    EXPECT_EQ(d.buttons.load(), 1);
    QTest::mouseRelease(&d, Qt::RightButton, {}, Px(60, -5));
    EXPECT_EQ(d.menus, 0);
    QTest::mouseRelease(&d, Qt::LeftButton, {}, Px(20, 0));
}

TEST_F(Interaction, RightClickOnAPointSelectsItAndOpensTheMenuAtTheRelease)
{
    QTest::mousePress(&d, Qt::RightButton, {}, Px(40, 5));
    EXPECT_EQ(d.selection, std::vector<QPoint>{QPoint(0, 1)});
    EXPECT_EQ(d.menus, 0);
    QTest::mouseRelease(&d, Qt::RightButton, {}, Px(40, 5));
    EXPECT_EQ(d.menus, 1);
    EXPECT_EQ(d.menuAt, Px(40, 5));
}

TEST_F(Interaction, RightClickOnEmptySpaceOpensTheMenuAndShiftBandAddsPoints)
{
    Click(Px(20, 0));
    BandTo(Px(90, 8), Qt::RightButton); // no movement: a plain click
    QTest::mousePress(&d, Qt::RightButton, {}, Px(90, 8));
    EXPECT_EQ(d.menus, 1);
    EXPECT_TRUE(d.selection.empty());

    Click(Px(20, 0));
    BandTo(Px(70, -9), Qt::RightButton);
    QTest::mousePress(&d, Qt::RightButton, Qt::ShiftModifier, Px(35, 9));
    EXPECT_EQ(d.menus, 1);
    EXPECT_TRUE(Selected(0, 0));
    EXPECT_TRUE(Selected(0, 1));
    EXPECT_TRUE(Selected(1, 0));
    // A plain right drag over points selects them without a menu.
    Click(Px(90, 8));
    BandTo(Px(70, -9), Qt::RightButton);
    QTest::mousePress(&d, Qt::RightButton, {}, Px(50, -1));
    EXPECT_EQ(d.menus, 1);
    EXPECT_EQ(d.selection, std::vector<QPoint>{QPoint(1, 0)});
}

TEST_F(Interaction, MenuEntriesFollowTheSwitches)
{
    struct Case {
        bool zoom, cursors, graphs;
        QStringList entries;
    };
    const Case cases[] = {
        {false, false, false, {"Zoom DEFAULT", "Use as default Scale", "Axes Settings", "Print Graphs"}},
        {false,
         false,
         true,
         {"Zoom DEFAULT", "Use as default Scale", "Graph Settings", "Axes Settings", "Clear Graphs", "Print Graphs"}},
        {true,
         true,
         false,
         {"Zoom  IN x2.0", "Zoom OUT x2.0", "Zoom INTO Cursors", "Zoom DEFAULT", "Use as default Scale",
          "Axes Settings", "Print Graphs"}},
    };
    for (const auto& c : cases) {
        d.zoomenabled = c.zoom;
        d.showcursors = c.cursors;
        d.graphmenu = c.graphs;
        d.ContextMenu(nullptr, 0);
        EXPECT_EQ(d.entries, c.entries);
    }
}

TEST_F(Interaction, MenuEntriesRunAfterTheMenuHasClosed)
{
    const QPoint at = Px(20, 0);
    const float cx = d.PixelToX(d.plot, at.x());
    d.choose = [](QMenu&) { return int(CDiagram::MENU_ZOOMIN); };
    d.ContextMenu(&at, 0);
    EXPECT_EQ(d.range[0], 0); // not yet
    QApplication::processEvents();
    EXPECT_NEAR(d.range[1] - d.range[0], 50, 1e-3);
    EXPECT_NEAR(d.range[2] - d.range[3], 10, 1e-3);
    EXPECT_NEAR(d.range[0], cx - (cx - 0) / 2, 1e-3);

    d.choose = [](QMenu&) { return int(CDiagram::MENU_USEDEFAULT); };
    d.ContextMenu(&at, 0);
    QApplication::processEvents();
    float stored[4];
    std::copy(d.range, d.range + 4, stored);
    EXPECT_EQ(d.xcursors[0].value, stored[0]);
    d.choose = [](QMenu&) { return int(CDiagram::MENU_ZOOMOUT); };
    d.ContextMenu(&at, 0);
    d.ContextMenu(&at, 0);
    QApplication::processEvents();
    EXPECT_NEAR(d.range[1] - d.range[0], 200, 1e-2);
    d.choose = [](QMenu&) { return int(CDiagram::MENU_DEFAULT); };
    d.ContextMenu(nullptr, 0);
    QApplication::processEvents();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.range[i], stored[i]);

    d.showcursors = true;
    d.xcursors[0].value = 70;
    d.xcursors[1].value = 30;
    d.ycursors[0].value = -2;
    d.ycursors[1].value = 4;
    d.choose = [](QMenu&) { return int(CDiagram::MENU_CURSORS); };
    d.ContextMenu(nullptr, 0);
    QApplication::processEvents();
    EXPECT_EQ(d.range[0], 30);
    EXPECT_EQ(d.range[1], 70);
    EXPECT_EQ(d.range[2], 4);
    EXPECT_EQ(d.range[3], -2);

    d.choose = [](QMenu&) { return int(CDiagram::MENU_PRINT); };
    d.ContextMenu(nullptr, 0);
    EXPECT_EQ(d.prints, 0);
    QApplication::processEvents();
    EXPECT_EQ(d.prints, 1);

    d.graphmenu = true;
    d.choose = [](QMenu&) { return int(CDiagram::MENU_CLEAR); };
    d.ContextMenu(nullptr, 0);
    EXPECT_EQ(d.GetGraphCount(), 2);
    QApplication::processEvents();
    EXPECT_EQ(d.GetGraphCount(), 0);
}

TEST(InteractionHidden, BandsOfAHiddenDiagramEndAtOnce)
{
    CDiagram d;
    d.resize(200, 100);
    const float r[4] = {0, 1, 1, 0};
    d.SetRange(r, true);
    EXPECT_FALSE(d.SelectInRect(QPoint(10, 10)));
    d.ZoomRect(QPoint(10, 10));
    EXPECT_EQ(d.range[1], 1);
    EXPECT_FALSE(d.tracking);
}

TEST_F(Interaction, TheRealMenuRunsItsChoiceAfterClosing)
{
    d.choose = nullptr;
    bool triggered = false;
    float spanInMenu = -1;
    QTimer::singleShot(0, &d, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* act : menu->actions())
            if (act->text() == "Zoom OUT x2.0") {
                menu->setActiveAction(act);
                triggered = true;
            }
        QTest::keyClick(menu, Qt::Key_Return);
        spanInMenu = d.range[1] - d.range[0];
    });
    const QPoint at = Px(50, 0);
    d.ContextMenu(&at, 0);
    EXPECT_TRUE(triggered);
    EXPECT_FLOAT_EQ(spanInMenu, 100);
    EXPECT_FLOAT_EQ(d.range[1] - d.range[0], 100);
    QApplication::processEvents();
    EXPECT_NEAR(d.range[1] - d.range[0], 200, 1e-3);
}

} // namespace
