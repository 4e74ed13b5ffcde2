// The device view editor's commands: the toolbar and its zoom, the "Add",
// context and "Windows" menus, the sheet settings, the "Items" list kept in
// step with the canvas's selection, the events the main window hears, and
// drops onto the sheet.

#include "MenuText.h"
#include "ViewObjects.h"

#include "deviceview/ViewScale.h"
#include "deviceview/ui/AmpCtrl.h"
#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/DGroup.h"
#include "devices/GroupTableEntry.h"
#include "model/ObjectKey.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "deviceview/ui/PictureCodec.h"
#include "deviceview/ui/PlainDeviceCtrl.h"
#include "foundation/ui/DragOrigin.h"
#include "model/CDispatchBase.h"
#include "system/GroupCommandParam.h"

#include "TestDir.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

namespace {

CustomDeviceData Type(const std::string& name, const char* control, const std::string& speakerTyp = {},
                      const std::string& category = {}, const std::string& series = {})
{
    CustomDeviceData t;
    t.TypeName = name;
    t.ControlType = control;
    t.SpeakerTyp = speakerTyp;
    t.Category = category;
    t.Series = series;
    t.DeviceTypeId = 100 + static_cast<int>(name.size());
    t.LogicDimension.cx = 0.6;
    t.LogicDimension.cy = 0.3;
    return t;
}

// The main window's side: device records and types, the calls it hears.
struct FakeMain {
    std::vector<CustomDeviceData> types;
    std::map<int, DeviceInfo> devices;
    std::map<int, std::vector<int>> related;
    std::vector<std::string> calls;
    int nextId = 500;
    bool refuseGroups = false;

    void Bind(Orvilla3Test1& e)
    {
        ViewEditorCallbacks& cb = e.callbacks;
        cb.WhenCommand = [this](int command, int devId, void* data, int* result) {
            calls.push_back("command " + std::to_string(command) + " " + std::to_string(devId));
            *result = 0;
            switch (command) {
            case 0:
                if (!devices.count(devId)) {
                    *result = -1;
                    return;
                }
                *static_cast<DeviceInfo*>(data) = devices[devId];
                return;
            case 1:
                *static_cast<std::vector<CustomDeviceData>*>(data) = types;
                return;
            case 3:
                *static_cast<std::vector<int>*>(data) = related[devId];
                return;
            case 4:
                if (!devices.count(devId)) {
                    *static_cast<int*>(data) = 12;
                    *result = -1;
                    return;
                }
                *static_cast<int*>(data) = devices[devId].Errors; // the test's flag word
                return;
            case 6:
                static_cast<QMenu*>(data)->addAction("Show Info");
                return;
            default:
                return;
            }
        };
        cb.WhenSelectDevice = [this](int devId, bool keep) {
            calls.push_back("select " + std::to_string(devId) + " " + std::to_string(keep ? 1 : 0));
        };
        cb.WhenSelectGroup = [this](int id, bool) { calls.push_back("selectgroup " + std::to_string(id)); };
        cb.WhenOpenMerger = [this](int id) { calls.push_back("merger " + std::to_string(id)); };
        cb.WhenShowManager = [this](int id, int pane) {
            calls.push_back("manager " + std::to_string(id) + " " + std::to_string(pane));
        };
        cb.WhenRebuild = [this] { calls.push_back("rebuild"); };
        cb.WhenAddEntry = [this](NewBar_Group& entry) {
            if (!entry.typeName.empty()) {
                entry.devId = nextId++;
                entry.name = "New " + entry.typeName;
                calls.push_back("add " + entry.typeName);
                return;
            }
            // A group: one of the system keeps its id; a new one gets an id,
            // a name when it has none, and a uid when it brings none.
            calls.push_back("add group " + std::to_string(entry.typeId) + " " + entry.text);
            if (refuseGroups)
                return;
            if (entry.devId == -1)
                entry.devId = nextId++;
            if (entry.name.empty())
                entry.name = "GROUP_" + std::to_string(entry.devId);
            if (entry.uid[0] == -1) {
                DUID made;
                DUID::Make(&made, "G1CH");
                for (int i = 0; i < 4; ++i)
                    entry.uid[static_cast<std::size_t>(i)] = made.Word(i);
            }
            entry.uid[4] = entry.devId;
        };
        cb.WhenGroupCommand = [this](int command, _GROUP_COMMAND_PARAM& p) {
            calls.push_back("group " + std::to_string(command) + " " + std::to_string(p.id));
            p.result = 0;
        };
    }
    DeviceInfo& Device(int id, const std::string& type, const std::string& name, int flags = 0)
    {
        DeviceInfo& d = devices[id];
        d.DevId = id;
        d.DevName = type;
        d.UserName = name;
        d.Errors = flags;
        return d;
    }
};

struct Commands : ::testing::Test {
    CDispatchBase dispatcher;
    std::unique_ptr<Orvilla3Test1> editor = std::make_unique<Orvilla3Test1>(&dispatcher);
    FakeMain main;

    void SetUp() override { main.Bind(*editor); }
    void TearDown() override
    {
        editor.reset();
        SetViewScale(100.0f);
    }
    DCtrl* Object(int i) { return editor->objects.at(static_cast<std::size_t>(i)); }
    // Items of a menu by text; null when missing.
    static QAction* Entry(QMenu& m, const QString& text)
    {
        for (QAction* a : m.actions())
            if (ShownText(a->text()) == text)
                return a;
        return nullptr;
    }
    static QStringList Texts(QMenu& m)
    {
        QStringList out;
        for (QAction* a : m.actions())
            if (!a->isSeparator())
                out << ShownText(a->text());
        return out;
    }
    TestBox* AddBox(LogicalRect r, int devId = -1)
    {
        auto* b = new TestBox(r);
        b->devId = devId;
        editor->AddObject(b);
        return b;
    }
};

} // namespace

