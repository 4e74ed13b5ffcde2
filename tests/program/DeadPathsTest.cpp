// Paths of the program that used to end in nothing, each driven as a user
// reaches it: the administration's conversion of old GUI lists, the device
// edit dialog from the device's own menu and from the device view's command,
// the line arrays' GLC export from their tiles, the merge's special settings
// and the limits a device reports.
#include "MenuDriving.h"
#include "ProgramFixture.h"
#include "ScreenHelpers.h"

#include "devices/ui/DeviceCtrl.h"
#include "guiobjects/CDelayObj.h"
#include "devices/ui/VirtualDeviceC.h"
#include "system/ui/DevicePanesWidget.h"
#include "app/ViewEditorCallbacks.h"
#include "foundation/ASPPacket.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <climits>
#include <fstream>
#include <thread>

namespace program {
namespace {

namespace fs = std::filesystem;

using DeadPathsTest = ProgramTest;

// Runs the entry of a menu of the menu bar.
Shown RunBarEntry(Orvilla3& w, const std::string& menu, const std::string& entry,
                  const std::function<bool(QWidget&)>& answer = {})
{
    QMenu* m = BarMenu(*w.menuBar(), menu);
    EXPECT_NE(m, nullptr) << menu;
    if (!m)
        return {};
    Open(*m);
    QAction* a = Entry(*m, entry);
    EXPECT_NE(a, nullptr) << menu << " > " << entry;
    if (!a)
        return {};
    return RunAnswering([a] { a->trigger(); }, answer);
}

std::string OldScreen(const std::string& name)
{
    return "<guilist><head><deviceinfo><type>112</type><name>" + name +
           "</name><guityp>OLD</guityp><usermode>user</usermode></deviceinfo><comment>old</comment></head>"
           "<body></body></guilist>";
}

TEST_F(DeadPathsTest, ImportOldGuiConvertsTheListsBesideTheProgramAndSaysWhatItDid)
{
    login->mode = 1;
    login->password = "sample-7";
    const int result = RunProgram([&](Orvilla3& w) {
        // Nothing to convert yet: the user is told where the lists were looked for.
        RunBarEntry(w, "Admin", "ImportOldGui");
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0], "No old GUI list (devgui.xml, devgui_user.xml, mongui.xml, groupgui.xml) found in " +
                                        home.string());

        std::ofstream(home / "devgui.xml") << "<root>" + OldScreen("Main,front") + OldScreen("Rear") + "</root>";
        std::ofstream(home / "groupgui.xml") << "<root>" + OldScreen("Pair") + "</root>";
        prompts.shown.clear();
        RunBarEntry(w, "Admin", "ImportOldGui");
        EXPECT_EQ(prompts.shown, std::vector<std::string>{"3 screens of 2 old GUI lists converted into " +
                                                          (home / "temp").string()});
        for (const char* file : {"Main_MDEVGUI.xml", "Rear_MDEVGUI.xml", "Pair_GROUPGUI.xml"})
            EXPECT_TRUE(fs::exists(home / "temp" / file)) << file;
    });
    EXPECT_EQ(result, 0);
}

// Selects the device at that address by clicking its tile, as the user does.
void ClickTile(Orvilla3& w, const std::string& address, Qt::MouseButton button = Qt::LeftButton)
{
    const CDeviceHandler* h = DeviceAt(w, address);
    ASSERT_NE(h, nullptr) << address;
    DeviceCtrl* tile = w.GetDevicePanes()->TileOf(h->GetDevId());
    ASSERT_NE(tile, nullptr) << address;
    QTest::mouseClick(tile, button, {}, QPoint(5, 5));
}

