// The device view editor: its window, panes and status field, the callbacks
// it calls on the main window (recorded here), the services of the view
// objects, its object list, its zoom shortcuts and the wheel over the sheet.

#include "ViewObjects.h"

#include "deviceview/ViewScale.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PropertiesWindow.h"
#include "foundation/ui/QtGuiThread.h"
#include "model/CDispatchBase.h"
#include "system/GroupCommandParam.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QShortcut>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A box that notes each 3D paint into a shared log.
class PaintingBox : public TestBox {
public:
    PaintingBox(LogicalRect r, std::vector<std::string>& log, std::string name)
        : TestBox(r), log_(log), name_(std::move(name))
    {
    }
    void Paint3D() override { log_.push_back(name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// The main window's side of the callbacks, as a recording.
struct RecordingMain {
    std::vector<std::string> calls;
    int commandResult = 0;
    bool writeCommandResult = true;
    int groupResult = 7;
    std::vector<_GROUPSTATE> statesToGive;
    _GROUP_COMMAND_PARAM lastParam;

    void Bind(ViewEditorCallbacks& cb)
    {
        cb.WhenCommand = [this](int command, int devId, void*, int* result) {
            calls.push_back("command " + std::to_string(command) + " " + std::to_string(devId));
            if (writeCommandResult)
                *result = commandResult;
        };
        cb.WhenGroupCommand = [this](int command, _GROUP_COMMAND_PARAM& p) {
            calls.push_back("group " + std::to_string(command) + " " + std::to_string(p.id));
            lastParam = p;
            p.result = groupResult;
        };
        cb.WhenCheckGrouping = [this](int devId, const _GroupInfoGui& r, std::vector<_GROUPSTATE>& states) {
            calls.push_back("check " + std::to_string(devId) + " " + r.Name);
            states.insert(states.end(), statesToGive.begin(), statesToGive.end());
            return 0;
        };
        cb.WhenGroupValue = [this](const DUID&, const ChangeGroupValueHelper&, int arg) {
            calls.push_back("value " + std::to_string(arg));
        };
    }
};

struct EditorFixture : ::testing::Test {
    CDispatchBase dispatcher;
    std::unique_ptr<Orvilla3Test1> editor = std::make_unique<Orvilla3Test1>(&dispatcher);

    void TearDown() override
    {
        editor.reset();
        SetViewScale(100.0f);
    }
};

} // namespace

TEST_F(EditorFixture, OpensWithTheSheetInItsScrollAreaAndItsPanesDocked)
{
    Orvilla3Test1& e = *editor;
    EXPECT_EQ(Orvilla3Test1::GetInstance(), &e);
    EXPECT_EQ(e.dispatch, &dispatcher);
    EXPECT_EQ(e.windowTitle(), "ZYR Orvilla V3 PreDemo");
    EXPECT_EQ(e.centralWidget(), &e.Scroller());
    EXPECT_EQ(e.Scroller().GetPane(), &e.Canvas());
    EXPECT_TRUE(e.Scroller().pane.isAncestorOf(&e.Canvas()));
    EXPECT_EQ(e.Canvas().sheetWidth, 10.0);
    EXPECT_EQ(e.Canvas().sheetHeight, 10.0);
    // Zoom 1.0: 100 pixels per metre, a canvas of the whole sheet.
    EXPECT_EQ(e.GetZoom(), 1.0);
    EXPECT_EQ(GetViewScale(), 100.0f);
    EXPECT_EQ(e.Canvas().size(), QSize(1000, 1000));
    EXPECT_EQ(e.Scroller().GetTotal(), QSize(1000, 1000));

    struct {
        QDockWidget* pane;
        const char* title;
        Qt::DockWidgetArea area;
    } panes[] = {
        {e.ItemsPane(), "Items", Qt::RightDockWidgetArea},
        {e.PropertiesPane(), "Properties", Qt::LeftDockWidgetArea},
        {e.View3DPane(), "3D View", Qt::RightDockWidgetArea},
    };
    for (const auto& p : panes) {
        ASSERT_NE(p.pane, nullptr) << p.title;
        EXPECT_EQ(p.pane->windowTitle(), p.title);
        EXPECT_EQ(e.dockWidgetArea(p.pane), p.area) << p.title;
        EXPECT_EQ(p.pane->widget()->minimumSize(), QSize(250, 200)) << p.title;
    }
    // The 3D view is a tab beside the item list.
    EXPECT_EQ(e.tabifiedDockWidgets(e.ItemsPane()), QList<QDockWidget*>{e.View3DPane()});
    // Where the display has no OpenGL the pane says so instead.
    if (C3DView::PlatformMayDraw())
        EXPECT_EQ(e.View3DPane()->widget(), &e.View3D());
    else
        EXPECT_EQ(e.View3DPane()->widget()->objectName(), "View3DUnavailable");
    EXPECT_EQ(e.ItemsPane()->widget(), &e.ItemsGrid());
    QStringList headers;
    for (int c = 0; c < e.ItemsGrid().columnCount(); ++c)
        headers << e.ItemsGrid().horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, QStringList({"Index", "ctrl", "Type", "Name"}));
    EXPECT_EQ(e.ItemsGrid().rowCount(), 0);
    // Nothing selected: the property pane shows the sheet's settings.
    EXPECT_EQ(e.PropertiesPane()->widget(), &e.PropsWindow());
    EXPECT_EQ(e.PropsWindow().Grid().rowCount(), 7);

    EXPECT_EQ(e.InfoField().width(), 150);
    EXPECT_EQ(e.InfoField().text(), "normal");
    EXPECT_TRUE(e.InfoField().alignment() & Qt::AlignRight);
    EXPECT_EQ(e.Toolbar().parent(), &e);

    editor.reset();
    EXPECT_EQ(Orvilla3Test1::GetInstance(), nullptr);
}

TEST_F(EditorFixture, TheModeFieldFollowsTheCanvasMode)
{
    auto* box = new TestBox({1, 2, 1, 2});
    editor->Canvas().Add(*box);
    editor->objects.emplace_back(box);
    editor->Canvas().SetMode(1, box);
    EXPECT_EQ(editor->InfoField().text(), "grouping");
    editor->Canvas().SetMode(0, nullptr);
    EXPECT_EQ(editor->InfoField().text(), "normal");
}

TEST_F(EditorFixture, ResultsArePresetSoAnUnboundCallbackIsRecognisable)
{
    _GroupInfoGui record;
    record.Name = "front";
    std::vector<_GROUPSTATE> states{GROUPSTATE_MEMBER};

    // Nothing bound: the pre-set -2 comes back, the output is cleared.
    EXPECT_EQ(editor->callbacks.BoundCount(), 0);
    EXPECT_EQ(editor->SendCommand(4, 12, nullptr), -2);
    EXPECT_EQ(Orvilla3Test1::ClearDeviceGroups(12), -2);
    EXPECT_EQ(Orvilla3Test1::AddToGroup(12, record, 1), -2);
    EXPECT_EQ(Orvilla3Test1::CheckGrouping(12, record, states), -2);
    EXPECT_TRUE(states.empty());
    editor->SendGroupValue(DUID{}, ChangeGroupValueHelper{}, 3); // nothing to call, nothing breaks

    RecordingMain main;
    main.Bind(editor->callbacks);
    // A bound callback that leaves the result alone still shows -2.
    main.writeCommandResult = false;
    EXPECT_EQ(editor->SendCommand(4, 12, nullptr), -2);
    main.writeCommandResult = true;
    main.commandResult = -1;
    EXPECT_EQ(editor->SendCommand(0, 13, nullptr), -1);

    EXPECT_EQ(Orvilla3Test1::ClearDeviceGroups(21), 7);
    EXPECT_EQ(Orvilla3Test1::AddToGroup(22, record, 3), 7);
    EXPECT_EQ(main.lastParam.info.Name, "front");
    EXPECT_EQ(main.lastParam.channel, 3);
    EXPECT_EQ(Orvilla3Test1::RenameGroup(23, record, "rear"), 0);
    EXPECT_EQ(main.lastParam.name, "rear");
    editor->SendGroupValue(DUID{}, ChangeGroupValueHelper{}, 5);

    // CheckGrouping: -2 while the main window reports no state, 0 with one.
    states = {GROUPSTATE_CAN_JOIN, GROUPSTATE_CAN_JOIN};
    EXPECT_EQ(Orvilla3Test1::CheckGrouping(31, record, states), -2);
    EXPECT_TRUE(states.empty());
    main.statesToGive = {GROUPSTATE_MEMBER};
    EXPECT_EQ(Orvilla3Test1::CheckGrouping(31, record, states), 0);
    EXPECT_EQ(states, std::vector<_GROUPSTATE>{GROUPSTATE_MEMBER});

    EXPECT_EQ(main.calls, (std::vector<std::string>{"command 4 12", "command 0 13", "group 5 21", "group 0 22",
                                                    "group 3 23", "value 5", "check 31 front", "check 31 front"}));
}

TEST(ViewEditorServicesTest, ServicesWithoutAnEditorReturnMinusOne)
{
    ASSERT_EQ(Orvilla3Test1::GetInstance(), nullptr);
    _GroupInfoGui record;
    std::vector<_GROUPSTATE> states{GROUPSTATE_MEMBER};
    EXPECT_EQ(Orvilla3Test1::AddToGroup(1, record, 0), -1);
    EXPECT_EQ(Orvilla3Test1::RenameGroup(1, record, "x"), -1);
    EXPECT_EQ(Orvilla3Test1::ClearDeviceGroups(1), -1);
    EXPECT_EQ(Orvilla3Test1::CheckGrouping(1, record, states), -1);
    // Also after an editor came and went.
    CDispatchBase d;
    {
        Orvilla3Test1 e(&d);
    }
    EXPECT_EQ(Orvilla3Test1::ClearDeviceGroups(1), -1);
}

TEST(ViewEditorServicesTest, FindOrAddCtrlFindsTheFirstEntryAndAppendsOnlyNewObjects)
{
    TestBox a({0, 1, 0, 1}), b({0, 1, 0, 1}), c({0, 1, 0, 1});
    Orvilla3Test1::ObjectList list{&a, &b, &a};
    const struct {
        DCtrl* object;
        int index;
        size_t size;
    } cases[] = {
        {&a, 0, 3},       // present twice: the first, nothing appended
        {&b, 1, 3},       //
        {nullptr, -1, 3}, // null: nothing appended
        {&c, 3, 4},       // new: appended
        {&c, 3, 4},       // and found next time
    };
    for (const auto& k : cases) {
        EXPECT_EQ(Orvilla3Test1::FindOrAddCtrl(list, k.object), k.index);
        EXPECT_EQ(list.size(), k.size);
    }
    EXPECT_EQ(Orvilla3Test1::FindCtrl(list, nullptr), -1);
    TestBox d({0, 1, 0, 1});
    EXPECT_EQ(Orvilla3Test1::FindCtrl(list, &d), -1);
}

TEST_F(EditorFixture, ObjectsDestroyedElsewhereAreSkippedAndTheRestGoWithTheEditor)
{
    std::vector<std::string> painted;
    QPointer<DCtrl> kept[3];
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        auto* o = new PaintingBox({float(i), float(i) + 1, 0, 1}, painted, names[i]);
        editor->Canvas().Add(*o);
        editor->objects.emplace_back(o);
        kept[i] = o;
    }
    editor->Draw3D();
    EXPECT_EQ(painted, (std::vector<std::string>{"a", "b", "c"}));

