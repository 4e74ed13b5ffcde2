// Operations of the main window on the whole system: clearing, removing,
// disconnecting and reconnecting all devices, the network scan, the virtual
// device menu, the device type of one device and the dragging of devices and
// groups into the device view.

#include "app/Orvilla3.h"
#include "app/QtAppPrompts.h"
#include "app/SelectDeviceTypeDlg.h"
#include "app/SystemFileChooser.h"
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
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QStyle>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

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
constexpr const char* kClearQuestion =
    "With YES you remove all devices from system and group parameters are cleared. With NO devices are removed "
    "but group parameters are keeped. With cancel you can abort.";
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

// Qt's boxes and the main window's one system file selector (set up by
// Init with its file types, default extension and start folder).
class QtSystemPrompts : public SystemPrompts {
public:
    explicit QtSystemPrompts(Orvilla3& main) : main_(main) {}
    Answer AskYesNoCancel(const std::string& text) override
    {
        std::unique_ptr<QMessageBox> box = QtAppPrompts::MakeBox(QtAppPrompts::Kind::YesNoCancel, text);
        box->setParent(&main_, box->windowFlags());
        const int r = box->exec();
        return r == QMessageBox::Yes ? Yes : r == QMessageBox::No ? No : Cancel;
    }
    std::filesystem::path SelectSystemFile(const std::string& title, bool save) override
    {
        SystemFileChooser* chooser = main_.GetSystemFileChooser();
        if (!chooser) {
            LogAt(LOG_WARNING, "QtSystemPrompts::SelectSystemFile: ERROR no system file selector before Init");
            return {};
        }
        const QString t = QString::fromStdString(title);
        return save ? chooser->ChooseSave(&main_, t) : chooser->ChooseOpen(&main_, t);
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

// ---- services ---------------------------------------------------------------------------------

void Orvilla3::SetDeviceViewEditor(DeviceViewEditorOps* editor)
{
    deviceViewEditor = editor;
    if (editor)
        editor->BindRemoveDevices(
            [this](const std::vector<int>& ids, bool clear) { System().RemoveItemsFromSystem(ids, clear); });
}

SystemPrompts& Orvilla3::Prompts2()
{
    if (systemPrompts)
        return *systemPrompts;
    if (!ownSystemPrompts)
        ownSystemPrompts = std::make_unique<QtSystemPrompts>(*this);
    return *ownSystemPrompts;
}

int Orvilla3::ExecDialog(QDialog& dialog)
{
    return dialog.exec();
}

// ---- clearing ---------------------------------------------------------------------------------

int Orvilla3::AskClearSystem()
{
    const SystemPrompts::Answer a = Prompts2().AskYesNoCancel(kClearQuestion);
    if (a == SystemPrompts::Cancel)
        return -1;
    std::vector<int> changed;
    for (int i = 0; i < System().GetDeviceCount(); ++i) {
        CDeviceHandler& h = System().GetDevice(i);
        if (!h.IsRealDevice() && System().HasSpeakerChanges(h.GetDevId()))
            changed.push_back(h.GetDevId());
    }
    if (!changed.empty())
        ShowDeviceSpeakerChanged(changed);
    return a == SystemPrompts::Yes ? 1 : 0;
}

bool Orvilla3::ClearSystem()
{
    const int answer = AskClearSystem();
    if (answer < 0)
        return false;
    ClearSystemThread(answer == 1 ? 0 : 1);
    return true;
}

void Orvilla3::ClearSystemThread(int mode)
{
    IgnoreMouseScope ignore(*this);
    LogAt(LOG_DEBUG, "Orvilla3::ClearSystemThread: ENTER");
    if (mode == 0 || mode == 1) {
        const bool clear = mode == 0;
        if (deviceViewEditor) {
            deviceViewEditor->ClearAll(clear);
        } else {
            // Without the editor the devices it would show are those with an item.
            std::vector<int> ids;
            for (int i = 0; i < System().GetDeviceCount(); ++i)
                if (System().GetDevice(i).HasViewControl() || !System().GetDevice(i).IsRealDevice())
                    ids.push_back(System().GetDevice(i).GetDevId());
            System().RemoveItemsFromSystem(ids, clear);
        }
    } else if (deviceViewEditor) {
        deviceViewEditor->RemoveVirtualDeviceObjects();
    }
    std::this_thread::sleep_for(systemOpPauses.clear);
}

// ---- removing, disconnecting, reconnecting ----------------------------------------------------

void Orvilla3::RemoveAll()
{
    if (!prompts.AskYesNo("Remove All Devices ?"))
        return;
    std::vector<int> changed, real;
    for (int i = 0; i < System().GetDeviceCount(); ++i) {
        CDeviceHandler& h = System().GetDevice(i);
        if (!h.IsRealDevice())
            continue;
        real.push_back(h.GetDevId());
        if (System().HasSpeakerChanges(h.GetDevId()))
            changed.push_back(h.GetDevId());
    }
    if (!changed.empty())
        ShowDeviceSpeakerChanged(changed);
    // The scope travels with the job, so a job the pool never runs gives the mouse back too.
    auto ignore = std::make_shared<IgnoreMouseScope>(*this);
    const int total = System().GetDeviceCount();
    worker.Do([this, ignore, real, total] { RemoveAllThread(real, total); });
}

void Orvilla3::RemoveAllThread(const std::vector<int>& ids, int total)
{
    IgnoreMouseScope ignore(*this);
    struct TreeUpdatesOff {
        DeviceSystem& s;
        explicit TreeUpdatesOff(DeviceSystem& sys) : s(sys) { s.SetTreeUpdates(false); }
        ~TreeUpdatesOff() { s.SetTreeUpdates(true); }
    } treeOff(System());

    const bool progress = ids.size() > 1;
    if (progress)
        ShowProgress(total, "Removing All");
    LogAt(LOG_DEBUG, "Orvilla3::ReconnectAllThread: COWORK START ");
    for (int id : ids) {
        // Re-posts itself to the GUI thread, where the id is looked up again.
        System().GUI_RemoveDevice(id, true);
        std::this_thread::sleep_for(systemOpPauses.removeStep);
    }
    LogAt(LOG_DEBUG, "Orvilla3::ReconnectAllThread: COWORK DONE ");
    std::this_thread::sleep_for(systemOpPauses.removeEnd);
    if (progress)
        CloseProgress();
}

void Orvilla3::ReconnectAll(bool reconnect)
{
    auto ignore = std::make_shared<IgnoreMouseScope>(*this);
    const std::vector<int> ids = System().GetDeviceIds();
    worker.Do([this, ignore, reconnect, ids] { ReconnectAllThread(reconnect, ids); });
}

void Orvilla3::ReconnectAllThread(bool reconnect, const std::vector<int>& ids)
{
    IgnoreMouseScope ignore(*this);
    ShowProgress(static_cast<int>(ids.size()), reconnect ? "Reconnecting All" : "Disconnecting All");
    LogAt(LOG_DEBUG, "Orvilla3::ReconnectAllThread: COWORK START ");
    const int state = reconnect ? CDS_RECONNECT : CDS_DISCONNECT;
    for (int id : ids) {
        // The registry belongs to the GUI thread: each device is looked up
        // there when its turn comes, and one removed meanwhile is skipped.
        const bool ran = RunOnGuiAndWait(
            [this, id, state] {
                if (CDeviceHandler* h = System().FindDevice(id))
                    h->ChangeDeviceState(state, 0);
            },
            &guiSteps);
        if (!ran) {
            LogAt(LOG_WARNING, "Orvilla3::ReconnectAllThread: ERROR GUI thread did not answer, stopped");
            break;
        }
    }
    LogAt(LOG_DEBUG, "Orvilla3::ReconnectAllThread: COWORK DONE ");
    CloseProgress();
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
