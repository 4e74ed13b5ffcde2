// The main window once it opens: its dock panes and their saved arrangement,
// the subscription to every value, the start of the loading job, the 100 ms
// timer, the background logo, the status field and the progress window.

#include "app/MainDrags.h"
#include "app/MainInstalled.h"
#include "app/MainProgress.h"
#include "app/MainScreenMap.h"
#include "app/MainWindowHosts.h"
#include "app/Orvilla3.h"
#include "devices/ui/DeviceCtrlQtPrompts.h"
#include "guiobjects/FontScale.h"

#include "app/Orvilla2Img.h"
#include "app/TempStatusC.h"
#include "app/VersionDlgC.h"
#include "controls/ColumnList.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "guiobjects/ImageCache.h"
#include "system/ui/DevicePanesWidget.h"
#include "system/ui/GroupTabBar.h"

#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int TimerFirstMs = 50;
constexpr int TimerPeriodMs = 100;

// Second-beam selectors reach the device views through the main window.
class MainScreensOwner : public DeviceScreensOwner {
public:
    explicit MainScreensOwner(DeviceControlMap& views) : views_(views) {}
    DeviceControlMap* GetDeviceViews() override { return &views_; }

private:
    DeviceControlMap& views_;
};

} // namespace

void Orvilla3::BuildDockPanes()
{
    if (dock->HasPanes())
        return;
    // The device tree and tabs; the panes widget keeps the meter columns.
    devicePanes = new DevicePanesWidget(System(), tileHost.get(), tilePrompts.get(), this);
    devicePanes->hide();
    // A device's page and meter-bridge cell show its screens.
    devicePanes->SetScreenSource([this](int devId, int which) { return screenMap->MakePage(devId, which); });
    // The tiles' menus and the tree's device pictures come from the program's image list.
    devicePanes->SetImageSource([](int index) { return Orvilla2Img::Get(index); });
    // An offline device's screens show no stale measurements.
    screenMap->SetObjectSource(
        [this](int devId) { return System().GetDispatcher().GetObjectList(static_cast<uint32_t>(devId)); });
    screenMap->SetBuiltSink([this](int devId) {
        if (CDeviceHandler* h = System().FindDevice(devId))
            h->RefillControls();
    });
    devicePanes->SetOfflineSink([this](int devId, bool offline) {
        screenMap->ShowLiveValues(devId, !offline,
                                  System().GetDispatcher().GetObjectList(static_cast<uint32_t>(devId)));
    });
    QWidget* content[4] = {devicePanes->DeviceTree(), devicePanes->DeviceTabs(), nullptr, nullptr};
    if (!settings.liteMode) {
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
        System().SetGroupTabs(groupTabs);
        Drags().UseGroupTabDrags(*groupTabs);
        devicePanes->SetGroupPane(groupPane);
        content[2] = groupPane;
        EnsureViewEditor();
        content[3] = viewEditor;
        viewEditor->show();
    }
    dock->SetDeviceTree(devicePanes->DeviceTree());
    dock->BuildPanes(content);
    // After the tree has laid out the new row.
    connect(devicePanes, &DevicePanesWidget::tilesChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { dock->FitDeviceList(); }); });
    connect(devicePanes, &DevicePanesWidget::paneRequested, this, [this](int pane) {
        if (QDockWidget* d = dock->FindPane(pane == 1 ? "DevManager" : "GroupManager")) {
            d->show();
            d->raise();
        }
    });
}

void Orvilla3::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    dock->WindowResized();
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
        CDispatchBase& d = System().GetDispatcher();
        auto g = d.Lock();
        for (int type : {1102, 1103})
            if (const ObjectList* list = d.templates.Find(static_cast<std::uint32_t>(type)))
                found.emplace_back(type, std::make_unique<ObjectList>(*list));
    }
    for (auto& [type, list] : found)
        System().AddGroupTemplate(type, std::move(list));
    return static_cast<int>(found.size());
}

void Orvilla3::DockInit()
{
    if (dockInitDone)
        return;
    dockInitDone = true;

    ApplyStandardFont(System().GetScreenScale());

    BuildDockPanes();
    System().DeviceInit();
    if (groupTabs)
        System().GroupInit();

    dock->RestoreDockLayout();
    dock->RestoreEditorLayout();
    // Once the window has its size.
    QTimer::singleShot(0, this, [this] { dock->FitDeviceList(); });

    // Every value of every device reaches the main window.
    valueSignals->Follow(System().GetDispatcher());

    versionDlg->Fill(GetCachedImage((programFolder / "Grafik" / "about.png").string()));

    // The job hands every window step to the GUI thread; without a GUI
    // thread service it would touch the windows from the worker instead.
    if (GetGuiThreadService())
        worker.Do([this] {
            Installed().LoadingXMLFiles();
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
    System().RefreshLiveDataMode(true);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void Orvilla3::OnTimer()
{
    // Re-armed first, so a step that takes long never stops the timer.
    guiSteps.SetTimeCallback(TimerPeriodMs, [this] { OnTimer(); }, MainTimerId());
    progress->Tick();
}

void Orvilla3::paintEvent(QPaintEvent* e)
{
    QMainWindow::paintEvent(e);
    const QImage& logo = Installed().GetProgramStyle().Logo;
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
    if (!PostedOffGui([this, total, text] { ShowProgress(total, text); }))
        progress->Show(total, text);
}

void Orvilla3::ShowProgressPercent(const std::string& text)
{
    if (!PostedOffGui([this, text] { ShowProgressPercent(text); }))
        progress->ShowCycling(text);
}

void Orvilla3::StepProgress(const std::string& text)
{
    if (!PostedOffGui([this, text] { StepProgress(text); }))
        progress->Step(text);
}

void Orvilla3::SetProgress(int pos, int total, const std::string& text)
{
    if (!PostedOffGui([this, pos, total, text] { SetProgress(pos, total, text); }))
        progress->Set(pos, total, text);
}

void Orvilla3::CloseProgress()
{
    if (!PostedOffGui([this] { CloseProgress(); }))
        progress->Close();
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
    viewEditor = new Orvilla3Test1(&System().GetDispatcher(), this);
    viewEditor->hide();
    dock->SetViewEditor(viewEditor);
}
