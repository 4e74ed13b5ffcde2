// Systems stored and loaded through the program as `main` composes it: devices
// found on the network and devices added offline from the device list, a
// group of two made through the group management, the system file written,
// the system cleared and the file read back, in the full and the lite layout;
// the loaded devices merged onto the real ones, and an offline device merged
// onto its real device once that is found.
#include "GroupHelpers.h"
#include "ScreenHelpers.h"

#include "app/MainUpdater.h"
#include "app/ReceiveConfigC.h"
#include "app/TempStatusC.h"
#include "app/ViewEditorCallbacks.h"
#include "app/core/UserSettings.h"
#include "devices/CDeviceHandler.h"
#include "devices/DUID.h"
#include "foundation/ASPPacket.h"
#include "model/ObjectKey.h"
#include "system/ui/GroupTabBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolBar>

#include <algorithm>
#include <iterator>
#include <map>

namespace program {
namespace systemfiles {


std::vector<int> Ints(Orvilla3& w, int id, int cls, int obj)
{
    std::vector<int> v;
    w.System().GetDispatcher().GetValues<int>(
        static_cast<std::uint32_t>(id),
        ObjectKey::Make(static_cast<std::uint16_t>(cls), static_cast<std::uint16_t>(obj)), v);
    return v;
}

// The button of a device's or a group's screen, clicked as a user clicks it.
QAbstractButton* Button(CFactory* screen, const std::string& name)
{
    CBase* c = Control(screen, name);
    return c ? qobject_cast<QAbstractButton*>(c->GetCtrl()) : nullptr;
}

bool Click(CFactory* screen, const std::string& name)
{
    QAbstractButton* b = Button(screen, name);
    if (!b)
        return false;
    b->click();
    return true;
}

// The menu of the menu bar at path (submenus opened on the way).
QMenu* OpenMenu(Orvilla3& w, const std::vector<std::string>& path)
{
    QMenu* menu = w.menuBar()->findChild<QMenu*>(QString::fromStdString(path.front() + "Menu"));
    if (!menu)
        return nullptr;
    emit menu->aboutToShow();
    for (std::size_t i = 1; i < path.size() && menu; ++i) {
        QMenu* sub = nullptr;
        for (QAction* a : menu->actions())
            if (MenuText(a) == path[i] && a->menu())
                sub = a->menu();
        menu = sub;
        if (menu)
            emit menu->aboutToShow();
    }
    return menu;
}

std::vector<std::string> Entries(QMenu* menu)
{
    std::vector<std::string> out;
    if (menu)
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                out.push_back(MenuText(a));
    return out;
}

bool ClickMenu(Orvilla3& w, const std::vector<std::string>& path, const std::string& entry)
{
    if (QMenu* menu = OpenMenu(w, path))
        for (QAction* a : menu->actions())
            if (MenuText(a) == entry && !a->menu()) {
                a->trigger();
                return true;
            }
    return false;
}

bool ClickToolbar(Orvilla3& w, const std::string& label)
{
    QWidget* b = ToolbarButton(w, QString::fromStdString(label));
    if (!b)
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

// The Ethernet address of an offline device, typed into its edit window:
// its page picked in the device tabs, then File, Device, "Edit".
bool EnterAddress(Orvilla3& w, int devId, const std::string& ip)
{
    return EditDevice(w, devId, [&](QDialog& d) {
        auto* type = d.findChild<QComboBox*>("ConType");
        auto* address = d.findChild<QLineEdit*>("address");
        auto* ok = d.findChild<QPushButton*>("ok");
        if (!type || !address || !ok)
            return false;
        type->setCurrentIndex(type->findData(1));
        address->setText(QString::fromStdString(ip));
        ok->click();
        return true;
    });
}

int FindGroupByName(Orvilla3& w, const std::string& name)
{
    for (int i = 0; i < w.System().GetGroupCount(); ++i)
        if (w.System().GetGroup(i).GetInfo().UserName == name)
            return w.System().GetGroup(i).GetGroupId();
    return -1;
}

std::vector<int> MembersOf(Orvilla3& w, int groupid)
{
    std::vector<int> m;
    if (CGroupHandler2* g = w.System().FindGroupHandler(groupid))
        g->GetMembers(m);
    std::sort(m.begin(), m.end());
    return m;
}

std::vector<int> Sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// The virtual device that stands for the device reached at that address.
const CDeviceHandler* LoadedAt(Orvilla3& w, const std::string& address)
{
    for (int id : w.System().GetDeviceIds())
        if (const CDeviceHandler* h = w.System().FindDevice(id);
            h && !h->IsRealDevice() && h->GetInfo().Con.GetText() == "ETHER:" + address)
            return h;
    return nullptr;
}

int VirtualCount(Orvilla3& w)
{
    int n = 0;
    for (int i = 0; i < w.System().GetDeviceCount(); ++i)
        n += w.System().GetDevice(i).IsRealDevice() ? 0 : 1;
    return n;
}

std::string StatusText(Orvilla3& w)
{
    return w.GetTempStatus() ? w.GetTempStatus()->display.text.toStdString() : std::string();
}

class SystemFilesBase : public ProgramTest {
protected:
    explicit SystemFilesBase(bool lite) : lite_(lite)
    {
        prompts.answer = true;
        prompts.answers[kStoreQuestion] = false;
        prompts.saveAs = home / "stage.dsy";
        prompts.openFile = home / "stage.dsy";
        if (lite_) {
            // The user's setting of an earlier run: the lite layout.
            UserSettings settings;
            settings.liteMode = true;
            std::string error;
            EXPECT_TRUE(settings.StoreSettings(home / "config.bin", &error)) << error;
        }
    }
    bool Lite() const { return lite_; }
    // Offline devices are added at the debug level.
    void LogInAtDebugLevel()
    {
        login->mode = 0;
        login->debug = true;
        login->password = kDebugPassword;
    }
    // Export, then (full layout) Clear System, then Import, as the user does:
    // the File menu, the System menu, the toolbar. `exported` looks at the
    // window right after the export.
    void ExportClearImport(Orvilla3& w, const std::function<void()>& exported = {})
    {
        ASSERT_TRUE(ClickMenu(w, {"File"}, "Export System"));
        ASSERT_TRUE(std::filesystem::exists(home / "stage.dsy"));
        if (exported)
            exported();
        if (Lite()) {
            EXPECT_EQ(w.Dock().FindPane("GroupManager"), nullptr);
            EXPECT_EQ(OpenMenu(w, {"System"}), nullptr) << "the lite layout has no System menu";
        } else {
            ASSERT_TRUE(ClickMenu(w, {"System"}, "Clear System"));
            EXPECT_EQ(VirtualCount(w), 0) << "offline devices go with the system";
            EXPECT_EQ(w.System().GetGroupCount(), 0);
        }
        // Import asks whether to clear the system and its group parameters: yes.
        ASSERT_TRUE(ClickToolbar(w, "Import System"));
    }
    void ExpectGroupTab(Orvilla3& w, int groupid, const std::string& name)
    {
        if (Lite())
            return;
        auto* tabs = w.Dock().FindPane("GroupManager")->findChild<GroupTabBar*>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_GE(tabs->TabIndex(groupid), 0) << "the group is listed in the group pane";
        EXPECT_EQ(tabs->tabText(tabs->TabIndex(groupid)).toStdString(), name);
    }

private:
    bool lite_;
};

class SystemFilesTest : public SystemFilesBase, public ::testing::WithParamInterface<bool> {
protected:
    SystemFilesTest() : SystemFilesBase(GetParam()) {}
};

// Devices found on the network, by the scan of each layout.
class FoundSystemTest : public SystemFilesBase, public ::testing::WithParamInterface<bool> {
protected:
    FoundSystemTest() : SystemFilesBase(GetParam()) {}
    // "Scan Network": the range scan, or in the lite layout the fast scan of
    // the devices discovery heard ("Autoscan"; the window closes itself).
    bool Connect(Orvilla3& w)
    {
        if (!Lite())
            return ConnectDevices(w);
        if (!WaitUntil([&] { return w.GetDiscovery().GetPingCount() >= addresses.size(); })) {
            ADD_FAILURE() << "discovery heard " << w.GetDiscovery().GetPingCount() << " devices";
            return false;
        }
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& d) {
            if (auto* scan = d.findChild<QPushButton*>("AUTOSCAN"))
                QTest::mouseClick(scan, Qt::LeftButton);
            WaitUntil([&] { return !d.isVisible(); });
        });
        return WaitOnline(w, addresses);
    }
};

TEST_P(SystemFilesTest, OfflineDevicesAndTheirGroupComeBackFromTheSystemFile)
{
    LogInAtDebugLevel();
    bool ran = false;
    RunProgram([&](Orvilla3& w) {
        ran = true;
        ASSERT_EQ(w.System().GetDeviceCount(), 0);
        QTreeWidget* tree = w.GetDevicePanes()->DeviceTree();
        ASSERT_TRUE(ChooseFromContextMenu(tree, {"Add Device", "Add Device: Vorn24"}));
        ASSERT_TRUE(ChooseFromContextMenu(tree, {"Add Device", "Add Device: Vorn44-SP"}));
        ASSERT_EQ(w.System().GetDeviceCount(), 2);
        const int a = w.System().GetDevice(0).GetDevId(), b = w.System().GetDevice(1).GetDevId();
        const std::string nameA = w.System().GetDevice(0).GetInfo().UserName,
                          nameB = w.System().GetDevice(1).GetInfo().UserName;
        for (int d : {a, b}) {
            EXPECT_FALSE(w.System().FindDevice(d)->IsRealDevice());
            EXPECT_NE(PageScreen(w, d), nullptr) << "an offline device has its page";
            EXPECT_GE(w.GetDevicePanes()->FindTreeRow(d), 0) << "and its tile in the device list";
        }
        // The last one added is selected: the File menu offers its device menu.
        const std::vector<std::string> deviceMenu = Entries(OpenMenu(w, {"File", "Device"}));
        ASSERT_FALSE(deviceMenu.empty());
        EXPECT_EQ(deviceMenu.front(), "Edit");
        EXPECT_EQ(deviceMenu.back(), "Import Device Setting");
        // An entry of it opens its window, though the device has no tile.
        std::string shown;
        EXPECT_TRUE(WithModal(
            w, [&] { ClickMenu(w, {"File", "Device"}, "Show Info"); },
            [&](QDialog& d) { shown = d.windowTitle().toStdString(); }))
            << "the device's information window did not open";

        // Where the first will be found; an output mute on each meter-bridge
        // cell; a group of the two and its mute on its screen.
        ASSERT_TRUE(EnterAddress(w, a, "127.0.72.9"));
        ASSERT_TRUE(Click(CellScreen(w, a), "Out 1 mute"));
        ASSERT_TRUE(Click(CellScreen(w, b), "Out 1 mute"));
        EXPECT_EQ(Ints(w, a, 22, 14), std::vector<int>{1});
        const int g = MakeGroup(w, "Stage", {a, b});
        ASSERT_GT(g, 0);
        EXPECT_EQ(MembersOf(w, g), Sorted({a, b}));
        ASSERT_TRUE(Click(w.FindDeviceView(g), "group mute"));
        EXPECT_EQ(Ints(w, a, 100, 21), std::vector<int>{1}) << "the group value reached the first device";
        EXPECT_EQ(Ints(w, b, 100, 21), std::vector<int>{1}) << "and the second";

        ExportClearImport(w);

        ASSERT_EQ(w.System().GetDeviceCount(), 2);
        const CDeviceHandler& backA = w.System().GetDevice(0);
        const CDeviceHandler& backB = w.System().GetDevice(1);
        EXPECT_EQ(backA.GetInfo().UserName, nameA);
        EXPECT_EQ(backB.GetInfo().UserName, nameB);
        EXPECT_EQ(backA.GetInfo().Type, 112);
        EXPECT_EQ(backB.GetInfo().Type, 120);
        EXPECT_EQ(backA.GetInfo().DevName, "Vorn24");
        EXPECT_EQ(backA.GetInfo().Con.GetText(), "ETHER:127.0.72.9") << "where it will be found came back";
        EXPECT_EQ(backB.GetInfo().Con.kind, ConnString::NOT_SET);
        for (const CDeviceHandler* h : {&backA, &backB}) {
            EXPECT_EQ(Ints(w, h->GetDevId(), 22, 14), std::vector<int>{1});
            QAbstractButton* mute = Button(CellScreen(w, h->GetDevId()), "Out 1 mute");
            ASSERT_NE(mute, nullptr);
            EXPECT_TRUE(mute->isChecked()) << "the meter bridge shows the loaded value";
        }
        const int back = FindGroupByName(w, "Stage");
        ASSERT_GT(back, 0) << "the group came back from the devices' tables";
        EXPECT_EQ(MembersOf(w, back), Sorted({backA.GetDevId(), backB.GetDevId()}));
        EXPECT_EQ(Ints(w, back, 62003, 11), std::vector<int>{1});
        QAbstractButton* groupMute = Button(w.FindDeviceView(back), "group mute");
        ASSERT_NE(groupMute, nullptr);
        EXPECT_TRUE(groupMute->isChecked()) << "the group's screen shows its loaded mute";
        EXPECT_EQ(Ints(w, backB.GetDevId(), 100, 21), std::vector<int>{1});
        ExpectGroupTab(w, back, "Stage");
        EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front();
        prompts.asked.clear();
    });
    EXPECT_TRUE(ran);
    EXPECT_NE(std::find(prompts.asked.begin(), prompts.asked.end(), kStoreQuestion), prompts.asked.end())
        << "a loaded system is not empty: the closing question is asked";
}

TEST_P(FoundSystemTest, DevicesFoundOnTheNetworkAndTheirGroupComeBackAndMergeOntoThemAgain)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.0.72.")));
    dspemu::EmuDevice* emu112 = devices[1];
    dspemu::EmuDevice* emu120 = devices[2];
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(Connect(w));
        struct Found {
            int type;
            std::string name;
            int serial;
        };
        std::map<std::string, Found> found;
        for (const std::string& a : addresses) {
            const CDeviceHandler* h = DeviceAt(w, a);
            ASSERT_NE(h, nullptr) << a;
            found[a] = {h->GetInfo().Type, h->GetInfo().UserName, h->GetInfo().Serial};
        }
        const int d112 = DeviceAt(w, "127.0.72.3")->GetDevId(), d120 = DeviceAt(w, "127.0.72.4")->GetDevId();

