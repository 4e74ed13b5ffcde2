#include "devices/ui/DeviceCtrl.h"
#include "TileFakes.h"
#include "devices/CDeviceHandler.h"
#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t ON = DeviceCtrlHandler::FLAG_ONLINE;
constexpr std::uint32_t SYNC = DeviceCtrlHandler::FLAG_IN_SYNC;
constexpr std::uint32_t VIRT = DeviceCtrlHandler::FLAG_VIRTUAL;

struct Tile : ::testing::Test {
    FakeHandler handler;
    FakeMain main;
    FakePrompts prompts;
    DeviceCtrl tile{&main, &handler, &prompts};

    Tile() { tile.resize(tile.minimumSizeHint()); }
    QImage Shot() { return tile.grab().toImage(); }
    std::vector<std::string> Menu()
    {
        DeviceMenu bar;
        tile.BuildMenu(bar);
        return bar.Texts();
    }
    const DeviceMenu::Entry* Entry(const std::string& text)
    {
        static DeviceMenu bar;
        bar = DeviceMenu();
        tile.BuildMenu(bar);
        return bar.Find(text);
    }
    void Press(Qt::MouseButton b, QEvent::Type type = QEvent::MouseButtonPress)
    {
        QMouseEvent e(type, QPointF(30, 8), tile.mapToGlobal(QPointF(30, 8)), b, b, Qt::NoModifier);
        QApplication::sendEvent(&tile, &e);
    }
};

QString Rgb(const QColor& c)
{
    return c.name();
}

} // namespace

TEST_F(Tile, LampShowsTheConnectionStateAndTheLinkMark)
{
    struct Case {
        std::uint32_t flags;
        bool link;
        QColor lamp;
    } cases[] = {
        {VIRT, false, QColor(128, 128, 128)},
        {VIRT | ON | SYNC, true, QColor(128, 128, 128)}, // virtual: grey whatever the flags
        {0, false, QColor(255, 0, 0)},
        {SYNC, true, QColor(255, 0, 0)}, // real, not online: red
        {ON | SYNC, false, QColor(0, 255, 0)},
        {ON, false, QColor(255, 255, 0)},
        {ON | SYNC, true, QColor(255, 255, 0)},
        {ON, true, QColor(255, 0, 0)},
    };
    const int h = tile.height() - 2;
    const QPoint centre(1 + 3 + 5, 1 + (h - 10) / 2 + 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags " << c.flags << " link " << c.link);
        handler.flags = c.flags;
        tile.SetLinkMark(c.link);
        EXPECT_EQ(Rgb(tile.LampColor()), Rgb(c.lamp));
        EXPECT_EQ(Rgb(Shot().pixelColor(centre)), Rgb(c.lamp)) << "the painted lamp";
    }
    // The lamp's outline tells whether the device view holds this device.
    handler.viewControl = true;
    EXPECT_EQ(Rgb(tile.LampOutline()), Rgb(QColor(0, 255, 0)));
    EXPECT_EQ(Rgb(Shot().pixelColor(centre.x() - 5, centre.y())), Rgb(QColor(0, 255, 0)));
    handler.viewControl = false;
    EXPECT_EQ(Rgb(Shot().pixelColor(centre.x() - 5, centre.y())), Rgb(QColor(0, 0, 0)));
}

