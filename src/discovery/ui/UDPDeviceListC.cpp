#include "discovery/ui/UDPDeviceListC.h"

#include "discovery/IcmpHelper.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/SecretSettings.h"
#include "foundation/SharedRoutines.h"
#include "foundation/ui/HeadingWidths.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column widths of the device table once the window is opened, and the
// layouts that hide a column (full: "both"; Lite: "both" and "Lite").
struct DeviceColumn {
    int width;
    bool hiddenFull;
    bool hiddenLite;
};
const DeviceColumn kDeviceColumns[NetworkDeviceModel::ColumnCount] = {
    {30, false, false}, {100, false, false}, {60, false, false}, {120, false, false}, {60, false, false},
    {100, false, true}, {50, true, true},    {70, true, true},   {30, true, true},    {30, true, true},
    {30, false, true},  {50, false, false},  {60, false, false}, {50, false, false},  {130, false, false},
    {58, false, true},  {58, true, true}};

enum AdapterColumn {
    AcLine,
    AcIndex,
    AcAddress,
    AcMask,
    AcType,
    AcOctet1,
    AcSet,
    AcRange,
    AcHosts,
    AcScanRange,
    AcSelect,
    AcCount
};
const char* const kAdapterHeaders[AcCount] = {"#",   "Index", "Adaptor IP", "NetMask",    "Type",  " ",
                                              "Set", "Range", " ",          "Scan Range", "Select"};
const int kAdapterWidths[AcCount] = {40, 40, 100, 100, 150, 40, 45, 45, 40, 150, 60};
const bool kAdapterHiddenLite[AcCount] = {true, true, false, false, false, true, true, true, true, true, false};

QTableWidgetItem* TextItem(const std::string& text)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

