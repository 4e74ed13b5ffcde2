#include "devices/ui/DeviceCtrl.h"

#include "devices/CDeviceHandler.h"
#include "devices/ui/DeviceInfoC.h"
#include "devices/ui/DeviceWindows.h"
#include "devices/ui/VirtualDeviceC.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/ui/MenuMnemonics.h"
#include "foundation/ui/ReadableText.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>

#include <map>

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

const QColor kGrey(128, 128, 128);
const QColor kBlue(0, 0, 255);
const QColor kDarkRed(128, 0, 0);
const QColor kSelectedFace(87, 108, 115);
const QColor kFace(30, 30, 30);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kBlack(0, 0, 0);

// The device type a device of a model the product table does not know gets
// (the line-array family shares it).
constexpr int kUnknownModelType = 99;

// The entry names the handler's menu forwarders use.
const char* const kRemoveFromSystem = "Remove from System";

} // namespace

DeviceCtrl::DeviceCtrl(DeviceCtrlMain* main, DeviceCtrlHandler* handler, DeviceCtrlPrompts* prompts, QWidget* parent)
    : QWidget(parent), main_(main), handler_(handler), prompts_(prompts)
{
    // The name is painted by the tile; the label holds it for those who ask.
    nameLabel_ = new QLabel(this);
    nameLabel_->hide();
    if (handler_)
        nameLabel_->setText(Q(handler_->GetInfo().UserName));
    setContentsMargins(1, 1, 1, 1);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(minimumSizeHint());
    GetTipText();
}

DeviceCtrl::~DeviceCtrl()
{
    LogAt(LOG_DEBUG, "DeviceCtrl::~DeviceCtrl(): " + std::to_string(GetDevId()));
}

int DeviceCtrl::GetDevId() const
{
    return handler_ ? handler_->GetInfo().DevId : -1;
}

bool DeviceCtrl::HasViewControl() const
{
    return handler_ && handler_->HasViewControl();
}

bool DeviceCtrl::IsOnline() const
{
    return handler_ && (handler_->GetFlags() & DeviceCtrlHandler::FLAG_ONLINE);
}

bool DeviceCtrl::IsReal() const
{
    return handler_ && !(handler_->GetFlags() & DeviceCtrlHandler::FLAG_VIRTUAL);
}

bool DeviceCtrl::IsPrivileged() const
{
    if (!main_ || !handler_)
        return false;
    return main_->IsManufacturerMode() || main_->IsSuperUserDevice(GetDevId()) ||
           main_->GetProductSuperUser(handler_->GetInfo().DevName);
}

QSize DeviceCtrl::minimumSizeHint() const
{
    return QSize(MIN_WIDTH + 2, MIN_HEIGHT + 2);
}

// Selecting a device tells every tile: only the tiles whose look changes
// are painted again, not every tile of the list at each selection.
void DeviceCtrl::SetSelected(bool on)
{
    if (selected_ == on)
        return;
    selected_ = on;
    update();
}

void DeviceCtrl::SetLinkMark(bool on)
{
    if (linkMark_ == on)
        return;
    linkMark_ = on;
    update();
}

void DeviceCtrl::Refresh()
{
    if (handler_)
        nameLabel_->setText(Q(handler_->GetInfo().UserName));
    update();
}

void DeviceCtrl::UpdateName()
{
    if (!handler_)
        return;
    nameLabel_->setText(Q(handler_->GetInfo().UserName));
    nameLabel_->update();
    update();
}

void DeviceCtrl::GetTipText()
{
    if (!handler_)
        return;
    const DeviceInfo& info = handler_->GetInfo();
    const std::string tip = "Type=" + info.DevName + "\nName=" + info.UserName + "\nCon=" + info.Con.GetIP() +
                            "\nDevId=" + std::to_string(info.DevId);
    // Device texts come from the network: never rich text.
    tipText_ = Q(tip);
    setToolTip(QString(tipText_).toHtmlEscaped().replace('\n', "<br>"));
}

// --- drawing ---------------------------------------------------------------

QColor DeviceCtrl::FrameColor() const
{
    return selected_ ? kBlue : kGrey;
}

QColor DeviceCtrl::OuterColor() const
{
    return selected_ ? kDarkRed : kGrey;
}

QColor DeviceCtrl::InnerColor() const
{
    if (handler_ && handler_->GetExtraUnitCount() != 0)
        return kDarkRed;
    return selected_ ? kSelectedFace : kFace;
}

QColor DeviceCtrl::LampColor() const
{
    if (!IsReal())
        return kGrey;
    const std::uint32_t f = handler_->GetFlags();
    if (!(f & DeviceCtrlHandler::FLAG_ONLINE))
        return kRed;
    const bool inSync = f & DeviceCtrlHandler::FLAG_IN_SYNC;
    if (linkMark_)
        return inSync ? kYellow : kRed;
    return inSync ? kGreen : kYellow;
}