    delete kept[1].data();
    ASSERT_EQ(editor->objects.size(), 3u);
    EXPECT_TRUE(editor->objects[1].isNull());
    painted.clear();
    // The 3D view's callback draws the live ones, in list order.
    ASSERT_TRUE(editor->View3D().WhenDrawObjects);
    editor->View3D().WhenDrawObjects();
    EXPECT_EQ(painted, (std::vector<std::string>{"a", "c"}));

    editor.reset();
    EXPECT_TRUE(kept[0].isNull());
    EXPECT_TRUE(kept[2].isNull());
}

TEST_F(EditorFixture, AttachesToADispatcherOnlyOnTheGuiThreadAndFollowsNoValue)
{
    QtGuiThread gui;
    // Constructed with the dispatcher, attached to none, subscribed to nothing.
    EXPECT_EQ(editor->GetDispatcher(), nullptr);
    EXPECT_TRUE(editor->GetSubscriptions().empty());

    int offThread = 0;
    std::thread t([&] { offThread = editor->SetDispatcher(&dispatcher); });
    t.join();
    EXPECT_EQ(offThread, -1);
    EXPECT_EQ(editor->GetDispatcher(), nullptr);

    EXPECT_EQ(editor->SetDispatcher(&dispatcher), 0);
    EXPECT_EQ(editor->GetDispatcher(), &dispatcher);
    EXPECT_TRUE(editor->GetSubscriptions().empty());
    EXPECT_EQ(editor->SetDispatcher(nullptr), 0);
}

