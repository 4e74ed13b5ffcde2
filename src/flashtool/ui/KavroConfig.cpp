#include "flashtool/ui/KavroConfig.h"

#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/ToolStateFile.h"
#include "foundation/ui/OnlineDisplay.h"
#include "library/FwUpdateBase.h"
#include "library/ui/QtFwPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include <algorithm>

namespace {

QLabel* Field(QWidget* parent, const char* name, int top)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(208, top, 124, 19);
    return l;
}

void Label(QWidget* parent, const char* text, int left, int width, int top)
{
    auto* l = new QLabel(text, parent);
    // A caption longer than its place at the user's font grows to the left,
    // keeping its end beside its field.
    const int need = l->sizeHint().width();
    if (need > width) {
        left = std::max(0, left - (need - width));
        width = need;
    }
    l->setGeometry(left, top, width, 21);
}

} // namespace

KavroConfig::KavroConfig(std::unique_ptr<FwLink> link, QWidget* parent)
    : QMainWindow(parent), ownPrompts_(std::make_unique<QtFwPrompts>(this)), prompts_(ownPrompts_.get()),
      session_(link ? std::make_unique<FlashSession>(std::move(link)) : std::make_unique<FlashSession>())
{
    Build();
    QPointer<KavroConfig> self(this);
    // The session reports on its link and installation threads.
    session_->WhenOnline = [self](bool online) {
        PostToGui([self, online] {
            if (self)
                self->SetOnline(online);
        });
    };
    session_->WhenIdentity = [self] {
        PostToGui([self] {
            if (self)
                self->ShowIdentity();
        });
    };
    session_->WhenInstalled = [self](int result) {
        PostToGui([self, result] {
            if (self)
                self->Installed(result);
        });
    };
    connect(&progressTimer_, &QTimer::timeout, this, [this] { ProgressStep(); });
}

KavroConfig::~KavroConfig()
{
    // Ends a running installation and the link before the controls go.
    session_.reset();
}

void KavroConfig::Build()
{
    auto* w = new QWidget(this);
    w->setFixedSize(432, 412);
    setCentralWidget(w);
    setWindowTitle("Flashtool 2.01");

    Label(w, "IP", 132, 28, 32);
    IP = new QLineEdit("192.168.10.10", w);
    IP->setObjectName("IP");
    IP->setToolTip("Enter the module's IP address, e.g. 192.168.10.10");
    IP->setGeometry(160, 32, 124, 21);
    EDITPORT = new QSpinBox(w);
    EDITPORT->setObjectName("EDITPORT");
    EDITPORT->setRange(0, 65535);
    EDITPORT->setValue(2000);
    EDITPORT->setToolTip("Enter Id");
    // At least as wide as its largest port at the user's font.
    EDITPORT->setGeometry(288, 32, std::max(48, EDITPORT->sizeHint().width()), 21);
    CONNECT = new QPushButton("Connect", w);
    CONNECT->setObjectName("CONNECT");
    CONNECT->setGeometry(104, 68, 432 - 104 - 100, 24);

    const struct {
        const char* label;
        int top;
    } rows[] = {{"Kennung", 112}, {"Version", 136},       {"Date", 160},     {"Seriennummer", 184}, {"Mode", 208},
                {"ManName", 232}, {"OemDeviceName", 256}, {"UserName", 280}, {"LibraryName", 304}};
    for (const auto& r : rows)
        Label(w, r.label, 108, 96, r.top);
    KENNUNG = new QComboBox(w);
    KENNUNG->setObjectName("KENNUNG");
    for (const auto& [key, text] : FlashSession::Identifiers())
        KENNUNG->addItem(QString::fromStdString(text), key);
    KENNUNG->setCurrentIndex(KENNUNG->findData(-1));
    KENNUNG->setEnabled(false);
    KENNUNG->setGeometry(208, 112, 124, 19);
    VERSION = Field(w, "VERSION", 136);
    DATE = Field(w, "DATE", 160);
    DSPMODSERIAL = Field(w, "DSPMODSERIAL", 184);
    MODE = Field(w, "MODE", 208);
    DSPMODNAME = Field(w, "DSPMODNAME", 232);
    OEMUSERNAME = Field(w, "OEMUSERNAME", 256);
    OEMDEVICENAME = Field(w, "OEMDEVICENAME", 280);
    OEMLIBNAME = Field(w, "OEMLIBNAME", 304);
    UPDATEFIRMWARE = new QPushButton("Update Firmware", w);
    UPDATEFIRMWARE->setObjectName("UPDATEFIRMWARE");
    UPDATEFIRMWARE->setGeometry(156, 344, 120, 24);
    EraseBothPages = new QCheckBox("Erase Bot Firmware pages", w);
    EraseBothPages->setObjectName("EraseBothPages");
    EraseBothPages->setGeometry(20, 372, 232, 28);

    Online = new OnlineDisplay;
    Online->setFixedWidth(48);
    Info1 = new QLabel;
    Info1->setFixedWidth(120);
    Info2 = new QLabel("---");
    Info2->setFixedWidth(50);
    statusBar()->addPermanentWidget(Online);
    statusBar()->addPermanentWidget(Info1);
    statusBar()->addPermanentWidget(Info2);
    progressText_ = new QLabel("Firmware Update:");
    Progress = new QProgressBar;
    Progress->setRange(0, 10);
    Progress->setFixedWidth(120);
    statusBar()->addWidget(progressText_);
    statusBar()->addWidget(Progress);
    progressText_->hide();
    Progress->hide();

    connect(CONNECT, &QPushButton::clicked, this, [this] { OnConnect(); });
    connect(UPDATEFIRMWARE, &QPushButton::clicked, this, [this] { OnUpdateFirmware(); });
}

