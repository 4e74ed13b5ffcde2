#include "devices/ui/VirtualDeviceC.h"

#include "foundation/Translate.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString TrText(const char* text)
{
    return QString::fromStdString(Tr(text));
}
} // namespace

VirtualDeviceC::VirtualDeviceC(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(TrText("Edit"));
    auto* heading = new QLabel(TrText("Device Settings"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSize(12);
    heading->setFont(hf);
    auto* hint = new QLabel(TrText("here you can change the device name"), this);
    QFont nf = hint->font();
    nf.setPointSize(10);
    hint->setFont(nf);

    devname = new QLineEdit(this);
    devname->setObjectName("devname");
    // The device keeps 16 characters; longer text is still accepted here and
    // cut by the name check, so the user sees what was typed.
    devtypename = new QLineEdit(this);
    devtypename->setObjectName("devtypename");
    devtypename->setReadOnly(true);
    serial = new QLineEdit(this);
    serial->setObjectName("serial");
    serial->setValidator(new QIntValidator(serial));
    address = new QLineEdit(this);
    address->setObjectName("address");
    PORT = new QComboBox(this);
    PORT->setObjectName("PORT");
    ConType = new QComboBox(this);
    ConType->setObjectName("ConType");

    auto* form = new QFormLayout;
    form->addRow(TrText("Device name"), devname);
    form->addRow(TrText("DeviceTypeName"), devtypename);
    form->addRow(TrText("Serial"), serial);
    auto* con = new QHBoxLayout;
    con->addWidget(ConType);
    con->addWidget(PORT);
    form->addRow(TrText("Connection/ Port"), con);
    form->addRow(TrText("Address"), address);

    auto* buttons = new QDialogButtonBox(this);
    ok = buttons->addButton(TrText("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    cancel = buttons->addButton(TrText("CANCEL"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* box = new QVBoxLayout(this);
    box->addWidget(heading);
    box->addWidget(hint);
    box->addLayout(form);
    box->addWidget(buttons);
}

void VirtualDeviceC::accept()
{
    if (acceptGate && !acceptGate())
        return;
    QDialog::accept();
}
