#include "app/SettingsDialogs.h"

#include "app/core/MainMenuRules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QLabel* Heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

template <class W> W* Named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QCheckBox* Option(const char* name, const QString& text, QWidget* parent)
{
    return Named(new QCheckBox(text, parent), name);
}

QSpinBox* IntField(const char* name, int lo, int hi, QWidget* parent)
{
    auto* s = Named(new QSpinBox(parent), name);
    s->setRange(lo, hi);
    return s;
}

} // namespace

void SetFieldError(QLineEdit& field, bool error)
{
    field.setProperty("error", error);
    field.setStyleSheet(error ? QStringLiteral("QLineEdit { border: 2px solid red; }") : QString());
}

bool HasFieldError(const QLineEdit& field)
{
    return field.property("error").toBool();
}

// ---- User settings

UserSettingsC::UserSettingsC(QWidget* parent) : QDialog(parent)
{
    setObjectName("UserSettings");
    auto* top = new QVBoxLayout(this);
    top->addWidget(Heading("User Settings", this));

    auto* screen = new QGroupBox("Screen Resolution", this);
    auto* screenRow = new QHBoxLayout(screen);
    ScreenScale = new QButtonGroup(this);
    ScreenScale->setObjectName("ScreenScale");
    int id = 0;
    for (const char* text : {"normal", "mid", "high"}) {
        auto* b = new QRadioButton(text, screen);
        b->setObjectName(QString("ScreenScale%1").arg(id));
        ScreenScale->addButton(b, id++);
        screenRow->addWidget(b);
    }
    top->addWidget(screen);

    auto* device = new QGroupBox("Network", this);
    auto* form = new QFormLayout(device);
    defaultdevicename = Named(new QLineEdit(device), "defaultdevicename");
    defaultdevicename->setMaxLength(14);
    // An empty name would leave new devices nameless: the field shows it.
    connect(defaultdevicename, &QLineEdit::textChanged, this,
            [this](const QString& t) { SetFieldError(*defaultdevicename, t.isEmpty()); });
    form->addRow("Default Device name", defaultdevicename);
    MaxRetries = IntField("MaxRetries", 1, 9, device);
    MaxRetries->setValue(3);
    form->addRow("Max Retries", MaxRetries);
    top->addWidget(device);

    // Named apart from the network box above: these are the program's own ways.
    auto* options = new QGroupBox("Program", this);
    auto* optionRows = new QVBoxLayout(options);
    OrvillaLite = Option("OrvillaLite", "Lite Version", options);
    AutomaticReconnect = Option("AutomaticReconnect", "Automatic reconnect", options);
    AutomaticReconnect->setChecked(true);
    optionRows->addWidget(OrvillaLite);
    optionRows->addWidget(AutomaticReconnect);
    top->addWidget(options);

    close = Named(new QPushButton("Close", this), "close");
    close->setAutoDefault(false);
    top->addWidget(close, 0, Qt::AlignRight);
}

int UserSettingsC::ScreenScaleChoice() const
{
    return ScreenScale->checkedId();
}

