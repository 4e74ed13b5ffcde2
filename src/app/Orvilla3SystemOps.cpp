// The main window's ignore-mouse state and dialog runner, the network scan,
// the virtual device menu, the device type of one device and the dragging of
// devices and groups into the device view.

#include "app/Orvilla3.h"
#include "app/SelectDeviceTypeDlg.h"
#include "app/SystemOpsServices.h"
#include "devices/CDeviceHandler.h"
#include "discovery/ui/EasyScanC.h"
#include "discovery/ui/ScanDialog2C.h"
#include "discovery/ui/UDPDeviceListC.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/ui/DragOrigin.h"
#include "foundation/ui/WindowMouseInput.h"
#include "system/CGroupHandler2.h"
#include "system/ui/DevicePanesWidget.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QStyle>

#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace {

constexpr const char* kPhysDeviceFormat = "dragphysdevice";
constexpr const char* kGroupDragFormat = "draggroup";

// The check of a drop of this program's own drag data (Orvilla3::OwnDragData):
// kind -1 while the data of the format names an item that `find` knows (and
// takes in), dropKind on the drop itself; false, kind 0, for other data, and
// false for an item the view shows already unless it may be moved there.
bool AcceptOwnDrop(const std::set<int>& shown, const QMimeData& clip, const char* format, bool drop, int dropKind,
                   int& kind, const std::function<bool(int id)>& find, bool shownMoves = false)
{
    kind = 0;
    if (!clip.hasFormat(format))
        return false;
    kind = -1;
    bool ok = false;
    const int id = clip.data(format).toInt(&ok);
    if (!ok || !find(id))
        return true;
    if (shown.count(id) && !shownMoves)
        return false;
    if (drop)
        kind = dropKind;
    return true;
}
constexpr std::uint32_t kOpsRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00A000;
constexpr const char* kRescanText = "please remove device from DeviceList and rescan network";

// Drops mouse input to the widgets of one window while the window asks for it.
class MouseFilter : public QObject {
public:
    MouseFilter(Orvilla3& main) : main_(main) {}
    bool eventFilter(QObject* target, QEvent* e) override
    {
        return main_.IsMouseIgnored() && IsMouseInputToWindow(target, e, &main_);
    }

private:
    Orvilla3& main_;
};

} // namespace

// ---- the ignore-mouse state ------------------------------------------------------------------

Orvilla3::IgnoreMouseScope::IgnoreMouseScope(Orvilla3& main) : main_(main)
{
    ++main_.ignoreMouseDepth;
    if (IsGuiThread())
        main_.InstallMouseFilter();
    else
        main_.PostToWindow([m = &main_] { m->InstallMouseFilter(); });
}

Orvilla3::IgnoreMouseScope::~IgnoreMouseScope()
{
    --main_.ignoreMouseDepth;
}

void Orvilla3::InstallMouseFilter()
{
    if (mouseFilter)
        return;
    mouseFilter = std::make_unique<MouseFilter>(*this);
    qApp->installEventFilter(mouseFilter.get());
}

int Orvilla3::ExecDialog(QDialog& dialog)
{
    return dialog.exec();
}

// ---- network scan and the add menu ------------------------------------------------------------

ScanDialogServices Orvilla3::ScanServices()
{
    ScanDialogServices services;
    services.pool = &transportPool;
    services.mainWindow = this;
    services.engine.manufacturerId = System().GetManufacturerId();
    services.engine.debugAccess = [] { return Orvilla3::IsDebugMode(); };
    services.engine.invalidIpCount = [this] { return networkView ? networkView->InvalidIpCount() : 0; };
    services.engine.addDevice = [this](const DeviceInfo& info, ScanLinkProvider* scans) {
        System().AddPhysicalDevice(info, scans);
    };
    // The devices discovery found that are not in the system yet.
    services.pingList = [this] {
        std::vector<PingListEntry> found;
        discovery.GetPingList(found, true);
        std::vector<std::string> ips;
        for (const PingListEntry& e : found)
            ips.push_back(e.ip);
        return ips;
    };
    services.makerKind = [this](const std::string& ip) { return networkView ? networkView->GetIPMakerKind(ip) : -1; };
    services.showNetworkView = [this] { OpenNetworkView(); };
    services.manufacturerLevel = [] { return Orvilla3::IsManufacturerMode(); };
    services.versions = &libraryInfo;
    services.devicesCreated = [this] { ScanCreationEnded(); };
    services.creating = [this](bool on) {
        if (devicePanes)
            devicePanes->AddingManyDevices(on);
    };
    return services;
}

void Orvilla3::BuildScanDialogs()
{
    if (rangeScanDlg)
        return;
    const ScanDialogServices services = ScanServices();
    rangeScanDlg = std::make_unique<ScanDialog2C>(services, this);
    rangeScanDlg->SetSettings(&scanRange);
    fastScanDlg = std::make_unique<EasyScanC>(services, this);
}

void Orvilla3::ScanNetworkCB()
{
    BuildScanDialogs();
    if (settings.liteMode) {
        fastScanDlg->Execute();
        return;
    }
    rangeScanDlg->Execute();
    LogAt(LOG_DEBUG, "Orvilla3::ScanNetworkCB: DOne");
}

