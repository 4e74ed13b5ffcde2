#pragma once
// The menu walk's table: every entry of the menu bar, of the device list's
// pop-up, of the selected device's menu and of the toolbar, at every access
// level and in both layouts, with where it is shown and what it does. The
// walk checks that each entry does it; other suites use the same table to
// reach every window the menus open.
#include "MenuDriving.h"
#include "ProgramFixture.h"
#include "ScreenHelpers.h"

#include "app/MainSettingsWindows.h"
#include "app/TempStatusC.h"
#include "app/core/UserSettings.h"
#include "devices/ui/DeviceCtrl.h"
#include "system/ui/DevicePanesWidget.h"

#include <QDockWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <fstream>

namespace program::walk {

namespace fs = std::filesystem;

namespace fs = std::filesystem;

// ---- The configurations -------------------------------------------------

enum : int {
    USER = 1,
    MANUFACTURER = 2,
    SUPERUSER = 4,
    DEBUG = 8,
    USER_LITE = 16,
    MANUFACTURER_LITE = 32,
    FULL = USER | MANUFACTURER | SUPERUSER | DEBUG,
    LITE = USER_LITE | MANUFACTURER_LITE,
    ALL = FULL | LITE,
    MAN = MANUFACTURER | MANUFACTURER_LITE,
};

struct WalkConfig {
    const char* name;
    int bit;
    int mode; // the mode dialog's choice at start-up: -1 none (user level)
    bool debug;
    const char* password;
    bool lite;
    // The emulated devices' addresses are net followed by 2 .. 5: a range
    // of this suite's own, so that no suite running beside it listens there.
    const char* net;
};

const char* const kSuperUserPassword = "walk-super";

const WalkConfig kConfigs[] = {
    {"User", USER, -1, false, "", false, "127.0.72.10"},
    {"Manufacturer", MANUFACTURER, 1, false, "sample-7", false, "127.0.72.11"},
    {"SuperUser", SUPERUSER, 2, false, kSuperUserPassword, false, "127.0.72.12"},
    {"Debug", DEBUG, 0, true, kDebugPassword, false, "127.0.72.13"},
    {"UserLite", USER_LITE, -1, false, "", true, "127.0.72.14"},
    {"ManufacturerLite", MANUFACTURER_LITE, 1, false, "sample-7", true, "127.0.72.15"},
};

// ---- The table ----------------------------------------------------------

class Walk;

enum Kind {
    SEPARATOR,
    EFFECT,  // runs; check says what it must do
    LATER,   // belongs to work still to be built: present, its effect not asked
    EXIT,    // ends the program: one per configuration runs, at the end
    LAST,    // changes the system for what follows: runs after the others, in table order
};

struct Row {
    const char* where; // menu title, "Language", "Layouts", "Device" (File > Device), "DeviceList", "Toolbar"
    const char* entry; // "-" for a separator; "*" for entries the program names at run time
    int shown;
    Kind kind;
    const char* what; // the effect checked, or the work that builds it
    std::function<void(Walk&, const Row&)> check;
};

// The emulated devices are at net + 2 .. 5; the selected one (its menu is
// the File menu's "Device") is the four-input module with speakers.
constexpr int kSelected = 4;

// The system file the exports write.
const char* const kExportFile = "walk.dsy";

inline void PrintTo(const WalkConfig& c, std::ostream* os)
{
    *os << c.name;
}

// The program at one configuration of the table: the level and layout
// chosen as the user chose them (in earlier runs and at the start), and one
// emulated device of each family.
class WalkTest : public ProgramTest, public ::testing::WithParamInterface<WalkConfig> {
protected:
    // A suite of its own may take other addresses (the configuration's last
    // part after network), so that it and the walk never answer each
    // other's scans.
    explicit WalkTest(const std::string& network = {}) : config(GetParam())
    {
        if (!network.empty()) {
            const std::string own = config.net;
            net = network + own.substr(own.rfind('.') + 1);
            config.net = net.c_str();
        }
    }

    // What earlier runs left and the devices; before the program starts.
    void PrepareLevel()
    {
        const WalkConfig& c = config;
        if (c.bit == SUPERUSER) {
            // The manufacturer set a SuperUser password in an earlier run.
            PasswordDlg2C earlier(nullptr, home / "login.bin");
            earlier.SetSuperUserPassword(kSuperUserPassword);
        }
        if (c.lite) {
            // The user chose the lite layout in an earlier run.
            UserSettings settings;
            settings.liteMode = true;
            std::string error;
            ASSERT_TRUE(settings.StoreSettings(home / "config.bin", &error)) << error;
        }
        login->mode = c.mode;
        login->debug = c.debug;
        login->password = c.password;
        ASSERT_TRUE(StartDevices(OneOfEachFamily(c.net)));
    }

