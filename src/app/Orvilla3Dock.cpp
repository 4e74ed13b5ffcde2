// The main window once it opens: its dock panes and their saved arrangement,
// the subscription to every value, the start of the loading job, the 100 ms
// timer, the background logo, the status field and the progress window.

#include "app/Orvilla3.h"
#include "app/MainScreenMap.h"
#include "app/MainWindowHosts.h"
#include "devices/ui/DeviceCtrlQtPrompts.h"
#include "guiobjects/FontScale.h"

#include "app/DockLayoutFile.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "app/TempStatusC.h"
#include "app/VersionDlgC.h"
#include "controls/ColumnList.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/ui/ProgressWindow.h"
#include "guiobjects/ImageCache.h"
#include "app/Orvilla2Img.h"
#include "system/ui/DevicePanesWidget.h"
#include "system/ui/GroupTabBar.h"

#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* DockLayoutFileName = "docklayout.dat";
constexpr const char* DockLayoutDefaultFileName = "docklayoutDefault.dat";
// The tile column before any device is listed (the width of a tile), and the
// room left beside the tiles.
constexpr int kLeastTileColumn = 120;
constexpr int kListSlack = 8;
// The version of the window state in the dock files.
constexpr int DockStateVersion = 5;
constexpr int TimerFirstMs = 50;
constexpr int TimerPeriodMs = 100;

struct PaneSpec {
    const char* name;
    int width;
    int height;
    bool always;
};
constexpr PaneSpec Panes[] = {
    {"DeviceList", 300, 200, true},
    {"DevManager", 600, 300, true},
    {"GroupManager", 600, 300, false},
    {"NewGroupManager", 800, 500, false},
};

// Second-beam selectors reach the device views through the main window.
class MainScreensOwner : public DeviceScreensOwner {
public:
    explicit MainScreensOwner(DeviceControlMap& views) : views_(views) {}
    DeviceControlMap* GetDeviceViews() override { return &views_; }

private:
    DeviceControlMap& views_;
};

} // namespace

std::vector<std::string> Orvilla3::PaneNames(bool lite)
{
    std::vector<std::string> out;
    for (const PaneSpec& p : Panes)
        if (p.always || !lite)
            out.emplace_back(p.name);
    return out;
}

QDockWidget* Orvilla3::FindPane(const std::string& name) const
{
    for (QDockWidget* d : dockPanes)
        if (d->objectName().toStdString() == name)
            return d;
    return nullptr;
}

void Orvilla3::BuildDockPanes()
{
    if (!dockPanes.empty())
        return;
    // The device tree and tabs; the panes widget keeps the meter columns.
    devicePanes = new DevicePanesWidget(*this, tileHost.get(), tilePrompts.get(), this);
    devicePanes->hide();
    // A device's page and meter-bridge cell show its screens.
    devicePanes->SetScreenSource([this](int devId, int which) { return screenMap->MakePage(devId, which); });
    // The tiles' menus and the tree's device pictures come from the program's image list.
    devicePanes->SetImageSource([](int index) { return Orvilla2Img::Get(index); });
    // An offline device's screens show no stale measurements.
    screenMap->SetObjectSource([this](int devId) {
        return DeviceSystem::GetDispatcher().GetObjectList(static_cast<uint32_t>(devId));
    });
    screenMap->SetBuiltSink([this](int devId) {
        if (CDeviceHandler* h = FindDevice(devId))
            h->RefillControls();
    });
    devicePanes->SetOfflineSink([this](int devId, bool offline) {
        screenMap->ShowLiveValues(devId, !offline,
                                  DeviceSystem::GetDispatcher().GetObjectList(static_cast<uint32_t>(devId)));
    });
    QWidget* content[4] = {devicePanes->DeviceTree(), devicePanes->DeviceTabs(), nullptr, nullptr};
    if (!liteMode) {
        groupPane = new QWidget;
        groupPane->setObjectName("GroupView");
        auto* layout = new QVBoxLayout(groupPane);
        layout->setContentsMargins(0, 0, 0, 0);
        groupTabs = new GroupTabBar;
        layout->addWidget(groupTabs);
        // The screen of the group whose tab is current.
        groupScreenArea = new QScrollArea;
        groupScreenArea->setObjectName("GroupScreen");
        groupScreenArea->setFrameShape(QFrame::NoFrame);
        groupScreenArea->setWidgetResizable(true);
        layout->addWidget(groupScreenArea, 1);
        screenMap->SetGroupArea(groupScreenArea);
        connect(groupTabs, &QTabBar::currentChanged, this,
                [this](int index) { screenMap->ShowGroupScreen(groupTabs->TabKey(index)); });
        SetGroupTabs(groupTabs);
        UseGroupTabDrags();
        devicePanes->SetGroupPane(groupPane);
        content[2] = groupPane;
        EnsureViewEditor();
        content[3] = viewEditor;
        viewEditor->show();
    }
    for (int i = 0; i < 4; ++i) {
        const PaneSpec& p = Panes[i];
        if (!p.always && liteMode)
            continue;
        auto* dock = new QDockWidget(tr(p.name), this);
        // The arrangement is saved and restored by these names: never change them.
        dock->setObjectName(p.name);
        content[i]->setMinimumSize(p.width, p.height);
        dock->setWidget(content[i]);
        dockPanes.push_back(dock);
    }
    // After the tree has laid out the new row.
    connect(devicePanes, &DevicePanesWidget::tilesChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { FitDeviceList(); }); });
    connect(devicePanes, &DevicePanesWidget::paneRequested, this, [this](int pane) {
        if (QDockWidget* d = FindPane(pane == 1 ? "DevManager" : "GroupManager")) {
            d->show();
            d->raise();
        }
    });
    DockAllLeft();
}

