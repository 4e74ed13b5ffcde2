#include "cfgtool/ui/VORN3Config.h"

#include "cfgtool/ui/QtToolPrompts.h"
#include "foundation/Log.h"
#include "foundation/ModuleIdentifiers.h"
#include "foundation/ToolStateFile.h"
#include "foundation/ui/OnlineDisplay.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <climits>

int ComboKey(const QComboBox* box)
{
    const QVariant v = box->currentData();
    return v.isValid() ? v.toInt() : -1;
}

bool SetComboKey(QComboBox* box, int key)
{
    const int i = box->findData(key);
    if (i < 0)
        return false;
    box->setCurrentIndex(i);
    return true;
}

namespace {

template <class W> W* Named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QComboBox* Combo(const char* name, std::initializer_list<std::pair<int, const char*>> rows)
{
    auto* c = Named(new QComboBox, name);
    for (auto& [key, text] : rows)
        c->addItem(QString::fromUtf8(text), key);
    return c;
}

QLabel* Field(const char* name)
{
    auto* l = Named(new QLabel, name);
    l->setTextFormat(Qt::PlainText); // module texts are shown as they are, never as markup
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(124);
    return l;
}

QPushButton* Button(const char* name, const char* text)
{
    return Named(new QPushButton(QString::fromUtf8(text)), name);
}

QSpinBox* IntEdit(const char* name, int lo, int hi, int value)
{
    auto* s = Named(new QSpinBox, name);
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

QString IdentifierText(int key)
{
    return QString::fromStdString(ModuleIdentifierText(key));
}

} // namespace

VORN3Config::VORN3Config(ConBase& base, ToolPrompts* prompts, QWidget* parent)
    : QMainWindow(parent), ownPrompts_(prompts ? nullptr : std::make_unique<QtToolPrompts>(this)),
      prompts_(prompts ? *prompts : *ownPrompts_), session_(base), files_(prompts_)
{
    Build();
    setWindowTitle(QStringLiteral("VORN3 COnfig V1.14"));
    session_.WhenChanged = [this] { ShowIdentity(); };
    session_.WhenStatus = [this](const std::string& text, int ms) {
        statusBar()->showMessage(QString::fromStdString(text), ms);
    };
    SetDefaults();
    UpdateSerial();
    ShowIdentity();
}

VORN3Config::~VORN3Config() = default;

void VORN3Config::Build()
{
    auto* central = new QWidget;
    auto* top = new QVBoxLayout(central);

    // Link and identity.
    auto* link = new QGridLayout;
    ip_ = Named(new QLineEdit(QStringLiteral("192.168.10.10")), "IP");
    ip_->setToolTip(QStringLiteral("Enter the IP address of the module, e.g. 192.168.10.10"));
    port_ = IntEdit("EDITPORT", 1, 65535, 2000);
    port_->setToolTip(QStringLiteral("Enter Id"));
    connect_ = Button("CONNECT", "Connect");
    link->addWidget(new QLabel(QStringLiteral("IP")), 0, 0);
    link->addWidget(ip_, 0, 1);
    link->addWidget(port_, 0, 2);
    link->addWidget(connect_, 1, 1, 1, 2);

    kennung_ = Named(new QComboBox, "KENNUNG");
    kennung_->addItem(IdentifierText(0), 0);
    kennung_->addItem(IdentifierText(1), 1);
    kennung_->addItem(IdentifierText(2), 2);
    for (int k = 11; k <= 23; ++k)
        kennung_->addItem(IdentifierText(k), k);
    kennung_->addItem(IdentifierText(-1), -1);
    kennung_->setEnabled(false); // shows the module's value only
    version_ = Field("VERSION");
    date_ = Field("DATE");
    serial_ = Field("DSPMODSERIAL");
    mode_ = Field("MODE");
    names_[0] = Field("DSPMODNAME");
    names_[1] = Field("OEMUSERNAME");
    names_[2] = Field("OEMDEVICENAME");
    names_[3] = Field("OEMLIBNAME");
    const std::pair<const char*, QWidget*> identity[] = {
        {"Kennung", kennung_},
        {"Version", version_},
        {"Date", date_},
        {"Seriennummer", serial_},
        {"Mode", mode_},
        {"ZYRName", names_[0]},
        // (9,7) is the module's OEM device name, the one "Set OEM Device
        // Name" writes; (9,8) is the name the user gives the device.
        {"OemDeviceName", names_[1]},
        {"UserName", names_[2]},
        {"LibraryName", names_[3]},
    };
    int row = 2;
    for (auto& [label, w] : identity) {
        link->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        link->addWidget(w, row++, 1, 1, 2);
    }

    // Firmware configuration.
    auto* cfg = new QGridLayout;
    binaryFileName_ = Field("BINARYFILENAME");
    checksum_ = Field("FWCHECKSUM");
    fwVersion_ = IntEdit("FWVERSION", INT_MIN + 1, INT_MAX, 0);
    fwRevision_ = IntEdit("FWREVISION", INT_MIN + 1, INT_MAX, 0);
    maxFreq_ = Combo("MAXFREQ", {{3, "200MHZ"}, {5, "250MHZ"}, {6, "275MHZ"}, {7, "300MHZ"}, {15, "notset"}});
    dspVersion_ = Combo("DSPVERSION", {{6, "21479"}});
    nrInput_ = Named(new QComboBox, "NRINPUT");
    nrOutput_ = Named(new QComboBox, "NROUTPUT");
    for (int k = 0; k < 16; ++k) {
        nrInput_->addItem(QString::number(k + 1), k);
        nrOutput_->addItem(QString::number(k + 1), k);
    }
    moduleType_ = Combo("ModuleType", {{0, "VORN3P"}, {1, "VORN3C"}, {3, "-"}});
    displayType_ = Combo("DisplayType", {{0, "2x20"}, {1, "2x8"}, {2, "Kavro"}, {3, "OLED"}, {7, "-"}});
    cfg->addWidget(Button("SELBINARY", "Select Binary"), 0, 0);
    cfg->addWidget(binaryFileName_, 0, 1, 1, 3);
    const std::pair<const char*, QWidget*> fields[] = {
        {"FW Checksum", checksum_}, {"Version", fwVersion_},      {"Revision", fwRevision_},
        {"MAX FREQ", maxFreq_},     {"DSP Version", dspVersion_}, {"Nr Inputs", nrInput_},
        {"Nr Outputs", nrOutput_},  {"Module Type", moduleType_}, {"Display Type", displayType_},
    };
    row = 1;
    for (auto& [label, w] : fields) {
        cfg->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        cfg->addWidget(w, row++, 1);
    }
    cfg->addWidget(Button("STORECONFIG", "Store Config"), row, 0);
    cfg->addWidget(Button("LOADCONFIG", "Load Config"), row, 1);
    cfg->addWidget(Button("INITDSP", "Init DSP Mode =>"), row, 2);

    // Serial number and OEM identity.
    auto* serialBox = new QGroupBox(QStringLiteral("Seriennummer"));
    auto* sl = new QGridLayout(serialBox);
    serialCounter_ = IntEdit("SERIALCOUNTER", 0, 32767, 0);
    serialCounter_->setToolTip(QStringLiteral("Last 5 digits"));
    dspSerial_ = IntEdit("DSPSERIAL", -1, INT_MAX, -1);
    dspSerial_->setReadOnly(true);
    sl->addWidget(new QLabel(QStringLiteral("Counter")), 0, 0);
    sl->addWidget(serialCounter_, 0, 1);
    sl->addWidget(new QLabel(QStringLiteral("Serial")), 1, 0);
    sl->addWidget(dspSerial_, 1, 1);
    sl->addWidget(Button("INITDSPSERIAL", "Init Serial"), 2, 1);

    auto* oemBox = new QGroupBox(QStringLiteral("Set OEM Device Name"));
    auto* ol = new QGridLayout(oemBox);
    oem_ = Named(new QComboBox, "OEM");
    oem_->addItem(IdentifierText(0), 0);
    oem_->addItem(IdentifierText(1), 1);
    for (int k = 16; k <= 23; ++k)
        oem_->addItem(IdentifierText(k), k);
    oemDeviceName_ = Named(new QLineEdit, "EDITOEMDEVICENAME");
    ol->addWidget(new QLabel(QStringLiteral("OEM")), 0, 0);
    ol->addWidget(oem_, 0, 1);
    ol->addWidget(Button("INITOEM", "Set OEM"), 0, 2);
    ol->addWidget(oemDeviceName_, 1, 0, 1, 2);
    ol->addWidget(Button("SETOEMDEVICENAME", "Set OEM Device Name"), 1, 2);

    auto* tools = new QHBoxLayout;
    tools->addWidget(Button("CryptXML", "CryptXML-File"));
    tools->addWidget(Button("HWTEST", "Hardware Test Mode"));
    tools->addWidget(Button("UPDATEFIRMWARE", "Update Kavro FW"));

    auto* columns = new QHBoxLayout;
    columns->addLayout(link);
    columns->addLayout(cfg);
    top->addLayout(columns);
    auto* lower = new QHBoxLayout;
    lower->addWidget(serialBox);
    lower->addWidget(oemBox);
    top->addLayout(lower);
    top->addLayout(tools);
    setCentralWidget(central);

    online_ = new OnlineDisplay;
    online_->setFixedWidth(48);
    info1_ = Named(new QLabel, "INFO1");
    info1_->setFixedWidth(120);
    info2_ = Named(new QLabel(QStringLiteral("---")), "INFO2");
    info2_->setFixedWidth(50);
    statusBar()->addPermanentWidget(online_);
    statusBar()->addPermanentWidget(info1_);
    statusBar()->addPermanentWidget(info2_);
    resize(672, 600);

    auto on = [this](const char* name, auto fn) {
        connect(findChild<QPushButton*>(QString::fromLatin1(name)), &QPushButton::clicked, this, fn);
    };
    on("CONNECT", [this] { OnConnect(); });
    on("INITDSP", [this] { session_.OnInitDsp(ComputeModeFields()); });
    on("INITDSPSERIAL", [this] { OnInitSerial(); });
    on("INITOEM", [this] { session_.OnSetOem(ComboKey(oem_)); });
    on("SETOEMDEVICENAME", [this] { session_.OnSetOemDeviceName(oemDeviceName_->text().toStdString()); });
    on("SELBINARY", [this] { RunFileCommand(&ConfigFileCommands::OnSelectBinary); });
    on("STORECONFIG", [this] { RunFileCommand(&ConfigFileCommands::OnStoreConfig); });
    on("LOADCONFIG", [this] { RunFileCommand(&ConfigFileCommands::OnLoadConfig); });
    on("CryptXML", [this] { files_.OnCryptXml(); });
    connect(moduleType_, &QComboBox::currentIndexChanged, this, [this] { UpdateSerial(); });
    connect(serialCounter_, &QSpinBox::valueChanged, this, [this] { UpdateSerial(); });
}

void VORN3Config::SetDefaults()
{
    SetComboKey(maxFreq_, 15);
    SetComboKey(nrInput_, 15);
    SetComboKey(nrOutput_, 3);
    SetComboKey(dspVersion_, 6);
    SetComboKey(moduleType_, 3);
    SetComboKey(displayType_, 7);
    SetComboKey(oem_, 1);
    files_.imageChecked = false;
}

void VORN3Config::UpdateSerial()
{
    dspSerial_->setValue(ComputeDspSerial(ComboKey(moduleType_), serialCounter_->value()));
}

ModeFields VORN3Config::ComputeModeFields() const
{
    ModeFields f;
    f.dspVersion = ComboKey(dspVersion_);
    f.maxFreq = ComboKey(maxFreq_);
    f.nrInput = ComboKey(nrInput_);
    f.nrOutput = ComboKey(nrOutput_);
    f.moduleType = ComboKey(moduleType_);
    f.displayType = ComboKey(displayType_);
    return f;
}

void VORN3Config::OnInitSerial()
{
    const int serial = dspSerial_->value();
    // Only the two module types have a serial number range.
    if (serial == 0 || serial == -1) {
        prompts_.ShowMessage(kNoSerialForType);
        return;
    }
    session_.OnInitSerial(serial);
}

void VORN3Config::OnConnect()
{
    session_.OnConnect(ip_->text().trimmed().toStdString(), port_->value());
    ShowIdentity();
}

void VORN3Config::ShowIdentity()
{
    const ModuleSession& s = session_;
    connect_->setText(s.LinkOpen() ? QStringLiteral("Close") : QStringLiteral("Connect"));
    online_->SetOnline(s.Connected());
    auto text = [](bool has, const std::string& t) { return has ? QString::fromStdString(t) : QString(); };
    serial_->setText(text(s.Has(ModuleSession::F_SERIAL), SerialText(s.Serial())));
    mode_->setText(text(s.Has(ModuleSession::F_MODE), ModeText(s.ModeWord())));
    version_->setText(text(s.Has(ModuleSession::F_VERSION), VersionText(s.VersionWord())));
    date_->setText(text(s.Has(ModuleSession::F_DATE), DateText(s.DateWord())));
    if (!s.Has(ModuleSession::F_KENNUNG) || !SetComboKey(kennung_, s.Identifier()))
        SetComboKey(kennung_, -1);
    for (int i = 0; i < 4; ++i)
        names_[i]->setText(QString::fromUtf8(s.Name(i).c_str()));
}

ConfigForm VORN3Config::Form() const
{
    ConfigForm f;
    f.binaryFileName = binaryFileName_->text().toStdString();
    f.checksumText = checksum_->text().toStdString();
    f.fwVersion = fwVersion_->value();
    f.fwRevision = fwRevision_->value();
    f.dspVersion = ComboKey(dspVersion_);
    f.nrInput = ComboKey(nrInput_);
    f.nrOutput = ComboKey(nrOutput_);
    f.moduleType = ComboKey(moduleType_);
    f.displayType = ComboKey(displayType_);
    return f;
}

void VORN3Config::SetForm(const ConfigForm& f)
{
    binaryFileName_->setText(QString::fromStdString(f.binaryFileName));
    checksum_->setText(QString::fromStdString(f.checksumText));
    // A value the file left empty (Null) shows as 0.
    fwVersion_->setValue(f.fwVersion == FirmwareConfig::Null ? 0 : f.fwVersion);
    fwRevision_->setValue(f.fwRevision == FirmwareConfig::Null ? 0 : f.fwRevision);
    SetComboKey(dspVersion_, f.dspVersion);
    SetComboKey(nrInput_, f.nrInput);
    SetComboKey(nrOutput_, f.nrOutput);
    SetComboKey(moduleType_, f.moduleType);
    SetComboKey(displayType_, f.displayType);
}

void VORN3Config::RunFileCommand(bool (ConfigFileCommands::*cmd)(ConfigForm&))
{
    ConfigForm f = Form();
    (files_.*cmd)(f);
    SetForm(f);
}

void VORN3Config::LoadState(const std::filesystem::path& file)
{
    LoadLastDirectory(file, files_.lastDirectory);
}

bool VORN3Config::StoreState(const std::filesystem::path& file)
{
    std::string error;
    if (StoreLastDirectory(file, files_.lastDirectory, &error))
        return true;
    LogAt(LOG_WARNING, "VORN3Config::StoreState: " + error);
    prompts_.ShowMessage(error);
    return false;
}