TEST_F(DeadPathsTest, EditInTheDevicesOwnMenuRenamesTheDeviceOnTheDevice)
{
    ASSERT_TRUE(StartDevices({{"127.0.72.93", 112}}));
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_NO_FATAL_FAILURE(ClickTile(w, "127.0.72.93"));
        const CDeviceHandler* h = DeviceAt(w, "127.0.72.93");
        ASSERT_NE(h, nullptr);
        const std::string address = h->GetInfo().Con.GetText();

        // File > Device > Edit: an online device lets only its name change.
        bool addressLocked = false;
        QMenu* file = BarMenu(*w.menuBar(), "File");
        ASSERT_NE(file, nullptr);
        Open(*file);
        QMenu* device = Sub(*file, "Device");
        ASSERT_NE(device, nullptr) << "the selected device has no menu";
        Open(*device);
        QAction* edit = Entry(*device, "Edit");
        ASSERT_NE(edit, nullptr) << ::testing::PrintToString(Describe(*device));
        const Shown edited = RunAnswering([edit] { edit->trigger(); }, [&](QWidget& win) {
            auto* dlg = qobject_cast<VirtualDeviceC*>(&win);
            if (!dlg)
                return false;
            addressLocked = !dlg->address->isEnabled() && !dlg->ConType->isEnabled();
            dlg->devname->setText("Stage_Left");
            QTest::mouseClick(dlg->ok, Qt::LeftButton);
            return true;
        });
        ASSERT_EQ(edited.modals.size(), 1u) << ::testing::PrintToString(edited.modals);
        EXPECT_EQ(edited.modals[0], "VirtualDeviceC:Edit");
        EXPECT_TRUE(addressLocked);
        EXPECT_EQ(h->GetInfo().UserName, "Stage_Left");
        EXPECT_EQ(h->GetInfo().Con.GetText(), address);
        EXPECT_TRUE(WaitUntil([&] { return NameOnDevice(*devices[0]) == "Stage_Left"; })) << NameOnDevice(*devices[0]);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeadPathsTest, TheDeviceViewsEditCommandEditsAVirtualDevicesAddressWhichDiscoveryThenKnows)
{
    // The debug level adds virtual devices from the device list.
    login->mode = 0;
    login->debug = true;
    login->password = kDebugPassword;
    const int result = RunProgram([&](Orvilla3& w) {
        QTreeWidget* list = w.GetDevicePanes()->DeviceTree();
        ASSERT_NE(list, nullptr);
        const int before = w.System().GetDeviceCount();
        std::string type;
        ChooseFromPopup([list] { Q_EMIT list->customContextMenuRequested(QPoint(5, 5)); }, [&](QMenu& menu) {
            QMenu* add = Sub(menu, "Add Device");
            if (!add)
                return static_cast<QAction*>(nullptr);
            Open(*add);
            QAction* first = add->actions().isEmpty() ? nullptr : add->actions().front();
            if (first)
                type = MenuText(first);
            return first;
        });
        ASSERT_EQ(w.System().GetDeviceCount(), before + 1) << type;
        const int id = w.System().GetDeviceIds().back();

        // The device view's command 5 asks the device's handler to edit its connection.
        const ViewEditorCallbacks* editor = w.GetViewEditorCallbacks();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->WhenCommand);
        int code = 1;
        const Shown shown = RunAnswering([&] { editor->WhenCommand(5, id, nullptr, &code); }, [&](QWidget& win) {
            auto* dlg = qobject_cast<VirtualDeviceC*>(&win);
            if (!dlg)
                return false;
            dlg->ConType->setCurrentIndex(dlg->ConType->findData(1)); // ETHERNET
            dlg->address->setText("127.0.72.190");
            QTest::mouseClick(dlg->ok, Qt::LeftButton);
            return true;
        });
        EXPECT_EQ(shown.modals, std::vector<std::string>{"VirtualDeviceC:Edit"});
        EXPECT_EQ(code, 0);
        ASSERT_NE(w.System().FindDevice(id), nullptr);
        EXPECT_EQ(w.System().FindDevice(id)->GetInfo().Con.GetText(), "ETHER:127.0.72.190");
        // What discovery asks from its own thread follows the edit at once.
        bool known = false;
        std::thread t([&] { known = w.System().IsDeviceIp("127.0.72.190", false); });
        t.join();
        EXPECT_TRUE(known);

        // A device the command names that does not exist: -1, no window.
        code = 1;
        EXPECT_TRUE(RunAnswering([&] { editor->WhenCommand(5, 987654, nullptr, &code); }).Empty());
        EXPECT_EQ(code, -1);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeadPathsTest, TheLineArraysTilesExportTheirGlcSettingIntoTheChosenFile)
{
    ASSERT_TRUE(StartDevices({{"127.0.72.92", 106}, {"127.0.72.95", 125}}));
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        struct Case {
            const char* address;
            const char* entry;
            const char* box; // the box type the file names
        } cases[] = {
            {"127.0.72.92", "Export GLC Setting", "\"Box Type\", \"Drevo-4D\""},
            {"127.0.72.95", "Export XGLC Setting", "\"Box Type\", \"Trux"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.address);
            const CDeviceHandler* h = DeviceAt(w, c.address);
            ASSERT_NE(h, nullptr);
            DeviceCtrl* tile = w.GetDevicePanes()->TileOf(h->GetDevId());
            ASSERT_NE(tile, nullptr);
            const fs::path file = home / (std::string(c.entry) + ".xglc");
            std::vector<std::string> menu;
            const Shown shown = ChooseFromPopup(
                [tile] { RightClick(*tile); }, EntryNamed(c.entry),
                [&](QWidget& win) { return AnswerFileChooser(win, file); },
                &menu);
            ASSERT_GE(menu.size(), 2u);
            EXPECT_EQ(menu.back(), c.entry) << "the family's entry ends the tile's menu";
            EXPECT_EQ(menu[menu.size() - 2], "-");
            ASSERT_EQ(shown.modals.size(), 1u) << ::testing::PrintToString(shown.modals);
            EXPECT_EQ(shown.modals[0].rfind("QFileDialog:", 0), 0u) << shown.modals[0];
            ASSERT_TRUE(fs::exists(file));
            std::ifstream in(file);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_NE(text.find(c.box), std::string::npos) << text.substr(0, 400);
        }
    });
    EXPECT_EQ(result, 0);
}