void Orvilla3::DockAllLeft()
{
    for (QDockWidget* d : dockPanes) {
        removeDockWidget(d);
        d->setFloating(false);
        addDockWidget(Qt::LeftDockWidgetArea, d, Qt::Vertical);
        d->show();
    }
}

void Orvilla3::ArrangeDefaultLayout()
{
    DockAllLeft();
    QDockWidget* manager = FindPane("DevManager");
    if (!manager)
        return;
    removeDockWidget(manager);
    addDockWidget(Qt::RightDockWidgetArea, manager);
    manager->show();
    for (const char* name : {"GroupManager", "NewGroupManager"})
        if (QDockWidget* d = FindPane(name)) {
            removeDockWidget(d);
            tabifyDockWidget(manager, d);
            d->show();
        }
    manager->raise();
    if (QDockWidget* list = FindPane("DeviceList"))
        resizeDocks({list, manager}, {300, 900}, Qt::Horizontal);
    fitDeviceList = true;
    fittedListWidth = -1;
    FitDeviceList();
}

void Orvilla3::FitDeviceList()
{
    QDockWidget* list = FindPane("DeviceList");
    QTreeWidget* tree = devicePanes ? devicePanes->DeviceTree() : nullptr;
    if (!fitDeviceList || !list || !tree || list->isFloating() || !list->isVisible() ||
        dockWidgetArea(list) != Qt::LeftDockWidgetArea)
        return;
    // The user moved the separator since: the width is theirs.
    if (fittedListWidth >= 0 && std::abs(list->width() - fittedListWidth) > 2) {
        fitDeviceList = false;
        return;
    }
    // The icon column, the widest tile, the tree's frame and a scroll bar's
    // room, and the dock's own margins around the tree.
    const QAbstractItemView& view = *tree;
    const int tiles = view.sizeHintForColumn(0) + std::max(view.sizeHintForColumn(1), kLeastTileColumn);
    const int need = tiles + tree->indentation() + 2 * tree->frameWidth() +
                     tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree) +
                     (list->width() - tree->width()) + kListSlack;
    const int width = std::max(need, list->minimumSizeHint().width());
    // Without a central widget the pane beside the list takes the rest: both
    // are given, or the window keeps sharing the width between them.
    QList<QDockWidget*> docks{list};
    QList<int> widths{width};
    for (QDockWidget* d : dockPanes)
        if (d != list && !d->isFloating() && d->isVisible() && dockWidgetArea(d) == Qt::RightDockWidgetArea) {
            docks << d;
            widths << std::max(1, this->width() - width);
            break;
        }
    resizeDocks(docks, widths, Qt::Horizontal);
    // The width as laid out, once the layout has taken the change.
    fittedListWidth = -1;
    QTimer::singleShot(0, this, [this] {
        if (QDockWidget* l = FindPane("DeviceList"); l && fitDeviceList)
            fittedListWidth = l->width();
    });
}

void Orvilla3::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // A window that grows or shrinks keeps the list at its tiles' width.
    if (fitDeviceList) {
        fittedListWidth = -1;
        QTimer::singleShot(0, this, [this] { FitDeviceList(); });
    }
}

