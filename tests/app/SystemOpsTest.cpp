// The main window's whole-system operations and system files on virtual
// devices: the clear question, the editor's clearing, the ignore-mouse state
// on every way out, the device-type dialog, dragging, the Add Device menu,
// the scan dialogs, export, import and the shortcut slots.

#include "app/SelectDeviceTypeDlg.h"
#include "discovery/ui/EasyScanC.h"
#include "discovery/ui/ScanDialog2C.h"

#include "SystemOpsFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTableWidget>

namespace fs = std::filesystem;

namespace {

constexpr const char* kLoadError = "Error on loading system file";

PRODUCTNAME Product(const std::string& name, int type, bool enabled)
{
    PRODUCTNAME p;
    p.ProductName = name;
    p.Type = type;
    p.Enable = enabled;
    return p;
}

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(SystemOpsTest, ClearSystemFollowsTheAnswerAndCancelChangesNothing)
{
    struct Case {
        SystemPrompts::Answer answer;
        bool result;
        std::vector<std::string> calls;
        bool devicesLeft;
    } cases[] = {
        {SystemPrompts::Cancel, false, {}, true},
        {SystemPrompts::No, true, {"ClearAll 0"}, false},
        {SystemPrompts::Yes, true, {"ClearAll 1"}, false},
    };
    for (const Case& c : cases) {
        editor.calls.clear();
        editor.mouseIgnoredInCalls.clear();
        const int a = AddShown("A"), b = AddShown("B");
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        answers.answer = c.answer;
        EXPECT_EQ(main.SystemOps().ClearSystem(), c.result) << c.answer;
        EXPECT_EQ(editor.calls, c.calls) << c.answer;
        EXPECT_EQ(main.System().FindDevice(a) != nullptr, c.devicesLeft) << c.answer;
        EXPECT_EQ(editor.items.count(b) == 1, c.devicesLeft) << c.answer;
        EXPECT_EQ(editor.mouseIgnoredInCalls, std::vector<bool>(c.calls.size(), true)) << c.answer;
        EXPECT_FALSE(main.IsMouseIgnored()) << c.answer;
        main.SystemOps().ClearSystemThread(0);
    }
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_EQ(answers.asked[0].rfind("With YES you remove all devices from system", 0), 0u);
}

TEST_F(SystemOpsTest, ClearSystemThreadModesChooseTheEditorOperation)
{
    struct Case {
        int mode;
        std::string call;
    } cases[] = {{0, "ClearAll 1"}, {1, "ClearAll 0"}, {2, "RemoveVirtual"}, {-1, "RemoveVirtual"}};
    for (const Case& c : cases) {
        editor.calls.clear();
        editor.mouseIgnoredInCalls.clear();
        const int a = AddShown("A");
        main.SystemOps().ClearSystemThread(c.mode);
        EXPECT_EQ(editor.calls, std::vector<std::string>{c.call}) << c.mode;
        EXPECT_EQ(editor.mouseIgnoredInCalls, std::vector<bool>{true}) << c.mode;
        EXPECT_FALSE(main.IsMouseIgnored()) << c.mode;
        EXPECT_EQ(editor.items.count(a), 0u) << c.mode;
        main.SystemOps().ClearSystemThread(0);
    }
}

TEST_F(SystemOpsTest, TheMouseIsGivenBackOnEveryWayOutOfEveryOperation)
{
    const fs::path good = home.dir / "good.dsy";
    AddShown("A");
    std::string error;
    ASSERT_TRUE(main.System().ExportSystemFile(good, &error)) << error;
    main.Settings().systemSlots = {good.string(), "", (home.dir / "missing.dsy").string()};
    struct Case {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"clear system, yes", [&] { answers.answer = SystemPrompts::Yes, main.SystemOps().ClearSystem(); }},
        {"clear system, cancel", [&] { answers.answer = SystemPrompts::Cancel, main.SystemOps().ClearSystem(); }},
        {"clear without asking", [&] { main.SystemOps().ClearSystemThread(7); }},
        {"load of a broken text", [&] { main.SystemOps().ImportSystemFile("<root>"); }},
        {"load of a good text", [&] { main.SystemOps().ImportSystemFile(main.System().SaveSystemXML(true)); }},
        {"slot with automatic update",
         [&] {
             // The merge that sends the slot to the network gives the mouse back when it ends.
             main.Settings().autoUpdate = OptionValue::On, main.SystemOps().OpenSystemSlot(1);
             ASSERT_TRUE(WaitUntil([&] { return !main.IsMouseIgnored(); }));
         }},
        {"empty slot", [&] { main.SystemOps().OpenSystemSlot(2); }},
        {"missing slot file", [&] { main.SystemOps().OpenSystemSlot(3); }},
        {"import of a missing file",
         [&] {
             answers.answer = SystemPrompts::Yes, answers.file = home.dir / "none.dsy",
             main.SystemOps().ImportExportSystem(false);
         }},
        {"remove all",
         [&] {
             prompts.answer = true;
             main.SystemOps().RemoveAll();
             ASSERT_TRUE(WaitUntil([&] { return !main.IsMouseIgnored(); }));
         }},
        {"remove all refused", [&] { prompts.answer = false, main.SystemOps().RemoveAll(); }},
        {"disconnect all",
         [&] {
             main.SystemOps().ReconnectAll(false);
             ASSERT_TRUE(WaitUntil([&] { return !main.IsMouseIgnored(); }));
         }},
        {"reconnect all",
         [&] {
             main.SystemOps().ReconnectAll(true);
             ASSERT_TRUE(WaitUntil([&] { return !main.IsMouseIgnored(); }));
         }},
    };
    for (const Case& c : cases) {
        AddShown("B");
        c.run();
        EXPECT_FALSE(main.IsMouseIgnored()) << c.name;
        EXPECT_TRUE(main.System().GetTreeUpdates()) << c.name;
    }
}