TEST_F(Commands, TheToolbarZoomsImportsAndOpensItsMenusWithTheViewsOwnImages)
{
    const QStringList expected{"Tiny", "Small", "Normal", "Large", "VeryLarge", "Extreme",
                               "Import from System", "Add", "Windows"};
    QStringList texts;
    for (QAction* a : editor->Toolbar().actions()) {
        texts << a->text();
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    }
    EXPECT_EQ(texts, expected);

    editor->ToolbarAction("Extreme")->trigger();
    EXPECT_EQ(GetViewScale(), 800.0f);
    EXPECT_EQ(editor->Canvas().size(), QSize(8000, 8000));

    // The fit floor of the scroll area holds the smallest zoom.
    editor->UpdateZoomFloor(600, 800);
    editor->ToolbarAction("Tiny")->trigger();
    EXPECT_EQ(GetViewScale(), 60.0f);
    editor->UpdateZoomFloor(300, 500);
    editor->ToolbarAction("Tiny")->trigger();
    EXPECT_EQ(GetViewScale(), 50.0f);

    // The wheel keeps its own value: 100 -> 150, the toolbar's Tiny, then 225.
    editor->ToolbarAction("Normal")->trigger();
    editor->ZoomWheel(120);
    EXPECT_EQ(GetViewScale(), 150.0f);
    editor->ToolbarAction("Tiny")->trigger();
    EXPECT_EQ(GetViewScale(), 50.0f);
    editor->ZoomWheel(120);
    EXPECT_EQ(GetViewScale(), 225.0f);

    editor->ToolbarAction("Import from System")->trigger();
    EXPECT_EQ(main.calls.back(), "rebuild");

    // The menus are filled as they open.
    QMenu* add = editor->ToolbarAction("Add")->menu();
    ASSERT_NE(add, nullptr);
    emit add->aboutToShow();
    EXPECT_NE(Entry(*add, "Add Speaker"), nullptr);
    QMenu* windows = editor->ToolbarAction("Windows")->menu();
    ASSERT_NE(windows, nullptr);
    emit windows->aboutToShow();
    QAction* panes = Entry(*windows, "Windows");
    ASSERT_NE(panes, nullptr);
    ASSERT_NE(panes->menu(), nullptr);
    EXPECT_EQ(Texts(*panes->menu()), (QStringList{"Items", "Properties", "3D View"}));
    EXPECT_NE(Entry(*windows, "select all"), nullptr);
}

TEST_F(Commands, TheAddMenuListsTheDeviceTypesAndAddsAtThePoint)
{
    main.types = {Type("Box A", "T_Selfpowered", "Top", "LineArray", "S1"),
                  Type("Amp B", "T_Amp", "", "Amps", "S1"), Type("Ctl C", "T_Controller", "Top", "", "S2"),
                  Type("Odd D", "unkown", "Sub", "LineArray", "S2")};
    QMenu menu;
    editor->FillAddMenu(menu, QPoint(150, 250));
    EXPECT_EQ(Texts(menu), (QStringList{"Add Speaker", "Add Speaker by type", "Add Controller/Amps", "Add Group",
                                        "Add Primitives", "select all", "select none", "copy", "paste",
                                        "remove"}));
    EXPECT_EQ(Texts(*Entry(menu, "Add Speaker")->menu()), QStringList{"Box A"});
    EXPECT_EQ(Texts(*Entry(menu, "Add Controller/Amps")->menu()), (QStringList{"Amp B", "Ctl C"}));
    QMenu* byType = Entry(menu, "Add Speaker by type")->menu();
    EXPECT_EQ(Texts(*byType), (QStringList{"Add Devices by SpeakerType", "Add Devices by Categories",
                                           "Add Devices by Series"}));
    QMenu* speakerTypes = Entry(*byType, "Add Devices by SpeakerType")->menu();
    EXPECT_EQ(Texts(*speakerTypes), (QStringList{"Top", "not set", "Sub"}));
    EXPECT_EQ(Texts(*Entry(*speakerTypes, "Top")->menu()), (QStringList{"Box A", "Ctl C"}));
    EXPECT_EQ(editor->speakerTypes, (std::vector<std::string>{"Top", "", "Sub"}));
    EXPECT_EQ(editor->series, (std::vector<std::string>{"S1", "S2"}));

    // Adding: the main window makes the device, the object stands at the point.
    Entry(*Entry(menu, "Add Speaker")->menu(), "Box A")->trigger();
    ASSERT_EQ(editor->objects.size(), 1u);
    DCtrl* box = Object(0);
    EXPECT_EQ(main.calls.back(), "add Box A");
    EXPECT_EQ(box->GetDevId(), 500);
    EXPECT_FLOAT_EQ(box->logicalRect.left, 1.5f);
    EXPECT_FLOAT_EQ(box->logicalRect.top, 2.5f);
    EXPECT_FLOAT_EQ(box->logicalRect.Width(), 0.6f);
    EXPECT_EQ(box->GetCtrlName(), "New Box A");
    // An amplifier is a rack's width by whole rack units (0.3 m: 7 units).
    Entry(*Entry(menu, "Add Controller/Amps")->menu(), "Amp B")->trigger();
    EXPECT_FLOAT_EQ(Object(1)->logicalRect.Width(), 0.4826f);
    EXPECT_NEAR(Object(1)->logicalRect.Height(), 0.31115f, 1e-5);

    QMenu* primitives = Entry(menu, "Add Primitives")->menu();
    Entry(*primitives, "Add Text")->trigger();
    Entry(*primitives, "Add Bitmap")->trigger();
    ASSERT_EQ(editor->objects.size(), 4u);
    EXPECT_EQ(Object(2)->GetTypeKeyword(), "TextCtrl");
    EXPECT_EQ(Object(3)->GetTypeKeyword(), "BitmapCtrl");
    EXPECT_FLOAT_EQ(Object(3)->logicalRect.left, 1.5f);
    EXPECT_EQ(editor->ItemsGrid().rowCount(), 4);
}

