// The main window's set-up: Init's steps and their effects, the dock panes
// and their saved arrangements, the 100 ms timer, the background logo, the
// status field, and the editor's callback record.

#include "TestGuiPump.h"
#include "app/DockLayoutFile.h"
#include "app/MainInstalled.h"
#include "app/MainProgress.h"
#include "app/Orvilla3.h"
#include "app/SystemFileChooser.h"
#include "app/TempStatusC.h"
#include "app/VersionDlgC.h"
#include "app/ViewEditorCallbacks.h"
#include "app/core/ManufacturerIdentity.h"
#include "controls/ColumnList.h"
#include "discovery/ui/UDPDeviceListC.h"
#include "foundation/ManualGuiPump.h"
#include "foundation/ui/ProgressWindow.h"

#include "AppTestSupport.h"

#include <QDataStream>
#include <QProgressDialog>
#include <QThread>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

class SetupMain : private ProgramGuiThread, public Orvilla3 {
public:
    using Orvilla3::initDone;
    using Orvilla3::initTrace;
    using Orvilla3::Orvilla3;
    using Orvilla3::statusText;
};

void WriteBytes(const fs::path& path, const QByteArray& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

// A main window on a fresh installation folder whose GUI thread is a manual
// pump: the timer and the loading job's window steps run only when the test
// steps it.
class OpenedMain {
public:
    explicit OpenedMain(const std::string& tag) : dir(tag) { VersionDlgC::SetStepPauseMs(1); }
    ~OpenedMain()
    {
        w.reset();
        VersionDlgC::SetStepPauseMs(200);
    }
    SetupMain& Make(bool lite = false)
    {
        w = std::make_unique<SetupMain>(prompts);
        w->Settings().liteMode = lite;
        return *w;
    }
    SetupMain& Open(bool lite = false)
    {
        Make(lite).DockInit();
        Drain();
        return *w;
    }
    // Lets the loading job finish: it posts its window steps to the pump.
    void Drain()
    {
        EXPECT_TRUE(pump.RunEachUntil([this] { return w->GetWorker().Unfinished() == 0; }, 60000));
    }
    // Destroys the window as at the end of a run that finished its set-up.
    void CloseStored()
    {
        w->initDone = true;
        w.reset();
    }
    fs::path File(const char* name) const { return dir.dir / name; }

    TestGuiPump pump;
    ProgramDirScope dir;
    RecordingPrompts prompts;
    std::unique_ptr<SetupMain> w;
};

Qt::DockWidgetArea AreaOf(SetupMain& w, const char* pane)
{
    QDockWidget* d = w.Dock().FindPane(pane);
    return d ? w.dockWidgetArea(d) : Qt::NoDockWidgetArea;
}

// The dock file of a window whose device manager sits in `area`.
QByteArray LayoutWith(Qt::DockWidgetArea area)
{
    OpenedMain m("dock_source");
    SetupMain& w = m.Open();
    QDockWidget* d = w.Dock().FindPane("DevManager");
    w.removeDockWidget(d);
    w.addDockWidget(area, d);
    d->show();
    return w.Dock().DockLayoutBytes();
}

} // namespace

// ---- the editor's callback record -------------------------------------------