UDPDeviceListC::UDPDeviceListC(Discovery& owner, NetworkViewSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window), owner_(owner), setup_(std::move(setup)), udp_(owner)
{
    LogAlways(UptimeLogPrefix() + "UDPDeviceListC::UDPDeviceListC");
    setObjectName("NetworkView");
    setWindowTitle("Network View");
    table_.SetMakerMacPrefix(!setup_.makerMacPrefix.empty() ? setup_.makerMacPrefix
                                                            : SecretSettings::Current()->MakerMacPrefix());
    table_.WhenValidityChecked = [this](int invalid) {
        // The Auto button's look follows the count only while the window is shown.
        if (!udp_.notifyEnabled.load())
            return;
        if (invalid > 0)
            HighlightAutoButton();
        else
            ResetAutoButton();
    };

    model_ = new NetworkDeviceModel(table_, this);
    devices_ = new QTableView(this);
    devices_->setObjectName("networkdevices");
    devices_->setModel(model_);
    devices_->setSelectionBehavior(QAbstractItemView::SelectRows);
    devices_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    devices_->verticalHeader()->hide();
    connect(devices_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == NetworkDeviceModel::ColSelect)
            model_->ToggleSelect(index.row());
        if (index.column() == NetworkDeviceModel::ColSignal) {
            const DeviceListRow* r = model_->RowAt(index.row());
            if (r && r->makerRow)
                OnNotifyClick(r->id);
        }
    });
    connect(devices_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (MayChangeIp() && index.column() != NetworkDeviceModel::ColSignal &&
            index.column() != NetworkDeviceModel::ColSelect)
            if (const int id = model_->RowIdAt(index.row()))
                emit ipChangeRequested(id);
    });

    connectors_ = new QTableWidget(0, AcCount, this);
    connectors_->setObjectName("connectors");
    connectors_->verticalHeader()->hide();
    QStringList headers;
    for (const char* h : kAdapterHeaders)
        headers << QString::fromLatin1(h);
    connectors_->setHorizontalHeaderLabels(headers);

    close_ = new QPushButton("Close", this);
    close_->setObjectName("close");
    autoIP_ = new QPushButton("Auto ", this);
    autoIP_->setObjectName("autoIP");
    autoIP_->setToolTip("Click to change Invalid IP automatically");
    expertIP_ = new QPushButton("Expert ", this);
    expertIP_->setObjectName("expertIP");
    all_ = new QPushButton("All", this);
    all_->setObjectName("all");
    none_ = new QPushButton("None", this);
    none_->setObjectName("none");
    includeNonZyr_ = new QCheckBox("Non-Corvanta Devices", this);
    includeNonZyr_->setObjectName("includeNonZyr");
    includeNonZyr_->setChecked(true);

    connect(close_, &QPushButton::clicked, this, &UDPDeviceListC::OnClose);
    connect(all_, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(none_, &QPushButton::clicked, this, [this] { SelectAll(false); });
    connect(autoIP_, &QPushButton::clicked, this, &UDPDeviceListC::autoIpRequested);
    connect(expertIP_, &QPushButton::clicked, this, &UDPDeviceListC::expertIpRequested);
    connect(includeNonZyr_, &QCheckBox::toggled, this, [this] { ApplyOtherMakersFilter(); });

    auto* adapters = new QGroupBox("Network Adaptors", this);
    (new QVBoxLayout(adapters))->addWidget(connectors_);
    auto group = [this](const char* title, std::initializer_list<QWidget*> widgets) {
        auto* box = new QGroupBox(title, this);
        auto* l = new QHBoxLayout(box);
        for (QWidget* w : widgets)
            l->addWidget(w);
        return box;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(group("Select Device", {all_, none_, includeNonZyr_}));
    buttons->addWidget(group("Group IP Change", {autoIP_, expertIP_}));
    buttons->addStretch(1);
    buttons->addWidget(group("Close Window", {close_}));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(adapters, 1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(devices_, 3);
    main->addLayout(bottom, 2);
    main->addLayout(buttons);

    PingerFactory pingers =
        setup_.pingers ? setup_.pingers : PingerFactory([] { return std::make_unique<IcmpHelper>(); });
    const std::weak_ptr<int> token = alive_;
    sweep_ = std::make_unique<NetworkSweep>(
        std::move(pingers), [this] { return table_.GetSweepPrefixes(); },
        [this, token](std::vector<NetworkDeviceRow> rows) {
            PostToGui([this, token, rows = std::move(rows)] {
                if (!token.expired())
                    WriteTable(rows);
            });
        },
        [this, token] {
            PostToGui([this, token] {
                if (!token.expired())
                    AgeRows();
            });
        },
        setup_.timing, setup_.parallelPings);
}

UDPDeviceListC::~UDPDeviceListC()
{
    // Posted rows and ageing that arrive from now on are dropped.
    // The discovery threads have ended by now (the owner stops them first).
    alive_.reset();
    sweep_.reset();
}

bool UDPDeviceListC::MayChangeIp() const
{
    return ipchange::MayChangeIp(setup_.manufacturerId, setup_.isManufacturerMode && setup_.isManufacturerMode());
}

void UDPDeviceListC::SetChangeStatus(int rowId, const std::string& text)
{
    if (table_.SetStatus(rowId, text))
        SyncDevices();
}

void UDPDeviceListC::RefreshRows()
{
    table_.RefreshRows();
    SyncDevices();
}

void UDPDeviceListC::Start(int port1, int port2)
{
    port1_ = port1;
    port2_ = port2;
    udp_.SetPorts(port1, port2);
    resize(WIDTH, HEIGHT);
    InitializeUDPDeviceListScan();
    // Set before the discovery threads start: the receive thread reads them.
    udp_.WhenPing = [this](PingListEntry e) { OnPing(std::move(e)); };
    udp_.WhenNotifyMac = [this](std::string mac) { OnNotifyMac(std::move(mac)); };
}

void UDPDeviceListC::InitializeUDPDeviceListScan()
{
    LogAlways(UptimeLogPrefix() + "UDPDeviceListC::InitializeUDPDeviceListScan");
    table_.RemoveRows(table_.RowIds());
    SyncDevices();
    // The adapters are read before the sweep starts, so its first pass
    // already covers the selected network.
    FillAdapterTable();
    sweep_->Start();
    LogAlways(UptimeLogPrefix() + "UDPDeviceListC::InitializeUDPDeviceListScan: Done");
}

void UDPDeviceListC::FillAdapterTable()
{
    table_.FillAdapterTable(setup_.adapterLines ? setup_.adapterLines() : NetworkDeviceTable::FillAdapters());
    const std::vector<AdapterListRow> rows = table_.Adapters();
    connectors_->setRowCount(0);
    connectors_->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const AdapterListRow& a = rows[static_cast<std::size_t>(i)];
        connectors_->setItem(i, AcLine, TextItem(std::to_string(a.line)));
        connectors_->setItem(i, AcIndex, TextItem(a.index));
        connectors_->setItem(i, AcAddress, TextItem(a.address));
        connectors_->setItem(i, AcMask, TextItem(a.mask));
        connectors_->setItem(i, AcType, TextItem(a.type));
        connectors_->setItem(i, AcOctet1, TextItem(a.octet1));
        connectors_->setItem(i, AcHosts, TextItem("1:255"));
        connectors_->setItem(i, AcScanRange, TextItem(a.scanRange));
        const int line = a.line;
        for (const auto& [column, editor, text] :
             {std::tuple{AcSet, a.setEditor, a.octet2}, std::tuple{AcRange, a.rangeEditor, a.octet3}}) {
            if (!editor) {
                connectors_->setItem(i, column, TextItem(text));
                continue;
            }
            auto* spin = new QSpinBox;
            spin->setRange(0, 255);
            spin->setValue(0);
            spin->setObjectName(QString("octet_%1_%2").arg(line).arg(column));
            const int col = column;
            connect(spin, &QSpinBox::valueChanged, this, [this, line, col](int v) { OnRangeEdited(line, col, v); });
            connectors_->setCellWidget(i, column, spin);
        }
        auto* select = new QCheckBox;
        select->setObjectName(QString("adapterSelect_%1").arg(line));
        select->setChecked(a.selected);
        connect(select, &QCheckBox::toggled, this, [this, line](bool on) { OnAdapterSelected(line, on); });
        connectors_->setCellWidget(i, AcSelect, select);
    }
    FitColumnsToContents(*connectors_, *connectors_->horizontalHeader());
}

void UDPDeviceListC::OnAdapterSelected(int line, bool on)
{
    table_.SetAdapterSelected(line, on);
    SyncDevices();
}

void UDPDeviceListC::OnRangeEdited(int line, int column, int value)
{
    if (!table_.OnScanRangeEdited(line, column == AcSet ? 6 : 7, value))
        return;
    const std::vector<AdapterListRow> rows = table_.Adapters();
    if (line >= 1 && static_cast<std::size_t>(line) <= rows.size())
        if (QTableWidgetItem* item = connectors_->item(line - 1, AcScanRange))
            item->setText(QString::fromStdString(rows[static_cast<std::size_t>(line - 1)].scanRange));
}

void UDPDeviceListC::ApplyColumnLayout()
{
    for (int c = 0; c < NetworkDeviceModel::ColumnCount; ++c) {
        devices_->setColumnWidth(c, kDeviceColumns[c].width);
        devices_->setColumnHidden(c, setup_.lite ? kDeviceColumns[c].hiddenLite : kDeviceColumns[c].hiddenFull);
    }
    for (int c = 0; c < AcCount; ++c) {
        connectors_->setColumnWidth(c, kAdapterWidths[c]);
        connectors_->setColumnHidden(c, setup_.lite && kAdapterHiddenLite[c]);
    }
    FitColumnsToContents(*devices_, *devices_->horizontalHeader());
    FitColumnsToContents(*connectors_, *connectors_->horizontalHeader());
}

void UDPDeviceListC::ShowNetworkView()
{
    ApplyColumnLayout();
    const bool mayChange = MayChangeIp();
    autoIP_->setVisible(mayChange);
    expertIP_->setVisible(mayChange);
    udp_.notifyEnabled = true;
    show();
    raise();
    // The Auto button's look as of now.
    table_.CheckIPValidity();
}

void UDPDeviceListC::OnClose()
{
    udp_.notifyEnabled = false;
    close();
}

void UDPDeviceListC::closeEvent(QCloseEvent* event)
{
    udp_.notifyEnabled = false;
    QWidget::closeEvent(event);
}

void UDPDeviceListC::EarlyClose(bool noWait)
{
    udp_.running = false;
    sweep_->EarlyClose(noWait);
}

void UDPDeviceListC::OnPing(PingListEntry entry)
{
    NetworkDeviceRow row;
    row.ip = entry.ip;
    row.type = entry.type;
    row.maker = NetworkDeviceTable::MAKER;
    row.mac = entry.key;
    row.port = entry.port;
    row.role = entry.role;
    row.slaveId = entry.followerId;
    {
        std::lock_guard<std::mutex> g(reportLock_);
        if (auto it = reportIndex_.find(row.mac); it != reportIndex_.end()) {
            reports_[it->second] = std::move(row);
        } else if (reports_.size() < NetworkDeviceTable::MAX_ROWS) {
            reportIndex_.emplace(row.mac, reports_.size());
            reports_.push_back(std::move(row));
        }
        // Beyond what the table can hold, a new key waits for the next round.
        if (reportsPosted_)
            return;
        reportsPosted_ = true;
    }
    const std::weak_ptr<int> token = alive_;
    PostToGui([this, token] {
        if (!token.expired())
            TakeReports();
    });
}

std::size_t UDPDeviceListC::PendingReports() const
{
    std::lock_guard<std::mutex> g(reportLock_);
    return reports_.size();
}

void UDPDeviceListC::TakeReports()
{
    std::vector<NetworkDeviceRow> rows;
    {
        std::lock_guard<std::mutex> g(reportLock_);
        rows.swap(reports_);
        reportIndex_.clear();
        reportsPosted_ = false;
    }
    if (table_.MT_WriteRows(rows))
        SyncDevices();
}

void UDPDeviceListC::OnNotifyMac(std::string)
{
    // A device's own notification needs nothing of the view.
}

void UDPDeviceListC::MT_WriteToTable(const NetworkDeviceRow& row)
{
    if (table_.MT_WriteToTable(row))
        SyncDevices();
}

void UDPDeviceListC::WriteTable(const std::vector<NetworkDeviceRow>& rows)
{
    table_.WriteTable(rows);
    SyncDevices();
}

void UDPDeviceListC::AgeRows()
{
    if (table_.AgeRows() > 0)
        SyncDevices();
    else
        model_->Sync(); // the Timeout column changed
}

void UDPDeviceListC::RemoveRowsOutsideSweep()
{
    table_.RemoveRowsOutsideSweep();
    SyncDevices();
}

void UDPDeviceListC::SelectAll(bool on)
{
    table_.SelectAll(on);
    model_->Sync();
}

void UDPDeviceListC::ApplyOtherMakersFilter()
{
    table_.SetIncludeOtherMakers(includeNonZyr_->isChecked());
    SyncDevices();
}

void UDPDeviceListC::SyncDevices()
{
    model_->Sync();
    for (int i = 0; i < model_->rowCount(); ++i)
        devices_->setRowHidden(i, model_->RowAt(i)->hidden);
    // A name or number longer than its column's width widens the column
    // rather than showing as "Name…". A hidden view is fitted when it shows:
    // the sweep refills the rows every few seconds, view or no view.
    if (isVisible())
        FitColumnsToContents(*devices_, *devices_->horizontalHeader());
}

void UDPDeviceListC::OnNotifyClick(int rowId)
{
    DeviceListRow r;
    if (!table_.GetRow(rowId, r))
        return;
    std::vector<int> ip;
    if (!ParseIP(r.ip, ip))
        return;
    owner_.SendNotify(r.mac, r.port);
}

void UDPDeviceListC::HighlightAutoButton()
{
    QPalette p = autoIP_->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::ButtonText, QColor(128, 0, 0));
    autoIP_->setPalette(p);
    QFont f = autoIP_->font();
    f.setBold(true);
    autoIP_->setFont(f);
    autoHighlighted_ = true;
}

void UDPDeviceListC::ResetAutoButton()
{
    // The standard look, readable on any style (white text is not).
    autoIP_->setPalette(QPalette());
    autoIP_->setFont(QFont());
    autoHighlighted_ = false;
}