TEST_F(SystemOpsTest, TheIgnoredMouseDropsClicksOnTheWindowOnly)
{
    main.resize(200, 200);
    main.show();
    QWidget other;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    struct Probe : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            presses += e->type() == QEvent::MouseButtonPress;
            return false;
        }
    };
    Probe onMain, onOther;
    main.installEventFilter(&onMain);
    other.installEventFilter(&onOther);
    {
        Orvilla3::IgnoreMouseScope ignore(main);
        QApplication::sendEvent(&main, &press);
        QApplication::sendEvent(&other, &press);
        EXPECT_EQ(onMain.presses, 0);
        EXPECT_EQ(onOther.presses, 1);
    }
    QApplication::sendEvent(&main, &press);
    EXPECT_EQ(onMain.presses, 1);
    main.hide();
}

TEST_F(SystemOpsTest, RemoveAllOpensProgressOnlyForMoreThanOneRealDevice)
{
    struct Case {
        int real;
        std::vector<std::string> progress;
    } cases[] = {{1, {}}, {2, {"show 3 Removing All", "close"}}};
    for (const Case& c : cases) {
        {
            std::lock_guard<std::mutex> g(main.lock);
            main.progress.clear();
        }
        const int virt = AddShown("V");
        std::vector<int> real;
        for (int i = 0; i < c.real; ++i) {
            DeviceInfo info;
            info.Type = 114;
            info.Con.SetEthernet({127, 0, 0, 10 + i});
            ASSERT_EQ(main.System().GUI_AddDevice(info, false), 0);
            real.push_back(info.DevId);
        }
        prompts.answer = true;
        main.SystemOps().RemoveAll();
        ASSERT_TRUE(WaitUntil([&] {
            return !main.IsMouseIgnored() &&
                   std::none_of(real.begin(), real.end(), [&](int id) { return main.System().FindDevice(id); });
        }));
        EXPECT_EQ(main.Progress(), c.progress) << c.real;
        if (c.real > 1) {
            EXPECT_TRUE(main.mouseIgnoredInProgress);
            EXPECT_FALSE(main.treeUpdatesInProgress);
        }
        EXPECT_TRUE(main.System().GetTreeUpdates());
        EXPECT_NE(main.System().FindDevice(virt), nullptr) << "virtual devices stay";
        main.SystemOps().ClearSystemThread(0);
    }
    EXPECT_EQ(prompts.asked.back(), "Remove All Devices ?");
}

TEST_F(SystemOpsTest, TheReconnectJobSkipsADeviceRemovedMeanwhile)
{
    const int a = AddShown("A"), b = AddShown("B");
    std::vector<int> ids = {a, b, 987654};
    main.SystemOps().ClearSystemThread(0);
    const int c = AddShown("C");
    ids.push_back(c);
    CapturedLog log;
    std::thread job([&] { main.SystemOps().ReconnectAllThread(false, ids); });
    const bool done = WaitUntil([&] { return log.Find("COWORK DONE") >= 0; });
    job.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(main.Progress(), (std::vector<std::string>{"show 4 Disconnecting All", "close"}));
    EXPECT_EQ(log.Find("did not answer"), -1);
    EXPECT_NE(main.System().FindDevice(c), nullptr);
}