        // A group of the two modules, with its page in the group pane (the
        // full layout's); its mute reaches both devices.
        const int g = MakeGroup(w, "Stage", {d112, d120});
        ASSERT_GT(g, 0);
        ASSERT_NE(w.FindDeviceView(g), nullptr);
        if (!Lite()) {
            auto* tabs = w.Dock().FindPane("GroupManager")->findChild<GroupTabBar*>();
            ASSERT_NE(tabs, nullptr);
            tabs->setCurrentIndex(tabs->TabIndex(g));
            EXPECT_EQ(w.GetGroupScreenArea()->widget(), w.FindDeviceView(g)) << "the group's page shows its screen";
        }
        ASSERT_TRUE(Click(w.FindDeviceView(g), "group mute"));
        auto slotMute = [](dspemu::EmuDevice* d) {
            const auto v = d->Objects().GetInts(100, 21);
            return v.empty() ? -1 : v[0];
        };
        EXPECT_TRUE(WaitUntil([&] { return slotMute(emu112) == 1 && slotMute(emu120) == 1; }))
            << "the group's mute did not reach both devices";
        // An output mute on the first module's meter-bridge cell reaches it.
        ASSERT_TRUE(Click(CellScreen(w, d112), "Out 1 mute"));
        auto outMute = [&] {
            const auto v = emu112->Objects().GetInts(22, 14);
            return v.empty() ? -1 : v[0];
        };
        EXPECT_TRUE(WaitUntil([&] { return outMute() == 1; }));

