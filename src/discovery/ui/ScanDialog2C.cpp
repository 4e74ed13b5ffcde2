#include "discovery/ui/ScanDialog2C.h"

#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/SharedRoutines.h"
#include "foundation/ui/HeadingWidths.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const char* const kHighlight = "QPushButton { color: rgb(128, 0, 0); font-weight: bold; }";

QPushButton* Button(const char* name, const char* text, const char* tip = nullptr)
{
    auto* b = new QPushButton(QString::fromUtf8(text));
    b->setObjectName(name);
    if (tip)
        b->setToolTip(tip);
    return b;
}

QLabel* Caption(const char* text, bool bold = false, int size = 0)
{
    auto* l = new QLabel(QString::fromUtf8(text));
    QFont f = l->font();
    f.setBold(bold);
    if (size > 0)
        f.setPointSize(size);
    l->setFont(f);
    return l;
}

} // namespace

// The engine's GUI calls: the progress window and the main window as for
// every scan, and this dialog's rows, progress bar and end of scan.
class ScanDialog2C::EngineUi : public ScanEngineWindows {
public:
    EngineUi(ScanDialog2C& dialog, QWidget* main) : ScanEngineWindows(main), dialog_(dialog) {}
    void FoundDevice(int index, const DeviceInfo& info) override { dialog_.OnFound(index, info); }
    void ScanDone(int found) override { dialog_.OnScanDone(found); }
    bool AskInvalidIp(const std::string& text) override
    {
        return dialog_.Message("Invalid IP", QString::fromStdString(text), true);
    }

private:
    ScanDialog2C& dialog_;
};

