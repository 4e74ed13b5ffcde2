#include "devices/ui/DeviceCtrl.h"

#include "devices/CDeviceHandler.h"
#include "devices/ui/DeviceInfoC.h"
#include "devices/ui/VirtualDeviceC.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>

#include <climits>
#include <cstdio>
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

// Device type of the line-array controller whose menu is cut short.
constexpr int kLineArrayType = 99;

// The entry names the handler's menu forwarders use.
const char* const kRemoveFromSystem = "Remove from System";

void SelectKey(QComboBox& box, int key)
{
    const int i = box.findData(key);
    if (i >= 0)
        box.setCurrentIndex(i);
}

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

void DeviceCtrl::SetSelected(bool on)
{
    selected_ = on;
    update();
}

void DeviceCtrl::SetLinkMark(bool on)
{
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
        p.setPen(palette().color(QPalette::WindowText));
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
        setFocus(Qt::MouseFocusReason);
        if (clickAction_)
            clickAction_();
    } else if (event->button() == Qt::RightButton) {
        MenuBar(event->globalPosition().toPoint());
    }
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
    if (type == kLineArrayType) {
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
            QMenu* sub = menu.addMenu(icon, Q(e.text));
            sub->setEnabled(e.enabled);
            DeviceMenu inner;
            if (e.fill)
                e.fill(inner);
            FillMenu(*sub, inner, chosen);
        } else {
            QAction* a = menu.addAction(icon, Q(e.text));
            a->setEnabled(e.enabled);
            a->setProperty("icon", e.icon);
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
    // The object editor opens after the menu has closed, not inside it.
    DeviceCtrlMain* main = main_;
    if (main)
        PostToGui([main, id] { main->EditObjectsDlg(id); });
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

void DeviceCtrl::EditDialog()
{
    if (!handler_ || !prompts_)
        return;
    // Not a child of the tile, and the tile checked after the window closed:
    // the device may be removed while the window is open.
    VirtualDeviceC dlg;
    QPointer<DeviceCtrl> self(this);
    dlg.ConType->addItem("----", -1);
    dlg.ConType->addItem("COM", 0);
    dlg.ConType->addItem("ETHERNET", 1);
    for (int port = 1; port <= 30; port++)
        dlg.PORT->addItem(QString::number(port), port);

    const DeviceInfo& info = handler_->GetInfo();
    dlg.devname->setText(Q(info.UserName));
    dlg.devtypename->setText(Q(info.DevName));
    dlg.serial->setText(info.Serial == INT_MIN ? QString() : QString::number(info.Serial));

    if (IsReal())
        for (QWidget* w : {static_cast<QWidget*>(dlg.ConType), static_cast<QWidget*>(dlg.address),
                           static_cast<QWidget*>(dlg.PORT), static_cast<QWidget*>(dlg.serial)})
            w->setEnabled(false);
    const bool online = IsOnline();
    if (online) {
        for (QWidget* w :
             {static_cast<QWidget*>(dlg.ConType), static_cast<QWidget*>(dlg.devtypename),
              static_cast<QWidget*>(dlg.serial), static_cast<QWidget*>(dlg.address), static_cast<QWidget*>(dlg.PORT)})
            w->setEnabled(false);
        dlg.devname->setEnabled(true);
    }

    const ConnString& con = info.Con;
    if (con.kind == ConnString::SERIAL) {
        SelectKey(*dlg.PORT, int(con.word2));
        SelectKey(*dlg.ConType, 0);
        dlg.address->setText(QString::number(std::int32_t(con.ip)));
        dlg.PORT->setVisible(true);
    } else if (con.kind == ConnString::ETHERNET) {
        SelectKey(*dlg.ConType, 1);
        SelectKey(*dlg.PORT, 1);
        dlg.address->setText(Q(con.FormatIP()));
        dlg.PORT->setVisible(false);
    } else {
        dlg.address->setText("----");
        dlg.PORT->setVisible(false);
    }
    // Connected after filling, so that only the user's choice runs the rule.
    if (!online) {
        VirtualDeviceC* d = &dlg;
        connect(dlg.ConType, &QComboBox::currentIndexChanged, &dlg, [d] {
            const int key = d->ConType->currentData().toInt();
            if (key == 0) {
                d->PORT->setVisible(true);
                d->address->setText("1");
            } else if (key == 1) {
                d->PORT->setVisible(false);
                d->address->setText("192.168.1.0");
            } else {
                d->PORT->setVisible(false);
                d->address->clear();
            }
        });
    }

    if (prompts_->RunDialog(dlg) != QDialog::Accepted || !self)
        return;

    const DeviceInfo& now = handler_->GetInfo();
    const std::string typed = dlg.devname->text().toStdString();
    const std::string name = CheckDeviceName(typed, 16);
    if (name.empty()) {
        prompts_->Message("Please check name. Only 'a..z','A..Z','0..9','_','-' are allowed. max size is 16");
        return;
    }
    if (main_ && !main_->CheckDeviceName(name, GetDevId())) {
        prompts_->Message("Name already used or empty. Please choose another name");
        return;
    }
    if (name != now.UserName)
        handler_->InitDevice(name, true, false);

    const int kind = dlg.ConType->currentData().toInt();
    const std::string address = dlg.address->text().toStdString();
    if (kind == 0) {
        ConnString c = handler_->GetInfo().Con;
        c.Com(dlg.PORT->currentData().toInt(), std::atoi(address.c_str()));
        handler_->SetConnection(c);
    } else if (kind == 1) {
        std::vector<int> ip;
        ConnString c = handler_->GetInfo().Con;
        if (ParseIP(address, ip) && c.SetEthernet(ip) == 0)
            handler_->SetConnection(c);
        else
            LogAt(LOG_WARNING, "ConnString::Ethernet: Cant Parse IP");
    }

    nameLabel_->setText(Q(name));
    // The record keeps the name the device got (the checked one), so that
    // record, label and device agree.
    handler_->SetDeviceName(name);
    // An empty field leaves the serial number as it was instead of storing a
    // null number over it.
    const QString serial = dlg.serial->text().trimmed();
    bool ok = false;
    const int value = serial.toInt(&ok);
    if (!serial.isEmpty() && ok)
        handler_->SetSerial(value);
    GetTipText();
    update();
}

// --- information window ------------------------------------------------------

void DeviceCtrl::ShowInfoCB()
{
    if (!handler_ || !prompts_)
        return;
    DeviceInfoC dlg;
    const DeviceInfo& info = handler_->GetInfo();
    auto num = [](int v) { return QString::number(v); };
    auto fmt2 = [](int a, int b) { return QString::asprintf("%d.%d", a, b); };
    dlg.username->setText(Q(info.UserName));
    dlg.devtypename->setText(Q(info.DevName));
    dlg.zyrname->setText(Q(info.Name));
    dlg.libname->setText(Q(info.LibName));
    dlg.kennung->setText(num(info.Kennung));
    dlg.serial->setText(num(info.Serial));
    const std::uint32_t date = std::uint32_t(info.Date);
    dlg.date->setText(QString::asprintf("%d.%d.%d", int(date >> 24), int((date >> 16) & 0xFF), int(date & 0xFFFF)));
    const std::uint32_t hw = std::uint32_t(info.HwVersion);
    dlg.hwversion->setText(fmt2(int(hw & 0xFFFF), int(hw >> 16)));
    dlg.swversion->setText(fmt2(info.HwVersion, info.SwVersion));
    dlg.type->setText(num(info.Type));
    dlg.devid->setText(num(info.DevId));
    dlg.conname->setText(Q(info.Con.GetText()));
    dlg.address->setText(num(std::int32_t(info.Con.ip)));
    dlg.ISINSYSTEM->setChecked(HasViewControl());
    dlg.ISREAL->setChecked(IsReal());
    dlg.hierarchi->clear();
    const std::vector<int> items = handler_->CollectItems();
    for (std::size_t i = 0; i < items.size(); i++) {
        std::string name, connection;
        // An id without a device gets an entry that says so, so that the
        // positions of the list stay those of the handler's items.
        if (!main_ || !main_->FindDevice(items[i], name, connection)) {
            name = "?";
            connection = "DevId " + std::to_string(items[i]);
        }
        dlg.hierarchi->addItem(Q(name + ": " + connection), int(i));
    }
    prompts_->RunDialog(dlg);
}
