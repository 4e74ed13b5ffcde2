#include "discovery/ui/CreateRealDevicesDialogC.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

CreateRealDevicesDialogC::CreateRealDevicesDialogC(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // Not closable by the user while the devices are created: no close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle("Scan Network");
    setFixedSize(328, 280);
    auto* grid = new QGridLayout;
    auto value = [&](int row, const char* caption, const char* name) {
        grid->addWidget(new QLabel(caption), row, 0);
        auto* l = new QLabel("0");
        l->setObjectName(name);
        l->setTextFormat(Qt::PlainText);
        grid->addWidget(l, row, 1);
        return l;
    };
    scanned_ = value(0, "Scanned Devices", "scanned");
    found_ = value(1, "Found Devices", "found");
    invalid_ = value(2, "Invalid Devices", "invalid");
    nodevices_ = value(3, "Unreachable Devices", "nodevices");
    auto* adding = new QLabel("Adding devices");
    QFont bold = adding->font();
    bold.setBold(true);
    adding->setFont(bold);
    progress_ = new QProgressBar;
    progress_->setObjectName("progress");
    progress_->setRange(0, 0);
    progress_->setValue(0);
    info_ = new QLabel;
    info_->setObjectName("info");
    info_->setTextFormat(Qt::PlainText);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(adding);
    box->addWidget(progress_);
    box->addWidget(info_);
    box->addStretch();
}

void CreateRealDevicesDialogC::SetCounts(const ScanEngineUi::Counts& c)
{
    scanned_->setText(QString::number(c.scanned));
    found_->setText(QString::number(c.found));
    invalid_->setText(QString::number(c.invalid));
    nodevices_->setText(QString::number(c.unreachable));
}

void CreateRealDevicesDialogC::SetTotal(int n)
{
    progress_->setRange(0, std::max(n, 0));
    progress_->setValue(0);
}

void CreateRealDevicesDialogC::Step(const QString& text)
{
    info_->setText(text);
    progress_->setValue(std::min(progress_->value() + 1, progress_->maximum()));
}

void CreateRealDevicesDialogC::Done(bool close)
{
    progress_->setRange(0, 10);
    progress_->setValue(10);
    info_->setText("done");
    if (close) {
        QPointer<CreateRealDevicesDialogC> self(this);
        QTimer::singleShot(CLOSE_DELAY_MS, this, [self] {
            if (self)
                self->close();
        });
    }
}

ScanEngineWindows::~ScanEngineWindows()
{
    TellCreating(false);
    delete dialog_;
}

void ScanEngineWindows::TellCreating(bool on)
{
    if (creatingTold_ == on)
        return;
    creatingTold_ = on;
    if (creating_)
        creating_(on);
}

void ScanEngineWindows::SetScanInput(bool on)
{
    if (scanInput_) {
        scanInput_(on);
        return;
    }
    // Ignoring mouse input is a disabled window: its buttons cannot start
    // anything while the scans are in use.
    if (scanDialog_)
        scanDialog_->setEnabled(on);
}

void ScanEngineWindows::SetProgress(int pos, int total)
{
    if (progress_)
        progress_(pos, total);
}

void ScanEngineWindows::AddLog(const std::string& text)
{
    if (log_)
        log_(text);
}

bool ScanEngineWindows::AskInvalidIp(const std::string& text)
{
    return QMessageBox::question(scanDialog_ ? scanDialog_ : main_, "Invalid IP", QString::fromStdString(text),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void ScanEngineWindows::ShowNetworkView()
{
    if (showNetworkView_)
        showNetworkView_();
}

void ScanEngineWindows::CloseScanDialog()
{
    if (scanDialog_)
        scanDialog_->close();
}

void ScanEngineWindows::SetMainInput(bool on)
{
    if (main_)
        main_->setEnabled(on);
}

void ScanEngineWindows::OpenCreateDialog(const Counts& c)
{
    delete dialog_;
    // A window of its own: it must stay readable while the main window is disabled.
    dialog_ = new CreateRealDevicesDialogC(nullptr);
    dialog_->SetCounts(c);
    dialog_->show();
    TellCreating(true);
}

void ScanEngineWindows::CreateSetTotal(int n)
{
    if (dialog_)
        dialog_->SetTotal(n);
}

void ScanEngineWindows::CreateStep(const std::string& text)
{
    if (dialog_)
        dialog_->Step(QString::fromStdString(text));
}

void ScanEngineWindows::CreateDone(bool close)
{
    TellCreating(false);
    if (dialog_)
        dialog_->Done(close);
    if (creationEnded_)
        creationEnded_();
}