TEST_F(EditorFixture, ZoomIsHeldAboveTheFitFloor)
{
    const struct {
        int areaW, areaH;
        double level;
        float scale;
    } cases[] = {
        {600, 800, 0.5, 60.0f},  // fit floor 0.6
        {300, 500, 0.5, 50.0f},  // fit floor 0.3
        {300, 500, 8.0, 800.0f}, // 8000 x 8000 pixels
        {0, 500, 2.0, 200.0f},   // an empty area keeps the floor
    };
    for (const auto& c : cases) {
        editor->UpdateZoomFloor(c.areaW, c.areaH);
        editor->SetZoom(c.level);
        EXPECT_EQ(GetViewScale(), c.scale) << c.areaW << "x" << c.areaH << " " << c.level;
        EXPECT_EQ(editor->Canvas().scale, c.scale);
        const int side = static_cast<int>(10.0 * c.scale);
        EXPECT_EQ(editor->Canvas().size(), QSize(side, side));
        EXPECT_EQ(editor->Scroller().GetTotal(), QSize(side, side));
    }
}

TEST_F(EditorFixture, CtrlF1ToF6ZoomFromAnyWindowOfTheProgram)
{
    ASSERT_EQ(editor->ZoomShortcuts().size(), 6u);
    editor->show();
    // Another window of the program has the focus.
    QWidget other;
    other.setObjectName("OtherWindow");
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    const Qt::Key keys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6};
    for (int i = 0; i < 6; ++i) {
        QShortcut* s = editor->ZoomShortcuts()[static_cast<size_t>(i)].data();
        EXPECT_EQ(s->context(), Qt::ApplicationShortcut);
        EXPECT_EQ(s->key(), QKeySequence(Qt::CTRL | keys[i]));
    }
    editor->UpdateZoomFloor(300, 300); // fit floor 0.3: every level shows as it is
    const int order[] = {3, 0, 5, 1, 4, 2};
    for (int i : order) {
        QTest::keyClick(&other, keys[i], Qt::ControlModifier);
        EXPECT_EQ(editor->GetZoom(), Orvilla3Test1::ShortcutZooms[i]) << i;
        EXPECT_EQ(GetViewScale(), static_cast<float>(Orvilla3Test1::ShortcutZooms[i] * 100.0)) << i;
    }
    // The plain function key is no zoom.
    editor->SetZoom(1.0);
    QTest::keyClick(&other, Qt::Key_F4);
    EXPECT_EQ(editor->GetZoom(), 1.0);
}