bool Orvilla3::RestoreDockLayout()
{
    namedLayouts.clear();
    for (const char* name : {DockLayoutFileName, DockLayoutDefaultFileName}) {
        DockLayoutFile file;
        if (!file.Load(programFolder / name))
            continue;
        // A state that Qt refuses leaves the window as it was; the panes are
        // docked left again all the same, so no half-restored arrangement stays.
        if (!restoreState(file.current, DockStateVersion)) {
            LogAt(LOG_WARNING, std::string("Orvilla3::DockInit: ERROR damaged dock layout ") + name);
            DockAllLeft();
            continue;
        }
        for (const auto& [n, state] : file.named)
            namedLayouts.emplace_back(n.toStdString(), state);
        // The installed arrangement (the user has kept none of their own).
        fitDeviceList = std::string(name) == DockLayoutDefaultFileName;
        fittedListWidth = -1;
        return true;
    }
    DockAllLeft();
    return false;
}

QByteArray Orvilla3::DockLayoutBytes() const
{
    DockLayoutFile file;
    file.current = saveState(DockStateVersion);
    for (const auto& [name, state] : namedLayouts)
        file.Set(QString::fromStdString(name), state);
    if (file.Find("default").isNull())
        file.Set("default", file.current);
    return file.Encode();
}

bool Orvilla3::StoreDockLayout(std::string* error)
{
    StoreEditorLayout();
    DockLayoutFile file;
    file.Decode(DockLayoutBytes());
    return file.Save(programFolder / DockLayoutFileName, error);
}

void Orvilla3::SaveNamedLayout(const std::string& name)
{
    // The editor's panes are part of the arrangement the user names.
    if (viewEditor && FindPane("NewGroupManager")) {
        const QByteArray editorState = viewEditor->SaveDockState();
        auto it = std::find_if(editorLayouts.begin(), editorLayouts.end(),
                               [&](const auto& e) { return e.first == name; });
        if (it != editorLayouts.end())
            it->second = editorState;
        else
            editorLayouts.emplace_back(name, editorState);
    }
    const QByteArray state = saveState(DockStateVersion);
    for (auto& [n, s] : namedLayouts)
        if (n == name) {
            s = state;
            return;
        }
    namedLayouts.emplace_back(name, state);
}

bool Orvilla3::RestoreNamedLayout(const std::string& name)
{
    if (viewEditor && FindPane("NewGroupManager"))
        for (const auto& [n, s] : editorLayouts)
            if (n == name) {
                viewEditor->RestoreDockState(s);
                break;
            }
    for (const auto& [n, s] : namedLayouts)
        if (n == name) {
            if (!restoreState(s, DockStateVersion))
                return false;
            // The default arrangement fits the list to its tiles again.
            fitDeviceList = name == "default";
            fittedListWidth = -1;
            FitDeviceList();
            return true;
        }
    return false;
}

bool Orvilla3::RemoveNamedLayout(const std::string& name)
{
    std::erase_if(editorLayouts, [&](const auto& e) { return e.first == name; });
    return std::erase_if(namedLayouts, [&](const auto& e) { return e.first == name; }) > 0;
}

void Orvilla3::SaveLayoutAs()
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, tr("Save Layout"), tr("Layout name:"), QLineEdit::Normal, QString(), &ok)
            .simplified();
    if (!ok || text.isEmpty())
        return;
    SaveNamedLayout(text.toStdString());
    // Written now, not only at the end of the run: a named arrangement is
    // the user's work and must not hang on a clean exit.
    std::string error;
    if (!StoreDockLayout(&error))
        prompts.Warning(error);
}

void Orvilla3::RemoveLayout(const std::string& name)
{
    if (!RemoveNamedLayout(name))
        return;
    std::string error;
    if (!StoreDockLayout(&error))
        prompts.Warning(error);
}

std::vector<std::string> Orvilla3::NamedLayouts() const
{
    std::vector<std::string> out;
    for (const auto& [n, s] : namedLayouts)
        out.push_back(n);
    return out;
}

QFont Orvilla3::StandardFont(double screenScale)
{
    // 12 pixels times the scale, truncated; given in points, since controls
    // derive their own fonts from the point size.
    const int pixels = static_cast<int>(12 * screenScale);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    QFont font("sans-serif");
    font.setPointSizeF(pixels * 72.0 / dpi);
    return font;
}

void Orvilla3::ApplyStandardFont(double screenScale)
{
    QApplication::setFont(StandardFont(screenScale));
    SetAppFontScale(static_cast<int>(12 * screenScale) / 12.0);
}