    // In the started program: the level and layout are the configuration's,
    // every device is connected as the layout connects it, and "User Mode"
    // will confirm the level. False (with a failure) when not.
    bool ConnectAtLevel(Orvilla3& w)
    {
        const WalkConfig& c = config;
        PasswordDlg2C* level = g_LoginDlg.load();
        EXPECT_NE(level, nullptr);
        if (!level)
            return false;
        EXPECT_EQ(level->IsManufacturer(), (c.bit & MAN) != 0);
        EXPECT_EQ(level->IsSuperUser(), c.bit == SUPERUSER);
        EXPECT_EQ(level->IsDebug(), c.bit == DEBUG);
        EXPECT_EQ(w.Dock().FindPane("GroupManager") == nullptr, c.lite);
        if (!(c.lite ? ConnectByAutoscan(w) : ConnectDevices(w)))
            return false;
        EXPECT_EQ(w.System().GetDeviceCount(), 4);
        login->mode = c.mode < 0 ? 0 : c.mode;
        return w.System().GetDeviceCount() == 4;
    }

    // The lite layout's "Scan Network": "Autoscan" in its scan dialog, then
    // every started device online. False (with a failure) when not.
    bool ConnectByAutoscan(Orvilla3& w)
    {
        auto allOnline = [&] {
            for (int n = 2; n <= 5; ++n)
                if (!IsOnlineAt(w, config.net + std::to_string(n)))
                    return false;
            return true;
        };
        // The fast scan adds what discovery has heard: the devices are heard first.
        const bool heard = WaitUntil([&] {
            std::vector<PingListEntry> found;
            w.GetDiscovery().GetPingList(found, false);
            for (int n = 2; n <= 5; ++n) {
                const std::string a = config.net + std::to_string(n);
                if (std::none_of(found.begin(), found.end(), [&](const PingListEntry& e) { return e.ip == a; }))
                    return false;
            }
            return true;
        });
        EXPECT_TRUE(heard) << "discovery did not hear every device";
        WithModalFromToolbar(w, "Scan Network", [&](QDialog& dialog) {
            auto* autoscan = dialog.findChild<QPushButton*>("AUTOSCAN");
            if (!autoscan) {
                ADD_FAILURE() << "the lite scan dialog has no Autoscan";
                return;
            }
            QTest::mouseClick(autoscan, Qt::LeftButton);
            WaitUntil([&] { return allOnline() || !dialog.isVisible(); });
            if (auto* close = dialog.findChild<QPushButton*>("close"); close && dialog.isVisible())
                QTest::mouseClick(close, Qt::LeftButton);
        });
        const bool online = WaitUntil(allOnline);
        EXPECT_TRUE(online) << "Autoscan did not connect every device";
        return online;
    }

    std::string net;
    WalkConfig config;
};

// What one entry did, as far as the program shows it to the user or the devices.
class Walk {
public:
    Walk(Orvilla3& w, const WalkConfig& c, AnsweringPrompts& prompts, AnsweringLogin& login,
         std::vector<dspemu::EmuDevice*>& devices, const fs::path& home)
        : w(w), c(c), prompts(prompts), login(login), devices(devices), home(home)
    {
    }

    // The entry's action, looked up afresh as the user opens its menu.
    QAction* Find(const Row& r)
    {
        QMenu* menu = MenuOf(r.where);
        if (!menu)
            return nullptr;
        return Entry(*menu, r.entry);
    }
    // Runs the entry as the user does; modal windows are answered by answer,
    // else dismissed.
    Shown Run(const Row& r, const std::function<bool(QWidget&)>& answer = {})
    {
        const std::string where = r.where;
        if (where == "DeviceList")
            return RunPopup(r.entry, answer);
        if (where == "Toolbar") {
            // A click reaches the window only while no long operation holds the mouse.
            EXPECT_TRUE(WaitUntil([&] { return !w.IsMouseIgnored(); })) << "the window ignores the mouse";
            QToolBar* bar = w.Toolbar().GetToolBar();
            QAction* a = bar ? Button(*bar, r.entry) : nullptr;
            EXPECT_NE(a, nullptr) << r.entry;
            if (!a)
                return {};
            QWidget* button = bar->widgetForAction(a);
            return RunAnswering([button] { QTest::mouseClick(button, Qt::LeftButton); }, answer);
        }
        QAction* a = Find(r);
        EXPECT_NE(a, nullptr) << where << " > " << r.entry;
        if (!a)
            return {};
        return RunAnswering([a] { a->trigger(); }, answer);
    }

    // The menu a row's entry is in, opened (filled) as a click opens it.
    QMenu* MenuOf(const std::string& where)
    {
        QMenu* m = nullptr;
        if (where == "Language" || where == "Layouts") {
            QMenu* parent = BarMenu(*w.menuBar(), where == "Language" ? "Settings" : "Windows");
            if (parent) {
                Open(*parent);
                m = Sub(*parent, where);
            }
        } else if (where == "Device") {
            // The menu of the device selected: selected again in case an
            // earlier entry changed the selection.
            if (const CDeviceHandler* h = Handler(kSelected); h && w.System().GetSelectedDevice() != h->GetDevId())
                SelectDevice(kSelected);
            QMenu* file = BarMenu(*w.menuBar(), "File");
            if (file) {
                Open(*file);
                m = Sub(*file, "Device");
            }
        } else {
            m = BarMenu(*w.menuBar(), where);
        }
        if (m)
            Open(*m);
        return m;
    }