TEST(ViewEditorShortcutTest, AnEditorInAHiddenPaneOfItsWindowStillZooms)
{
    // The editor tabbed behind another pane is not visible; its window is.
    CDispatchBase d;
    QWidget host;
    host.show();
    auto* e = new Orvilla3Test1(&d, &host);
    e->hide();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(e->GetZoom(), 2.0);
    // The editor gone, its keys go with it.
    delete e;
    EXPECT_TRUE(host.findChildren<QShortcut*>().isEmpty());
    QTest::keyClick(&other, Qt::Key_F5, Qt::ControlModifier);
    SetViewScale(100.0f);
}

TEST_F(EditorFixture, TheWheelZoomsOnlyOverTheSheet)
{
    editor->resize(900, 700);
    editor->show();
    QWidget other;
    other.resize(200, 200);
    other.show();
    editor->UpdateZoomFloor(300, 300);
    auto wheel = [](QWidget* w, int delta) {
        const QPointF at(10, 10);
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // As from the window system: an event nobody takes goes on to the parents.
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::sendEvent(w, &e);
    };
    // Elsewhere in the program: another window, the item list, the toolbar.
    for (QWidget* w : {&other, static_cast<QWidget*>(&editor->ItemsGrid()), static_cast<QWidget*>(&editor->Toolbar())})
        wheel(w, 120);
    EXPECT_EQ(GetViewScale(), 100.0f);
    EXPECT_EQ(editor->GetWheelZoom(), 0.0f);

    // Over the sheet: from the canvas's zoom, x1.5 up, back by the same step down, held to 50..800.
    const struct {
        int delta;
        float scale;
    } steps[] = {{120, 150.0f}, {120, 225.0f}, {-120, 150.0f}, {-120, 100.0f}, {-120, 100.0f / 1.5f}, {120, 100.0f}};
    for (const auto& s : steps) {
        wheel(&editor->Canvas(), s.delta);
        EXPECT_FLOAT_EQ(GetViewScale(), s.scale);
        EXPECT_FLOAT_EQ(editor->Canvas().scale, s.scale);
    }
    for (int i = 0; i < 10; ++i)
        wheel(&editor->Canvas(), 120);
    EXPECT_EQ(GetViewScale(), 800.0f);
    for (int i = 0; i < 20; ++i)
        wheel(&editor->Canvas(), -120);
    EXPECT_EQ(GetViewScale(), 50.0f);
}