        ExportClearImport(w, [&] {
            EXPECT_EQ(StatusText(w), "Parameter stored on devices") << "every device answered its store";
        });
        // Every device found comes back as the file's offline device: type,
        // name, where it was reached, serial, its values and its group.
        for (const std::string& a : addresses) {
            const CDeviceHandler* h = LoadedAt(w, a);
            ASSERT_NE(h, nullptr) << "no device of the file stands for " << a;
            EXPECT_EQ(h->GetInfo().Type, found[a].type) << a;
            EXPECT_EQ(h->GetInfo().UserName, found[a].name) << a;
            EXPECT_EQ(h->GetInfo().Serial, found[a].serial) << a;
            EXPECT_NE(DeviceAt(w, a), nullptr) << "the real device stays found: " << a;
        }
        const int l112 = LoadedAt(w, "127.0.72.3")->GetDevId(), l120 = LoadedAt(w, "127.0.72.4")->GetDevId();
        EXPECT_EQ(Ints(w, l112, 22, 14), std::vector<int>{1});
        const int back = FindGroupByName(w, "Stage");
        ASSERT_GT(back, 0);
        EXPECT_EQ(MembersOf(w, back), Sorted({l112, l120}));
        EXPECT_EQ(Ints(w, back, 62003, 11), std::vector<int>{1});
        ExpectGroupTab(w, back, "Stage");
        if (Lite())
            return; // the lite layout sends no configuration to the network