int Orvilla3::RegisterGroupTemplates()
{
    // The group object lists came with the installed group objects into the
    // dispatcher's templates; new groups are built from copies of them.
    std::vector<std::pair<int, std::unique_ptr<ObjectList>>> found;
    {
        CDispatchBase& d = DeviceSystem::GetDispatcher();
        auto g = d.Lock();
        for (int type : {1102, 1103})
            if (const ObjectList* list = d.templates.Find(static_cast<std::uint32_t>(type)))
                found.emplace_back(type, std::make_unique<ObjectList>(*list));
    }
    for (auto& [type, list] : found)
        AddGroupTemplate(type, std::move(list));
    return static_cast<int>(found.size());
}

void Orvilla3::DockInit()
{
    if (dockInitDone)
        return;
    dockInitDone = true;

    ApplyStandardFont(GetScreenScale());

    BuildDockPanes();
    DeviceInit();
    if (groupTabs)
        GroupInit();

    RestoreDockLayout();
    RestoreEditorLayout();
    // Once the window has its size.
    QTimer::singleShot(0, this, [this] { FitDeviceList(); });

    // Every value of every device reaches the main window; subscribed before
    // the dispatcher is attached, so no value slips through in between.
    AddSubscription(static_cast<uint32_t>(-1), 65535, 65535);
    SetDispatcher(&DeviceSystem::GetDispatcher());

    versionDlg->Fill(GetCachedImage((programFolder / "Grafik" / "about.png").string()));

    // The job hands every window step to the GUI thread; without a GUI
    // thread service it would touch the windows from the worker instead.
    if (GetGuiThreadService())
        worker.Do([this] {
            LoadingXMLFiles();
            RegisterGroupTemplates();
        });
    else
        LogAt(LOG_WARNING, "Orvilla3::DockInit: no GUI thread service, the installed files are not loaded");
    if (LogLevel.load() >= 7)
        LogAt(LOG_DEBUG, "Orvilla3::DockInit: XML-Loaded 123");

    QTreeWidget* tree = devicePanes->DeviceTree();
    tree->setHeaderHidden(false);
    // The root of the device nodes: the icon over their icon column, the
    // text over their tiles.
    tree->headerItem()->setIcon(
        0, QIcon(QPixmap::fromImage(GetCachedImage((programFolder / "Grafik" / "interface_16.png").string()))));
    tree->headerItem()->setText(0, QString());
    tree->headerItem()->setText(tree->columnCount() - 1, "Interfaces");
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QTreeWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
        QMenu menu;
        DeviceListMenu(menu);
        if (!menu.isEmpty())
            menu.exec(tree->viewport()->mapToGlobal(at));
    });

    monitorList = new CtrlColumnList::ColumnList(this);
    monitorList->setObjectName("MonitorList");
    monitorList->hide();
    monitorList->Columns(monitorColumns).ItemWidth(monitorItemWidth).ItemHeight(monitorItemHeight).SetMode(2);
    devicePanes->SetMonitorList(monitorList);

    screensOwner = std::make_unique<MainScreensOwner>(deviceViews);
    SetDeviceScreensOwner(screensOwner.get());

    guiSteps.SetTimeCallback(TimerFirstMs, [this] { OnTimer(); }, MainTimerId());
    RefreshLiveDataMode(true);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void Orvilla3::OnTimer()
{
    // Re-armed first, so a step that takes long never stops the timer.
    guiSteps.SetTimeCallback(TimerPeriodMs, [this] { OnTimer(); }, MainTimerId());
    if (progressCycling && progressWindow) {
        ++progressPos;
        if (progressPos >= progressTotal)
            progressPos = 0;
        progressWindow->SetPos(progressPos);
    }
}

void Orvilla3::paintEvent(QPaintEvent* e)
{
    QMainWindow::paintEvent(e);
    const QImage& logo = programStyle.Logo;
    if (logo.isNull())
        return;
    QPainter p(this);
    // Halved with a shift, so a logo larger than the window lands at
    // negative coordinates and stays centred.
    p.drawImage(QPoint((width() - logo.width()) >> 1, (height() - logo.height()) >> 1), logo);
}

void Orvilla3::SetStatus(const std::string& text, int ms, std::uint32_t rgb)
{
    if (!statusText)
        return;
    const QString t = QString::fromStdString(text);
    if (ms == 0) {
        statusText->setText(t);
        return;
    }
    if (rgb == 0xffffffffu) {
        statusBar()->showMessage(t, ms);
        return;
    }
    tempStatus->display.color = QColor::fromRgb(rgb & 0xffffffu);
    tempStatus->display.text = t;
    tempStatus->value.reset();
    tempStatus->updateGeometry();
    tempStatus->show();
    tempStatus->update();
    // Ended with the window: a status set while it closes (the parameter
    // store's result) never fires on a window that is gone.
    guiSteps.SetTimeCallback(ms, [this] { tempStatus->hide(); }, &tempStatus);
}