TEST_F(Commands, WithoutDeviceTypesTheTypeMenusAreEmpty)
{
    QMenu menu;
    editor->FillAddMenu(menu, QPoint(0, 0));
    EXPECT_TRUE(Texts(*Entry(menu, "Add Speaker by type")->menu()).isEmpty());
    EXPECT_TRUE(Texts(*Entry(menu, "Add Speaker")->menu()).isEmpty());
    // An index outside the records adds nothing.
    editor->AddNewDeviceControlCB(QPoint(0, 0), 0);
    EXPECT_TRUE(editor->objects.empty());
}

TEST_F(Commands, TheContextMenuOffersObjectEntriesAndArrangesSelections)
{
    main.Device(7, "Amp B", "Seven");
    TestBox* a = AddBox({1, 1.5f, 1, 2}, 7);
    TestBox* b = AddBox({3, 3.5f, 4, 5});
    {
        QMenu sheet;
        editor->ContextMenu(&sheet, nullptr);
        EXPECT_EQ(Texts(sheet), (QStringList{"select all", "select none", "copy", "paste", "remove"}));
    }
    QMenu onObject;
    editor->ContextMenu(&onObject, a);
    EXPECT_EQ(Texts(onObject), (QStringList{"select all", "select none", "copy", "paste", "remove", "device view",
                                            "rebuild hierarchi", "Device Menu"}));
    // The main window fills the device's own menu.
    EXPECT_EQ(Texts(*Entry(onObject, "Device Menu")->menu()), QStringList{"Show Info"});
    EXPECT_EQ(Texts(*Entry(onObject, "rebuild hierarchi")->menu()),
              (QStringList{"Top => Down", "Bottom => Up", "Left => Right", "Right => Left"}));
    Entry(onObject, "device view")->trigger();
    EXPECT_EQ(main.calls.back(), "manager 7 1");

    Entry(onObject, "select all")->trigger();
    EXPECT_EQ(editor->Canvas().selection.size(), 2u);
    QMenu several;
    editor->ContextMenu(&several, nullptr);
    ASSERT_NE(Entry(several, "Arrange Vertical"), nullptr);
    ASSERT_NE(Entry(several, "Arrange Horizontal"), nullptr);
    Entry(several, "Arrange Vertical")->trigger();
    EXPECT_FLOAT_EQ(b->logicalRect.left, 1.0f);
    EXPECT_FLOAT_EQ(b->logicalRect.top, 2.0f);
    Entry(several, "select none")->trigger();
    EXPECT_TRUE(editor->Canvas().selection.empty());
}

TEST_F(Commands, ArrangingSideBySideKeepsTheLeftmostAndLinesTheRestUp)
{
    std::vector<TestBox*> boxes;
    for (float left : {3.0f, 1.0f, 6.0f, 2.0f})
        boxes.push_back(AddBox({left, left + 0.5f, left, left + 1}));
    DParentCtrl::Selection all(boxes.begin(), boxes.end());
    editor->Arrange(&all, 1);
    EXPECT_FLOAT_EQ(boxes[1]->logicalRect.left, 1.0f);
    EXPECT_FLOAT_EQ(boxes[3]->logicalRect.left, 1.5f);
    EXPECT_FLOAT_EQ(boxes[0]->logicalRect.left, 2.0f);
    EXPECT_FLOAT_EQ(boxes[2]->logicalRect.left, 2.5f);
    for (TestBox* b : boxes)
        EXPECT_FLOAT_EQ(b->logicalRect.top, 1.0f);
}

TEST_F(Commands, RebuildHierarchyStacksTheRelatedDevicesAndSkipsOnesWithoutAnObject)
{
    TestBox* head = AddBox({1, 2, 1, 1.5f}, 10);
    TestBox* second = AddBox({5, 6, 5, 5.25f}, 12);
    TestBox* third = AddBox({7, 8, 7, 7.5f}, 13);
    main.related[10] = {11, 12, 13}; // 11 has no object
    QMenu menu;
    editor->ContextMenu(&menu, head);
    Entry(*Entry(menu, "rebuild hierarchi")->menu(), "Top => Down")->trigger();
    // 11 moves the position by one step and ends the steps: 12 lands where 11 would have.
    EXPECT_FLOAT_EQ(second->logicalRect.left, 1.0f);
    EXPECT_FLOAT_EQ(second->logicalRect.top, 1.5f);
    EXPECT_FLOAT_EQ(third->logicalRect.top, 1.75f);
    EXPECT_FLOAT_EQ(third->logicalRect.left, 1.0f);
}