ScanDialog2C::ScanDialog2C(ScanDialogServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services))
{
    setObjectName("ScanDialog2C");
    setWindowTitle("Scan Network");

    ip_ = new QLineEdit;
    ip_->setObjectName("IP");
    ip_->setMaxLength(15);
    ip_->setToolTip("Insert Start IP");
    ipTo_ = new QLineEdit;
    ipTo_->setObjectName("IPTO");
    ipTo_->setMaxLength(15);
    ipTo_->setToolTip("Insert End IP");
    copy_ = Button("copy", "Copy");
    scan_ = Button("scan", "Start Scanning", "Click for normal scan within Range");
    udpScan_ = Button("udpscan", "Auto Scan", "Click for UDP scan");
    udp_ = Button("udp", "Network View");
    addSelected_ = Button("addSelectedBt", "Add Selected");
    addAll_ = Button("addAllBt", "Add All");
    close_ = Button("close", "Close");
    progress_ = new QProgressBar;
    progress_->setObjectName("progress");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    newUpDevice_ = new QLabel("0");
    newUpDevice_->setObjectName("newupdevice");
    scannedDev_ = new QLabel("0");
    scannedDev_->setObjectName("scanneddev");

    connectors_ = new QTableWidget(0, 5);
    connectors_->setObjectName("connectors");
    connectors_->setHorizontalHeaderLabels({"#", "Index", "IP", "NetMask", "Type"});
    connectors_->horizontalHeader()->hide();
    connectors_->verticalHeader()->hide();
    connectors_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connectors_->setSelectionMode(QAbstractItemView::NoSelection);
    const int adapterWidths[] = {50, 50, 100, 100, 200};
    for (int i = 0; i < 5; ++i)
        connectors_->setColumnWidth(i, adapterWidths[i]);

    scanList_ = new QTableWidget(0, 6);
    scanList_->setObjectName("scanlist");
    scanList_->setHorizontalHeaderLabels({"#", "Connection", "Name", "Type", "Serial", "Mac"});
    scanList_->verticalHeader()->hide();
    scanList_->setWordWrap(false);
    scanList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    scanList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    scanList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const int rowWidths[] = {20, 120, 100, 100, 70, 95};
    for (int i = 0; i < 6; ++i)
        scanList_->setColumnWidth(i, rowWidths[i]);
    FitSectionsToHeadings(*scanList_->horizontalHeader());

    auto* system = new QGroupBox("Scan System");
    // Only the box's own title is bold and larger, not the controls inside.
    system->setStyleSheet("QGroupBox { font-weight: bold; font-size: 12pt; }");
    auto* grid = new QGridLayout(system);
    grid->addWidget(Caption("IP Range"), 0, 0);
    grid->addWidget(new QLabel("from IP"), 0, 1);
    grid->addWidget(ip_, 0, 2);
    grid->addWidget(new QLabel("to IP"), 0, 3);
    grid->addWidget(ipTo_, 0, 4);
    grid->addWidget(copy_, 0, 5);
    grid->addWidget(Caption("Scan"), 1, 0);
    grid->addWidget(scan_, 1, 2);
    grid->addWidget(Caption("UDP Menu"), 2, 0);
    grid->addWidget(udpScan_, 2, 2);
    grid->addWidget(udp_, 2, 4);
    grid->addWidget(Caption("new udp devices"), 3, 0);
    grid->addWidget(newUpDevice_, 3, 2);
    grid->addWidget(Caption("Scanned devices"), 3, 3);
    grid->addWidget(scannedDev_, 3, 4);
    auto* help = new QLabel("Here you can scan for new devices.\nCurrently used devcies were not affected.\n"
                            "At maximum 255 devices were scanned.");
    grid->addWidget(help, 4, 0, 1, 6);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addSelected_);
    buttons->addWidget(addAll_);
    buttons->addStretch();
    buttons->addWidget(close_);

    auto* top = new QVBoxLayout(this);
    top->addWidget(system);
    top->addWidget(Caption("Connectors", true));
    top->addWidget(connectors_, 1);
    top->addWidget(Caption("Scanned", true));
    top->addWidget(progress_);
    top->addWidget(Caption("Scan results", true, 10));
    top->addWidget(scanList_, 3);
    top->addLayout(buttons);
    resize(724, 600);

    addSelected_->hide();
    addAll_->hide();
    ip_->setText(QString::fromStdString(fromText_));
    ipTo_->setText(QString::fromStdString(toText_));

    connect(copy_, &QPushButton::clicked, this, [this] { CopyRange(); });
    connect(scan_, &QPushButton::clicked, this, [this] {
        if (engine_->GetState() == ScanConnectEngine::SCANNING) {
            engine_->StopScan();
            scan_->setEnabled(false); // until the identifications under way have ended
            return;
        }
        if (CheckRange())
            StartRangeScan();
    });
    connect(udp_, &QPushButton::clicked, this, [this] { NetworkView(); });
    connect(udpScan_, &QPushButton::clicked, this, [this] { QuickSCanCB(); });
    connect(addAll_, &QPushButton::clicked, this, [this] { AddAll(); });
    connect(addSelected_, &QPushButton::clicked, this, [this] { AddSelected(); });
    connect(close_, &QPushButton::clicked, this, [this] { CloseStep(); });

    ui_ = std::make_unique<EngineUi>(*this, services_.mainWindow);
    ui_->SetScanInputSink([this](bool on) { SetScanning(!on); });
    engine_ = ConnectScanEngine(services_, *ui_, this, progress_, false);
}

ScanDialog2C::~ScanDialog2C()
{
    // Ends the engine's jobs, then closes every scan that was not handed over.
    engine_.reset();
}

ScanEngineWindows& ScanDialog2C::Windows()
{
    return *ui_;
}

void ScanDialog2C::SetSettings(scandialog::ScanRangeSettings* settings)
{
    settings_ = settings;
    if (settings_) {
        fromText_ = settings_->FromText();
        toText_ = settings_->ToText();
    }
    ip_->setText(QString::fromStdString(fromText_));
    ipTo_->setText(QString::fromStdString(toText_));
}

bool ScanDialog2C::Message(const QString& title, const QString& text, bool question)
{
    return ShowScanMessage(services_, this, title, text, question);
}

void ScanDialog2C::PrepareRun()
{
    handedOver_ = false;
    ip_->setText(QString::fromStdString(fromText_));
    ipTo_->setText(QString::fromStdString(toText_));
    FastScan();
    FillAdapters();
    scanList_->setRowCount(0);
    scannedDev_->setText("0");
}