TEST_F(SystemOpsTest, TheDeviceTypeDialogListsEnabledProductsWithTheirTableIndex)
{
    main.productNames.Add(Product("Off-1", 114, false));
    main.productNames.Add(Product("Vorn24-SP", 114, true));
    main.productNames.Add(Product("Vorn12", 112, true));
    main.productNames.Add(Product("Vorn24-SP", 114, true));
    struct Case {
        std::string devName;
        int cursorRow;
    } cases[] = {{"Vorn24-SP", 2}, {"Unknown", -1}};
    for (const Case& c : cases) {
        DeviceInfo record;
        record.DevName = c.devName;
        record.Type = 114;
        record.Name = "DSP-A";
        ChangeDevTypeDlg dlg(record, main.productNames, [](int t) { return "M" + std::to_string(t); });
        EXPECT_EQ(dlg.windowTitle(), "Select DeviceTypeName");
        EXPECT_EQ(dlg.size(), QSize(476, 328));
        ASSERT_EQ(dlg.ac->rowCount(), 3);
        std::vector<std::string> rows;
        for (int r = 0; r < 3; ++r) {
            std::string row;
            for (int col = 0; col < 4; ++col)
                row += dlg.ac->item(r, col)->text().toStdString() + "|";
            rows.push_back(row);
        }
        EXPECT_EQ(rows,
                  (std::vector<std::string>{"1|Vorn24-SP|114|M114|", "2|Vorn12|112|M112|", "3|Vorn24-SP|114|M114|"}));
        EXPECT_EQ(dlg.SelectedIndex(), c.cursorRow < 0 ? -1 : 3) << c.devName;
        EXPECT_EQ(dlg.devicetypename->text().toStdString(), c.devName);
        EXPECT_EQ(dlg.devicetypeid->text(), "114");
        EXPECT_EQ(dlg.firmwarename->text(), "DSP-A");
        EXPECT_EQ(dlg.devicetypename->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(SystemOpsTest, ADeviceTypeIndexOutsideTheTableWritesNothingAndShowsAnError)
{
    main.productNames.Add(Product("Vorn24-XR", 114, true));
    const int id = AddShown("A");
    CapturedLog log;
    std::vector<int> writes;
    struct Case {
        int index;
        int result;
    } cases[] = {{1, -1}, {-1, -1}, {0, 0}};
    for (const Case& c : cases) {
        prompts.shown.clear();
        main.status.clear();
        EXPECT_EQ(main.ApplyDeviceType(id, c.index), c.result) << c.index;
        std::vector<char> name;
        main.System().GetDispatcher().GetValues<char>(static_cast<std::uint32_t>(id), ObjectKey::Make(9, 7), name);
        const std::string text(name.begin(), std::find(name.begin(), name.end(), '\0'));
        ASSERT_EQ(prompts.shown.size(), 1u);
        if (c.result == 0) {
            EXPECT_EQ(text, "Vorn24-XR");
            EXPECT_EQ(prompts.shown[0], "please remove device from DeviceList and rescan network");
            EXPECT_EQ(main.status,
                      std::vector<std::string>{"please remove device from DeviceList and rescan network/7000/00A000"});
        } else {
            EXPECT_NE(text, "Vorn24-XR") << c.index;
            EXPECT_NE(prompts.shown[0].find("not changed"), std::string::npos);
            ASSERT_EQ(main.status.size(), 1u);
            EXPECT_NE(main.status[0].find("/7000/FF0000"), std::string::npos);
            EXPECT_GE(log.Find("Orvilla3::SetDeviceTypeCB: ERROR indexno " + std::to_string(c.index)), 0);
        }
    }
}

TEST_F(SystemOpsTest, SetDeviceTypeOfAnUnknownDeviceOpensNoDialog)
{
    CapturedLog log;
    int dialogs = 0;
    main.onDialog = [&](QDialog&) { return ++dialogs, QDialog::Rejected; };
    main.SetDeviceTypeCB(424242);
    EXPECT_EQ(dialogs, 0);
    EXPECT_GE(log.Find("Orvilla3::SetDeviceTypeCB: ERROR device not found 424242"), 0);
    // Cancel writes nothing and shows nothing.
    main.productNames.Add(Product("Vorn24-SP", 114, true));
    main.SetDeviceTypeCB(AddShown("A"));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(SystemOpsTest, OnlyAFreeDeviceWithoutExtraUnitsIsDraggedAndDroppedOnce)
{
    const int shown = AddShown("Shown");
    DeviceInfo info;
    info.Type = 114;
    info.UserName = "Free";
    ASSERT_EQ(main.System().GUI_AddDevice(info, true), 0);
    const int free = info.DevId;
    DeviceInfo chained;
    chained.Type = 114;
    chained.ChainPos = 2;
    chained.Con.SetEthernet({127, 0, 0, 20});
    ASSERT_EQ(main.System().GUI_AddDevice(chained, false), 0);
    EXPECT_EQ(main.DeviceDragData(chained.DevId), nullptr) << "a tile with extra units";
    EXPECT_EQ(main.DeviceDragData(shown), nullptr);
    EXPECT_EQ(main.DeviceDragData(55555), nullptr);
    EXPECT_FALSE(main.DeviceTreeDrag(true, free));
    EXPECT_FALSE(main.DeviceTreeDrag(false, shown));
    std::unique_ptr<QMimeData> clip = main.DeviceDragData(free);
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->hasFormat("dragphysdevice"));

    QMimeData other;
    other.setData("dragdevice", "1");
    struct Case {
        const QMimeData* clip;
        std::set<int> shownIds;
        bool drop;
        bool accepted;
        int kind;
    } cases[] = {
        {clip.get(), {}, false, true, -1},      {clip.get(), {}, true, true, 2}, {clip.get(), {free}, true, false, -1},
        {clip.get(), {free}, false, false, -1}, {&other, {}, true, false, 0},
    };
    for (const Case& c : cases) {
        DeviceInfo record;
        int kind = 99;
        EXPECT_EQ(main.AcceptDeviceDrop(c.shownIds, *c.clip, c.drop, record, kind), c.accepted);
        EXPECT_EQ(kind, c.kind);
        if (c.clip == clip.get()) {
            EXPECT_EQ(record.UserName, "Free");
        }
    }
}

TEST_F(SystemOpsTest, TheAddDeviceMenuListsEveryProductOfEachTemplateButType99)
{
    AddTemplate(99);
    main.productNames.Add(Product("Vorn24-SP", 114, true));
    main.productNames.Add(Product("Hidden99", 99, true));
    main.productNames.Add(Product("Vorn12", 112, false));
    main.productNames.Add(Product("Vorn24-B", 114, false));
    QMenu menu;
    main.AddDeviceMenu(menu);
    std::vector<std::string> texts;
    for (QAction* a : menu.actions()) {
        texts.push_back(a->text().toStdString());
        EXPECT_FALSE(a->icon().isNull());
    }
    // The templates in load order: 112, 114, 99.
    EXPECT_EQ(texts, (std::vector<std::string>{"Add Device: Vorn12", "Add Device: Vorn24-SP", "Add Device: Vorn24-B"}));
}

TEST_F(SystemOpsTest, ScanNetworkOpensTheFastScanInTheLiteLayoutElseTheRangeScan)
{
    for (bool lite : {true, false}) {
        main.Settings().liteMode = lite;
        std::string opened;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            opened = w ? w->metaObject()->className() : "";
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        });
        main.ScanNetworkCB();
        EXPECT_EQ(opened, lite ? "EasyScanC" : "ScanDialog2C");
    }
}

TEST_F(SystemOpsTest, ExportWritesEncipheredBelowTheDebugLevelAndPlainAtIt)
{
    AddShown("A");
    for (bool debug : {false, true}) {
        login.flags = debug ? static_cast<std::uint32_t>(PasswordDlg2C::DEBUG_ACTIVE) : 0u;
        answers.file = home.dir / (debug ? "plain.dsy" : "crypt.dsy");
        main.SystemOps().ImportExportSystem(true);
        const std::string bytes = ReadFile(answers.file);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.find("<root>") != std::string::npos, debug);
        EXPECT_EQ(answers.selectorTitles.back(), "Export System");
    }
    login.flags = 0;
    // A cancelled selector writes nothing.
    answers.file.clear();
    main.SystemOps().ImportExportSystem(true);
    EXPECT_EQ(home.Files(), (std::vector<std::string>{"crypt.dsy", "plain.dsy"}));
}