namespace {

class RecordingTarget : public ViewEditorTarget {
public:
    std::vector<std::string> calls;
    void Add(const std::string& c) { calls.push_back(c); }
    int AcceptDeviceDrop(const std::vector<int>& present, const QMimeData& clip, DeviceInfo& info) override
    {
        Add("accept " + std::to_string(present.size()) + " " + clip.text().toStdString());
        info.Name = "dropped";
        return 1;
    }
    int AcceptGroupDrop(const std::vector<int>& present, const QMimeData& clip, GroupInfo& info) override
    {
        Add("acceptGroup " + std::to_string(present.size()) + " " + clip.text().toStdString());
        info.UserName = "dropped group";
        return 4;
    }
    void RemoveDevicesFromSystem(const std::vector<int>& ids, bool reset) override
    {
        Add("remove " + std::to_string(ids.size()) + " " + std::to_string(reset));
    }
    void SelectDevice(int devId, bool keepTab) override
    {
        Add("selectDevice " + std::to_string(devId) + " " + std::to_string(keepTab));
    }
    void SelectGroup(int groupId, bool skip) override
    {
        Add("selectGroup " + std::to_string(groupId) + " " + std::to_string(skip));
    }
    void ShowDeviceInPane(int devId, int pane) override
    {
        Add("show " + std::to_string(devId) + " " + std::to_string(pane));
    }
    void SyncView() override { Add("sync"); }
    void AddEntry(NewBar_Group&) override { Add("add"); }
    void ForwardGroupValue(const DUID&, const ChangeGroupValueHelper&, int devId) override
    {
        Add("groupValue " + std::to_string(devId));
    }
    void NewGroupScreen(CFactory**, int, int typeId) override { Add("groupScreen " + std::to_string(typeId)); }
    int CheckGrouping(int devId, const _GroupInfoGui&, std::vector<_GROUPSTATE>&) override
    {
        Add("checkGrouping " + std::to_string(devId));
        return 7;
    }
    void GroupCommand(int command, _GROUP_COMMAND_PARAM&) override { Add("groupCommand " + std::to_string(command)); }
    void OpenMerger(int which) override { Add("merger " + std::to_string(which)); }
    int Command(int command, int devId, void*) override
    {
        Add("command " + std::to_string(command) + " " + std::to_string(devId));
        return command > 6 ? -10 : 0;
    }
};

} // namespace

TEST(ViewEditorCallbacksTest, EachCallbackReachesItsOperationWithItsArguments)
{
    ViewEditorCallbacks r;
    RecordingTarget t;
    EXPECT_EQ(r.BoundCount(), 0);
    BindViewEditorCallbacks(r, t);
    EXPECT_EQ(r.BoundCount(), 14);

    QMimeData clip;
    clip.setText("dev");
    DeviceInfo info;
    GroupInfo group;
    NewBar_Group entry;
    DUID id{};
    ChangeGroupValueHelper change{};
    _GroupInfoGui record{};
    std::vector<_GROUPSTATE> states;
    _GROUP_COMMAND_PARAM param{};
    CFactory* screen = nullptr;
    int kind = -1;
    int result = -2;

    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { r.WhenAcceptDevice({1, 2}, clip, info, kind); }, "accept 2 dev"},
        {[&] { r.WhenRemoveDevices({4, 5, 6}, true); }, "remove 3 1"},
        {[&] { r.WhenSelectDevice(9, false); }, "selectDevice 9 0"},
        {[&] { r.WhenSelectGroup(11, true); }, "selectGroup 11 1"},
        {[&] { r.WhenShowManager(9, 2); }, "show 9 2"},
        {[&] { r.WhenRebuild(); }, "sync"},
        {[&] { r.WhenAddEntry(entry); }, "add"},
        {[&] { r.WhenGroupValue(id, change, -1); }, "groupValue -1"},
        {[&] { r.WhenLoadGui(&screen, 0, 1102); }, "groupScreen 1102"},
        {[&] { r.WhenCheckGrouping(3, record, states); }, "checkGrouping 3"},
        {[&] { r.WhenGroupCommand(5, param); }, "groupCommand 5"},
        {[&] { r.WhenOpenMerger(2); }, "merger 2"},
        {[&] { r.WhenCommand(4, 8, nullptr, &result); }, "command 4 8"},
    };
    for (const auto& [call, expected] : cases) {
        t.calls.clear();
        call();
        ASSERT_EQ(t.calls.size(), 1u) << expected;
        EXPECT_EQ(t.calls[0], expected);
    }
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(info.Name, "dropped");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(r.WhenCheckGrouping(3, record, states), 7);
    r.WhenCommand(7, 8, nullptr, &result);
    EXPECT_EQ(result, -10);

    // A dropped group is the main window's to judge, like a device.
    t.calls.clear();
    kind = 0;
    r.WhenAcceptGroup({1, 2, 3}, clip, group, kind);
    EXPECT_EQ(t.calls, std::vector<std::string>{"acceptGroup 3 dev"});
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(group.UserName, "dropped group");
}

