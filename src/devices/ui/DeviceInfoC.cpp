#include "devices/ui/DeviceInfoC.h"

#include "foundation/Translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString T(const char* text)
{
    return QString::fromStdString(Tr(text));
}
} // namespace

DeviceInfoC::DeviceInfoC(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(T("ShowInfo"));
    setFixedSize(508, 388);
    // Two columns of label and field, so that every field fits the fixed size.
    auto* form = new QGridLayout;
    int n = 0;
    auto field = [&](const char* name, const char* caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(true);
        const int row = n / 2, col = (n % 2) * 2;
        form->addWidget(new QLabel(T(caption), this), row, col);
        form->addWidget(e, row, col + 1);
        n++;
        return e;
    };
    username = field("username", "UserName");
    devtypename = field("devtypename", "DeviceType");
    zyrname = field("zyrname", "Manu. Name");
    libname = field("libname", "LibraryName");
    kennung = field("kennung", "Kennung");
    serial = field("serial", "Serial");
    date = field("date", "Date");
    hwversion = field("hwversion", "HWVersion");
    swversion = field("swversion", "SWVersion");
    type = field("type", "Type");
    devid = field("devid", "devid");
    conname = field("conname", "Connection");
    address = field("address", "Address");
    spklib = field("spklib", "SpkLib");
    maxgrouplevel = field("maxgrouplevel", "Max Group Level");
    actgrouplevel = field("actgrouplevel", "Act Group Level");
    errors = field("errors", "Errors");
    ISREAL = new QCheckBox(T("IsPhysical"), this);
    ISREAL->setObjectName("ISREAL");
    ISINSYSTEM = new QCheckBox(T("IsInSys"), this);
    ISINSYSTEM->setObjectName("ISINSYSTEM");
    // Shown, not edited: nothing of this window is written back.
    ISREAL->setAttribute(Qt::WA_TransparentForMouseEvents);
    ISINSYSTEM->setAttribute(Qt::WA_TransparentForMouseEvents);
    hierarchi = new QComboBox(this);
    hierarchi->setObjectName("hierarchi");
    ok = new QPushButton(T("Close"), this);
    ok->setObjectName("ok");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* options = new QHBoxLayout;
    options->addWidget(ISREAL);
    options->addWidget(ISINSYSTEM);
    options->addWidget(hierarchi, 1);
    auto* heading = new QLabel(T("Device Info"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);
    auto* box = new QVBoxLayout(this);
    box->addWidget(heading);
    box->addLayout(form);
    box->addLayout(options);
    box->addWidget(ok, 0, Qt::AlignRight);
}