TEST_F(Commands, RebuildingFollowsEachRelatedDeviceOnce)
{
    // Devices without a type record get no object, so only the devices met
    // before can stop the walk through devices that name each other.
    main.types = {Type("Amp B", "T_Amp")};
    struct Case {
        const char* what;
        std::vector<std::tuple<int, std::string, std::vector<int>>> devices; // id, type, related
        int start;
        std::vector<int> placed;
        int fetched; // related records asked for (command 0)
    } cases[] = {
        {"two without records naming each other", {{20, "Unknown", {21}}, {21, "Unknown", {20}}}, 20, {}, 1},
        {"one naming only itself", {{30, "Amp B", {30}}}, 30, {30}, 0},
        {"a ring of three", {{40, "Amp B", {41}}, {41, "Unknown", {42}}, {42, "Amp B", {40, 41}}}, 40, {40, 42}, 2},
    };
    for (const Case& c : cases) {
        editor = std::make_unique<Orvilla3Test1>(&dispatcher);
        main = FakeMain{};
        main.types = {Type("Amp B", "T_Amp")};
        main.Bind(*editor);
        for (const auto& [id, type, related] : c.devices) {
            main.Device(id, type, "D" + std::to_string(id));
            main.related[id] = related;
        }
        editor->RebuildGroups(QPoint(0, 0), main.devices[c.start]);
        std::vector<int> placed;
        for (const auto& o : editor->objects)
            if (o)
                placed.push_back(o->GetDevId());
        EXPECT_EQ(placed, c.placed) << c.what;
        const auto fetched = std::count_if(main.calls.begin(), main.calls.end(), [](const std::string& call) {
            return call.rfind("command 0 ", 0) == 0;
        });
        EXPECT_EQ(fetched, c.fetched) << c.what;
    }
}

TEST_F(Commands, SheetOperationsSetAndReadTheSheet)
{
    editor->OnSheetCommand(1, 0, 12.5, nullptr);
    editor->OnSheetCommand(3, 0, 4.0, nullptr);
    double w = 0, h = 0;
    editor->OnSheetCommand(2, 0, 0, &w);
    editor->OnSheetCommand(4, 0, 0, &h);
    EXPECT_EQ(w, 12.5);
    EXPECT_EQ(h, 4.0);
    EXPECT_EQ(editor->Canvas().size(), QSize(1250, 400));

    editor->OnSheetCommand(5, 0, 0, nullptr);
    int grid = -1;
    editor->OnSheetCommand(6, 0, 0, &grid);
    EXPECT_EQ(grid, 0);
    QColor c(10, 20, 30), out;
    editor->OnSheetCommand(7, 0, 0, &c);
    editor->OnSheetCommand(8, 0, 0, &out);
    EXPECT_EQ(out, c);
    QColor back(40, 50, 60);
    editor->OnSheetCommand(9, 0, 0, &back);
    editor->OnSheetCommand(10, 0, 0, &out);
    EXPECT_EQ(out, back);
    float step = 0;
    editor->OnSheetCommand(11, 0, 0.25, nullptr);
    editor->OnSheetCommand(12, 0, 0, &step);
    EXPECT_FLOAT_EQ(step, 0.25f);
    editor->OnSheetCommand(13, 0, 0.5, nullptr);
    editor->OnSheetCommand(14, 0, 0, &step);
    EXPECT_FLOAT_EQ(step, 0.5f);

    // 15 and 16 change nothing; a get without a place writes nothing.
    const DParentCtrl& s = editor->Canvas();
    const auto before = std::make_tuple(s.sheetWidth, s.sheetHeight, s.showGrid, s.gridColor, s.backColor, s.gridX,
                                        s.gridY);
    for (int op : {15, 16, 2, 8, 0, 19, -1})
        editor->OnSheetCommand(op, 3, 7.0, nullptr);
    EXPECT_EQ(before, std::make_tuple(s.sheetWidth, s.sheetHeight, s.showGrid, s.gridColor, s.backColor, s.gridX,
                                      s.gridY));
    EXPECT_TRUE(main.calls.empty());

    // 18 opens the connection editor now, 17 the merge dialog after the event.
    editor->OnSheetCommand(18, 42, 0, nullptr);
    EXPECT_EQ(main.calls, std::vector<std::string>{"command 5 42"});
    editor->OnSheetCommand(17, 43, 0, nullptr);
    EXPECT_EQ(main.calls.size(), 1u);
    QApplication::processEvents();
    EXPECT_EQ(main.calls.back(), "merger 43");
}

TEST_F(Commands, TheItemsListAndTheCanvasShareOneSelection)
{
    TestBox* a = AddBox({1, 2, 1, 2}, 21);
    TestBox* b = AddBox({3, 4, 3, 4}, 22);
    CaptionedBox* c = new CaptionedBox({5, 6, 5, 6});
    editor->AddObject(c);
    editor->RefreshItems();
    // The caption follows its box and has no row.
    QTableWidget& grid = editor->ItemsGrid();
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.item(0, 0)->text(), "1");
    EXPECT_EQ(grid.item(2, 2)->text(), "TestBox");

    // Canvas -> list, and the main window hears of the user's choice.
    const DParentCtrl::Selection one{a};
    editor->Canvas().SelectObjects(&one);
    EXPECT_EQ(main.calls.back(), "select 21 1");
    EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(0));
    const DParentCtrl::Selection two{a, b};
    editor->Canvas().SelectObjects(&two);
    EXPECT_EQ(main.calls.back(), "select -1 1");
    EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 2);

    // List -> canvas, silently.
    main.calls.clear();
    grid.clearSelection();
    grid.selectRow(2);
    ASSERT_EQ(editor->Canvas().selection.size(), 1u);
    EXPECT_EQ(editor->Canvas().selection[0], c);
    grid.setSelectionMode(QAbstractItemView::MultiSelection);
    grid.selectRow(1);
    EXPECT_EQ(editor->Canvas().selection.size(), 2u);
    EXPECT_TRUE(main.calls.empty());
    EXPECT_EQ(editor->Canvas().selection, (DParentCtrl::Selection{b, c}));
    // The main window's choice comes back silently and shows in the list.
    editor->UpdateFromMap({21, 999});
    EXPECT_EQ(editor->Canvas().selection, DParentCtrl::Selection{a});
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(0));
    EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(main.calls.empty());
}