TEST_F(SystemOpsTest, AFailedExportIsReportedWithItsPath)
{
    AddShown("A");
    answers.file = home.dir / "no-such-folder" / "sys.dsy";
    main.SystemOps().ImportExportSystem(true);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].find(answers.file.string()), std::string::npos);
    // A system of offline devices has nothing to store on devices: the
    // failure is the only status.
    ASSERT_EQ(main.status.size(), 1u);
    EXPECT_NE(main.status[0].find("/5000/FF0000"), std::string::npos);
    EXPECT_FALSE(fs::exists(answers.file));
}

TEST_F(SystemOpsTest, ImportBringsBackDevicesGroupsAndViewItems)
{
    for (bool debug : {false, true}) {
        login.flags = debug ? static_cast<std::uint32_t>(PasswordDlg2C::DEBUG_ACTIVE) : 0u;
        main.SystemOps().ClearSystemThread(0);
        main.System().ClearGroups();
        AddShown("Left");
        AddShown("Right", 112);
        AddGroup("Front");
        answers.file = home.dir / "round.dsy";
        main.SystemOps().ImportExportSystem(true);
        main.SystemOps().ClearSystemThread(0);
        main.System().ClearGroups();
        AddShown("Other");
        ASSERT_EQ(DeviceNames(), std::vector<std::string>{"Other"});

        answers.answer = SystemPrompts::Yes;
        main.SystemOps().ImportExportSystem(false);
        EXPECT_EQ(DeviceNames(), (std::vector<std::string>{"Left", "Right"})) << debug;
        EXPECT_EQ(GroupNames(), std::vector<std::string>{"Front"}) << debug;
        EXPECT_EQ(editor.items.size(), 2u) << debug;
        EXPECT_FALSE(main.IsSystemEmpty());
        EXPECT_EQ(answers.selectorTitles.back(), "Import System");
        EXPECT_TRUE(prompts.shown.empty()) << prompts.shown[0];
    }
    login.flags = 0;
}