TEST_F(DeadPathsTest, TheLongestOutputDelayADeviceReportsLimitsTheDelayOnItsPage)
{
    ASSERT_TRUE(StartDevices({{"127.0.72.93", 112}}));
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const CDeviceHandler* h = DeviceAt(w, "127.0.72.93");
        ASSERT_NE(h, nullptr);
        auto* delay = dynamic_cast<CDelayObj<int>*>(Control(PageScreen(w, h->GetDevId()), "Out 1 delay"));
        ASSERT_NE(delay, nullptr) << "the device's page has no output delay";
        ASSERT_NE(delay->GetMax(), 4800);

        // The device reports a shorter longest output delay (class 24, object 2).
        devices[0]->Objects().SetInts(24, 2, {4800});
        devices[0]->Push(24, 2);
        ASSERT_TRUE(WaitUntil([&] { return delay->GetMax() == 4800; })) << delay->GetMax();

        // What the user types beyond it reaches the device as the limit.
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(WaitActive(&w));
        delay->setFocus();
        delay->selectAll();
        QTest::keyClick(delay, Qt::Key_Delete);
        QTest::keyClicks(delay, "900");
        QTest::keyClick(delay, Qt::Key_Return);
        EXPECT_TRUE(WaitUntil([&] { return devices[0]->Objects().GetInts(24, 14) == std::vector<int>{4800}; }))
            << ::testing::PrintToString(devices[0]->Objects().GetInts(24, 14)) << ", shown "
            << delay->text().toStdString();
    });
    EXPECT_EQ(result, 0);
}

// The first element of an int object as the emulated device holds it.
int OnDevice(dspemu::EmuDevice& d, int cls, int obj)
{
    const std::vector<int> v = d.Objects().GetInts(cls, obj);
    return v.empty() ? INT_MIN : v[0];
}