QColor DeviceCtrl::LampOutline() const
{
    return HasViewControl() ? kGreen : kBlack;
}

void DeviceCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), FrameColor());
    const QRect face = contentsRect();
    p.translate(face.topLeft());
    const int w = face.width(), h = face.height();
    p.fillRect(0, 0, w, h, OuterColor());
    p.fillRect(1, 1, w - 2, h - 2, InnerColor());
    if (handler_) {
        p.setFont(font());
        // The fills are fixed state colours, so the skin's text colour that
        // reads on this fill is taken, not the face's text colour.
        p.setPen(TextColourOn(InnerColor(), palette()));
        p.drawText(QRect(18, 2, std::max(0, w - 18), std::max(0, h - 2)), Qt::AlignLeft | Qt::AlignTop,
                   Q(handler_->GetInfo().UserName));
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(LampOutline(), 2));
    p.setBrush(LampColor());
    p.drawEllipse(QRect(3, (h - 10) / 2, 10, 10));
}

// --- mouse and layout --------------------------------------------------------

void DeviceCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressedAt_ = event->position().toPoint();
        setFocus(Qt::MouseFocusReason);
        if (clickAction_)
            clickAction_();
    } else if (event->button() == Qt::RightButton) {
        // The device a menu acts on is the one the view highlights. The menu
        // itself comes with the context-menu request that the window system
        // sends for this click (at the press or the release, as the desktop
        // has it): opened here, that request would reach the device tree
        // afterwards and open the tree's menu as well, or reach a tile that
        // an entry such as "Remove Device" has deleted meanwhile.
        setFocus(Qt::MouseFocusReason);
        if (clickAction_)
            clickAction_();
    }
}

void DeviceCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // Taken here, so the device tree does not show its own menu as well.
    event->accept();
    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(QPoint(5, 5));
    MenuBar(at);
}

void DeviceCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !pressedAt_) {
        pressedAt_.reset();
        return;
    }
    if ((event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    // One drag per press; the drag runs its own loop until the drop.
    pressedAt_.reset();
    if (main_)
        main_->DragDevice(GetDevId());
}

void DeviceCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    EditDialog();
}

void DeviceCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    GetTipText();
}

// --- the device menu ---------------------------------------------------------

void DeviceCtrl::BuildMenu(DeviceMenu& bar)
{
    if (!handler_ || !main_)
        return;
    const int id = GetDevId();
    const int type = handler_->GetInfo().Type;
    const bool view = HasViewControl();
    const bool manufacturer = main_->IsManufacturerMode();

    bar.Add("Edit", 119, [this] { EditDialog(); });
    if (main_->IsDebugMode()) {
        bar.Add("Show Info", 59, [this] { ShowInfoCB(); });
        bar.Add("Edit Objects", 119, [this, id] { EditObjectsCB(id); });
    }
    bar.Separator();
    // Type 99 is the line-array family and also what a device of a model the
    // product table does not know is added as; only the latter lacks what
    // the menu offers beyond giving it a type or removing it.
    if (type == kUnknownModelType && !main_->IsKnownProduct(handler_->GetInfo().DevName)) {
        if (manufacturer)
            bar.Add("Set DeviceType", 11, [this, id] { main_->SetDeviceTypeCB(id); }).enabled = !view;
        bar.Add("Remove Device", 15, [this] { RemoveDeviceCB(); });
        return;
    }
    bar.Add("Remove Device", 15, [this] { RemoveDeviceCB(); });
    if (!view)
        bar.Add("Clear Group Param", 15, [this] { ClearGroupParamCB(); });
    bar.Separator();
    bar.Add("Export Preset to File", 20, [this] { ExportPresetCB(); });
    bar.Add("Import Preset from File", 19, [this] { ImportPresetCB(); });
    const bool privileged = IsPrivileged();
    const bool speakers = handler_->GetSpeakerCount() != 0;
    if (privileged || main_->UserCanEditPresetLibrary())
        bar.Sub("Preset Library", 115, [this](DeviceMenu& sub) { PresetLibraryMenu(sub); });
    if (privileged && speakers) {
        bar.Separator();
        bar.Sub("Export Speaker to File", 20, [this](DeviceMenu& sub) { ExportSpeakerMenu(sub); });
        bar.Add("Speaker Manager", -1, [this] { SpeakerManagerCB(); });
    }
    if (speakers && (privileged || main_->UserCanEditSpeakerLibrary()))
        bar.Sub("Speaker Library", 115, [this](DeviceMenu& sub) { SpeakerLibraryMenu(sub); });
    bar.Separator();
    bar.Add("Export Device Setting", 20, [this] { ExportDeviceSettingCB(); });
    bar.Add("Import Device Setting", 19, [this] { ImportDeviceSettingCB(); });
    bar.Separator();
    bar.Add("Inverte Direction", 17, [this, id] { main_->InvertDirection(id); }).enabled = main_->IsDeviceSelected(id);
    if (IsOnline()) {
        bar.Separator();
        if (!view)
            bar.Add("Reload", 16, [this] { ReloadCB(); });
        else
            bar.Add("Repush", -1, [this] { RepushCB(); });
        if (manufacturer)
            bar.Add("Set DeviceType", 11, [this, id] { main_->SetDeviceTypeCB(id); }).enabled = !view;
        bar.Add("Disconnect", 92, [this] { DisconnectCB(); });
        bar.Separator();
        bar.Add("Update Firmware", 110, [this] { UpdateFirmwareCB(); });
    } else if (IsReal()) {
        bar.Separator();
        bar.Add("Reconnect", 91, [this] { ReconnectCB(); });
    }
    handler_->ExportGlcSetting(bar);
}

