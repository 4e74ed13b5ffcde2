#include "devices/ui/DeviceWindows.h"

#include "devices/ui/DeviceInfoC.h"
#include "devices/ui/VirtualDeviceC.h"
#include "foundation/Log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <climits>

namespace {

QString QText(const std::string& s)
{
    return QString::fromStdString(s);
}

void SelectKey(QComboBox& box, int key)
{
    const int i = box.findData(key);
    if (i >= 0)
        box.setCurrentIndex(i);
}

void ShowView(VirtualDeviceC& dlg, const ConnectionView& v)
{
    if (v.port >= 0)
        SelectKey(*dlg.PORT, v.port);
    dlg.address->setText(QText(v.address));
    dlg.PORT->setVisible(v.portVisible);
}

int ChosenKind(const VirtualDeviceC& dlg)
{
    const QVariant key = dlg.ConType->currentData();
    return key.isValid() ? key.toInt() : CONTYPE_NONE;
}

const char* const kBadNameMessage = "Please check name. Only 'a..z','A..Z','0..9','_','-' are allowed. max size is 16";
const char* const kNameUsedMessage = "Name already used or empty. Please choose another name";

void LogBadAddress()
{
    LogAt(LOG_WARNING, "ConnString::Ethernet: Cant Parse IP");
}

} // namespace

void FillDeviceEditDialog(VirtualDeviceC& dlg, const DeviceCtrlHandler& handler, const DeviceWindowServices& services)
{
    const std::uint32_t flags = handler.GetFlags();
    const bool real = !(flags & DeviceCtrlHandler::FLAG_VIRTUAL);
    const bool online = flags & DeviceCtrlHandler::FLAG_ONLINE;
    auto widgets = [&dlg](std::initializer_list<QWidget*> list) { return std::vector<QWidget*>(list); };
    if (real)
        for (QWidget* w : widgets({dlg.serial, dlg.address, dlg.PORT, dlg.ConType}))
            w->setEnabled(false);

    dlg.ConType->clear();
    dlg.ConType->addItem("----", CONTYPE_NONE);
    dlg.ConType->addItem("COM", CONTYPE_COM);
    dlg.ConType->addItem("ETHERNET", CONTYPE_ETHERNET);
    // No entry until the connection says which: an unset connection shows none.
    dlg.ConType->setCurrentIndex(-1);
    const DeviceInfo& info = handler.GetInfo();
    dlg.devname->setText(QText(info.UserName));
    dlg.devtypename->setText(QText(info.DevName));
    dlg.serial->setText(info.Serial == INT_MIN ? QString() : QString::number(info.Serial));
    dlg.PORT->clear();
    for (int port = 1; port <= 30; port++)
        dlg.PORT->addItem(QString::number(port), port);

    if (online) {
        for (QWidget* w : widgets({dlg.ConType, dlg.devtypename, dlg.serial, dlg.address, dlg.PORT}))
            w->setEnabled(false);
        dlg.devname->setEnabled(true);
    }
    const ConnectionView shown = ShowConnection(info.Con);
    if (shown.conType != CONTYPE_NONE)
        SelectKey(*dlg.ConType, shown.conType);
    ShowView(dlg, shown);
    // Attached after filling, so that only the user's choice runs the rule.
    if (!online) {
        VirtualDeviceC* d = &dlg;
        QObject::connect(dlg.ConType, &QComboBox::currentIndexChanged, &dlg,
                         [d] { ShowView(*d, ChooseConnectionKind(ChosenKind(*d))); });
    }
    // A mistyped address would otherwise leave the old connection in place
    // without the user noticing: say so and let the user mend it.
    auto message = services.message;
    dlg.acceptGate = [d = &dlg, message] {
        if (IsConnectionEntryValid(ChosenKind(*d), d->address->text().toStdString()))
            return true;
        LogBadAddress();
        if (message)
            message(kBadAddressMessage);
        return false;
    };
}

DeviceEditResult AcceptDeviceEditDialog(VirtualDeviceC& dlg, DeviceCtrlHandler& handler,
                                        const DeviceWindowServices& services, std::string* stored)
{
    auto tell = [&services](const char* text) {
        if (services.message)
            services.message(text);
    };
    const std::string name = CheckedEditName(dlg.devname->text().toStdString());
    if (name.empty()) {
        tell(kBadNameMessage);
        return EDIT_BAD_NAME;
    }
    const int devId = handler.GetInfo().DevId;
    if (services.nameFree && !services.nameFree(name, devId)) {
        tell(kNameUsedMessage);
        return EDIT_NAME_USED;
    }
    const int kind = ChosenKind(dlg);
    const std::string address = dlg.address->text().toStdString();
    // Checked before anything is written, so a refused address changes nothing.
    if (!IsConnectionEntryValid(kind, address)) {
        LogBadAddress();
        tell(kBadAddressMessage);
        return EDIT_BAD_ADDRESS;
    }
    if (name != handler.GetInfo().UserName)
        handler.InitDevice(name, true, false);
    ConnString con = handler.GetInfo().Con;
    if (ApplyConnectionEntry(kind, dlg.PORT->currentData().toInt(), address, con))
        handler.SetConnection(con);
    // The record keeps the name the device got (the checked one), so that
    // record, tile and device agree.
    handler.SetDeviceName(name);
    // An empty field leaves the serial number as it was instead of storing a
    // null number over it.
    const QString serial = dlg.serial->text().trimmed();
    bool ok = false;
    const int value = serial.toInt(&ok);
    if (!serial.isEmpty() && ok)
        handler.SetSerial(value);
    if (stored)
        *stored = name;
    return EDIT_STORED;
}

void FillDeviceInfoDialog(DeviceInfoC& dlg, const DeviceCtrlHandler& handler, const DeviceLookup& findDevice)
{
    for (const auto& [field, text] : DeviceInfoFields(handler.GetInfo()))
        if (auto* e = dlg.findChild<QLineEdit*>(QText(field)))
            e->setText(QText(text));
    dlg.ISINSYSTEM->setChecked(handler.HasViewControl());
    dlg.ISREAL->setChecked(!(handler.GetFlags() & DeviceCtrlHandler::FLAG_VIRTUAL));
    dlg.hierarchi->clear();
    for (const auto& [key, text] : AssociatedDeviceEntries(handler.CollectItems(), findDevice))
        dlg.hierarchi->addItem(QText(text), key);
}