    // The device list's pop-up, as a right click in the list opens it.
    QTreeWidget* DeviceList() const { return w.GetDevicePanes() ? w.GetDevicePanes()->DeviceTree() : nullptr; }
    std::function<void()> OpenPopup()
    {
        QTreeWidget* tree = DeviceList();
        EXPECT_NE(tree, nullptr);
        return [tree] {
            if (tree)
                Q_EMIT tree->customContextMenuRequested(QPoint(5, 5));
        };
    }
    std::vector<std::string> DescribePopup()
    {
        std::vector<std::string> seen;
        ChooseFromPopup(OpenPopup(), [](QMenu&) { return static_cast<QAction*>(nullptr); }, {}, &seen);
        return seen;
    }
    Shown RunPopup(const std::string& entry, const std::function<bool(QWidget&)>& answer)
    {
        bool found = false;
        const Shown shown = ChooseFromPopup(
            OpenPopup(),
            [&](QMenu& menu) {
                QAction* a = Entry(menu, entry);
                found = a != nullptr;
                return a;
            },
            answer);
        EXPECT_TRUE(found) << "the device list's pop-up has no " << entry;
        return shown;
    }
    // The first entry of the pop-up's "Add Device" submenu, chosen.
    Shown RunPopupAddDevice(std::string& chosen)
    {
        return ChooseFromPopup(OpenPopup(), [&](QMenu& menu) {
            QMenu* sub = Sub(menu, "Add Device");
            if (!sub)
                return static_cast<QAction*>(nullptr);
            Open(*sub);
            QAction* first = sub->actions().isEmpty() ? nullptr : sub->actions().front();
            if (first)
                chosen = MenuText(first);
            return first;
        });
    }

    // The emulated device at net + n and its handler in the program.
    dspemu::EmuDevice& Emu(int n) { return *devices[static_cast<size_t>(n - 2)]; }
    std::string Address(int n) const { return c.net + std::to_string(n); }
    const CDeviceHandler* Handler(int n) { return DeviceAt(w, Address(n)); }
    bool Online(int n) { return IsOnlineAt(w, Address(n)); }
    int RealDevices()
    {
        int n = 0;
        for (int id : w.System().GetDeviceIds())
            if (const CDeviceHandler* h = w.System().FindDevice(id); h && h->IsRealDevice())
                ++n;
        return n;
    }
    // Writes the devices received since Mark.
    void Mark()
    {
        marks.clear();
        for (dspemu::EmuDevice* d : devices)
            marks.push_back(d->Record().Snapshot().size());
    }
    std::vector<dspemu::RecordedEntry> Since(int n)
    {
        auto all = Emu(n).Record().Snapshot();
        const size_t from = std::min(marks[static_cast<size_t>(n - 2)], all.size());
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }
    bool EveryDeviceWasWritten(const std::function<bool(const dspemu::RecordedEntry&)>& pred = {})
    {
        return WaitUntil([&] {
            for (int n = 2; n <= 5; ++n) {
                bool any = false;
                for (const auto& e : Since(n))
                    if (e.Command() == ASP_CMD_WRITE && (!pred || pred(e)))
                        any = true;
                if (!any)
                    return false;
            }
            return true;
        });
    }

    // The selected device's tile clicked, as the user selects a device.
    void SelectDevice(int n)
    {
        const CDeviceHandler* h = Handler(n);
        ASSERT_NE(h, nullptr);
        SelectByTile(w, h->GetDevId());
    }

    QDockWidget* Pane(const std::string& name) { return w.Dock().FindPane(name); }