TEST_F(Commands, DevicesAndGroupsAreDroppedOnlyFromThisProgram)
{
    main.types = {Type("Amp B", "T_Amp")};
    main.Device(31, "Amp B", "Thirty-one");
    int accepted = 0;
    editor->callbacks.WhenAcceptDevice = [&](const std::vector<int>& present, const QMimeData& clip, DeviceInfo& info,
                                             int& kind) {
        ++accepted;
        if (!clip.hasFormat("dragphysdevice"))
            return;
        const int id = clip.data("dragphysdevice").toInt();
        info = main.devices[id];
        kind = std::find(present.begin(), present.end(), id) == present.end() ? 2 : 0;
    };
    int groupAsked = 0;
    editor->callbacks.WhenAcceptGroup = [&](const std::vector<int>&, const QMimeData& clip, GroupInfo& info,
                                            int& kind) {
        ++groupAsked;
        if (!clip.hasFormat("draggroup"))
            return;
        info.groupid = clip.data("draggroup").toInt();
        info.UserName = "Stage left";
        kind = 1;
    };
    auto drop = [&](QMimeData* clip, QPoint at) {
        editor->Canvas().resize(1000, 1000);
        // As the user's drag arrives: it enters the sheet, then drops.
        QDragEnterEvent enter(at, Qt::CopyAction, clip, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor->Canvas(), &enter);
        QDropEvent e(QPointF(at), Qt::CopyAction, clip, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor->Canvas(), &e);
        const bool taken = e.isAccepted();
        delete clip;
        return taken;
    };
    auto device = [](int id, bool own) {
        auto* clip = new QMimeData;
        clip->setData("dragphysdevice", QByteArray::number(id));
        if (own)
            DragOrigin::Mark(*clip);
        return clip;
    };
    // From another program: its id names nothing here.
    EXPECT_FALSE(drop(device(31, false), QPoint(200, 300)));
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(editor->objects.empty());

    EXPECT_TRUE(drop(device(31, true), QPoint(200, 300)));
    ASSERT_EQ(editor->objects.size(), 1u);
    EXPECT_EQ(Object(0)->GetDevId(), 31);
    EXPECT_FLOAT_EQ(Object(0)->logicalRect.left, 2.0f);
    EXPECT_FLOAT_EQ(Object(0)->logicalRect.top, 3.0f);
    EXPECT_EQ(Object(0)->GetCtrlName(), "Thirty-one");
    // Its group table was asked for and settled.
    EXPECT_NE(std::find(main.calls.begin(), main.calls.end(), "group 6 31"), main.calls.end());
    EXPECT_NE(std::find(main.calls.begin(), main.calls.end(), "group 4 31"), main.calls.end());

    // Once placed, the device is refused.
    EXPECT_FALSE(drop(device(31, true), QPoint(500, 500)));
    EXPECT_EQ(editor->objects.size(), 1u);

    auto* group = new QMimeData;
    group->setData("draggroup", "77");
    DragOrigin::Mark(*group);
    EXPECT_TRUE(drop(group, QPoint(100, 100)));
    ASSERT_EQ(editor->objects.size(), 2u);
    EXPECT_EQ(Object(1)->GetDevId(), 77);
    EXPECT_EQ(Object(1)->GetTypeKeyword(), "GroupCtrl");
    EXPECT_GE(groupAsked, 1);
    // A click on it selects the group in the main window.
    editor->OnObjectEvent(*Object(1), DCtrl::EV_FRAME_CLICK);
    EXPECT_EQ(main.calls.back(), "selectgroup 77");
}