        // Sent to the network, the loaded system goes onto the real devices again.
        ASSERT_TRUE(ClickToolbar(w, "Send Config to Network"));
        ASSERT_TRUE(WaitUntil([&] { return !w.System().IsMergeRunning() && LoadedAt(w, "127.0.72.3") == nullptr; }));
        const int merged = FindGroupByName(w, "Stage");
        ASSERT_GT(merged, 0);
        EXPECT_EQ(MembersOf(w, merged), Sorted({d112, d120})) << "the real devices are the group's members";
        EXPECT_TRUE(WaitUntil([&] { return slotMute(emu112) == 1 && slotMute(emu120) == 1; }))
            << "the merged group's mute is in both devices again";
        EXPECT_EQ(outMute(), 1);
        EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front();
    });
}

// A show stored as a system shortcut, the page changed afterwards (by the
// user on the page, by someone else on the device), the shortcut recalled and
// sent: the device holds the stored equaliser, delay, crossover and limiter
// again, not the library copy of the preset it ran.
TEST_P(FoundSystemTest, AShortcutRecalledAndSentBringsTheStoredShowBackOntoTheDevice)
{
    // The user's settings of an earlier run: slot 3 holds the show's file.
    UserSettings settings;
    settings.liteMode = Lite();
    settings.systemSlots = {"", "", (home / "stage.dsy").string()};
    std::string error;
    ASSERT_TRUE(settings.StoreSettings(home / "config.bin", &error)) << error;
    ASSERT_TRUE(StartDevices({{"127.0.72.3", 112}}));
    dspemu::EmuDevice& dev = *devices[0];
    auto held = [&](int cls, int obj) {
        const auto v = dev.Objects().GetInts(cls, obj);
        return v.empty() ? INT32_MIN : v[0];
    };
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(Connect(w));
        const int id = DeviceAt(w, "127.0.72.3")->GetDevId();
        CFactory* page = PageScreen(w, id);
        ASSERT_NE(page, nullptr);
        CBase* eqGain = Control(page, "Out 1 EQ 1 gain");
        CBase* delay = Control(page, "Out 1 delay");
        ASSERT_TRUE(eqGain && delay);
        // What the page and the device hold at one moment: the equaliser and
        // delay typed on the page, the crossover and limiter set on the
        // device and reported to the program.
        struct Setting {
            int cls, obj;
            int value;
        };
        auto set = [&](const std::string& gain, const std::string& samples, int hpFreq, int threshold) {
            TypeInto(eqGain, QString::fromStdString(gain));
            TypeInto(delay, QString::fromStdString(samples));
            for (const Setting& s : {Setting{60, 11, hpFreq}, Setting{28, 10, threshold}}) {
                dev.Objects().SetInts(s.cls, s.obj, {s.value});
                dev.Push(s.cls, s.obj);
            }
            EXPECT_TRUE(WaitUntil([&] {
                return Ints(w, id, 60, 11) == std::vector<int>{hpFreq} &&
                       Ints(w, id, 28, 10) == std::vector<int>{threshold};
            })) << "the program did not hear the device's values";
        };
        set("-4.5", "2", 150, -100);
        ASSERT_TRUE(WaitUntil([&] { return held(80, 12) == -45 && held(24, 14) > 0; }))
            << "the page's values did not reach the device";
        const std::vector<Setting> show = {
            {80, 12, held(80, 12)}, {24, 14, held(24, 14)}, {60, 11, 150}, {28, 10, -100}};
        ASSERT_TRUE(ClickMenu(w, {"File"}, "Export System"));

        set("3", "7", 400, -200);
        ASSERT_TRUE(WaitUntil([&] { return held(80, 12) == 30 && held(24, 14) != show[1].value; }));

        ASSERT_TRUE(ClickToolbar(w, "Import System 3"));
        ASSERT_NE(LoadedAt(w, "127.0.72.3"), nullptr) << "the shortcut loaded no device";
        ASSERT_TRUE(ClickToolbar(w, "Send Config to Network")) << "the layout offers no way to send the system";
        ASSERT_TRUE(WaitUntil([&] { return !w.System().IsMergeRunning() && LoadedAt(w, "127.0.72.3") == nullptr; }));
        for (const Setting& s : show)
            EXPECT_TRUE(WaitUntil([&] { return held(s.cls, s.obj) == s.value; }))
                << "(" << s.cls << "," << s.obj << ") holds " << held(s.cls, s.obj) << ", stored " << s.value;
        EXPECT_EQ(w.System().GetLastMergeResult().merged, 1);
        EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front();
    });
}