void DeviceCtrl::FillMenu(QMenu& menu, const DeviceMenu& bar, std::function<void()>* chosen)
{
    for (const DeviceMenu::Entry& e : bar.Entries()) {
        const QIcon icon = e.icon >= 0 && icons_ ? icons_(e.icon) : QIcon();
        if (e.kind == DeviceMenu::SEPARATOR) {
            menu.addSeparator();
        } else if (e.kind == DeviceMenu::SUBMENU) {
            QMenu* sub = menu.addMenu(icon, LiteralMenuText(Q(e.text)));
            sub->setEnabled(e.enabled);
            DeviceMenu inner;
            if (e.fill)
                e.fill(inner);
            FillMenu(*sub, inner, chosen);
        } else {
            // Names from the device (presets, speakers) may hold an
            // ampersand: a character, not a letter marker.
            QAction* a = menu.addAction(icon, LiteralMenuText(Q(e.text)));
            a->setEnabled(e.enabled);
            // Which image of the list the entry names (QAction's own "icon" holds the picture).
            a->setProperty("iconIndex", e.icon);
            auto action = e.action;
            connect(a, &QAction::triggered, &menu, [action, chosen] {
                if (chosen)
                    *chosen = action;
                else if (action)
                    action();
            });
        }
    }
}

void DeviceCtrl::MenuBar(const QPoint& at)
{
    DeviceMenu bar;
    BuildMenu(bar);
    // The chosen entry runs after the menu has closed, and the menu is no
    // child of the tile: an entry such as "Remove Device" deletes the tile.
    std::function<void()> chosen;
    {
        QMenu menu;
        FillMenu(menu, bar, &chosen);
        GiveMnemonics(menu);
        if (prompts_)
            prompts_->RunMenu(menu, at);
    }
    if (chosen)
        chosen();
}

// --- tile actions ------------------------------------------------------------

void DeviceCtrl::RunAction(const std::string& entry)
{
    static const std::map<std::string, void (DeviceCtrl::*)()> actions = {
        {"Edit", &DeviceCtrl::EditDialog},
        {"Show Info", &DeviceCtrl::ShowInfoCB},
        {"Reconnect", &DeviceCtrl::ReconnectCB},
        {"Reload", &DeviceCtrl::ReloadCB},
        {"Disconnect", &DeviceCtrl::DisconnectCB},
        {"Repush", &DeviceCtrl::RepushCB},
        {"Clear Group Param", &DeviceCtrl::ClearGroupParamCB},
        {"Remove Device", &DeviceCtrl::RemoveDeviceCB},
        {kRemoveFromSystem, &DeviceCtrl::RemoveFromSystemCB},
        {"Export Preset to File", &DeviceCtrl::ExportPresetCB},
        {"Import Preset from File", &DeviceCtrl::ImportPresetCB},
        {"Export Device Setting", &DeviceCtrl::ExportDeviceSettingCB},
        {"Import Device Setting", &DeviceCtrl::ImportDeviceSettingCB},
        {"Speaker Manager", &DeviceCtrl::SpeakerManagerCB},
        {"Update Firmware", &DeviceCtrl::UpdateFirmwareCB},
    };
    if (entry == "Edit Objects") {
        EditObjectsCB(GetDevId());
        return;
    }
    auto it = actions.find(entry);
    if (it != actions.end())
        (this->*(it->second))();
    else
        LogAt(LOG_WARNING, "DeviceCtrl::RunAction: no action " + entry);
}

void DeviceCtrl::ChangeState(int state)
{
    if (handler_)
        handler_->ChangeDeviceState(state, 0);
}