TEST_F(Commands, AnAmplifierDraggedOverItsOwnSheetStaysAndOneFromElsewhereJoinsIt)
{
    editor->Canvas().resize(1000, 1000);
    auto* amp = new AmpCtrl(&dispatcher, QImage(), 0);
    amp->SetDevId(41);
    amp->MoveX(1.0f, 0.5f);
    amp->MoveY(1.0f, 0.2f);
    editor->AddObject(amp);
    auto drop = [&](QPoint at) {
        const std::unique_ptr<QMimeData> clip = amp->DragData();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, clip.get(), Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(&editor->Canvas(), &enter);
        QDropEvent e(QPointF(at), Qt::CopyAction | Qt::MoveAction, clip.get(), Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(&editor->Canvas(), &e);
        return e.isAccepted();
    };
    EXPECT_FALSE(drop(QPoint(400, 300)));
    EXPECT_FLOAT_EQ(amp->logicalRect.left, 1.0f);
    EXPECT_EQ(editor->objects.size(), 1u);

    // Taken off the sheet (held by another window), it is adopted where it falls.
    QWidget elsewhere;
    amp->setParent(&elsewhere);
    editor->RefreshItems();
    ASSERT_EQ(editor->ItemsGrid().rowCount(), 0);
    EXPECT_TRUE(drop(QPoint(400, 300)));
    EXPECT_EQ(amp->parentWidget(), &editor->Canvas());
    EXPECT_FLOAT_EQ(amp->logicalRect.left, 4.0f);
    EXPECT_FLOAT_EQ(amp->logicalRect.top, 3.0f);
    EXPECT_EQ(editor->objects.size(), 1u);
    EXPECT_EQ(editor->ItemsGrid().rowCount(), 1);
}

TEST_F(Commands, PicturesAndStoredViewsAreDroppedAtThePoint)
{
    auto drop = [&](QMimeData* clip, QPoint at) {
        editor->Canvas().resize(1000, 1000);
        // As the user's drag arrives: it enters the sheet, then drops.
        QDragEnterEvent enter(at, Qt::CopyAction, clip, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor->Canvas(), &enter);
        QDropEvent e(QPointF(at), Qt::CopyAction, clip, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor->Canvas(), &e);
        delete clip;
        return e.isAccepted();
    };
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    auto* data = new QMimeData;
    data->setImageData(img);
    EXPECT_TRUE(drop(data, QPoint(100, 50)));
    ASSERT_EQ(editor->objects.size(), 1u);
    auto* pic = qobject_cast<BildCtrl*>(Object(0));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->picture.size(), QSize(30, 20));
    EXPECT_FLOAT_EQ(pic->logicalRect.left, 1.0f);

    const std::filesystem::path dir = FreshTestDir("drops");
    const std::filesystem::path png = dir / "plan.png";
    ASSERT_TRUE(img.save(QString::fromStdString(png.string()), "PNG"));
    const std::filesystem::path view = dir / "view.xml";
    std::ofstream(view) << "<GUI-Objects><TextCtrl><Name>FOH</Name><ScreenSizeV cx=\"2\" cy=\"0.5\"/>"
                           "<PosV x=\"1\" y=\"1\"/></TextCtrl></GUI-Objects>";
    const std::filesystem::path junk = dir / "junk.txt";
    std::ofstream(junk) << "neither a picture nor a view";
    const std::filesystem::path other = dir / "other.xml";
    std::ofstream(other) << "<root><TextCtrl/></root>";
    auto file = [](const std::filesystem::path& p) {
        auto* clip = new QMimeData;
        clip->setUrls({QUrl::fromLocalFile(QString::fromStdString(p.string()))});
        return clip;
    };
    EXPECT_TRUE(drop(file(png), QPoint(300, 400)));
    ASSERT_EQ(editor->objects.size(), 2u);
    EXPECT_FLOAT_EQ(Object(1)->logicalRect.left, 3.0f);
    EXPECT_FLOAT_EQ(Object(1)->logicalRect.top, 4.0f);

    EXPECT_TRUE(drop(file(view), QPoint(200, 100)));
    ASSERT_EQ(editor->objects.size(), 3u);
    EXPECT_EQ(Object(2)->GetTypeKeyword(), "TextCtrl");
    EXPECT_FLOAT_EQ(Object(2)->logicalRect.left, 3.0f); // 1 m stored, moved by 2 m
    EXPECT_FLOAT_EQ(Object(2)->logicalRect.top, 2.0f);

    for (const auto& p : {junk, other, dir / "missing.png"})
        EXPECT_FALSE(drop(file(p), QPoint(10, 10))) << p;
    EXPECT_EQ(editor->objects.size(), 3u);
    EXPECT_EQ(editor->ItemsGrid().rowCount(), 3);
}

// ---- Group objects ---------------------------------------------------------------------------------

namespace {

struct Groups : Commands {
    void SetUp() override
    {
        Commands::SetUp();
        SetGroupTemplate(_GroupInfoGui{});
        // The objects of the groups the fake main window makes (ids from 500).
        for (int id = 500; id < 520; ++id) {
            ObjectList* list = dispatcher.AddDevice(static_cast<std::uint32_t>(id));
            for (int sid : {2, 6, 11}) {
                auto o = std::make_unique<ObjectT<int>>(62003, static_cast<std::uint16_t>(sid));
                o->flags = OF_READABLE | OF_WRITEABLE;
                list->AddObject(ObjectKey::Make(62003, static_cast<std::uint16_t>(sid)), std::move(o));
            }
        }
    }
    DGroup* Group(int i) { return qobject_cast<DGroup*>(Object(i)); }
    int Value(int id, int sid)
    {
        std::vector<int> v;
        if (!dispatcher.GetValues<int>(static_cast<std::uint32_t>(id), ObjectKey::Make(62003, static_cast<std::uint16_t>(sid)), v) ||
            v.empty())
            return INT_MIN;
        return v[0];
    }
    // The last add request the main window heard.
    std::string LastAdd() const
    {
        for (auto it = main.calls.rbegin(); it != main.calls.rend(); ++it)
            if (it->rfind("add", 0) == 0)
                return *it;
        return {};
    }
    int Live() const
    {
        return static_cast<int>(std::count_if(editor->objects.begin(), editor->objects.end(),
                                              [](const QPointer<DCtrl>& p) { return !p.isNull(); }));
    }
};

} // namespace