// The writes a device received from entry `from` on, as "(cls,obj)=value".
std::vector<std::string> WritesSince(dspemu::EmuDevice& d, std::size_t from)
{
    std::vector<std::string> out;
    const auto all = d.Record().Snapshot();
    for (std::size_t i = from; i < all.size(); ++i)
        if (all[i].Command() == ASP_CMD_WRITE)
            out.push_back("(" + std::to_string(all[i].cls) + "," + std::to_string(all[i].obj) +
                          ")=" + std::to_string(all[i].payload.size() >= 4 ? all[i].Int(0) : 0));
    return out;
}

// The device has heard from the program at least `after` past `since`: what
// the program sent before `since` has arrived (one connection keeps order).
bool HeardAfter(dspemu::EmuDevice& d, std::chrono::steady_clock::time_point since, std::chrono::milliseconds after)
{
    return WaitUntil([&] {
        const auto all = d.Record().Snapshot();
        return !all.empty() && all.back().time > since + after;
    });
}

// A shortcut recalled replaces the plan in the program: the devices on the
// network keep their groups, group values and equalisers until the user
// sends the loaded system to them.
TEST_P(FoundSystemTest, AShortcutLoadedChangesNoDeviceUntilItIsSent)
{
    UserSettings settings;
    settings.liteMode = Lite();
    settings.systemSlots = {"", "", (home / "stage.dsy").string()};
    std::string error;
    ASSERT_TRUE(settings.StoreSettings(home / "config.bin", &error)) << error;
    ASSERT_TRUE(StartDevices({{"127.0.72.3", 112}, {"127.0.72.4", 112}}));
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(Connect(w));
        const int a = DeviceAt(w, "127.0.72.3")->GetDevId(), b = DeviceAt(w, "127.0.72.4")->GetDevId();
        const int g = MakeGroup(w, "Stage", {a, b});
        ASSERT_GT(g, 0);
        ASSERT_TRUE(Click(w.FindDeviceView(g), "group mute"));
        auto slotMute = [](dspemu::EmuDevice* d) {
            const auto v = d->Objects().GetInts(100, 21);
            return v.empty() ? -1 : v[0];
        };
        ASSERT_TRUE(WaitUntil([&] { return slotMute(devices[0]) == 1 && slotMute(devices[1]) == 1; }));
        ASSERT_TRUE(ClickMenu(w, {"File"}, "Export System"));
        const auto exported = std::chrono::steady_clock::now();
        for (dspemu::EmuDevice* d : devices)
            ASSERT_TRUE(HeardAfter(*d, exported, std::chrono::milliseconds(1000)));

        std::vector<std::size_t> marks;
        for (dspemu::EmuDevice* d : devices)
            marks.push_back(d->Record().Snapshot().size());
        ASSERT_TRUE(ClickToolbar(w, "Import System 3"));
        ASSERT_NE(LoadedAt(w, "127.0.72.3"), nullptr) << "the shortcut loaded no device";
        ASSERT_NE(LoadedAt(w, "127.0.72.4"), nullptr);
        const auto loaded = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < devices.size(); ++i) {
            // A second of the program's polls past the load: a write it made
            // then, at once or at its next tick, has arrived before them.
            ASSERT_TRUE(HeardAfter(*devices[i], loaded, std::chrono::milliseconds(1000)));
            const std::vector<std::string> writes = WritesSince(*devices[i], marks[i]);
            EXPECT_TRUE(writes.empty()) << addresses[i] << " received " << writes.size() << " writes, the first "
                                        << writes.front();
            EXPECT_EQ(slotMute(devices[i]), 1) << addresses[i];
        }

        ASSERT_TRUE(ClickToolbar(w, "Send Config to Network"));
        ASSERT_TRUE(WaitUntil([&] { return !w.System().IsMergeRunning() && LoadedAt(w, "127.0.72.3") == nullptr; }));
        const int merged = FindGroupByName(w, "Stage");
        ASSERT_GT(merged, 0);
        EXPECT_EQ(MembersOf(w, merged), Sorted({a, b})) << "sent, the loaded group is the devices' again";
        EXPECT_TRUE(WaitUntil([&] { return slotMute(devices[0]) == 1 && slotMute(devices[1]) == 1; }));
    });
}