void ScanDialog2C::EndRun()
{
    fromText_ = ip_->text().toStdString();
    toText_ = ipTo_->text().toStdString();
    if (settings_)
        settings_->SetRange(fromText_, toText_);
    // Results that were not handed over are dropped with their links; a
    // scan still running stops taking addresses and is closed when it ends.
    if (!handedOver_) {
        engine_->StopScan();
        CloseScans();
    }
}

int ScanDialog2C::Execute()
{
    if (services_.manufacturerLevel && services_.manufacturerLevel() && scanList_->columnCount() < 7) {
        scanList_->setColumnCount(7);
        scanList_->setHorizontalHeaderItem(6, new QTableWidgetItem("ID"));
        scanList_->setColumnWidth(6, 25);
        FitSectionsToHeadings(*scanList_->horizontalHeader());
    }
    PrepareRun();
    progress_->setRange(0, 100);
    progress_->setValue(0);
    addAll_->hide();
    addSelected_->hide();
    const int result = exec();
    EndRun();
    return result;
}

int ScanDialog2C::Do(const std::vector<std::string>& ips)
{
    PrepareRun();
    StartAutoscan(ips);
    const int result = exec();
    EndRun();
    LogAt(LOG_INFO, "ScanDialog2C::Do: DONE");
    return result;
}

bool ScanDialog2C::CheckRange()
{
    fromText_ = ip_->text().toStdString();
    toText_ = ipTo_->text().toStdString();
    std::vector<int> from, to;
    if (!ParseIP(fromText_, from)) {
        Message("Scan Network", "Please correct 'IpFrom'");
        return false;
    }
    if (!ParseIP(toText_, to)) {
        Message("Scan Network", "Please correct 'IpTo'");
        return false;
    }
    fromOctets_ = from;
    toOctets_ = to;
    return true;
}

void ScanDialog2C::StartRangeScan()
{
    StartAutoscan(scandialog::EnumerateRange(fromOctets_, toOctets_));
}

void ScanDialog2C::QuickSCanCB()
{
    FastScan();
    if (udpDevices_.empty()) {
        LogAt(LOG_DEBUG, "ScanDialog2C::QuickSCanCB: NO UDP devices");
        return;
    }
    StartAutoscan(udpDevices_);
    ReportInvalidIP();
}

void ScanDialog2C::FastScan()
{
    udpDevices_ = services_.pingList ? services_.pingList() : std::vector<std::string>{};
    newUpDevice_->setText(QString::number(udpDevices_.size()));
}

bool ScanDialog2C::StartAutoscan(const std::vector<std::string>& ips)
{
    // The engine closes the previous scans before it starts; a scan that
    // still runs keeps its results and refuses the new one.
    if (!engine_->StartAutoscan(ips))
        return false;
    closeAfterScan_ = false;
    addresses_ = ips;
    scanList_->setRowCount(0);
    scannedDev_->setText("0");
    // The earlier results are gone: nothing may be added until this scan ends.
    addAll_->hide();
    addSelected_->hide();
    SetScanning(true);
    return true;
}

void ScanDialog2C::SetScanning(bool running)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ip_, ipTo_, copy_, udpScan_, udp_, addSelected_, addAll_,
                                                      connectors_, scanList_})
        w->setEnabled(!running);
    scan_->setText(running ? "Stop Scanning" : "Start Scanning");
    scan_->setToolTip(running ? "Click to stop the scan" : "Click for normal scan within Range");
    scan_->setEnabled(true);
    close_->setEnabled(true);
}

bool ScanDialog2C::CloseScans()
{
    if (engine_->CloseScans())
        return true;
    if (engine_->GetState() == ScanConnectEngine::SCANNING)
        closeAfterScan_ = true;
    return false;
}