TEST_F(SystemOpsTest, AFailedImportLeavesTheSystemAsItWas)
{
    login.flags = PasswordDlg2C::DEBUG_ACTIVE;
    AddShown("Plain");
    const fs::path plain = home.dir / "plain.dsy";
    std::string error;
    ASSERT_TRUE(main.System().ExportSystemFile(plain, &error)) << error;
    login.flags = 0;
    const fs::path garbage = home.dir / "garbage.dsy";
    std::ofstream(garbage) << "not a system";
    main.SystemOps().ClearSystemThread(0);
    const int kept = AddShown("Kept");

    struct Case {
        const char* name;
        SystemPrompts::Answer answer;
        fs::path file;
        const char* why; // what the message says is wrong; null: no message
    } cases[] = {
        {"cancel at the question", SystemPrompts::Cancel, plain, nullptr},
        {"cancel at the selector", SystemPrompts::Yes, fs::path(), nullptr},
        {"missing file", SystemPrompts::No, home.dir / "missing.dsy", "the file does not exist"},
        {"a debug-level file below it", SystemPrompts::Yes, plain,
         "it is a plain (unenciphered) system file, which only the debug level reads"},
        {"not a system file", SystemPrompts::Yes, garbage, "it is no system file (its first element is not \"root\")"},
    };
    for (const Case& c : cases) {
        prompts.shown.clear();
        main.status.clear();
        editor.calls.clear();
        answers.answer = c.answer;
        answers.file = c.file;
        main.SystemOps().ImportExportSystem(false);
        EXPECT_EQ(main.System().GetDeviceIds(), std::vector<int>{kept}) << c.name;
        EXPECT_EQ(editor.items, std::set<int>{kept}) << c.name;
        EXPECT_TRUE(editor.calls.empty()) << c.name;
        EXPECT_FALSE(main.IsMouseIgnored()) << c.name;
        if (c.why) {
            // The message names the file and what is wrong with it.
            EXPECT_EQ(prompts.shown,
                      std::vector<std::string>{std::string(kLoadError) + ": " + c.file.string() + "\n" + c.why})
                << c.name;
            EXPECT_EQ(main.status, std::vector<std::string>{std::string(kLoadError) + "/5000/FF0000"}) << c.name;
        } else {
            EXPECT_TRUE(prompts.shown.empty()) << c.name;
        }
    }
}