// ---- Init ---------------------------------------------------------------------

TEST(Orvilla3InitTest, DiscoveryPortsFollowTheManufacturerId)
{
    const struct {
        int id, p1, p2;
    } cases[] = {{0, 3000, 3001}, {5, 3005, 3000}, {-4, 3000, 3001}, {29, 3029, 3000}, {1, 3001, 3000}};
    for (const auto& c : cases)
        EXPECT_EQ(Orvilla3::DiscoveryPorts(c.id), std::make_pair(c.p1, c.p2)) << c.id;
}

TEST(Orvilla3InitTest, TitleSuffixesComeInTheirOrder)
{
    const struct {
        bool manuf, debug, lite;
        const char* suffix;
    } cases[] = {
        {false, false, false, ""},
        {true, false, false, " - MANUF"},
        {false, true, false, " - DEBUG"},
        {false, false, true, " - LITE"},
        {true, true, false, " - MANUF - DEBUG"},
        {true, true, true, " - MANUF - DEBUG - LITE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Orvilla3::TitleSuffixes(c.manuf, c.debug, c.lite), c.suffix);
}

TEST(Orvilla3InitTest, InitRunsItsStepsInOrderAndSetsInitDoneLast)
{
    const struct {
        bool lite;
        bool hideToolbar;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        ProgramDirScope dir("init_order");
        RecordingPrompts prompts;
        SetupMain w(prompts);
        w.Settings().liteMode = c.lite;
        w.Settings().hideToolbar = c.hideToolbar ? OptionValue::On : OptionValue::Off;
        EXPECT_EQ(w.Init(), 0);
        const std::vector<std::string> order = {
            "style",   "deEncrypter", "menu",      "toolbar", "toolbarFilled", "statusbar",       "chooser",
            "windows", "workers",     "networkView", "discovery", "scan",        "title", "editorCallbacks",
            "initDone"};
        EXPECT_EQ(w.initTrace, order);
        EXPECT_TRUE(w.initDone);

        // The toolbar is built, and hidden only by the setting.
        ASSERT_NE(w.Toolbar().GetToolBar(), nullptr);
        EXPECT_EQ(w.Toolbar().GetToolBar()->isHidden(), c.hideToolbar);
        EXPECT_EQ(w.windowTitle().endsWith(" - LITE"), c.lite);

        SystemFileChooser* chooser = w.GetSystemFileChooser();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->NameFilters(), QStringList({"Vorn System files (*.dsy)", "All files (*.*)"}));
        EXPECT_EQ(chooser->defaultExtension, "dsy");
        EXPECT_EQ(chooser->startFolder, w.GetProgramFolder());

        const auto ports = Orvilla3::DiscoveryPorts(g_ManufacturerId.load());
        ASSERT_NE(w.GetNetworkView(), nullptr);
        EXPECT_EQ(w.GetNetworkView()->Port1(), ports.first);
        EXPECT_EQ(w.GetNetworkView()->Port2(), ports.second);
        EXPECT_EQ(w.GetDiscovery().udpRun.load(), 1);
        ASSERT_NE(w.GetViewEditorCallbacks(), nullptr);
        EXPECT_EQ(w.GetViewEditorCallbacks()->BoundCount(), 14);
        w.EarlyClose();
    }
}

// ---- dock panes and their arrangement -----------------------------------------

TEST(Orvilla3DockTest, PanesHaveStableNamesAndDockLeftWithoutLayoutFiles)
{
    const struct {
        bool lite;
        std::vector<std::string> names;
    } cases[] = {
        {false, {"DeviceList", "DevManager", "GroupManager", "NewGroupManager"}},
        {true, {"DeviceList", "DevManager"}},
    };
    for (const auto& c : cases) {
        OpenedMain m("dock_names");
        SetupMain& w = m.Open(c.lite);
        EXPECT_EQ(MainDock::PaneNames(c.lite), c.names);
        // The device view editor's own panes dock inside the editor.
        const auto docks = w.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly);
        EXPECT_EQ(docks.size(), static_cast<qsizetype>(c.names.size()));
        for (const std::string& name : c.names) {
            QDockWidget* d = w.Dock().FindPane(name);
            ASSERT_NE(d, nullptr) << name;
            EXPECT_EQ(d->objectName().toStdString(), name);
            EXPECT_EQ(w.dockWidgetArea(d), Qt::LeftDockWidgetArea) << name;
            EXPECT_FALSE(d->isFloating());
            EXPECT_TRUE(w.tabifiedDockWidgets(d).isEmpty()) << name;
        }
        EXPECT_EQ(w.Dock().FindPane("GroupManager") == nullptr, c.lite);
    }
}