void ScanDialog2C::OnFound(int index, const DeviceInfo& info)
{
    const int n = scanList_->rowCount();
    const scandialog::ScanRow row = scandialog::MakeScanRow(info, n, index);
    scanList_->insertRow(n);
    QTableWidgetItem* first = ReadOnlyCell(row.number);
    first->setData(Qt::UserRole, row.foundIndex);
    scanList_->setItem(n, 0, first);
    scanList_->setItem(n, 1, ReadOnlyCell(row.connection));
    scanList_->setItem(n, 2, ReadOnlyCell(row.name));
    scanList_->setItem(n, 3, ReadOnlyCell(row.type));
    scanList_->setItem(n, 4, ReadOnlyCell(row.serial));
    scanList_->setItem(n, 5, ReadOnlyCell(row.mac));
    if (scanList_->columnCount() >= 7)
        scanList_->setItem(n, 6, ReadOnlyCell(std::to_string(row.id)));
    scanList_->setRowHidden(n, row.hidden);
    // An address or a MAC is read whole on one line: the column grows to it.
    FitColumnsToContents(*scanList_, *scanList_->horizontalHeader());
}

void ScanDialog2C::OnScanDone(int found)
{
    scannedDev_->setText(QString::number(scanList_->rowCount()));
    if (closeAfterScan_) {
        closeAfterScan_ = false;
        engine_->CloseScans();
        return;
    }
    if (found > 0) {
        addAll_->show();
        addSelected_->show();
    }
}

void ScanDialog2C::ReportInvalidIP()
{
    const int n = services_.engine.invalidIpCount ? services_.engine.invalidIpCount() : 0;
    if (n < 1)
        return;
    udp_->setStyleSheet(kHighlight);
    const QString text = QString::number(n) + " UDP Devices with Invalid IP. Go to Network View to Change the IP.";
    if (!Message("Invalid IP", text, true))
        return;
    // Back to the standard look: the highlight has done its work.
    udp_->setStyleSheet(QString());
    NetworkView();
}

bool ScanDialog2C::NetworkViewHighlighted() const
{
    return !udp_->styleSheet().isEmpty();
}

void ScanDialog2C::NetworkView()
{
    done(2);
    if (services_.showNetworkView) {
        auto show = services_.showNetworkView;
        PostToGui([show] { show(); });
    }
}

void ScanDialog2C::CopyRange()
{
    fromText_ = ip_->text().toStdString();
    toText_ = fromText_;
    ip_->setText(QString::fromStdString(fromText_));
    ipTo_->setText(QString::fromStdString(toText_));
}

void ScanDialog2C::CloseStep()
{
    engine_->StopScan();
    CloseScans();
    done(2);
}

void ScanDialog2C::HandOver()
{
    handedOver_ = true;
    // Posted: it runs once the dialog's loop has ended, and not at all when
    // the dialog (and with it the engine) is gone by then.
    ScanConnectEngine* engine = engine_.get();
    QPointer<ScanDialog2C> self(this);
    PostToGui([self, engine] {
        if (self)
            engine->CreateRealDevicesCB();
    });
}

void ScanDialog2C::AddAll()
{
    if (engine_->GetState() != ScanConnectEngine::WAITING)
        return;
    HandOver();
    LogAt(LOG_DEBUG, "ScanDialog2C::AddAll: <<<<<<<<< Connect Done in Thread");
    done(1);
}

void ScanDialog2C::AddSelected()
{
    const std::vector<DeviceInfo> found = engine_->Found();
    std::vector<bool> selected(found.size(), false);
    for (int r = 0; r < scanList_->rowCount(); ++r) {
        QTableWidgetItem* item = scanList_->item(r, 0);
        if (!item || scanList_->isRowHidden(r))
            continue;
        const int index = item->data(Qt::UserRole).toInt();
        if (index >= 0 && index < int(found.size()) && scanList_->selectionModel()->isRowSelected(r, QModelIndex()))
            selected[std::size_t(index)] = true;
    }
    const scandialog::Selection s = scandialog::SelectForAdd(found, selected);
    if (s.noneSelected) {
        Message("Scan Network", "No device was selected.");
        return;
    }
    if (s.keep.empty())
        return;
    std::vector<DeviceInfo> keep;
    for (int i : s.keep)
        keep.push_back(found[std::size_t(i)]);
    if (!engine_->SetFound(std::move(keep)))
        return;
    HandOver();
    done(1);
}

void ScanDialog2C::FillAdapters()
{
    FillAdapterTable(services_, *connectors_);
}
