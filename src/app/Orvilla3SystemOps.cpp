// The main window's ignore-mouse state and dialog runner, the network scan,
// the virtual device menu and the device type of one device.

#include "app/MainInstalled.h"
#include "app/MainLibrary.h"
#include "app/MainUpdater.h"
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
    services.versions = &Library().GetLibraryInfo();
    services.devicesCreated = [this] { updater->ScanCreationEnded(); };
    services.creating = [this](bool on) {
        if (devicePanes)
            devicePanes->AddingManyDevices(on);
    };
    return services;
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
        for (int i = 0; i < Installed().GetProductNames().GetCount(); ++i) {
            const PRODUCTNAME& p = Installed().GetProductNames()[i];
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
        record, Installed().GetProductNames(), [this](int type) { return Installed().GetDspTypeName(type); }, this);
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
    if (index < 0 || index >= Installed().GetProductNames().GetCount()) {
        LogAt(LOG_WARNING, "Orvilla3::SetDeviceTypeCB: ERROR indexno " + std::to_string(index));
        const std::string text = "The device type was not changed: no product at index " + std::to_string(index);
        SetStatus(text, 7000, kOpsRed);
        prompts.Information(text);
        return -1;
    }
    h->SetDeviceTypeName(Installed().GetProductNames()[index].ProductName);
    SetStatus(kRescanText, 7000, kGreen);
    prompts.Information(kRescanText);
    return 0;
}
