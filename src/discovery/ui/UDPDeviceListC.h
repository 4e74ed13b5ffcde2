#pragma once
// The "Network View" window: every device that answers on the local networks
// (the maker's, from the discovery replies, and other makers' hosts, from the
// ping sweep) and the PC's own adapters, which choose the swept networks and
// judge each device's address. It lives as long as the main window, hidden
// until opened, and keeps its table up to date while hidden.
//
// Threads: the discovery's receive thread reaches OnPing through the view's
// UDP class and only leaves a copy of the row for the GUI thread: one row per
// device key (the latest), at most as many as the table holds, and one
// posted step for all of them, so a flood of replies costs bounded memory
// however slowly the GUI thread takes them. The sweep runs on its own job
// and pool threads and posts its results and the ageing. Every table and
// widget change happens on the GUI thread. Posted work that arrives after the
// window has gone is dropped (a weak token).
//
// The address changes (double-click, "Auto ", "Expert ") are not built into
// the window: it emits the requests, and their dialogs connect to them.

#include "discovery/Discovery.h"
#include "discovery/NetworkDeviceTable.h"
#include "discovery/NetworkSweep.h"
#include "discovery/UDPThreadClass.h"
#include "discovery/ui/NetworkDeviceModel.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class QCheckBox;
class QPushButton;
class QTableView;
class QTableWidget;

// What the window takes from its installation and what tests replace.
struct NetworkViewSetup {
    // One pinger per address job; the system's ICMP helper when empty.
    PingerFactory pingers;
    // The local adapter lines; the system's table when empty.
    std::function<std::vector<std::string>()> adapterLines;
    SweepTiming timing;
    int parallelPings = NetworkSweep::DEFAULT_PARALLEL;
    // The user's Lite setting: fewer columns.
    bool lite = false;
    int manufacturerId = 0;
    std::function<bool()> isManufacturerMode;
    // The maker's MAC prefix; the installation setting when empty.
    std::string makerMacPrefix;
};

class UDPDeviceListC : public QWidget {
    Q_OBJECT
public:
    static constexpr int WIDTH = 936;
    static constexpr int HEIGHT = 560;

    explicit UDPDeviceListC(Discovery& owner, NetworkViewSetup setup = {}, QWidget* parent = nullptr);
    ~UDPDeviceListC() override;

    // The ports that the main window hands over; starts the sweep and the
    // flow of discovery replies into the table.
    void Start(int port1, int port2);
    // Lays the columns out, shows or hides the IP change buttons, and opens
    // the window without making it modal.
    void ShowNetworkView();
    void OnClose();
    void EarlyClose(bool noWait);

    // Receive thread: leaves the row for the GUI thread (see above).
    void OnPing(PingListEntry entry);
    // Rows left by OnPing that the GUI thread has not taken yet.
    std::size_t PendingReports() const;
    void OnNotifyMac(std::string mac);
    // GUI thread.
    void MT_WriteToTable(const NetworkDeviceRow& row);
    void WriteTable(const std::vector<NetworkDeviceRow>& rows);
    void AgeRows();
    void SelectAll(bool on);
    void ApplyOtherMakersFilter();
    void OnNotifyClick(int rowId);
    void RemoveRowsOutsideSweep();
    void HighlightAutoButton();
    void ResetAutoButton();
    bool IsAutoHighlighted() const { return autoHighlighted_; }

    // The address changes' results: a row's "IP Change Status", and the
    // colours and validity checked again with the new addresses.
    void SetChangeStatus(int rowId, const std::string& text);
    void RefreshRows();
    // Double-click, "Auto " and "Expert " are offered (manufacturer id and level).
    bool MayChangeIp() const;

    int IsIPListed(const std::string& ip) const { return table_.IsIPListed(ip); }
    int GetIPMakerKind(const std::string& ip) const { return table_.GetIPMakerKind(ip); }
    int InvalidIpCount() const { return table_.InvalidIpCount(); }

    NetworkDeviceTable& Table() { return table_; }
    NetworkDeviceModel& Model() { return *model_; }
    UDPThreadClass& Udp() { return udp_; }
    NetworkSweep& Sweep() { return *sweep_; }
    QTableView* DeviceTable() const { return devices_; }
    QTableWidget* AdapterTable() const { return connectors_; }
    int Port1() const { return port1_; }
    int Port2() const { return port2_; }

signals:
    // A double-click on a device row (single IP change).
    void ipChangeRequested(int rowId);
    void autoIpRequested();
    void expertIpRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void InitializeUDPDeviceListScan();
    void FillAdapterTable();
    void SyncDevices();
    void ApplyColumnLayout();
    void OnAdapterSelected(int line, bool on);
    void OnRangeEdited(int line, int column, int value);
    // GUI thread: every row OnPing left, into the table.
    void TakeReports();

    Discovery& owner_;
    NetworkViewSetup setup_;
    NetworkDeviceTable table_;
    UDPThreadClass udp_;
    NetworkDeviceModel* model_ = nullptr;
    std::unique_ptr<NetworkSweep> sweep_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    mutable std::mutex reportLock_;
    std::vector<NetworkDeviceRow> reports_;
    std::unordered_map<std::string, std::size_t> reportIndex_; // by device key
    bool reportsPosted_ = false;
    int port1_ = UDPThreadClass::DEFAULT_PORT;
    int port2_ = UDPThreadClass::DEFAULT_PORT;
    bool autoHighlighted_ = false;

    QTableView* devices_ = nullptr;
    QTableWidget* connectors_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* autoIP_ = nullptr;
    QPushButton* expertIP_ = nullptr;
    QPushButton* all_ = nullptr;
    QPushButton* none_ = nullptr;
    QCheckBox* includeNonZyr_ = nullptr;
};