std::string LayoutName(const ::testing::TestParamInfo<bool>& i)
{
    return i.param ? "Lite" : "Full";
}

INSTANTIATE_TEST_SUITE_P(Layouts, SystemFilesTest, ::testing::Values(false, true), LayoutName);
INSTANTIATE_TEST_SUITE_P(Layouts, FoundSystemTest, ::testing::Values(false, true), LayoutName);

using OfflineMergeTest = ProgramTest;

TEST_F(OfflineMergeTest, AnOfflineDeviceIsMergedOntoItsRealDeviceOnceThatIsFound)
{
    login->mode = 0;
    login->debug = true;
    login->password = kDebugPassword;
    prompts.answers[kStoreQuestion] = false;
    prompts.saveAs = home / "stage.dsy";
    ASSERT_TRUE(StartDevices({{"127.0.72.3", 112}}));
    dspemu::EmuDevice* emu112 = devices[0];
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(ChooseFromContextMenu(w.GetDevicePanes()->DeviceTree(), {"Add Device", "Add Device: Vorn24"}));
        ASSERT_EQ(w.System().GetDeviceCount(), 1);
        const int offline = w.System().GetDevice(0).GetDevId();
        // Where it will be found, typed into its edit window.
        ASSERT_TRUE(EnterAddress(w, offline, "127.0.72.3"));
        EXPECT_EQ(w.System().GetDevice(0).GetInfo().Con.GetText(), "ETHER:127.0.72.3");
        ASSERT_TRUE(Click(CellScreen(w, offline), "Out 1 mute"));

        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(ClickToolbar(w, "Send Config to Network"));
        ASSERT_TRUE(
            WaitUntil([&] { return !w.System().IsMergeRunning() && w.System().FindDevice(offline) == nullptr; }));
        ASSERT_EQ(w.System().GetDeviceCount(), 1);
        const CDeviceHandler& real = w.System().GetDevice(0);
        EXPECT_TRUE(real.IsRealDevice());
        EXPECT_NE(PageScreen(w, real.GetDevId()), nullptr);
        EXPECT_TRUE(WaitUntil([&] {
            const auto v = emu112->Objects().GetInts(22, 14);
            return !v.empty() && v[0] == 1;
        })) << "the offline value went to the real device";
        // The merged device is part of the system now: it goes into the file.
        ASSERT_TRUE(ClickMenu(w, {"File"}, "Export System"));
        std::ifstream in(home / "stage.dsy");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("<conninfo text=\"ETHER:127.0.72.3\""), std::string::npos);
    });
}