TEST_F(DeadPathsTest, AMergeCopiesTheSpecialSettingsOnlyWhileTheManufacturerIncludesThem)
{
    // A setting every merge copies, and a mode word marked special.
    constexpr int PLAIN_CLS = 8, PLAIN_OBJ = 1, SPECIAL_CLS = 7, SPECIAL_OBJ = 22;
    login->mode = 1;
    login->password = "sample-7";
    ASSERT_TRUE(StartDevices({{"127.0.72.93", 112}}));
    dspemu::EmuDevice& dev = *devices[0];
    const int result = RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ConnectDevices(w));
        const std::string kClear = "With YES you remove all devices from system and group parameters are cleared. With "
                                   "NO devices are removed but group parameters are keeped. With cancel you can abort.";
        prompts.answers[kClear] = true;
        // The system as prepared: the device with its settings of now.
        dev.Objects().SetInts(PLAIN_CLS, PLAIN_OBJ, {100});
        dev.Objects().SetInts(SPECIAL_CLS, SPECIAL_OBJ, {17});
        dev.Push(PLAIN_CLS, PLAIN_OBJ);
        dev.Push(SPECIAL_CLS, SPECIAL_OBJ);
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<int> v;
            const auto id = static_cast<std::uint32_t>(DeviceAt(w, "127.0.72.93")->GetDevId());
            return w.System().GetDispatcher().GetValues<int>(id, PLAIN_CLS | (PLAIN_OBJ << 16), v) && !v.empty() &&
                   v[0] == 100;
        }));
        const fs::path file = home / "prepared.dsy";
        prompts.saveAs = file;
        RunBarEntry(w, "File", "Export System");
        ASSERT_TRUE(fs::exists(file));

        // Sends the prepared system onto the device after its settings changed there.
        auto sendPrepared = [&] {
            dev.Objects().SetInts(PLAIN_CLS, PLAIN_OBJ, {-50});
            dev.Objects().SetInts(SPECIAL_CLS, SPECIAL_OBJ, {99});
            dev.Push(PLAIN_CLS, PLAIN_OBJ);
            dev.Push(SPECIAL_CLS, SPECIAL_OBJ);
            prompts.openFile = file;
            RunBarEntry(w, "File", "Import System");
            QToolBar* bar = w.Toolbar().GetToolBar();
            QAction* send = Button(*bar, "Send Config to Network");
            ASSERT_NE(send, nullptr);
            QTest::mouseClick(bar->widgetForAction(send), Qt::LeftButton);
            // The merge starts from the merge window's own timer and ends
            // with the offline device taken out.
            auto offline = [&] {
                for (int id : w.System().GetDeviceIds())
                    if (!w.System().FindDevice(id)->IsRealDevice())
                        return true;
                return false;
            };
            ASSERT_TRUE(WaitUntil([&] { return !w.System().IsMergeRunning() && !offline(); }))
                << "the offline device was not merged";
            ASSERT_EQ(w.System().GetLastMergeResult().merged, 1);
            ASSERT_TRUE(WaitUntil([&] { return OnDevice(dev, PLAIN_CLS, PLAIN_OBJ) == 100; }))
                << OnDevice(dev, PLAIN_CLS, PLAIN_OBJ);
            // The merge window, closed by its button.
            for (QWidget* win : ShownWindows())
                if (std::string(win->metaObject()->className()) == "ReceiveConfigC")
                    for (QPushButton* b : win->findChildren<QPushButton*>())
                        if (b->isVisible())
                            QTest::mouseClick(b, Qt::LeftButton);
        };

        // The manufacturer setting is off: the special mode word stays as the device has it.
        ASSERT_NO_FATAL_FAILURE(sendPrepared());
        ASSERT_TRUE(Delivered(w, dev.Address()));
        EXPECT_EQ(OnDevice(dev, SPECIAL_CLS, SPECIAL_OBJ), 99);

        // Admin > Settings: "Include Setting special Parameters " on.
        RunBarEntry(w, "Admin", "Settings", [](QWidget& win) {
            auto* option = win.findChild<QCheckBox*>("MergeSpecialParameters");
            auto* close = win.findChild<QPushButton*>("close");
            if (!option || !close)
                return false;
            option->setChecked(true);
            QTest::mouseClick(close, Qt::LeftButton);
            return true;
        });
        ASSERT_NO_FATAL_FAILURE(sendPrepared());
        EXPECT_TRUE(WaitUntil([&] { return OnDevice(dev, SPECIAL_CLS, SPECIAL_OBJ) == 17; }))
            << OnDevice(dev, SPECIAL_CLS, SPECIAL_OBJ);
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace program