TEST_F(Groups, NewGroupsAreMadeByTheMainWindowAndPlacedAtThePoint)
{
    struct Case {
        const char* what;
        std::function<DCtrl*(Orvilla3Test1&)> add;
        std::string call;
        int channels;
        float width, height;
        std::string typeName;
        int typeId;
        int reset; // (62003, 6) afterwards
    } cases[] = {
        {"one channel", [](Orvilla3Test1& e) { return e.AddGroup1CH(QPointF(1.0, 2.0), -1); }, "add group 1102 ", 1,
         0.22f, 1.0f, "Group1CH", 1102, 0},
        {"four channels", [](Orvilla3Test1& e) { return e.AddGroup4CH(QPointF(1.0, 2.0), -1); }, "add group 1101 ", 4,
         0.9f, 1.0f, "", 1101, 0},
        {"default", [](Orvilla3Test1& e) { return e.AddDefaultGroup(QPointF(1.0, 2.0), -1); },
         "add group 1103 Group1CH", 1, 0.4f, 0.6f, "Group1CH", 1103, 5},
    };
    std::vector<DUID> uids;
    for (const Case& c : cases) {
        const int id = main.nextId;
        auto* g = qobject_cast<DGroup*>(c.add(*editor));
        ASSERT_NE(g, nullptr) << c.what;
        EXPECT_EQ(LastAdd(), c.call) << c.what;
        EXPECT_EQ(editor->objects.back().data(), g) << c.what;
        EXPECT_EQ(g->GetDevId(), id) << c.what;
        EXPECT_EQ(g->ChannelCount(), c.channels) << c.what;
        EXPECT_FLOAT_EQ(g->logicalRect.left, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(g->logicalRect.top, 2.0f) << c.what;
        EXPECT_FLOAT_EQ(g->logicalRect.Width(), c.width) << c.what;
        EXPECT_FLOAT_EQ(g->logicalRect.Height(), c.height) << c.what;
        EXPECT_EQ(g->Record().TypeName, c.typeName) << c.what;
        EXPECT_EQ(g->Record().TypeId, c.typeId) << c.what;
        EXPECT_EQ(g->GetCtrlName().toStdString(), "GROUP_" + std::to_string(id)) << c.what;
        EXPECT_TRUE(g->Record().uid.IsValid()) << c.what;
        EXPECT_GE(GetGroupRegistry().FindUid(g->Record().uid), 0) << c.what;
        for (const DUID& other : uids)
            EXPECT_FALSE(other == g->Record().uid) << c.what;
        uids.push_back(g->Record().uid);
        EXPECT_EQ(Value(id, 6), c.reset) << c.what;
    }
    // From the "Add" menu, at the point clicked.
    QMenu menu;
    editor->FillAddMenu(menu, QPoint(150, 250));
    QAction* entry = Entry(*Entry(menu, "Add Group")->menu(), "Add DefaultGroup");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    EXPECT_FLOAT_EQ(editor->objects.back()->logicalRect.left, 1.5f);
    EXPECT_FLOAT_EQ(editor->objects.back()->logicalRect.top, 2.5f);
    EXPECT_EQ(editor->objects.back()->GetTypeKeyword(), "GroupCtrl");
    // A group the main window does not make: the object stays without one,
    // and nothing is reset.
    main.refuseGroups = true;
    DCtrl* lone = editor->AddDefaultGroup(QPointF(0, 0), -1);
    EXPECT_EQ(lone->GetDevId(), -1);
}

TEST_F(Groups, AStoredGroupIsAddedOnceAtItsPlaceWithItsValues)
{
    GroupTableEntry stored;
    ASSERT_EQ(DUID::Make(&stored.id, "G1CH"), 0);
    stored.name = "Stage";
    stored.gui = {500 | (1000 << 16), 2, 0, 0};
    stored.SetFormat(1, 5);
    stored.V0 = 1; // muted
    editor->AddGroupControl(stored);
    ASSERT_EQ(editor->objects.size(), 1u);
    DGroup* g = Group(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(LastAdd(), "add group 1103 Group1CH");
    EXPECT_EQ(g->GetDevId(), 500);
    EXPECT_TRUE(g->Record().uid == stored.id);
    EXPECT_EQ(g->GetCtrlName(), "Stage");
    EXPECT_FLOAT_EQ(g->logicalRect.left, 0.5f);
    EXPECT_FLOAT_EQ(g->logicalRect.top, 1.0f);
    EXPECT_FLOAT_EQ(g->logicalRect.Width(), 0.4f);
    EXPECT_FLOAT_EQ(g->logicalRect.Height(), 0.6f);
    EXPECT_TRUE(g->IsShowName());
    EXPECT_EQ(Value(500, 11), 1);
    // Its uid is in the table now: a second device's entry adds nothing.
    main.calls.clear();
    editor->AddGroupControl(stored);
    EXPECT_EQ(editor->objects.size(), 1u);
    EXPECT_EQ(LastAdd(), "");
}

TEST_F(Groups, ARebuildPlacesOneOrFourChannelObjectsByKind)
{
    struct Case {
        int kind;
        int channels; // 0: nothing added
    } cases[] = {{1, 1}, {2, 4}, {4, 4}, {3, 0}, {0, 0}};
    for (const Case& c : cases) {
        editor = std::make_unique<Orvilla3Test1>(&dispatcher);
        main.Bind(*editor);
        GroupInfo group;
        group.groupid = 77; // a group of the system: the main window keeps it
        editor->OnConnCtrl(QPoint(200, 100), group, c.kind);
        if (!c.channels) {
            EXPECT_TRUE(editor->objects.empty()) << c.kind;
            continue;
        }
        ASSERT_EQ(editor->objects.size(), 1u) << c.kind;
        EXPECT_EQ(Group(0)->ChannelCount(), c.channels) << c.kind;
        EXPECT_EQ(Group(0)->GetDevId(), 77) << c.kind;
        EXPECT_FLOAT_EQ(Group(0)->logicalRect.left, 2.0f) << c.kind;
        EXPECT_FLOAT_EQ(Group(0)->logicalRect.top, 1.0f) << c.kind;
    }
}

TEST_F(Groups, CopyingTakesOnlyGroupsAndEachPasteMakesANewGroup)
{
    DCtrl* source = editor->AddDefaultGroup(QPointF(1, 1), -1);
    TestBox* a = AddBox({3, 4, 3, 4}, 31);
    TestBox* b = AddBox({5, 6, 5, 6}, 32);
    const DUID sourceUid = Group(0)->Record().uid;
    DParentCtrl::Selection chosen{QPointer<DCtrl>(a), QPointer<DCtrl>(source), QPointer<DCtrl>(b)};
    editor->Canvas().SetSelection(&chosen);
    QMenu menu;
    editor->ContextMenu(&menu, source);
    Entry(menu, "copy")->trigger();
    ASSERT_EQ(editor->clipboard.size(), 1u);
    EXPECT_EQ(editor->clipboard[0].data(), source);

    std::vector<int> ids{source->GetDevId()};
    std::vector<DUID> uids{sourceUid};
    for (int round = 0; round < 2; ++round) {
        const std::size_t before = editor->objects.size();
        Entry(menu, "paste")->trigger();
        ASSERT_EQ(editor->objects.size(), before + 1) << round;
        auto* copy = qobject_cast<DGroup*>(editor->objects.back().data());
        ASSERT_NE(copy, nullptr) << round;
        EXPECT_EQ(LastAdd(), "add group 1103 Group1CH") << round;
        EXPECT_NE(copy->GetDevId(), -1) << round;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), copy->GetDevId()), 0) << round;
        EXPECT_TRUE(copy->Record().uid.IsValid()) << round;
        for (const DUID& u : uids)
            EXPECT_FALSE(u == copy->Record().uid) << round;
        EXPECT_EQ(copy->GetCtrlName(), source->GetCtrlName() + "*") << round;
        EXPECT_GE(GetGroupRegistry().FindUid(copy->Record().uid), 0) << round;
        EXPECT_EQ(editor->Canvas().selection.size(), 1u) << round;
        EXPECT_EQ(editor->Canvas().selection[0].data(), copy) << round;
        ids.push_back(copy->GetDevId());
        uids.push_back(copy->Record().uid);
    }
    // No group of its own from the main window: no copy answering for another's.
    main.refuseGroups = true;
    const std::size_t before = editor->objects.size();
    editor->CopyPaste(2);
    EXPECT_EQ(editor->objects.size(), before);
}