// Import System as the user meets it: into an empty system, beside devices
// found on the network, and with a file the level cannot read.
class ImportSystemTest : public SystemFilesBase {
protected:
    ImportSystemTest() : SystemFilesBase(false) { prompts.answers["Remove All Devices ?"] = true; }
    // The show of the four families as found, stored; then every device
    // removed. whileFound looks at the found devices before the show is stored.
    void StoreShowAndRemoveAll(Orvilla3& w, const std::function<void()>& whileFound = {})
    {
        ASSERT_TRUE(ConnectDevices(w));
        if (whileFound)
            ASSERT_NO_FATAL_FAILURE(whileFound());
        ASSERT_TRUE(ClickMenu(w, {"File"}, "Export System"));
        ASSERT_TRUE(ChooseFromContextMenu(w.GetDevicePanes()->DeviceTree(), {"Remove All"}));
        // The removal runs as a job; the window takes commands again once it has ended.
        ASSERT_TRUE(WaitUntil([&] {
            return w.System().GetDeviceCount() == 0 && w.GetWorker().Unfinished() == 0 && !w.IsMouseIgnored();
        }));
        prompts.shown.clear();
    }
    void Import(Orvilla3& w, int planned = 4)
    {
        ASSERT_TRUE(ClickToolbar(w, "Import System"));
        ASSERT_TRUE(prompts.shown.empty()) << prompts.shown.front();
        ASSERT_TRUE(WaitUntil([&] { return VirtualCount(w) == planned; }))
            << VirtualCount(w) << " planned devices of " << w.System().GetDeviceCount();
    }
    static std::string MergeText(Orvilla3& w) { return w.SystemOps().GetReceiveConfig().info->text().toStdString(); }
};

TEST_F(ImportSystemTest, APlanImportedIntoAnEmptySystemShowsItsDevicesAndSendConfigSaysNoneWasFound)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.0.75.")));
    RunProgram([&](Orvilla3& w) {
        ASSERT_NO_FATAL_FAILURE(StoreShowAndRemoveAll(w));
        ASSERT_NO_FATAL_FAILURE(Import(w));
        for (int id : w.System().GetDeviceIds())
            EXPECT_GE(w.GetDevicePanes()->FindTreeRow(id), 0)
                << w.System().FindDevice(id)->GetInfo().UserName << " has no tile in the device list";

        ASSERT_TRUE(ClickToolbar(w, "Send Config to Network"));
        ASSERT_TRUE(WaitUntil([&] { return MergeText(w).find("MERGE RESULT") != std::string::npos; })) << MergeText(w);
        EXPECT_NE(MergeText(w).find("No device found on the network: 4 planned devices stay offline"),
                  std::string::npos)
            << MergeText(w);
        // The window shows the result whole.
        QLabel* info = w.SystemOps().GetReceiveConfig().info;
        const QRect need = info->fontMetrics().boundingRect(info->contentsRect(), Qt::TextWordWrap, info->text());
        EXPECT_LE(need.height(), info->contentsRect().height()) << MergeText(w);
        EXPECT_LE(need.width(), info->contentsRect().width()) << MergeText(w);
        EXPECT_EQ(VirtualCount(w), 4);
    });
}