    Orvilla3& w;
    const WalkConfig& c;
    AnsweringPrompts& prompts;
    AnsweringLogin& login;
    std::vector<dspemu::EmuDevice*>& devices;
    fs::path home;
    std::vector<size_t> marks;

};

// ---- Effects the rows check -----------------------------------------------

inline auto ModalOf(const char* cls)
{
    return [cls](Walk& k, const Row& r) {
        const Shown s = k.Run(r);
        bool found = false;
        for (const std::string& m : s.modals)
            if (m.rfind(std::string(cls) + ":", 0) == 0)
                found = true;
        EXPECT_TRUE(found) << r.where << " > " << r.entry << " opened no " << cls << " (modals: "
                           << ::testing::PrintToString(s.modals) << ", windows: " << ::testing::PrintToString(s.windows)
                           << ")";
    };
}

inline auto WindowOf(const char* cls)
{
    return [cls](Walk& k, const Row& r) {
        const Shown s = k.Run(r);
        bool found = false;
        for (const std::string& m : s.windows)
            if (m.rfind(std::string(cls) + ":", 0) == 0)
                found = true;
        EXPECT_TRUE(found) << r.where << " > " << r.entry << " showed no " << cls << " ("
                           << ::testing::PrintToString(s.windows) << ")";
    };
}

// A question or chooser of the program with that text.
inline auto Asks(std::string text)
{
    return [text](Walk& k, const Row& r) {
        k.prompts.asked.clear();
        k.Run(r);
        EXPECT_NE(std::find(k.prompts.asked.begin(), k.prompts.asked.end(), text), k.prompts.asked.end())
            << r.where << " > " << r.entry << " asked " << ::testing::PrintToString(k.prompts.asked);
    };
}

// An information of the program beginning with that text.
inline auto Tells(std::string text)
{
    return [text](Walk& k, const Row& r) {
        k.prompts.shown.clear();
        k.Run(r);
        bool found = false;
        for (const std::string& s : k.prompts.shown)
            if (s.rfind(text, 0) == 0)
                found = true;
        EXPECT_TRUE(found) << r.where << " > " << r.entry << " told " << ::testing::PrintToString(k.prompts.shown);
    };
}

// The system file written where the user chose.
inline void ExportsTheSystem(Walk& k, const Row& r)
{
    const fs::path file = k.home / (std::string(r.where) + "_" + kExportFile);
    fs::remove(file);
    k.prompts.saveAs = file;
    k.Run(r);
    k.prompts.saveAs.clear();
    ASSERT_TRUE(fs::exists(file)) << r.where << " > " << r.entry;
    EXPECT_GT(fs::file_size(file), 0u);
}

// Mute and unmute of every device reach every device.
inline auto MutesAll(bool on)
{
    return [on](Walk& k, const Row& r) {
        k.Mark();
        k.Run(r);
        EXPECT_TRUE(k.EveryDeviceWasWritten()) << r.entry << (on ? " muted" : " unmuted") << " no device";
    };
}

// A dock pane's entry hides the pane it names and shows it again.
inline void TogglesItsPane(Walk& k, const Row& r)
{
    const Shown shown = k.Run(r); // the row entry is the pane's title
    (void)shown;
    QDockWidget* pane = nullptr;
    for (const char* name : {"DeviceList", "DevManager", "GroupManager", "NewGroupManager"})
        if (QDockWidget* p = k.Pane(name); p && p->windowTitle().toStdString() == r.entry)
            pane = p;
    ASSERT_NE(pane, nullptr) << r.entry;
    const bool after = pane->isVisible();
    k.Run(r);
    EXPECT_NE(pane->isVisible(), after) << r.entry << " does not switch its pane";
    if (!pane->isVisible())
        k.Run(r);
    EXPECT_TRUE(pane->isVisible());
}

// A named arrangement (and the toolbar's default one) puts a hidden pane back.
inline void RestoresTheLayout(Walk& k, const Row& r)
{
    QDockWidget* pane = k.Pane("DeviceList");
    ASSERT_NE(pane, nullptr);
    pane->hide();
    k.Run(r);
    EXPECT_TRUE(pane->isVisible()) << r.where << " > " << r.entry << " restored no arrangement";
}

// "Save Layout..." asks for a name; the arrangement is then listed under it
// and can be removed again.
inline void SavesALayout(Walk& k, const Row& r)
{
    k.Run(r, [](QWidget& win) {
        auto* edit = win.findChild<QLineEdit*>();
        auto* dialog = qobject_cast<QDialog*>(&win);
        if (!edit || !dialog)
            return false;
        edit->setText("walk");
        dialog->accept();
        return true;
    });
    QMenu* layouts = k.MenuOf("Layouts");
    ASSERT_NE(layouts, nullptr);
    EXPECT_NE(Entry(*layouts, "walk"), nullptr) << ::testing::PrintToString(Describe(*layouts));
    QMenu* windows = k.MenuOf("Windows");
    ASSERT_NE(windows, nullptr);
    QMenu* remove = Sub(*windows, "Remove Layout");
    ASSERT_NE(remove, nullptr);
    QAction* walk = Entry(*remove, "walk");
    ASSERT_NE(walk, nullptr);
    RunAnswering([walk] { walk->trigger(); });
    layouts = k.MenuOf("Layouts");
    ASSERT_NE(layouts, nullptr);
    EXPECT_EQ(Entry(*layouts, "walk"), nullptr);
}

// The language entry rebuilds the menu bar in that language.
inline void RebuildsTheBar(Walk& k, const Row& r)
{
    QMenu* before = BarMenu(*k.w.menuBar(), "File");
    k.Run(r);
    QCoreApplication::processEvents();
    EXPECT_EQ(k.w.SettingsWindows().GetLanguage(), MainSettingsWindows::LANGUAGE_ENGLISH_US);
    EXPECT_NE(BarMenu(*k.w.menuBar(), "File"), before) << "the bar was not built again";
}

// "User Mode" runs the mode dialog; the walk confirms the level it runs at.
inline void RunsTheModeDialog(Walk& k, const Row& r)
{
    k.login.messages.clear();
    k.Run(r);
    EXPECT_EQ(k.login.messages, std::vector<std::string>{"Please Restart Software"});
}

inline void DisconnectsAndReconnectsAll(Walk& k, const Row& r)
{
    k.Run(r);
    ASSERT_TRUE(WaitUntil([&] {
        for (int n = 2; n <= 5; ++n)
            if (k.Online(n))
                return false;
        return true;
    })) << "Disconnect All left devices online";
    // Its partner, the next row, connects them again.
    Row again = r;
    again.entry = "Reconnect All";
    k.Run(again);
    EXPECT_TRUE(WaitUntil([&] {
        for (int n = 2; n <= 5; ++n)
            if (!k.Online(n))
                return false;
        return true;
    })) << "Reconnect All left devices offline";
}

inline void ChecksWithDisconnectAll(Walk&, const Row&)
{
    // Run with "Disconnect All", which must come first.
}

inline void RemovesAll(Walk& k, const Row& r)
{
    k.prompts.answers["Remove All Devices ?"] = true;
    k.prompts.asked.clear();
    k.Run(r);
    EXPECT_EQ(k.prompts.asked, std::vector<std::string>{"Remove All Devices ?"});
    EXPECT_TRUE(WaitUntil([&] { return k.RealDevices() == 0; })) << k.RealDevices() << " devices left";
    EXPECT_TRUE(WaitUntil([&] { return !k.w.IsMouseIgnored(); })) << "the removal did not end";
}

inline void AddsAVirtualDevice(Walk& k, const Row&)
{
    const int before = k.w.System().GetDeviceCount();
    std::string chosen;
    k.RunPopupAddDevice(chosen);
    EXPECT_EQ(chosen.rfind("Add Device: ", 0), 0u) << chosen;
    EXPECT_EQ(k.w.System().GetDeviceCount(), before + 1) << chosen << " added no device";
}

inline void ClosesTheProgram(Walk& k, const Row& r)
{
    k.Run(r);
    EXPECT_TRUE(WaitUntil([&] { return !k.w.isVisible(); })) << r.where << " > " << r.entry;
}

// The receive-configuration window of the merge, closed by its button once done.
inline void MergesTheSystem(Walk& k, const Row& r)
{
    bool opened = false;
    QToolBar* bar = k.w.Toolbar().GetToolBar();
    QAction* a = Button(*bar, r.entry);
    ASSERT_NE(a, nullptr);
    QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
    for (QWidget* win : ShownWindows())
        if (std::string(win->metaObject()->className()) == "ReceiveConfigC") {
            opened = true;
            if (LookAtShownWindows())
                LookAtShownWindows()(*win);
            ASSERT_TRUE(WaitUntil([&] { return !k.w.System().IsMergeRunning(); }));
            for (QPushButton* b : win->findChildren<QPushButton*>())
                if (b->isVisible())
                    QTest::mouseClick(b, Qt::LeftButton);
        }
    EXPECT_TRUE(opened) << "no merge window";
    EXPECT_TRUE(WaitUntil([&] { return !k.w.IsMouseIgnored(); })) << "the window still ignores the mouse";
}

// The device's own menu: the entries that talk to the device.
inline void ReloadsTheDevice(Walk& k, const Row& r)
{
    k.Mark();
    k.Run(r);
    EXPECT_TRUE(WaitUntil([&] {
        for (const auto& e : k.Since(kSelected))
            if (e.Command() == ASP_CMD_READ)
                return true;
        return false;
    })) << "the device was not read again";
}

inline void WritesTheDevice(Walk& k, const Row& r)
{
    k.Mark();
    k.Run(r);
    EXPECT_TRUE(WaitUntil([&] {
        for (const auto& e : k.Since(kSelected))
            if (e.Command() == ASP_CMD_WRITE)
                return true;
        return false;
    })) << r.entry
        << " wrote nothing to the device";
}

// A submenu whose entries each open the handler's file chooser.
inline auto SubmenuOfFileChoosers(const char* where)
{
    return [where](Walk& k, const Row& r) {
        QMenu* device = k.MenuOf("Device");
        ASSERT_NE(device, nullptr);
        std::string text = r.entry;
        text.pop_back(); // the table marks a submenu with ">"
        QMenu* sub = Sub(*device, text);
        ASSERT_NE(sub, nullptr) << r.entry;
        Open(*sub);
        ASSERT_FALSE(sub->actions().isEmpty()) << r.entry << " is empty";
        for (QAction* a : sub->actions()) {
            if (a->isSeparator())
                continue;
            const Shown s = RunAnswering([a] { a->trigger(); });
            bool chooser = false;
            for (const std::string& m : s.modals)
                if (m.rfind("QFileDialog:", 0) == 0)
                    chooser = true;
            EXPECT_TRUE(chooser) << where << " > " << r.entry << " > " << a->text().toStdString() << " opened "
                                 << ::testing::PrintToString(s.modals);
        }
    };
}

inline void DisconnectsTheDeviceAndOffersReconnect(Walk& k, const Row& r)
{
    k.Run(r);
    ASSERT_TRUE(WaitUntil([&] { return !k.Online(kSelected); })) << "the device stayed online";
    QMenu* device = k.MenuOf("Device");
    ASSERT_NE(device, nullptr);
    QAction* reconnect = Entry(*device, "Reconnect");
    ASSERT_NE(reconnect, nullptr) << "an offline device offers no Reconnect";
    RunAnswering([reconnect] { reconnect->trigger(); });
    EXPECT_TRUE(WaitUntil([&] { return k.Online(kSelected); })) << "Reconnect left the device offline";
}

inline void RemovesTheDevice(Walk& k, const Row& r)
{
    const int id = k.Handler(kSelected) ? k.Handler(kSelected)->GetDevId() : -1;
    k.Run(r);
    EXPECT_TRUE(WaitUntil([&] { return k.w.System().FindDevice(id) == nullptr; })) << "the device is still there";
}

// The table, in the order of the menus. Kinds and levels as the Parts give
// them; the levels shown are those of the manufacturer id of the sample
// installation (7), whose toolbar does not change with the level.
inline const std::vector<Row>& Table()
{
    static const std::vector<Row> rows = {
        // File
        {"File", "Import System", ALL, EFFECT, "asks for the system file", Asks("Import System")},
        {"File", "Export System", ALL, EFFECT, "writes the system file", ExportsTheSystem},
        {"File", "-", ALL, SEPARATOR, "", {}},
        {"File", "Device>", ALL, SEPARATOR, "the selected device's menu: its rows are the Device rows", {}},
        {"File", "-", ALL, SEPARATOR, "", {}},
        {"File", "Exit", ALL, EXIT, "closes the program", ClosesTheProgram},
        // System (not in the lite layout)
        {"System", "Clear System", FULL, EFFECT, "asks which way to clear",
         Asks("With YES you remove all devices from system and group parameters are cleared. With NO devices are "
              "removed but group parameters are keeped. With cancel you can abort.")},
        {"System", "Edit System Shortcuts", MANUFACTURER, EFFECT,
         "the shortcuts dialog; shown at the manufacturer level or with \"&User can edit settings\"",
         ModalOf("SystemSettingsC")},
        {"System", "-", FULL, SEPARATOR, "", {}},
        {"System", "Load System 1", FULL, EFFECT, "loads slot 1, empty here", Tells("Empty Slot")},
        {"System", "Load System 2", FULL, EFFECT, "loads slot 2, empty here", Tells("Empty Slot")},
        {"System", "Load System 3", FULL, EFFECT, "loads slot 3, empty here", Tells("Empty Slot")},
        {"System", "Load System 4", FULL, EFFECT, "loads slot 4, empty here", Tells("Empty Slot")},
        {"System", "Load System 5", FULL, EFFECT, "loads slot 5, empty here", Tells("Empty Slot")},
        {"System", "Load System 6", FULL, EFFECT, "loads slot 6, empty here", Tells("Empty Slot")},
        {"System", "Load System 7", FULL, EFFECT, "loads slot 7, empty here", Tells("Empty Slot")},
        {"System", "Load System 8", FULL, EFFECT, "loads slot 8, empty here", Tells("Empty Slot")},
        // Tools
        {"Tools", "Network View", ALL, EFFECT, "shows the network view", WindowOf("UDPDeviceListC")},
        {"Tools", "Updater", ALL, EFFECT, "the updater", ModalOf("UpdaterC")},
        {"Tools", "Merger", ALL, EFFECT, "the merger dialog", WindowOf("MergerC")},
        {"Tools", "-", ALL, SEPARATOR, "", {}},
        {"Tools", "Library Overview", ALL, EFFECT, "the library overview", ModalOf("LibraryInfoDlg")},
        {"Tools", "Edit Library", ALL, EFFECT, "the library editor", ModalOf("LibraryDialogC")},
        {"Tools", "Library Mixer", ALL, EFFECT, "the library mixer", ModalOf("LibraryMixerDlg")},
        {"Tools", "-", ALL, SEPARATOR, "", {}},
        {"Tools", "Auto Renamer", ALL, EFFECT, "the automatic renamer", ModalOf("AutoRenameDlg")},
        {"Tools", "-", ALL, SEPARATOR, "", {}},
        // Settings
        {"Settings", "User Settings", ALL, EFFECT, "the user settings", ModalOf("UserSettingsC")},
        {"Settings", "User Mode", ALL, EFFECT, "the mode dialog", RunsTheModeDialog},
        {"Settings", "-", ALL, SEPARATOR, "", {}},
        {"Settings", "Language>", ALL, SEPARATOR, "its rows are the Language rows", {}},
        {"Language", "English", ALL, EFFECT, "rebuilds the menu bar in English", RebuildsTheBar},
        // Admin (manufacturer level)
        {"Admin", "Encrypt", MAN, EFFECT, "the file enciphering dialog", ModalOf("DeEncrypter")},
        {"Admin", "Settings", MAN, EFFECT, "the manufacturer settings", ModalOf("ManuSettingsC")},
        {"Admin", "Product Manager", MAN, EFFECT, "the product manager", ModalOf("ProductManagerC")},
        {"Admin", "-", MAN, SEPARATOR, "", {}},
        {"Admin", "ImportOldGui", MAN, EFFECT, "converts the old GUI lists, none here", Tells("No old GUI list")},
        // Windows: the dock panes, then the named arrangements
        {"Windows", "DeviceList", ALL, EFFECT, "hides and shows its pane", TogglesItsPane},
        {"Windows", "DevManager", ALL, EFFECT, "hides and shows its pane", TogglesItsPane},
        {"Windows", "GroupManager", FULL, EFFECT, "hides and shows its pane", TogglesItsPane},
        {"Windows", "NewGroupManager", FULL, EFFECT, "hides and shows its pane", TogglesItsPane},
        {"Windows", "-", ALL, SEPARATOR, "", {}},
        {"Windows", "Layouts>", ALL, SEPARATOR, "its rows are the Layouts rows", {}},
        {"Windows", "Save Layout...", ALL, EFFECT, "keeps the arrangement under the name typed", SavesALayout},
        {"Windows", "Remove Layout>(off)", ALL, SEPARATOR, "lists the arrangements the user saved", {}},
        {"Layouts", "default", ALL, EFFECT, "restores the arrangement", RestoresTheLayout},
        // Help
        {"Help", "About", ALL, EFFECT, "the about box", ModalOf("VersionDlgC")},
        // The device list's pop-up (with real devices connected)
        {"DeviceList", "Scan Network", FULL, EFFECT, "the range-scan dialog", ModalOf("ScanDialog2C")},
        {"DeviceList", "Scan Network", LITE, EFFECT, "the lite layout's scan dialog", ModalOf("EasyScanC")},
        {"DeviceList", "Remove All", ALL, LAST, "removes every device", RemovesAll},
        {"DeviceList", "-", ALL, SEPARATOR, "", {}},
        {"DeviceList", "Disconnect All", ALL, EFFECT, "disconnects every device (then Reconnect All)",
         DisconnectsAndReconnectsAll},
        {"DeviceList", "Reconnect All", ALL, EFFECT, "reconnects every device (with Disconnect All)",
         ChecksWithDisconnectAll},
        {"DeviceList", "-", ALL, SEPARATOR, "", {}},
        {"DeviceList", "Scan Hierarchy", ALL, EFFECT, "asks before it mutes the devices for the scan",
         Asks("While this test is running, devices are muted. Are you sure you want to proceed ?")},
        {"DeviceList", "-", DEBUG, SEPARATOR, "", {}},
        {"DeviceList", "Add Device>", DEBUG, EFFECT, "adds a virtual device of the chosen type", AddsAVirtualDevice},
        // The selected device's menu (File > Device): a four-input module with speakers, online
        {"Device", "Edit", ALL, EFFECT, "the device edit dialog", ModalOf("VirtualDeviceC")},
        {"Device", "Show Info", DEBUG, EFFECT, "the device information", ModalOf("DeviceInfoC")},
        {"Device", "Edit Objects", DEBUG, EFFECT, "the object-list editor", ModalOf("EditObjectListC")},
        {"Device", "-", ALL, SEPARATOR, "", {}},
        {"Device", "Remove Device", ALL, LAST, "removes the device", RemovesTheDevice},
        {"Device", "Clear Group Param", ALL, EFFECT, "clears the device's group parameters", WritesTheDevice},
        {"Device", "-", ALL, SEPARATOR, "", {}},
        {"Device", "Export Preset to File", ALL, EFFECT, "the preset file chooser", ModalOf("QFileDialog")},
        {"Device", "Import Preset from File", ALL, EFFECT, "the preset file chooser", ModalOf("QFileDialog")},
        {"Device", "Preset Library>", ALL, EFFECT, "the preset library transfers (\"Modify Preset Library\" is on)",
         SubmenuOfFileChoosers("Device")},
        {"Device", "-", ALL, SEPARATOR, "", {}},
        {"Device", "Export Speaker to File>", MAN, EFFECT,
         "a speaker file per channel; manufacturer or SuperUser product", SubmenuOfFileChoosers("Device")},
        {"Device", "Speaker Manager", MAN, EFFECT, "the speaker manager; manufacturer or SuperUser product",
         ModalOf("SpeakerManagerC")},
        {"Device", "Speaker Library>", MAN, EFFECT,
         "the speaker library transfers; manufacturer, SuperUser product or \"Modify Speaker Library\"",
         SubmenuOfFileChoosers("Device")},
        {"Device", "-", ALL, SEPARATOR, "", {}},
        {"Device", "Export Device Setting", ALL, EFFECT, "the setting file chooser", ModalOf("QFileDialog")},
        {"Device", "Import Device Setting", ALL, EFFECT, "the setting file chooser", ModalOf("QFileDialog")},
        {"Device", "-", ALL, SEPARATOR, "", {}},
        {"Device", "Reload", ALL, EFFECT, "reads the device again", ReloadsTheDevice},
        {"Device", "Set DeviceType", MAN, EFFECT, "the device type dialog", ModalOf("ChangeDevTypeDlg")},
        {"Device", "Disconnect", ALL, LAST, "disconnects the device, which then offers Reconnect",
         DisconnectsTheDeviceAndOffersReconnect},
        {"Device", "-", ALL, SEPARATOR, "", {}},
        {"Device", "Update Firmware", ALL, EFFECT, "the firmware file chooser", ModalOf("QFileDialog")},
        // The toolbar of the installation (toolbar.xml, toolbar_lite.xml)
        {"Toolbar", "Import System", ALL, EFFECT, "asks for the system file", Asks("Import System")},
        {"Toolbar", "Export System", ALL, EFFECT, "writes the system file", ExportsTheSystem},
        {"Toolbar", "-", ALL, SEPARATOR, "", {}},
        {"Toolbar", "Receive Config from Network", FULL, EFFECT, "asks before it rebuilds from the devices",
         Asks("System will be cleared and rebuild by device. Are you sure?")},
        {"Toolbar", "Scan Network", FULL, EFFECT, "the range-scan dialog", ModalOf("ScanDialog2C")},
        {"Toolbar", "Scan Network", LITE, EFFECT, "the lite layout's scan dialog", ModalOf("EasyScanC")},
        {"Toolbar", "Send Config to Network", ALL, EFFECT, "merges the system onto the devices", MergesTheSystem},
        {"Toolbar", "-", FULL, SEPARATOR, "", {}},
        {"Toolbar", "Meter Bridge", FULL, EFFECT, "the meter bridge", ModalOf("MeterBridgeWindow")},
        {"Toolbar", "-", FULL, SEPARATOR, "", {}},
        {"Toolbar", "Default Layout", FULL, EFFECT, "restores the arrangement named default", RestoresTheLayout},
        {"Toolbar", "-", ALL, SEPARATOR, "", {}},
        {"Toolbar", "Import System 1", ALL, EFFECT, "loads slot 1, empty here", Tells("Empty Slot")},
        {"Toolbar", "Import System 2", ALL, EFFECT, "loads slot 2, empty here", Tells("Empty Slot")},
        {"Toolbar", "Import System 3", ALL, EFFECT, "loads slot 3, empty here", Tells("Empty Slot")},
        {"Toolbar", "Import System 4", ALL, EFFECT, "loads slot 4, empty here", Tells("Empty Slot")},
        {"Toolbar", "Import System 5", FULL, EFFECT, "loads slot 5, empty here", Tells("Empty Slot")},
        {"Toolbar", "Import System 6", FULL, EFFECT, "loads slot 6, empty here", Tells("Empty Slot")},
        {"Toolbar", "Import System 7", FULL, EFFECT, "loads slot 7, empty here", Tells("Empty Slot")},
        {"Toolbar", "Import System 8", FULL, EFFECT, "loads slot 8, empty here", Tells("Empty Slot")},
        {"Toolbar", "-", ALL, SEPARATOR, "", {}},
        {"Toolbar", "Mute", ALL, EFFECT, "mutes every device", MutesAll(true)},
        {"Toolbar", "UnMute", ALL, EFFECT, "unmutes every device", MutesAll(false)},
        {"Toolbar", "-", ALL, SEPARATOR, "", {}},
        {"Toolbar", "Store Device Param", FULL, EFFECT, "stores the parameters in every device",
         [](Walk& k, const Row& r) {
             k.Mark();
             k.Run(r);
             EXPECT_TRUE(k.EveryDeviceWasWritten()) << "a device got no store command";
         }},
        {"Toolbar", "-", FULL, SEPARATOR, "", {}},
        {"Toolbar", "Exit", ALL, EXIT, "closes the program", ClosesTheProgram},
    };
    return rows;
}

// The entries the table gives for a menu at a configuration, in order.
inline std::vector<std::string> Expected(const std::string& where, int bit)
{
    std::vector<std::string> out;
    for (const Row& r : Table())
        if (r.where == where && (r.shown & bit))
            out.push_back(r.entry);
    return out;
}

// A menu's entries, submenus marked ">" like the table's.
inline std::vector<std::string> Actual(const QMenu& menu)
{
    std::vector<std::string> out;
    for (const std::string& e : Describe(menu))
        out.push_back(e);
    return out;
}

// Runs each entry shown at c as the table says, in the table's order; the
// entries that change the system for the others come last. The exits are
// not run. walked: the entries run that have an effect.
inline void WalkRows(Walk& k, const WalkConfig& c, int& walked)
{
    std::vector<const Row*> last;
    for (const Row& r : Table()) {
        if (!(r.shown & c.bit))
            continue;
        if (r.kind == LAST)
            last.push_back(&r);
        if (r.kind == LATER) {
            // Still to be built: it must at least leave the program as it was.
            SCOPED_TRACE(std::string(r.where) + " > " + r.entry + " at " + c.name);
            if (r.check)
                r.check(k, r);
            else
                k.Run(r);
            ASSERT_TRUE(k.w.isVisible());
            continue;
        }
        if (r.kind != EFFECT)
            continue;
        SCOPED_TRACE(std::string(r.where) + " > " + r.entry + " at " + c.name);
        r.check(k, r);
        ++walked;
        ASSERT_TRUE(k.w.isVisible()) << "the program closed";
    }
    // The device's own disconnect and removal before every device goes.
    auto rank = [](const Row* r) {
        const std::string e = r->entry;
        return e == "Disconnect" ? 0 : e == "Remove Device" ? 1 : 2;
    };
    std::stable_sort(last.begin(), last.end(), [&](const Row* a, const Row* b) { return rank(a) < rank(b); });
    for (const Row* r : last) {
        SCOPED_TRACE(std::string(r->where) + " > " + r->entry + " at " + c.name);
        r->check(k, *r);
        ++walked;
    }
}

} // namespace program::walk