TEST_F(Tile, FrameAndFieldsShowSelectionAndExtraUnits)
{
    struct Case {
        bool selected;
        int extra;
        QColor frame, outer, inner;
    } cases[] = {
        {false, 0, QColor(128, 128, 128), QColor(128, 128, 128), QColor(30, 30, 30)},
        {true, 0, QColor(0, 0, 255), QColor(128, 0, 0), QColor(87, 108, 115)},
        {false, 2, QColor(128, 128, 128), QColor(128, 128, 128), QColor(128, 0, 0)},
        {true, 1, QColor(0, 0, 255), QColor(128, 0, 0), QColor(128, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "selected " << c.selected << " extra " << c.extra);
        handler.extraUnits = c.extra;
        tile.SetSelected(c.selected);
        const QImage shot = Shot();
        const int w = shot.width(), h = shot.height();
        for (QPoint p : {QPoint(0, 0), QPoint(w - 1, h - 1), QPoint(w / 2, 0), QPoint(0, h / 2)})
            EXPECT_EQ(Rgb(shot.pixelColor(p)), Rgb(c.frame));
        EXPECT_EQ(Rgb(shot.pixelColor(1, 1)), Rgb(c.outer));
        EXPECT_EQ(Rgb(shot.pixelColor(w - 2, h - 2)), Rgb(c.outer));
        EXPECT_EQ(Rgb(shot.pixelColor(w - 3, h - 3)), Rgb(c.inner));
    }
    tile.SetSelected(false);
    EXPECT_EQ(Rgb(tile.FrameColor()), Rgb(QColor(128, 128, 128))) << "deselecting brings the grey frame back";
}

TEST_F(Tile, TooltipNamesModelDeviceConnectionAndIdAndFollowsTheRecord)
{
    handler.info.Con.SetEthernet({192, 168, 1, 20});
    tile.show();
    tile.resize(200, 30); // a layout rebuilds the tooltip
    QApplication::processEvents();
    EXPECT_EQ(tile.TipText().toStdString(), "Type=Vorn24\nName=Stage-Left\nCon=192.168.1.20\nDevId=41");
    handler.info.UserName = "<b>Front</b>";
    handler.info.Con = ConnString();
    tile.GetTipText();
    EXPECT_EQ(tile.TipText().toStdString(), "Type=Vorn24\nName=<b>Front</b>\nCon=Con not set\nDevId=41");
    EXPECT_FALSE(tile.toolTip().contains("<b>")) << "device texts are shown as plain text";
    EXPECT_GE(tile.minimumSizeHint().width(), DeviceCtrl::MIN_WIDTH);
    EXPECT_GE(tile.minimumSizeHint().height(), DeviceCtrl::MIN_HEIGHT);
}

TEST_F(Tile, MenuFollowsAccessLevelDeviceTypeAndState)
{
    using V = std::vector<std::string>;
    const V head = {
        "Edit", "-", "Remove Device", "Clear Group Param", "-", "Export Preset to File", "Import Preset from File"};
    const V files = {"-", "Export Device Setting", "Import Device Setting", "-", "Inverte Direction"};
    auto cat = [](std::initializer_list<V> parts) {
        V out;
        for (const V& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* what;
        std::function<void(FakeHandler&, FakeMain&)> set;
        V menu;
    } cases[] = {
        {"virtual offline device, user level", [](FakeHandler&, FakeMain&) {}, cat({head, files, {"Export GLC"}})},
        {"real device offline: reconnect", [](FakeHandler& h, FakeMain&) { h.flags = 0; },
         cat({head, files, {"-", "Reconnect", "Export GLC"}})},
        {"a model the product table does not know ends with Remove Device",
         [](FakeHandler& h, FakeMain& m) {
             h.info.Type = 99;
             m.knownProduct = false;
         },
         {"Edit", "-", "Remove Device"}},
        {"a model the product table does not know, manufacturer",
         [](FakeHandler& h, FakeMain& m) {
             h.info.Type = 99;
             m.knownProduct = false;
             m.manufacturer = true;
             h.flags = ON;
         },
         {"Edit", "-", "Set DeviceType", "Remove Device"}},
        {"the line-array family's type: everything its device supports",
         [](FakeHandler& h, FakeMain&) {
             h.info.Type = 99;
             h.flags = ON;
         },
         cat({head, files, {"-", "Reload", "Disconnect", "-", "Update Firmware", "Export GLC"}})},
        {"online, debug, manufacturer, speakers",
         [](FakeHandler& h, FakeMain& m) {
             h.flags = ON | SYNC;
             h.speakers = 72;
             m.manufacturer = m.debug = true;
         },
         cat({{"Edit", "Show Info", "Edit Objects"},
              V(head.begin() + 1, head.end()),
              {"Preset Library", "-", "Export Speaker to File", "Speaker Manager", "Speaker Library"},
              files,
              {"-", "Reload", "Set DeviceType", "Disconnect", "-", "Update Firmware", "Export GLC"}})},
        {"online in the device view, user allowed to edit libraries",
         [](FakeHandler& h, FakeMain& m) {
             h.flags = ON;
             h.viewControl = true;
             h.speakers = 4;
             m.presetLibrary = m.speakerLibrary = true;
         },
         cat({{"Edit", "-", "Remove Device", "-", "Export Preset to File", "Import Preset from File", "Preset Library",
               "Speaker Library"},
              files,
              {"-", "Repush", "Disconnect", "-", "Update Firmware", "Export GLC"}})},
        {"super user of the product without speakers",
         [](FakeHandler&, FakeMain& m) {
             m.productSuperUser = true;
             m.speakerLibrary = true;
         },
         cat({head, {"Preset Library"}, files, {"Export GLC"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHandler h;
        FakeMain m;
        c.set(h, m);
        DeviceCtrl t(&m, &h, &prompts);
        DeviceMenu bar;
        t.BuildMenu(bar);
        EXPECT_EQ(bar.Texts(), c.menu);
    }
}

TEST_F(Tile, MenuEntriesAreEnabledByViewAndSelectionAndRunTheirActions)
{
    main.manufacturer = true;
    handler.flags = ON;
    EXPECT_FALSE(Entry("Inverte Direction")->enabled);
    main.selected = true;
    EXPECT_TRUE(Entry("Inverte Direction")->enabled);
    EXPECT_TRUE(Entry("Set DeviceType")->enabled);
    handler.viewControl = true;
    EXPECT_FALSE(Entry("Set DeviceType")->enabled);
    EXPECT_EQ(Entry("Edit")->icon, 119);
    EXPECT_EQ(Entry("Disconnect")->icon, 92);
    EXPECT_EQ(Entry("Repush")->icon, -1);

    struct Case {
        const char* entry;
        std::vector<std::string> handlerCalls, mainCalls;
    } cases[] = {
        {"Repush", {"state " + std::to_string(CDS_PUSH) + " 0"}, {}},
        {"Disconnect", {"state " + std::to_string(CDS_DISCONNECT) + " 0"}, {}},
        {"Update Firmware", {}, {"firmware 41"}},
        {"Set DeviceType", {}, {"set type 41"}},
        {"Inverte Direction", {}, {"invert 41"}},
        {"Export Preset to File", {"store preset"}, {}},
        {"Import Device Setting", {"load setting"}, {}},
        {"Export GLC", {"glc"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        handler.calls.clear();
        main.calls.clear();
        Entry(c.entry)->action();
        EXPECT_EQ(handler.calls, c.handlerCalls);
        EXPECT_EQ(main.calls, c.mainCalls);
    }
}

TEST_F(Tile, HandlerForwardersReachTheTileActions)
{
    struct Case {
        const char* entry;
        bool inGroup, speakerChanges;
        std::vector<std::string> handlerCalls, mainCalls;
    } cases[] = {
        {"Reconnect", false, false, {"state " + std::to_string(CDS_RECONNECT) + " 0"}, {}},
        {"Reload", false, false, {"state " + std::to_string(CDS_RELOAD) + " 0"}, {}},
        {"Clear Group Param", false, false, {"clear group 1"}, {}},
        {"Remove Device", false, false, {}, {"remove 41 ask"}},
        // The speaker-changed window follows the changed speakers, not the groups.
        {"Remove Device", true, false, {}, {"remove 41 ask"}},
        {"Remove Device", false, true, {}, {"speaker changed 1:41", "remove 41 ask"}},
        {"Remove from System", true, false, {}, {"remove from system 41 101"}},
        {"Remove from System", false, true, {}, {"speaker changed 1:41", "remove from system 41 101"}},
        {"Import Preset from File", false, false, {"load preset"}, {}},
        {"Export Device Setting", false, false, {"store setting"}, {}},
        {"Speaker Manager", false, false, {}, {"speaker manager 41 -1"}},
        {"No such entry", false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        handler.calls.clear();
        main.calls.clear();
        main.inGroup = c.inGroup;
        main.speakerChanges = c.speakerChanges;
        tile.RunAction(c.entry);
        EXPECT_EQ(handler.calls, c.handlerCalls);
        EXPECT_EQ(main.calls, c.mainCalls);
    }
}

TEST_F(Tile, ObjectEditorOpensAfterTheMenuHasClosed)
{
    TestGuiPump pump;
    tile.RunAction("Edit Objects");
    EXPECT_TRUE(main.calls.empty()) << "not inside the menu's handler";
    pump.RunPending();
    EXPECT_EQ(main.calls, std::vector<std::string>{"edit objects 41"});
}

TEST_F(Tile, MouseSelectsEditsAndOpensTheMenuWithTheHandlersSubmenus)
{
    int clicks = 0;
    tile.SetClickAction([&] { clicks++; });
    Press(Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    Press(Qt::LeftButton, QEvent::MouseButtonDblClick);
    EXPECT_EQ(prompts.dialogs, 1) << "a double click opens the edit dialog";

    main.presetLibrary = true;
    // The right press selects the device; the menu comes with the context-menu
    // request that follows, which the tile takes so its parent shows no menu.
    Press(Qt::RightButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(prompts.menuTexts.empty());
    QWidget parent;
    int parentMenus = 0;
    struct Counting : QObject {
        int* n;
        explicit Counting(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::ContextMenu)
                ++*n;
            return false;
        }
    } counting(&parentMenus);
    tile.setParent(&parent);
    parent.installEventFilter(&counting);
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(30, 8), tile.mapToGlobal(QPoint(30, 8)));
    QApplication::sendEvent(&tile, &request);
    EXPECT_TRUE(request.isAccepted());
    EXPECT_EQ(parentMenus, 0) << "the request went on to the tile's parent";
    tile.setParent(nullptr);
    ASSERT_FALSE(prompts.menuTexts.empty());
    EXPECT_EQ(prompts.menuTexts.front(), "Edit");
    EXPECT_NE(std::find(prompts.menuTexts.begin(), prompts.menuTexts.end(), "Preset Library"), prompts.menuTexts.end());

    DeviceMenu bar;
    tile.BuildMenu(bar);
    QMenu menu;
    tile.FillMenu(menu, bar);
    QMenu* presets = nullptr;
    for (QAction* a : menu.actions())
        if (a->text() == "Preset Library")
            presets = a->menu();
    ASSERT_NE(presets, nullptr);
    ASSERT_EQ(presets->actions().size(), 1);
    presets->actions()[0]->trigger();
    EXPECT_EQ(handler.calls.back(), "preset 1");
}

TEST_F(Tile, NameFollowsTheRecordAndATileWithoutHandlerIsHarmless)
{
    handler.info.UserName = "Renamed";
    tile.UpdateName();
    EXPECT_EQ(tile.NameLabel().text(), "Renamed");

    DeviceCtrl orphan(&main, nullptr, &prompts);
    orphan.UpdateName();
    orphan.ClearGroupParamCB();
    orphan.EditDialog();
    orphan.grab();
    EXPECT_EQ(orphan.GetDevId(), -1);
    EXPECT_EQ(prompts.dialogs, 0);
    orphan.SetData(QVariant(5));
    EXPECT_EQ(orphan.GetData().toInt(), 5);
}

TEST_F(Tile, RemovingTheDeviceFromItsMenuOrWhileItsDialogIsOpenLeavesNothingDangling)
{
    // The chosen entry runs after the menu closed; it may delete the tile.
    auto* doomed = new DeviceCtrl(&main, &handler, &prompts);
    main.onRemove = [&] { delete doomed; };
    prompts.choose = "Remove Device";
    doomed->MenuBar(QPoint(0, 0));
    EXPECT_EQ(main.calls, std::vector<std::string>{"remove 41 ask"});

    // The device goes while its edit dialog is open: nothing is written.
    doomed = new DeviceCtrl(&main, &handler, &prompts);
    prompts.onDialog = [&](QDialog&) {
        delete doomed;
        return int(QDialog::Accepted);
    };
    doomed->EditDialog();
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(Tile, DraggingTheTileBeyondTheDragDistanceStartsOneDeviceDrag)
{
    auto move = [&](QPointF at, Qt::MouseButtons held) {
        QMouseEvent e(QEvent::MouseMove, at, tile.mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(&tile, &e);
    };
    const int far = QApplication::startDragDistance() + 2;
    // Moving without the button held, or only a little, is no drag.
    move(QPointF(30 + far, 8), Qt::NoButton);
    Press(Qt::LeftButton);
    move(QPointF(31, 8), Qt::LeftButton);
    EXPECT_EQ(std::count(main.calls.begin(), main.calls.end(), "drag 41"), 0);
    move(QPointF(30 + far, 8), Qt::LeftButton);
    move(QPointF(30 + 2 * far, 8), Qt::LeftButton);
    EXPECT_EQ(std::count(main.calls.begin(), main.calls.end(), "drag 41"), 1);
}