void DeviceCtrl::ReconnectCB()
{
    ChangeState(CDS_RECONNECT);
}
void DeviceCtrl::ReloadCB()
{
    ChangeState(CDS_RELOAD);
}
void DeviceCtrl::DisconnectCB()
{
    ChangeState(CDS_DISCONNECT);
}
void DeviceCtrl::RepushCB()
{
    ChangeState(CDS_PUSH);
}

void DeviceCtrl::ClearGroupParamCB()
{
    if (handler_)
        handler_->ClearGroupParam(1);
}

void DeviceCtrl::WarnIfSpeakerChanged()
{
    const int id = GetDevId();
    // The window offers to store the changes before they are lost.
    if (main_->HasSpeakerChanges(id))
        main_->ShowDeviceSpeakerChanged({id});
}

void DeviceCtrl::RemoveDeviceCB()
{
    if (!main_)
        return;
    const int id = GetDevId();
    WarnIfSpeakerChanged();
    // The main window removes the device, and with it its handler and this
    // tile: nothing of the tile may be used after this call.
    main_->GUI_RemoveDevice(id, true);
}

void DeviceCtrl::RemoveFromSystemCB()
{
    if (!main_)
        return;
    const int id = GetDevId();
    WarnIfSpeakerChanged();
    main_->RemoveDeviceFromSystem(id, 1, 0, 1);
}

void DeviceCtrl::EditObjectsCB(int id)
{
    // The object editor opens after the menu has closed, not inside it, and
    // is reached through the tile: a tile that goes first (its window
    // closing) takes the call with it.
    if (main_)
        PostToGui([self = QPointer<DeviceCtrl>(this), id] {
            if (self && self->main_)
                self->main_->EditObjectsDlg(id);
        });
}

void DeviceCtrl::ExportPresetCB()
{
    if (handler_)
        handler_->StorePresetToDiskDlg();
}
void DeviceCtrl::ImportPresetCB()
{
    if (handler_)
        handler_->LoadPresetFromDiskDlg();
}
void DeviceCtrl::ExportDeviceSettingCB()
{
    if (handler_)
        handler_->StoreDeviceSettingDlg();
}
void DeviceCtrl::ImportDeviceSettingCB()
{
    if (handler_)
        handler_->LoadDeviceSettingDlg();
}
void DeviceCtrl::PresetLibraryMenu(DeviceMenu& bar)
{
    if (handler_)
        handler_->ShowPresetMenu(bar);
}
void DeviceCtrl::SpeakerLibraryMenu(DeviceMenu& bar)
{
    if (handler_)
        handler_->ShowSpeakerMenu(bar);
}
void DeviceCtrl::ExportSpeakerMenu(DeviceMenu& bar)
{
    if (handler_)
        handler_->ShowSpeakerExportMenu(bar);
}
void DeviceCtrl::SpeakerManagerCB()
{
    if (main_)
        main_->SpeakerManagerFill(GetDevId(), -1);
}
void DeviceCtrl::UpdateFirmwareCB()
{
    if (main_)
        main_->UpdateSingleFirmware(GetDevId());
}

// --- edit dialog -------------------------------------------------------------

DeviceWindowServices DeviceCtrl::WindowServices()
{
    DeviceWindowServices s;
    DeviceCtrlMain* main = main_;
    DeviceCtrlPrompts* prompts = prompts_;
    s.nameFree = [main](const std::string& name, int devId) { return !main || main->CheckDeviceName(name, devId); };
    s.findDevice = [main](int devId, std::string& name, std::string& connection) {
        return main && main->FindDevice(devId, name, connection);
    };
    s.message = [prompts](const std::string& text) {
        if (prompts)
            prompts->Message(text);
    };
    return s;
}

void DeviceCtrl::EditDialog()
{
    if (!handler_ || !prompts_)
        return;
    // Not a child of the tile, and the tile checked after the window closed:
    // the device may be removed while the window is open.
    VirtualDeviceC dlg;
    QPointer<DeviceCtrl> self(this);
    const DeviceWindowServices services = WindowServices();
    FillDeviceEditDialog(dlg, *handler_, services);
    if (prompts_->RunDialog(dlg) != QDialog::Accepted || !self)
        return;
    std::string name;
    if (AcceptDeviceEditDialog(dlg, *handler_, services, &name) != EDIT_STORED)
        return;
    nameLabel_->setText(Q(name));
    GetTipText();
    update();
}

// --- information window ------------------------------------------------------

void DeviceCtrl::ShowInfoCB()
{
    if (!handler_ || !prompts_)
        return;
    DeviceInfoC dlg;
    FillDeviceInfoDialog(dlg, *handler_, WindowServices().findDevice);
    prompts_->RunDialog(dlg);
}
