// The main window's set-up before it opens: frames, toolbar, the system file
// chooser, the transport's workers, discovery and the network view, the
// title and icons, and the device view editor's callbacks.

#include "app/Orvilla3.h"

#include "app/SystemFileChooser.h"
#include "app/TempStatusC.h"
#include "app/ViewEditorCallbacks.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "app/core/ManufacturerIdentity.h"
#include "app/core/PasswordDlg2C.h"
#include "discovery/IcmpHelper.h"
#include "discovery/ui/IpChangeDialogs.h"
#include "discovery/ui/UDPDeviceListC.h"
#include "foundation/Log.h"
#include "foundation/NetworkGuard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

#include <set>

namespace {

// The editor's operations carried out by the main window.
class MainEditorTarget : public ViewEditorTarget {
public:
    explicit MainEditorTarget(Orvilla3& w) : w_(w) {}

    int AcceptDeviceDrop(const std::vector<int>& present, const QMimeData& clip, DeviceInfo& info) override
    {
        int kind = 0;
        const std::set<int> shown(present.begin(), present.end());
        return w_.AcceptDeviceDrop(shown, clip, true, info, kind) ? kind : 0;
    }
    int AcceptGroupDrop(const std::vector<int>& present, const QMimeData& clip, GroupInfo& info) override
    {
        int kind = 0;
        const std::set<int> shown(present.begin(), present.end());
        return w_.AcceptGroupDrop(shown, clip, true, info, kind) ? kind : 0;
    }
    void RemoveDevicesFromSystem(const std::vector<int>& ids, bool reset) override
    {
        w_.System().RemoveItemsFromSystem(ids, reset);
    }
    void SelectDevice(int devId, bool keepTab) override { w_.System().GUI_SelectDevice(devId, keepTab ? 1 : 0); }
    void SelectGroup(int groupId, bool skip) override { w_.System().GUI_SelectGroup(groupId, skip); }
    void ShowDeviceInPane(int devId, int pane) override { w_.System().ShowDevicePane(devId, pane); }
    void SyncView() override { w_.SyncDeviceView(); }
    void AddEntry(NewBar_Group& entry) override { w_.AddEditorObject(entry); }
    void ForwardGroupValue(const DUID& id, const ChangeGroupValueHelper& change, int devId) override
    {
        w_.System().ChangeGroupValueOnDevices(id, change, devId);
    }
    void NewGroupScreen(CFactory** out, int unused, int typeId) override { w_.GetNewGroupScreen(out, unused, typeId); }
    int CheckGrouping(int devId, const _GroupInfoGui& record, std::vector<_GROUPSTATE>& states) override
    {
        return w_.System().CheckForGrouping(devId, record, states);
    }
    void GroupCommand(int command, _GROUP_COMMAND_PARAM& param) override
    {
        w_.System().CheckForGrouping(command, param);
    }
    void OpenMerger(int which) override
    {
        w_.MergerOpen(which);
        // The merge dialog leaves the window ignoring the mouse while it opens.
        w_.setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    int Command(int command, int devId, void* data) override
    {
        int result = -2;
        w_.GUICommands(command, devId, data, &result);
        return result;
    }

private:
    Orvilla3& w_;
};

QIcon IconFrom(const std::filesystem::path& file)
{
    QPixmap p;
    return p.load(QString::fromStdString(file.string())) ? QIcon(p) : QIcon();
}

} // namespace

std::pair<int, int> Orvilla3::DiscoveryPorts(int manufacturerId)
{
    const int p1 = manufacturerId > 0 ? 3000 + manufacturerId : 3000;
    return {p1, p1 == 3000 ? 3001 : 3000};
}

std::string Orvilla3::TitleSuffixes(bool manufacturer, bool debug, bool lite)
{
    std::string s;
    if (manufacturer)
        s += " - MANUF";
    if (debug)
        s += " - DEBUG";
    if (lite)
        s += " - LITE";
    return s;
}

std::string Orvilla3::GetTitle() const
{
    std::string name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
    if (name.empty())
        name = "Veltano";
    // The suffixes need the login; without one there is no level to show.
    const bool login = g_LoginDlg.load() != nullptr;
    return name + TitleSuffixes(login && IsManufacturerMode(), login && IsDebugMode(), settings.liteMode);
}

void Orvilla3::SetTitleAndIcons()
{
    setWindowTitle(QString::fromStdString(GetTitle()));
    // Loaded once per process; a missing file leaves the icon empty.
    static const QIcon small = IconFrom(programFolder / "Grafik" / "logo_16x16.png");
    static const QIcon large = IconFrom(programFolder / "Grafik" / "logo_32x32.png");
    QIcon icon;
    for (const QIcon* i : {&small, &large})
        for (const QSize& s : i->availableSizes())
            icon.addPixmap(i->pixmap(s));
    setWindowIcon(icon);
}

int Orvilla3::Init()
{
    initTrace.clear();
    auto step = [this](const char* name) { initTrace.emplace_back(name); };

    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    step("style");

    DeEncrypterHost host;
    host.isDebugMode = [] { return IsDebugMode(); };
    host.runtimeFileKey = [] { return g_GuiFileKey; };
    deEncrypter.Init(std::move(host));
    step("deEncrypter");

    MainMenu(*menuBar());
    step("menu");

    toolbar->Create(settings.hideToolbar == OptionValue::On);
    step("toolbar");
    toolbar->Fill(settings.liteMode ? "toolbar_lite.xml" : "toolbar.xml");
    step("toolbarFilled");

    statusText = new QLabel(statusBar());
    statusBar()->addWidget(statusText, 1);
    tempStatus = new TempStatusField(statusBar());
    statusBar()->addWidget(tempStatus);
    tempStatus->hide();
    step("statusbar");

    systemFileChooser = std::make_unique<SystemFileChooser>();
    systemFileChooser->AddType("Vorn System files", "*.dsy");
    systemFileChooser->AddType("All files", "*.*");
    systemFileChooser->defaultExtension = "dsy";
    systemFileChooser->startFolder = programFolder;
    step("chooser");

    InitWindows();
    step("windows");

    transportPool.SetThreadCount(4);
    step("workers");

    // The network view hands discovery its reply handlers when it starts:
    // they must be in place before the receive thread reads them, so the view
    // starts before the threads do.
    const int manufacturerId = g_ManufacturerId.load();
    NetworkViewSetup setup;
    setup.lite = settings.liteMode;
    setup.manufacturerId = manufacturerId;
    setup.isManufacturerMode = [] { return IsManufacturerMode(); };
    networkView = std::make_unique<UDPDeviceListC>(discovery, std::move(setup));
    const auto [port1, port2] = DiscoveryPorts(manufacturerId);
    networkView->Start(port1, port2);
    ipChanger = std::make_unique<NetworkIpChanger>(*networkView, IpChangePrompts{});
    ipChanger->manufacturerId = manufacturerId;
    ipChanger->isManufacturerLevel = [] { return IsManufacturerMode(); };
    ipChanger->isDebugAndManufacturer = [] { return IsDebugAndManufacturer(); };
    // A device of the system whose address changed is reached at the new one.
    ipChanger->WhenAddressChanged = [this](const std::string& from, const std::string& to) {
        System().DeviceAddressChanged(from, to);
    };
    // An address taken by a host without a discovery row is found by pinging
    // it. Not under the network guard: there only loopback can be reached,
    // where every address answers an echo, so every free address would look taken.
    if (!NetworkGuard::IsLoopbackOnly())
        ipChanger->pingers = [] { return std::make_unique<IcmpHelper>(); };
    step("networkView");

    discovery.SetManufacturerId(manufacturerId);
    discovery.Start();
    step("discovery");

    // The devices a scan identifies are checked against the identity's maker.
    System().SetManufacturerId(manufacturerId);
    BuildScanDialogs();
    step("scan");

    SetTitleAndIcons();
    step("title");

    // The editor holds the record; the main window's operations fill it.
    EnsureViewEditor();
    viewEditorTarget = std::make_unique<MainEditorTarget>(*this);
    BindViewEditorCallbacks(viewEditor->callbacks, *viewEditorTarget);
    step("editorCallbacks");

    // ---- The device view: the docked editor shows the system; the Lite
    // layout has no editor pane, the system's own items stand in for it.
    if (settings.liteMode)
        UseEditorForFreeObjects();
    else
        UseEditorAsDeviceView();
    // ---- end device view
    UseDeviceObjects();
    UseEditorForGroupObjects();

    initDone = true;
    step("initDone");
    return 0;
}