TEST_F(SystemOpsTest, ShortcutSlotsLoadTheirFileOrSayWhyNot)
{
    AddShown("FromSlot");
    const fs::path file = home.dir / "slot.dsy";
    std::string error;
    ASSERT_TRUE(main.System().ExportSystemFile(file, &error)) << error;
    main.SystemOps().ClearSystemThread(0);
    main.Settings().systemSlots = {file.string(),
                                   "",
                                   (home.dir / "gone.dsy").string(),
                                   file.string(),
                                   file.string(),
                                   file.string(),
                                   file.string(),
                                   file.string(),
                                   file.string()};
    struct Case {
        int slot;
        OptionValue autoUpdate;
        std::vector<std::string> shown;
        std::vector<std::string> devices;
        int sent;
    } cases[] = {
        {0, OptionValue::On, {}, {"Before"}, 0},
        {9, OptionValue::On, {}, {"Before"}, 0},
        {10, OptionValue::On, {}, {"Before"}, 0},
        {2, OptionValue::On, {"Empty Slot"}, {"Before"}, 0},
        {3, OptionValue::On, {"System File Not Found"}, {"Before"}, 0},
        {1, OptionValue::Off, {}, {"FromSlot"}, 0},
        {4, OptionValue::On, {}, {"FromSlot"}, 1},
    };
    for (const Case& c : cases) {
        main.SystemOps().ClearSystemThread(0);
        AddShown("Before");
        prompts.shown.clear();
        editor.calls.clear();
        main.sentToNetwork = 0;
        main.Settings().autoUpdate = c.autoUpdate;
        main.SystemOps().OpenSystemSlot(c.slot);
        EXPECT_EQ(prompts.shown, c.shown) << c.slot;
        EXPECT_EQ(DeviceNames(), c.devices) << c.slot;
        EXPECT_EQ(main.sentToNetwork, c.sent) << c.slot;
        if (c.devices[0] == "FromSlot") {
            ASSERT_FALSE(editor.calls.empty());
            EXPECT_EQ(editor.calls.front(), "ClearAll 0")
                << "a slot changes the plan only: the devices keep their group parameters";
        }
    }
    EXPECT_TRUE(answers.asked.empty());
}

// A device the user added is the user's work, placed in the device view or
// not: the closing question is asked for it.
TEST_F(SystemOpsTest, TheSystemIsEmptyUntilADeviceIsAdded)
{
    EXPECT_TRUE(main.IsSystemEmpty());
    DeviceInfo info;
    info.Type = 114;
    ASSERT_EQ(main.System().GUI_AddDevice(info, true), 0);
    EXPECT_FALSE(main.IsSystemEmpty());
    editor.items.insert(info.DevId);
    EXPECT_FALSE(main.IsSystemEmpty());
}

TEST_F(SystemOpsTest, AWorkerHandsTheLoadToTheGuiThreadAndWaitsForIt)
{
    AddShown("Loaded");
    const std::string text = main.System().SaveSystemXML(true);
    main.SystemOps().ClearSystemThread(0);
    AddShown("Before");
    std::atomic<int> result{99};
    CapturedLog log;
    std::thread worker([&] { result = main.SystemOps().ImportSystemFile(text); });
    ASSERT_TRUE(WaitUntil([&] { return result.load() != 99; }));
    worker.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(DeviceNames(), std::vector<std::string>{"Loaded"});
    EXPECT_EQ(log.Find("not main Thread"), -1);
}

TEST_F(SystemOpsTest, WithoutTheEditorTheClearTakesOutTheVirtualAndShownDevices)
{
    main.SystemOps().SetDeviceViewEditor(nullptr);
    const int a = AddShown("A");
    DeviceInfo hidden;
    hidden.Type = 114;
    ASSERT_EQ(main.System().GUI_AddDevice(hidden, true), 0);
    DeviceInfo real;
    real.Type = 114;
    real.Con.SetEthernet({127, 0, 0, 30});
    ASSERT_EQ(main.System().GUI_AddDevice(real, false), 0);
    main.SystemOps().ClearSystemThread(1);
    EXPECT_EQ(main.System().GetDeviceIds(), std::vector<int>{real.DevId}) << "a real device stays known";
    EXPECT_EQ(editor.items.count(a), 0u);
    EXPECT_TRUE(editor.calls.empty());
    EXPECT_FALSE(main.IsMouseIgnored());
}