void Orvilla3::AddDeviceMenu(QMenu& menu)
{
    std::vector<int> types;
    {
        auto lock = System().GetDispatcher().Lock();
        const DeviceObjectMap& t = System().GetDispatcher().templates;
        for (int i = 0; i < t.GetCount(); ++i)
            types.push_back(static_cast<int>(t.GetKey(i)));
    }
    const QIcon standard = style()->standardIcon(QStyle::SP_ComputerIcon);
    for (int type : types) {
        if (type == 99)
            continue;
        for (int i = 0; i < productNames.GetCount(); ++i) {
            const PRODUCTNAME& p = productNames[i];
            if (p.Type != type)
                continue;
            QIcon icon;
            if (!p.IconPath.empty())
                icon = QIcon(QString::fromStdString(p.IconPath.string()));
            if (icon.isNull())
                icon = standard;
            QAction* a = menu.addAction(icon, QString::fromStdString("Add Device: " + p.ProductName));
            const std::string name = p.ProductName;
            connect(a, &QAction::triggered, this, [this, type, name] { AddDeviceOfType(type, name); });
        }
    }
}

// ---- device type ------------------------------------------------------------------------------

void Orvilla3::SetDeviceTypeCB(int devId)
{
    CDeviceHandler* h = System().FindDevice(devId);
    if (!h) {
        LogAt(LOG_WARNING, "Orvilla3::SetDeviceTypeCB: ERROR device not found " + std::to_string(devId));
        return;
    }
    const DeviceInfo record = h->GetInfo();
    ChangeDevTypeDlg dlg(
        record, productNames, [this](int type) { return GetDspTypeName(type); }, this);
    if (ExecDialog(dlg) != QDialog::Accepted)
        return;
    const int index = dlg.SelectedIndex();
    if (index < 0)
        return;
    ApplyDeviceType(devId, index);
}

int Orvilla3::ApplyDeviceType(int devId, int index)
{
    // The device may have gone while the dialog was open.
    CDeviceHandler* h = System().FindDevice(devId);
    if (!h) {
        LogAt(LOG_WARNING, "Orvilla3::SetDeviceTypeCB: ERROR device not found " + std::to_string(devId));
        return -1;
    }
    if (index < 0 || index >= productNames.GetCount()) {
        LogAt(LOG_WARNING, "Orvilla3::SetDeviceTypeCB: ERROR indexno " + std::to_string(index));
        const std::string text = "The device type was not changed: no product at index " + std::to_string(index);
        SetStatus(text, 7000, kOpsRed);
        prompts.Information(text);
        return -1;
    }
    h->SetDeviceTypeName(productNames[index].ProductName);
    SetStatus(kRescanText, 7000, kGreen);
    prompts.Information(kRescanText);
    return 0;
}

// ---- dragging devices into the device view ----------------------------------------------------

std::unique_ptr<QMimeData> Orvilla3::OwnDragData(const char* format, int id)
{
    auto clip = std::make_unique<QMimeData>();
    clip->setData(format, QByteArray::number(id));
    // The id means something only here.
    DragOrigin::Mark(*clip);
    return clip;
}

bool Orvilla3::RunOwnDrag(std::unique_ptr<QMimeData> clip, int standardIcon)
{
    if (!clip)
        return false;
    auto* drag = new QDrag(this);
    drag->setMimeData(clip.release());
    drag->setPixmap(style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardIcon)).pixmap(32, 32));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
    return true;
}

std::unique_ptr<QMimeData> Orvilla3::DeviceDragData(int devId) const
{
    const CDeviceHandler* h = System().FindDevice(devId);
    if (!h || h->HasViewControl() || h->GetExtraUnitCount() != 0)
        return nullptr;
    return OwnDragData(kPhysDeviceFormat, devId);
}

std::unique_ptr<QMimeData> Orvilla3::GroupDragData(int groupid)
{
    // A group the sheet shows already moves where it is dropped.
    return System().FindGroupHandler(groupid) ? OwnDragData(kGroupDragFormat, groupid) : nullptr;
}

bool Orvilla3::DeviceTreeDrag(bool skip, int devId)
{
    return !skip && RunOwnDrag(DeviceDragData(devId), QStyle::SP_ComputerIcon);
}

bool Orvilla3::AcceptDeviceDrop(const std::set<int>& shown, const QMimeData& clip, bool drop, DeviceInfo& record,
                                int& kind)
{
    return AcceptOwnDrop(shown, clip, kPhysDeviceFormat, drop, 2, kind,
                         [&](int devId) { return System().GetDeviceInfo(devId, record) == 0; });
}

bool Orvilla3::AcceptGroupDrop(const std::set<int>& shown, const QMimeData& clip, bool drop, GroupInfo& record,
                               int& kind)
{
    // A group the sheet shows already is taken too: its object goes where
    // the user dropped it (every group shows on the sheet, so a refusal left
    // the drag without any effect the user could see).
    return AcceptOwnDrop(
        shown, clip, kGroupDragFormat, drop, 4, kind,
        [&](int groupid) {
            const CGroupHandler2* g = System().FindGroupHandler(groupid);
            if (g)
                record = g->GetInfo();
            return g != nullptr;
        },
        true);
}
