#include "discovery/ui/EasyScanC.h"

#include "foundation/Log.h"
#include "foundation/ui/HeadingWidths.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

EasyScanC::EasyScanC(ScanDialogServices services, QWidget* parent) : QDialog(parent), services_(std::move(services))
{
    setObjectName("EasyScanC");
    setWindowTitle("Scan Network");
    // Left with "Close" (or by the engine after a scan), never with a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);

    close_ = new QPushButton("Close");
    close_->setObjectName("close");
    autoscan_ = new QPushButton("Autoscan");
    autoscan_->setObjectName("AUTOSCAN");
    progress_ = new QProgressBar;
    progress_->setObjectName("progress");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    connectors_ = new QTableWidget(0, 6);
    connectors_->setObjectName("connectors");
    connectors_->setHorizontalHeaderLabels({"#", "Index", "IP", "NetMask", "Type", "Select"});
    connectors_->verticalHeader()->hide();
    connectors_->horizontalHeader()->setStretchLastSection(true);
    connectors_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {50, 50, 100, 100, 170, 50};
    for (int i = 0; i < 6; ++i)
        connectors_->setColumnWidth(i, widths[i]);
    FitSectionsToHeadings(*connectors_->horizontalHeader());
    log_ = new QPlainTextEdit;
    log_->setObjectName("log");
    log_->setReadOnly(true);
    fastscan_ = new QCheckBox("use only fastscan when possible");
    fastscan_->setObjectName("Fastscan");
    fastscan_->setChecked(true);
    auto* devices = new QLabel("Devices");
    devices->setObjectName("dv___6");
    auto* connectorsCaption = new QLabel("Connectors");
    connectorsCaption->setObjectName("dv___7");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(autoscan_);
    buttons->addWidget(close_);
    auto* top = new QVBoxLayout(this);
    top->addLayout(buttons);
    top->addWidget(connectorsCaption);
    top->addWidget(connectors_);
    top->addWidget(devices);
    top->addWidget(log_, 1);
    top->addWidget(fastscan_);
    top->addWidget(progress_);
    resize(556, 484);

    connect(autoscan_, &QPushButton::clicked, this, [this] { OnConnect(false); });
    connect(close_, &QPushButton::clicked, this, [this] { CloseDialog(); });

    ui_ = std::make_unique<ScanEngineWindows>(services_.mainWindow);
    ui_->SetLogSink([this](const std::string& text) { AddLog(text); });
    engine_ = ConnectScanEngine(services_, *ui_, this, progress_, true);
}

EasyScanC::~EasyScanC()
{
    // Ends the engine's jobs, then closes every scan that was not handed over.
    engine_.reset();
}

void EasyScanC::AddLog(const std::string& text)
{
    // Device texts reach the log only as plain text.
    log_->appendPlainText(QString::fromStdString(text));
}

int EasyScanC::Execute()
{
    log_->clear();
    if (DetectConnectors() == 0)
        FastScan();
    return exec();
}

int EasyScanC::DetectConnectors()
{
    const std::vector<scandialog::Adapter> adapters = FillAdapterTable(services_, *connectors_);
    for (int i = 0; i < int(adapters.size()); ++i) {
        auto* select = new QTableWidgetItem;
        select->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        select->setCheckState(Qt::Checked);
        connectors_->setItem(i, SELECT_COLUMN, select);
    }
    if (!adapters.empty()) {
        AddLog("Detecting " + std::to_string(adapters.size()) + " ethernet connectors");
        autoscan_->setEnabled(true);
        return 0;
    }
    AddLog("ERROR no ethernet connectors found, can't connect to devices");
    AddLog("=> Please check cables and network settings");
    autoscan_->setEnabled(false);
    return -1;
}

int EasyScanC::FastScan()
{
    udpDevices_ = services_.pingList ? services_.pingList() : std::vector<std::string>{};
    const int n = int(udpDevices_.size());
    AddLog("Fastscan detects " + std::to_string(n) + " devices");
    if (n == 0)
        AddLog("=> please check firewall settings");
    return n;
}

void EasyScanC::OnConnect(bool afterScan)
{
    if (afterScan) {
        engine_->OnConnect(true);
        return;
    }
    if (FastScan() > 0 && fastscan_->isChecked()) {
        QuickSCanCB();
        return;
    }
    int selected = 0;
    for (int r = 0; r < connectors_->rowCount(); ++r) {
        QTableWidgetItem* item = connectors_->item(r, SELECT_COLUMN);
        selected += item && item->checkState() == Qt::Checked;
    }
    if (selected > 0)
        ScanConnectors();
    else
        AddLog("please select a connector");
}

void EasyScanC::QuickSCanCB()
{
    addresses_.clear();
    engine_->CloseScans();
    FastScan();
    if (udpDevices_.empty()) {
        LogAt(LOG_DEBUG, "EasyScanC::QuickSCanCB: NO UDP devices");
        return;
    }
    StartAutoscan(udpDevices_);
}

void EasyScanC::ScanConnectors()
{
    addresses_.clear();
    engine_->CloseScans();
    std::vector<scandialog::Adapter> chosen;
    for (int r = 0; r < connectors_->rowCount(); ++r) {
        QTableWidgetItem* item = connectors_->item(r, SELECT_COLUMN);
        if (!item || item->checkState() != Qt::Checked)
            continue;
        scandialog::Adapter a;
        if (QTableWidgetItem* ip = connectors_->item(r, 2))
            a.ip = ip->text().toStdString();
        chosen.push_back(a);
    }
    bool stopped = false;
    StartAutoscan(scandialog::AdapterAddresses(chosen, services_.makerKind, stopped));
}

bool EasyScanC::StartAutoscan(const std::vector<std::string>& ips)
{
    if (!engine_->StartAutoscan(ips))
        return false;
    addresses_ = ips;
    setEnabled(false);
    return true;
}

void EasyScanC::CloseDialog()
{
    engine_->CloseScans();
    done(2);
}