// ---- Progress window

void Orvilla3::ShowProgress(int total, const std::string& text)
{
    if (PostedOffGui([this, total, text] { ShowProgress(total, text); }))
        return;
    if (!progressWindow)
        progressWindow = std::make_unique<ProgressWindow>(this);
    progressCycling = false;
    progressPos = 0;
    progressTotal = total;
    progressWindow->SetText(text);
    progressWindow->SetTotal(total);
    progressWindow->SetPos(0);
    progressWindow->Open();
}

ProgressSink& Orvilla3::ProgressTarget()
{
    if (!progressWindow)
        progressWindow = std::make_unique<ProgressWindow>(this);
    return *progressWindow;
}

void Orvilla3::ShowProgressPercent(const std::string& text)
{
    if (PostedOffGui([this, text] { ShowProgressPercent(text); }))
        return;
    ShowProgress(99, text);
    progressCycling = true;
}

void Orvilla3::StepProgress(const std::string& text)
{
    if (PostedOffGui([this, text] { StepProgress(text); }))
        return;
    if (!progressWindow)
        return;
    progressWindow->SetText(text);
    progressWindow->SetPos(++progressPos);
}

void Orvilla3::SetProgress(int pos, int total, const std::string& text)
{
    if (PostedOffGui([this, pos, total, text] { SetProgress(pos, total, text); }))
        return;
    if (!progressWindow)
        return;
    progressPos = pos;
    progressTotal = total;
    progressWindow->SetText(text);
    progressWindow->SetTotal(total);
    progressWindow->SetPos(pos);
}

void Orvilla3::CloseProgress()
{
    if (PostedOffGui([this] { CloseProgress(); }))
        return;
    progressCycling = false;
    if (progressWindow)
        progressWindow->Close();
}

// ---- Device view editor -------------------------------------------------------------------------

const ViewEditorCallbacks* Orvilla3::GetViewEditorCallbacks() const
{
    return viewEditor ? &viewEditor->callbacks : nullptr;
}

void Orvilla3::EnsureViewEditor()
{
    if (viewEditor)
        return;
    // Its pane takes it over when the panes are built; in the Lite layout it
    // stays a hidden child of the window, which destroys it.
    viewEditor = new Orvilla3Test1(&DeviceSystem::GetDispatcher(), this);
    viewEditor->hide();
    editorLayouts.clear();
    editorLayouts.emplace_back("default", viewEditor->InitialDockState());
}

bool Orvilla3::RestoreEditorLayout()
{
    if (!viewEditor || !FindPane("NewGroupManager"))
        return false;
    const std::filesystem::path path = programFolder / EditorLayoutFileName;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return false;
    DockLayoutFile file;
    // A damaged file leaves the panes as the editor docked them.
    if (!file.Load(path)) {
        LogAt(LOG_WARNING, std::string("Orvilla3Test1::DockInit: ERROR damaged dock layout ") + EditorLayoutFileName);
        return false;
    }
    if (!viewEditor->RestoreDockState(file.current)) {
        LogAt(LOG_WARNING, std::string("Orvilla3Test1::DockInit: ERROR damaged dock layout ") + EditorLayoutFileName);
        viewEditor->RestoreDockState(viewEditor->InitialDockState());
        return false;
    }
    for (const auto& [n, state] : file.named) {
        const std::string name = n.toStdString();
        auto it = std::find_if(editorLayouts.begin(), editorLayouts.end(),
                               [&](const auto& e) { return e.first == name; });
        if (it != editorLayouts.end())
            it->second = state;
        else
            editorLayouts.emplace_back(name, state);
    }
    return true;
}

bool Orvilla3::StoreEditorLayout()
{
    // Without its pane (the Lite layout) the editor has no arrangement to keep.
    if (!viewEditor || !FindPane("NewGroupManager"))
        return false;
    DockLayoutFile file;
    file.current = viewEditor->SaveDockState();
    for (const auto& [name, state] : editorLayouts)
        file.Set(QString::fromStdString(name), state);
    std::string error;
    // A file that cannot be written is left as it was; the window's own
    // layout file reports write failures to the user.
    if (!file.Save(programFolder / EditorLayoutFileName, &error)) {
        LogAt(LOG_WARNING, "Orvilla3Test1: " + error);
        return false;
    }
    return true;
}