// Each family's device ran its second preset when the show was stored: the
// planned device's page shows that preset, by its slot and its name.
TEST_F(ImportSystemTest, APlannedDevicesPageShowsThePresetItsDeviceRan)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.0.78.")));
    for (dspemu::EmuDevice* d : devices) {
        d->Objects().SetInts(5, 10, {2});
        d->Objects().SetInts(5, 11, {2});
    }
    auto presetsOf = [](Orvilla3& w, int id) {
        return dynamic_cast<QComboBox*>(Control(PageScreen(w, id), "presets"));
    };
    RunProgram([&](Orvilla3& w) {
        // What each device's page showed while the device was found, by type.
        std::map<int, QString> shown;
        ASSERT_NO_FATAL_FAILURE(StoreShowAndRemoveAll(w, [&] {
            for (int id : w.System().GetDeviceIds()) {
                const int type = w.System().FindDevice(id)->GetInfo().Type;
                QComboBox* presets = presetsOf(w, id);
                ASSERT_NE(presets, nullptr) << type;
                EXPECT_TRUE(WaitUntil([&] {
                    return presets->currentText().startsWith("2") &&
                           !presets->currentText().contains(QRegularExpression("PRESET|FAMILY|AMPTYPE"));
                })) << type
                    << " shows \"" << presets->currentText().toStdString() << "\"";
                shown[type] = presets->currentText();
            }
        }));
        ASSERT_NO_FATAL_FAILURE(Import(w));
        ASSERT_EQ(w.System().GetDeviceIds().size(), shown.size());
        for (int id : w.System().GetDeviceIds()) {
            const int type = w.System().FindDevice(id)->GetInfo().Type;
            QComboBox* presets = presetsOf(w, id);
            ASSERT_NE(presets, nullptr) << type;
            // The slot the device ran, with the names the plan holds for it
            // (a planned device knows its type's library, not the device's
            // own names): none of the list's placeholders.
            const QStringList was = shown[type].split('|');
            auto showsIt = [&] {
                const QStringList now = presets->currentText().split('|');
                return now.size() == was.size() && now.front() == was.front() &&
                       !presets->currentText().contains(QRegularExpression("PRESET|FAMILY|AMPTYPE"));
            };
            EXPECT_TRUE(WaitUntil(showsIt)) << type << " shows \"" << presets->currentText().toStdString()
                                            << "\" where its device showed \"" << shown[type].toStdString() << "\"";
        }
    });
}

TEST_F(ImportSystemTest, ImportedBesideFoundDevicesItSaysTheyStayAndAddAllAsksNoUpdateForThePlan)
{
    ASSERT_TRUE(StartDevices(OneOfEachFamily("127.0.76.")));
    prompts.answers[kUpdateQuestion] = false;
    RunProgram([&](Orvilla3& w) {
        ASSERT_NO_FATAL_FAILURE(StoreShowAndRemoveAll(w));
        ASSERT_NO_FATAL_FAILURE(Import(w));
        // The devices found again while the plan is loaded: the question
        // after Add All comes only for what the updater would mark red.
        prompts.asked.clear();
        ASSERT_TRUE(ConnectDevices(w));
        EXPECT_EQ(std::find(prompts.asked.begin(), prompts.asked.end(), kUpdateQuestion), prompts.asked.end())
            << "asked for an update the updater does not show";
        EXPECT_FALSE(w.Updater().NeedsUpdate());

        // Imported again beside them: the question says every device is
        // removed, so the program says which stay and why.
        ASSERT_TRUE(ClickToolbar(w, "Import System"));
        for (const std::string& a : addresses)
            EXPECT_NE(DeviceAt(w, a), nullptr) << a;
        const std::string said = StatusText(w);
        EXPECT_NE(said.find("Imported 4 planned device(s). The 4 device(s) found on the network stay connected"),
                  std::string::npos)
            << said;
    });
}

TEST_F(ImportSystemTest, AfterADebugRunTheNextStartsLevelAndModeDialogAgreeAndAPlainFileIsRefusedWithTheReason)
{
    ASSERT_TRUE(StartDevices({{"127.0.77.2", 112}}));
    LogInAtDebugLevel();
    prompts.saveAs = home / "plain.dsy";
    RunProgram([&](Orvilla3& w) {
        ASSERT_TRUE(Orvilla3::IsDebugMode());
        ASSERT_TRUE(ConnectDevices(w));
        ASSERT_TRUE(ClickMenu(w, {"File"}, "Export System"));
    });
    ASSERT_TRUE(std::filesystem::exists(home / "plain.dsy"));

    // The next start without Ctrl: the user level, and the mode dialog says so.
    login->mode = -1;
    login->debug = false;
    bool looked = false, debugTicked = true;
    RunProgram([&](Orvilla3& w) {
        EXPECT_FALSE(Orvilla3::IsDebugMode());
        login->look = [&](QWidget& dialog) {
            for (auto* box : dialog.findChildren<QCheckBox*>())
                if (box->text() == "Debug Mode") {
                    looked = true;
                    debugTicked = box->isChecked();
                }
        };
        ASSERT_TRUE(ClickMenu(w, {"Settings"}, "User Mode"));
        login->look = nullptr;
        EXPECT_TRUE(looked) << "the mode dialog was not shown";
        EXPECT_FALSE(debugTicked) << "the mode dialog shows Debug ticked at the user level";

        prompts.openFile = home / "plain.dsy";
        prompts.shown.clear();
        ASSERT_TRUE(ClickToolbar(w, "Import System"));
        ASSERT_EQ(prompts.shown.size(), 1u);
        const std::string& told = prompts.shown.front();
        EXPECT_EQ(told.rfind("Error on loading system file: " + (home / "plain.dsy").string(), 0), 0u) << told;
        EXPECT_NE(told.find("plain (unenciphered) system file, which only the debug level reads"), std::string::npos)
            << told;
    });
}

} // namespace systemfiles
} // namespace program