TEST(Orvilla3DockTest, ArrangementAndNamedLayoutsSurviveARestart)
{
    OpenedMain m("dock_roundtrip");
    {
        SetupMain& w = m.Open();
        QDockWidget* d = w.Dock().FindPane("DevManager");
        w.removeDockWidget(d);
        w.addDockWidget(Qt::RightDockWidgetArea, d);
        d->show();
        w.tabifyDockWidget(d, w.Dock().FindPane("GroupManager"));
        w.Dock().SaveNamedLayout("mine");
        m.CloseStored();
    }
    DockLayoutFile file;
    ASSERT_TRUE(file.Load(m.File("docklayout.dat")));
    EXPECT_FALSE(file.Find("default").isNull());
    EXPECT_FALSE(file.Find("mine").isNull());

    SetupMain& w = m.Open();
    EXPECT_EQ(AreaOf(w, "DevManager"), Qt::RightDockWidgetArea);
    EXPECT_EQ(AreaOf(w, "GroupManager"), Qt::RightDockWidgetArea);
    EXPECT_EQ(AreaOf(w, "DeviceList"), Qt::LeftDockWidgetArea);
    EXPECT_EQ(w.tabifiedDockWidgets(w.Dock().FindPane("DevManager")).size(), 1);
    const auto named = w.Dock().NamedLayouts();
    EXPECT_NE(std::find(named.begin(), named.end(), "mine"), named.end());

    // A named arrangement brings its places back.
    QDockWidget* list = w.Dock().FindPane("DeviceList");
    w.removeDockWidget(list);
    w.addDockWidget(Qt::BottomDockWidgetArea, list);
    list->show();
    EXPECT_EQ(AreaOf(w, "DeviceList"), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(w.Dock().RestoreNamedLayout("mine"));
    EXPECT_EQ(AreaOf(w, "DeviceList"), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(w.Dock().RestoreNamedLayout("unknown"));
}

TEST(Orvilla3DockTest, TheArrangementIsWrittenOnlyAfterACompleteSetUp)
{
    OpenedMain m("dock_not_stored");
    m.Open();
    m.w.reset(); // initDone clear
    EXPECT_FALSE(fs::exists(m.File("docklayout.dat")));
    m.Open();
    m.CloseStored();
    EXPECT_TRUE(fs::exists(m.File("docklayout.dat")));
}

TEST(Orvilla3DockTest, LayoutFilesAreTriedInOrderAndDamagedOnesFallBack)
{
    const QByteArray right = LayoutWith(Qt::RightDockWidgetArea);
    const QByteArray bottom = LayoutWith(Qt::BottomDockWidgetArea);
    DockLayoutFile badState;
    badState.current = QByteArray("not a window state at all");
    DockLayoutFile cut;
    ASSERT_TRUE(cut.Decode(bottom));
    cut.current.truncate(cut.current.size() / 2);
    const QByteArray garbage = QByteArray("\x01\x02garbage", 9);

    const struct {
        const char* what;
        QByteArray user;
        QByteArray def;
        Qt::DockWidgetArea manager;
    } cases[] = {
        {"no files", {}, {}, Qt::LeftDockWidgetArea},
        {"default only", {}, bottom, Qt::BottomDockWidgetArea},
        {"user beats default", right, bottom, Qt::RightDockWidgetArea},
        {"damaged user file", garbage, bottom, Qt::BottomDockWidgetArea},
        {"user state refused", badState.Encode(), bottom, Qt::BottomDockWidgetArea},
        {"damaged default file", {}, garbage, Qt::LeftDockWidgetArea},
        {"default state refused", {}, badState.Encode(), Qt::LeftDockWidgetArea},
        {"default state cut short", {}, cut.Encode(), Qt::LeftDockWidgetArea},
    };
    for (const auto& c : cases) {
        OpenedMain m("dock_fallback");
        if (!c.user.isNull())
            WriteBytes(m.File("docklayout.dat"), c.user);
        if (!c.def.isNull())
            WriteBytes(m.File("docklayoutDefault.dat"), c.def);
        SetupMain& w = m.Open();
        EXPECT_EQ(AreaOf(w, "DevManager"), c.manager) << c.what;
        for (const std::string& name : MainDock::PaneNames(false)) {
            QDockWidget* d = w.Dock().FindPane(name);
            EXPECT_FALSE(d->isHidden()) << c.what << " " << name;
            EXPECT_NE(w.dockWidgetArea(d), Qt::NoDockWidgetArea) << c.what << " " << name;
        }
    }
}

TEST(DockLayoutFileTest, RoundTripsAndRefusesAnythingButAWholeFile)
{
    DockLayoutFile f;
    f.current = QByteArray("state\0bytes", 11);
    f.Set("default", "d");
    f.Set("mine", "m");
    f.Set("default", "d2");
    const QByteArray bytes = f.Encode();
    DockLayoutFile back;
    ASSERT_TRUE(back.Decode(bytes));
    EXPECT_EQ(back.current, f.current);
    ASSERT_EQ(back.named.size(), 2u);
    EXPECT_EQ(back.Find("default"), "d2");
    EXPECT_EQ(back.Find("mine"), "m");

    DockLayoutFile many;
    for (quint32 i = 0; i <= DockLayoutFile::MaxNamed; ++i)
        many.named.emplace_back(QString::number(i), "x");
    DockLayoutFile twice;
    twice.named = {{"a", "1"}, {"a", "2"}};
    QByteArray badMagic = bytes;
    badMagic[0] = 'X';
    // A state damaged inside: its bytes would reach the window's reader,
    // which trusts them.
    QByteArray damaged = bytes;
    damaged[14] = static_cast<char>(damaged[14] ^ 0x20);
    // The earlier form, without its digest.
    QByteArray earlier;
    {
        QDataStream s(&earlier, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << DockLayoutFile::Magic << quint32(1) << f.current << quint32(0);
    }
    const struct {
        const char* what;
        QByteArray bytes;
    } bad[] = {
        {"empty", {}},
        {"bad magic", badMagic},
        {"a state damaged", damaged},
        {"the earlier form without digest", earlier},
        {"cut short", bytes.left(bytes.size() - 1)},
        {"trailing byte", bytes + "!"},
        {"too many names", many.Encode()},
        {"repeated name", twice.Encode()},
    };
    for (const auto& c : bad) {
        DockLayoutFile target = back;
        EXPECT_FALSE(target.Decode(c.bytes)) << c.what;
        EXPECT_EQ(target.current, back.current) << c.what;
        EXPECT_EQ(target.named.size(), 2u) << c.what;
    }
}

// ---- progress ---------------------------------------------------------------------

// The system's jobs report their progress from the pool: the window is made,
// shown and closed only on the GUI thread, in the order the reports came.
TEST(Orvilla3ProgressTest, ReportsFromAWorkerReachTheWindowOnTheGuiThreadInOrder)
{
    OpenedMain m("progress");
    SetupMain& w = m.Open();
    ASSERT_EQ(w.Progress().GetProgressWindow(), nullptr);
    std::thread([&w] {
        w.ShowProgress(3, "Reconnecting All");
        w.StepProgress("");
        w.SetProgress(2, 3, "second");
    }).join();
    EXPECT_EQ(w.Progress().GetProgressWindow(), nullptr) << "the window was made on the worker";

    m.pump.RunPending();
    ASSERT_NE(w.Progress().GetProgressWindow(), nullptr);
    QProgressDialog* dialog = w.Progress().GetProgressWindow()->Dialog();
    EXPECT_EQ(dialog->thread(), QThread::currentThread());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QProgressBar*>()->value(), 2);
    EXPECT_EQ(dialog->findChild<QProgressBar*>()->maximum(), 3);
    EXPECT_EQ(dialog->labelText(), "second");

    std::thread([&w] { w.CloseProgress(); }).join();
    EXPECT_TRUE(dialog->isVisible());
    m.pump.RunPending();
    EXPECT_FALSE(dialog->isVisible());
}

// ---- timer ----------------------------------------------------------------------

TEST(Orvilla3TimerTest, CyclingProgressStepsEveryTickAndWrapsAt99)
{
    OpenedMain m("timer");
    SetupMain& w = m.Open();
    const std::int64_t opened = m.pump.Now();
    w.ShowProgressPercent("working");
    ASSERT_TRUE(w.Progress().IsProgressCycling());
    ASSERT_NE(w.Progress().GetProgressWindow(), nullptr);

    // First tick 50 ms after the panes were set up, then every 100 ms.
    m.pump.AdvanceTime(static_cast<int>(opened + 49 - m.pump.Now()));
    EXPECT_EQ(w.Progress().GetProgressPos(), 0);
    m.pump.AdvanceTime(1);
    EXPECT_EQ(w.Progress().GetProgressPos(), 1);
    m.pump.AdvanceTime(99);
    EXPECT_EQ(w.Progress().GetProgressPos(), 1);
    m.pump.AdvanceTime(1);
    EXPECT_EQ(w.Progress().GetProgressPos(), 2);
    m.pump.AdvanceTime(96 * 100);
    EXPECT_EQ(w.Progress().GetProgressPos(), 98);
    // The tick that reaches 99 sets the bar back to 0 at once.
    m.pump.AdvanceTime(100);
    EXPECT_EQ(w.Progress().GetProgressPos(), 0);
    EXPECT_EQ(w.Progress().GetProgressWindow()->Dialog()->findChild<QProgressBar*>()->value(), 0);
    m.pump.AdvanceTime(100);
    EXPECT_EQ(w.Progress().GetProgressPos(), 1);

    // Closed: the timer goes on but leaves the bar alone.
    w.CloseProgress();
    m.pump.AdvanceTime(1000);
    EXPECT_EQ(w.Progress().GetProgressPos(), 1);

    // The window's time callbacks end with it.
    m.w.reset();
    m.pump.AdvanceTime(1000);
}

// ---- painting and the status field ------------------------------------------------

TEST(Orvilla3PaintTest, TheLogoIsCentredAlsoWhenLargerThanTheWindow)
{
    ProgramDirScope dir("paint");
    RecordingPrompts prompts;
    SetupMain w(prompts);
    w.resize(200, 100);
    const struct {
        int lw, lh;
        QPoint origin;
    } cases[] = {{40, 20, {80, 40}}, {400, 300, {-100, -100}}, {201, 101, {-1, -1}}};
    for (const auto& c : cases) {
        // Left half red, right half blue: the border shows where it landed.
        QImage logo(c.lw, c.lh, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QPainter(&logo).fillRect(c.lw / 2, 0, c.lw - c.lw / 2, c.lh, Qt::blue);
        w.Installed().GetProgramStyle().Logo = logo;
        const QImage shot = w.grab().toImage();
        const int border = c.origin.x() + c.lw / 2;
        const int y = std::max(0, c.origin.y()) + 1;
        EXPECT_EQ(shot.pixelColor(border - 1, y), QColor(Qt::red)) << c.lw;
        EXPECT_EQ(shot.pixelColor(border, y), QColor(Qt::blue)) << c.lw;
        if (c.origin.x() > 0) {
            EXPECT_NE(shot.pixelColor(c.origin.x() - 1, y), QColor(Qt::red)) << c.lw;
        }
    }
}

TEST(TempStatusCTest, BarPaperAndText)
{
    const QColor green(0, 160, 0);
    const struct {
        std::optional<int> value;
        QString text;
        QColor at10, at60;
    } cases[] = {
        {30, "", green, Qt::white},
        {0, "", Qt::white, Qt::white},
        {100, "", green, green},
        {std::nullopt, "", Qt::blue, Qt::blue}, // no value: background untouched
    };
    for (const auto& c : cases) {
        QImage img(100, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        TempStatusC s;
        s.color = green;
        s.text = c.text;
        QPainter p(&img);
        s.Paint(p, img.rect(), c.value, Qt::white);
        p.end();
        EXPECT_EQ(img.pixelColor(10, 10), c.at10);
        EXPECT_EQ(img.pixelColor(60, 10), c.at60);
    }

    // Without a value only the text is drawn, in the colour.
    QImage img(100, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    TempStatusC s;
    s.color = green;
    s.text = "MMMM";
    QPainter p(&img);
    s.Paint(p, img.rect(), std::nullopt, Qt::white);
    p.end();
    int inked = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            inked += img.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(inked, 10);
    EXPECT_EQ(img.pixelColor(99, 19), QColor(Qt::white));
}

TEST(Orvilla3StatusTest, PermanentTemporaryAndColouredMessages)
{
    TestGuiPump pump;
    ProgramDirScope dir("status");
    RecordingPrompts prompts;
    SetupMain w(prompts);
    ASSERT_EQ(w.Init(), 0);

    w.SetStatus("ready", 0, 0);
    EXPECT_EQ(w.statusText->text(), "ready");

    w.SetStatus("plain", 3000, 0xffffffffu);
    EXPECT_EQ(w.statusBar()->currentMessage(), "plain");

    TempStatusField* field = w.GetTempStatus();
    w.SetStatus("stored", 700, 0x00c000);
    EXPECT_FALSE(field->isHidden());
    EXPECT_EQ(field->display.text, "stored");
    EXPECT_EQ(field->display.color, QColor(0, 0xc0, 0));
    field->resize(120, 20);
    const QImage shot = field->grab().toImage();
    bool green = false;
    for (int y = 0; y < shot.height() && !green; ++y)
        for (int x = 0; x < shot.width() && !green; ++x)
            green = shot.pixelColor(x, y).green() > 100 && shot.pixelColor(x, y).red() < 60;
    EXPECT_TRUE(green);
    EXPECT_EQ(w.statusText->text(), "ready");

    pump.AdvanceTime(699);
    EXPECT_FALSE(field->isHidden());
    pump.AdvanceTime(1);
    EXPECT_TRUE(field->isHidden());
    w.EarlyClose();
}

TEST(Orvilla3DockTest, StandardFontIsTwelvePixelsTimesTheScale)
{
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    const struct {
        double scale;
        int pixels;
    } cases[] = {{1.0, 12}, {1.5, 18}, {1.1, 13}, {2.0, 24}};
    for (const auto& c : cases)
        EXPECT_NEAR(Orvilla3::StandardFont(c.scale).pointSizeF() * dpi / 72.0, c.pixels, 1e-6) << c.scale;
}

TEST(Orvilla3DockTest, TheInstalledDefaultArrangementPlacesEveryPane)
{
    // The lite layout lacks two of the panes the file names.
    for (bool lite : {false, true}) {
        OpenedMain m("dock_installed");
        fs::copy_file(fs::path(VELTANO_DATA_DIR) / "docklayoutDefault.dat", m.File("docklayoutDefault.dat"));
        SetupMain& w = m.Open(lite);
        EXPECT_EQ(AreaOf(w, "DeviceList"), Qt::LeftDockWidgetArea) << lite;
        EXPECT_EQ(AreaOf(w, "DevManager"), Qt::RightDockWidgetArea) << lite;
        EXPECT_FALSE(w.Dock().FindPane("DevManager")->isHidden()) << lite;
        EXPECT_EQ(w.tabifiedDockWidgets(w.Dock().FindPane("DevManager")).size(), lite ? 0 : 2);
        const auto named = w.Dock().NamedLayouts();
        EXPECT_NE(std::find(named.begin(), named.end(), "default"), named.end());
    }
}

TEST(Orvilla3DockTest, OpeningSubscribesToEveryValueAndSetsUpTheLists)
{
    OpenedMain m("dock_setup");
    SetupMain& w = m.Open();
    // One subscription for every device and object, and the dispatcher attached.
    const auto& subs = w.Signals().GetSubscriptions();
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].devId, static_cast<uint32_t>(-1));
    EXPECT_EQ(subs[0].id, 65535);
    EXPECT_EQ(subs[0].sid, 65535);
    EXPECT_EQ(w.Signals().GetDispatcher(), &w.System().GetDispatcher());

    CtrlColumnList::ColumnList* monitors = w.GetMonitorList();
    ASSERT_NE(monitors, nullptr);
    // Mode 2 lays out rows of 160-pixel cells (its column count follows the width).
    EXPECT_EQ(monitors->GetItemWidth(), 160);
    EXPECT_EQ(monitors->GetItemHeight(), 160);
    EXPECT_EQ(monitors->GetMode(), 2);
    EXPECT_TRUE(w.System().GetLiveDataMode());

    auto* tree = w.Dock().FindPane("DeviceList")->findChild<QTreeWidget*>("DeviceTree");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->headerItem()->text(tree->columnCount() - 1), "Interfaces");

    ASSERT_NE(GetDeviceScreensOwner(), nullptr);
    EXPECT_NE(GetDeviceScreensOwner()->GetDeviceViews(), nullptr);
    m.w.reset();
    EXPECT_EQ(GetDeviceScreensOwner(), nullptr);
}

TEST(Orvilla3DockTest, GroupTypesGetTheirObjectListsFromTheLoadedGroupObjects)
{
    OpenedMain m("group_templates");
    SetupMain& w = m.Open();
    GroupInfo before;
    before.Type = 1102;
    before.UserName = "G1";
    EXPECT_EQ(w.System().GUI_AddGroup(before), -2);

    {
        CDispatchBase& d = w.System().GetDispatcher();
        auto g = d.Lock();
        d.templates.Add(1102u, std::make_unique<ObjectList>());
        d.templates.Add(1200u, std::make_unique<ObjectList>());
    }
    EXPECT_EQ(w.RegisterGroupTemplates(), 1);
    GroupInfo after;
    after.Type = 1102;
    after.UserName = "G2";
    EXPECT_EQ(w.System().GUI_AddGroup(after), 0);
    EXPECT_EQ(w.System().GetGroupCount(), 1);
    GroupInfo other;
    other.Type = 1103;
    EXPECT_EQ(w.System().GUI_AddGroup(other), -2);
}