void UserSettingsC::SetScreenScaleChoice(int choice)
{
    if (QAbstractButton* b = ScreenScale->button(choice)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group keeps one option on; none is shown by lifting that
    // for the moment.
    ScreenScale->setExclusive(false);
    for (QAbstractButton* b : ScreenScale->buttons())
        b->setChecked(false);
    ScreenScale->setExclusive(true);
}

int UserSettingsC::ChoiceOfScale(double scale)
{
    for (int choice = 0; choice < 3; ++choice)
        if (ScaleOfChoice(choice) == scale)
            return choice;
    return -1;
}

double UserSettingsC::ScaleOfChoice(int choice)
{
    switch (choice) {
    case 0:
        return 1.0;
    case 1:
        return 1.5;
    case 2:
        return 2.0;
    default:
        return 0.0;
    }
}

// ---- Manufacturer settings

ManuSettingsC::ManuSettingsC(QWidget* parent) : QDialog(parent)
{
    setObjectName("ManuSettings");
    auto* top = new QVBoxLayout(this);
    top->addWidget(Heading("Manufacturer Settings", this));

    auto* grid = new QGridLayout();
    top->addLayout(grid);
    int row = 0;
    auto caption = [&](const QString& text) { grid->addWidget(new QLabel(text, this), row, 0); };

    caption("Debug Level");
    debuglevel = Named(new QComboBox(this), "debuglevel");
    grid->addWidget(debuglevel, row++, 1);
    caption("Max Retries");
    MaxRetries = IntField("MaxRetries", 1, 4, this);
    grid->addWidget(MaxRetries, row++, 1);
    caption("Clear Firmware");
    ClearFirmware = Option("ClearFirmware", "Clear firmware on update", this);
    grid->addWidget(ClearFirmware, row++, 1);
    caption("Library in UserMode");
    UserCanEditSpeakerLibrary = Option("UserCanEditSpeakerLibrary", "Modify Speaker Library", this);
    grid->addWidget(UserCanEditSpeakerLibrary, row++, 1);
    UserCanEditPresetLibrary = Option("UserCanEditPresetLibrary", "Modify Preset Library", this);
    grid->addWidget(UserCanEditPresetLibrary, row++, 1);
    caption("System");
    SYSTEMEDITABLE = Option("SYSTEMEDITABLE", "&User can edit settings", this);
    SYSTEMEDITABLE->setToolTip("Normal user can edit and modify snapshots");
    grid->addWidget(SYSTEMEDITABLE, row++, 1);
    HideToolbar = Option("HideToolbar", "Hide Toolbar", this);
    grid->addWidget(HideToolbar, row++, 1);
    caption("Merging");
    MergeSpecialParameters = Option("MergeSpecialParameters", "Include Setting special Parameters ", this);
    grid->addWidget(MergeSpecialParameters, row++, 1);
    caption("User Information");
    InformDevicesSameName = Option("InformDevicesSameName", "Inform if Devices with same Name", this);
    grid->addWidget(InformDevicesSameName, row++, 1);
    InformUpdateRequired = Option("InformUpdateRequired", "Inform if Update Required", this);
    grid->addWidget(InformUpdateRequired, row++, 1);

    caption("Qualified User Password");
    SupeUserPWD = Named(new QLineEdit(this), "SupeUserPWD");
    SupeUserPWD->setEchoMode(QLineEdit::Password);
    SupeUserPWD->setPlaceholderText("set new password");
    grid->addWidget(SupeUserPWD, row++, 1);
    caption("Confirm Password");
    SupeUserPWDConfirm = Named(new QLineEdit(this), "SupeUserPWDConfirm");
    SupeUserPWDConfirm->setEchoMode(QLineEdit::Password);
    grid->addWidget(SupeUserPWDConfirm, row++, 1);
    connect(SupeUserPWD, &QLineEdit::textChanged, this, [this] { CheckPassword(); });
    connect(SupeUserPWDConfirm, &QLineEdit::textChanged, this, [this] { CheckPassword(); });

    close = Named(new QPushButton("Close", this), "close");
    close->setAutoDefault(false);
    top->addWidget(close, 0, Qt::AlignRight);
}

void ManuSettingsC::CheckPassword()
{
    const QString p = SupeUserPWD->text();
    SetFieldError(*SupeUserPWD, p.size() > MAX_PASSWORD);
    SetFieldError(*SupeUserPWDConfirm, SupeUserPWDConfirm->text() != p);
}

std::string ManuSettingsC::NewPassword() const
{
    const QString p = SupeUserPWD->text();
    if (p.isEmpty() || p.size() > MAX_PASSWORD || SupeUserPWDConfirm->text() != p)
        return {};
    return p.toStdString();
}

void ManuSettingsC::ClearPassword()
{
    SupeUserPWD->clear();
    SupeUserPWDConfirm->clear();
    SetFieldError(*SupeUserPWD, false);
    SetFieldError(*SupeUserPWDConfirm, false);
}

// ---- System shortcuts

SystemSettingsC::SystemSettingsC(QWidget* parent) : QDialog(parent)
{
    setObjectName("SystemSettings");
    auto* top = new QVBoxLayout(this);
    top->addWidget(Heading("System Settings", this));
    top->addWidget(Heading("Selecting systems for snapshot", this));
    top->addWidget(new QLabel("Set filenames for system snapshots", this));
    auto* grid = new QGridLayout();
    top->addLayout(grid);
    for (int k = 0; k < 8; ++k) {
        grid->addWidget(new QLabel(QString("System %1").arg(k + 1), this), k, 0);
        SYSTEMNAME[k] = new QLineEdit(this);
        SYSTEMNAME[k]->setObjectName(QString("SYSTEMNAME%1").arg(k + 1));
        grid->addWidget(SYSTEMNAME[k], k, 1);
        open[k] = new QPushButton("Open", this);
        open[k]->setObjectName(QString("open%1").arg(k + 1));
        open[k]->setAutoDefault(false);
        grid->addWidget(open[k], k, 2);
    }
    top->addWidget(Heading("Settings", this));
    AUTOUPDATE = Option("AUTOUPDATE", "Enable &Automatic System Update", this);
    top->addWidget(AUTOUPDATE);
    ok = Named(new QPushButton("Close", this), "ok");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    top->addWidget(ok, 0, Qt::AlignRight);
}

void SystemSettingsC::KeepShownPaths()
{
    for (int k = 0; k < 8; ++k)
        shownPaths[k] = SYSTEMNAME[k]->text();
}

bool SystemSettingsC::PathsChanged() const
{
    for (int k = 0; k < 8; ++k)
        if (SYSTEMNAME[k]->text() != shownPaths[k])
            return true;
    return false;
}

void SystemSettingsC::reject()
{
    // Escape and the close box both end here; typed paths are not lost
    // without a word.
    if (PathsChanged() && AskKeepChanges) {
        const int answer = AskKeepChanges(kKeepQuestion);
        if (answer < 0)
            return;
        if (answer > 0) {
            accept();
            return;
        }
    }
    QDialog::reject();
}