void KavroConfig::LoadState(const std::filesystem::path& file) { LoadLastDirectory(file, lastDir_); }

void KavroConfig::StoreState(const std::filesystem::path& file) const
{
    std::string error;
    if (!StoreLastDirectory(file, lastDir_, &error))
        LogAt(LOG_WARNING, "KavroConfig::StoreState: " + error);
}

void KavroConfig::OnConnect()
{
    const std::string host = IP->text().trimmed().toStdString();
    const int port = EDITPORT->value();
    if (session_->IsConnected()) {
        session_->Disconnect(false);
        CONNECT->setText("Connect");
        SetOnline(false);
        return;
    }
    if (session_->Connect(0, host, port) >= 0)
        CONNECT->setText("Close");
}

void KavroConfig::SetOnline(bool online)
{
    Online->SetOnline(online);
    if (!online)
        CONNECT->setText("Connect");
}

void KavroConfig::ShowIdentity()
{
    const FlashIdentity id = session_->Identity();
    const int at = KENNUNG->findData(id.kennung);
    KENNUNG->setCurrentIndex(at >= 0 ? at : KENNUNG->findData(-1));
    VERSION->setText(QString::fromStdString(id.version));
    DATE->setText(QString::fromStdString(id.date));
    DSPMODSERIAL->setText(QString::fromStdString(id.serial));
    MODE->setText(QString::fromStdString(id.mode));
    DSPMODNAME->setText(QString::fromStdString(id.name));
    OEMUSERNAME->setText(QString::fromStdString(id.oemUserName));
    OEMDEVICENAME->setText(QString::fromStdString(id.oemDeviceName));
    OEMLIBNAME->setText(QString::fromStdString(id.libraryName));
}

void KavroConfig::OnUpdateFirmware()
{
    if (session_->IsInstalling())
        return;
    const std::string path = prompts_->ChooseConfigFile(lastDir_);
    if (path.empty())
        return;
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    lastDir_ = dir.string();
    if (session_->Config.Load(path) != 0) {
        prompts_->ShowMessage("Error on reading config file");
        return;
    }
    if (!session_->IsAnswered()) {
        statusBar()->showMessage("No connection", 2000);
        return;
    }
    LogAt(LOG_INFO, "OK");
    // Only a plain file name inside the configuration's folder is taken.
    const std::filesystem::path image = session_->Config.ImagePath(dir);
    if (image.empty()) {
        // The name is no plain file name (empty, a path, "..").
        prompts_->ShowMessage(FwUpdateBase::ImageNotFoundText((dir / session_->Config.Filename).string()));
        return;
    }
    std::string message;
    if (!session_->InstallFirmware(image.string(), session_->Config.FwVersion,
                                                    session_->Config.FwRevision, EraseBothPages->isChecked(),
                                                    &message)) {
        prompts_->ShowMessage(message);
        return;
    }
    UPDATEFIRMWARE->setEnabled(false);
    progressPos_ = 0;
    Progress->setValue(0);
    progressText_->show();
    Progress->show();
    progressTimer_.start(200);
}

void KavroConfig::ProgressStep()
{
    Progress->setValue(progressPos_);
    progressPos_ = progressPos_ >= 10 ? 0 : progressPos_ + 1;
}

void KavroConfig::Installed(int result)
{
    progressTimer_.stop();
    progressText_->hide();
    Progress->hide();
    UPDATEFIRMWARE->setEnabled(true);
    const char* text = result == 1 ? "Firmwareupdate OK" : "Firmwareupdate ERROR";
    statusBar()->showMessage(text, 2000);
    // The installation runs for minutes; its end must not pass in a status
    // line the user may not be watching.
    prompts_->ShowMessage(text);
}