TEST_F(Groups, AClipboardWhoseFirstEntryWentPastesTheOtherTwo)
{
    std::vector<DCtrl*> made;
    for (int i = 0; i < 3; ++i)
        made.push_back(editor->AddDefaultGroup(QPointF(i, 0), -1));
    DParentCtrl::Selection all(made.begin(), made.end());
    editor->Canvas().SetSelection(&all);
    editor->CopyPaste(1);
    ASSERT_EQ(editor->clipboard.size(), 3u);
    editor->RemoveDevId(made[0]->GetDevId());
    editor->CopyPaste(2);
    EXPECT_EQ(editor->clipboard.size(), 2u);
    EXPECT_EQ(Live(), 4);
    ASSERT_EQ(editor->Canvas().selection.size(), 2u);
    // Each copy beside its source, where the user sees it.
    EXPECT_FLOAT_EQ(editor->Canvas().selection[0]->logicalRect.left, 1.0f + Orvilla3Test1::PasteStep);
    EXPECT_FLOAT_EQ(editor->Canvas().selection[1]->logicalRect.left, 2.0f + Orvilla3Test1::PasteStep);
}

TEST_F(Groups, AGroupOfASystemFileIsShownFromItsElementOrAtTheCorner)
{
    GroupInfo info;
    info.groupid = 510;
    info.UserName = "Balcony";
    ASSERT_EQ(DUID::Make(&info.GroupUid, "G1CH"), 0);
    std::string stored;
    {
        // As an export of another system wrote it: another id and uid.
        _GroupInfoGui other;
        other.Name = "Old";
        DUID::Make(&other.uid, "G1CH");
        DGroup was(&dispatcher, 1, other, 999);
        was.logicalRect = LogicalRect{1.5f, 1.75f, 2.1f, 2.85f};
        stored = was.GetXml();
    }
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(stored.c_str()));
    const pugi::xml_node element = doc.first_child();
    editor->CreateGroupControl(info, &element);
    GroupInfo unset;
    unset.groupid = 511;
    unset.UserName = "Aisle";
    editor->CreateGroupControl(unset, nullptr);
    ASSERT_EQ(editor->objects.size(), 2u);
    EXPECT_EQ(Group(0)->GetDevId(), 510);
    EXPECT_TRUE(Group(0)->Record().uid == info.GroupUid);
    EXPECT_EQ(Group(0)->GetCtrlName(), "Balcony");
    EXPECT_FLOAT_EQ(Group(0)->logicalRect.left, 1.5f);
    EXPECT_FLOAT_EQ(Group(0)->logicalRect.top, 2.1f);
    EXPECT_EQ(Group(1)->GetDevId(), 511);
    EXPECT_TRUE(Group(1)->Record().uid.IsValid());
    EXPECT_FLOAT_EQ(Group(1)->logicalRect.left, 0.0f);
    EXPECT_FLOAT_EQ(Group(1)->logicalRect.Width(), 0.4f);
    EXPECT_FLOAT_EQ(Group(1)->logicalRect.Height(), 0.6f);
    // No group was made for them: both are the system's already.
    EXPECT_TRUE(std::none_of(main.calls.begin(), main.calls.end(),
                             [](const std::string& c) { return c.rfind("add group", 0) == 0; }));
}
