#pragma once
// The range "Scan Network" dialog: identifies every address of a range, the
// UDP-found devices or a given list with its own scan-and-connect engine,
// lists the devices found, and hands all of them or the selected ones over
// to be created. Scans that are not handed over are closed when the run
// ends, before every new scan and with the dialog.

#include "discovery/ScanDialogRules.h"
#include "discovery/ui/CreateRealDevicesDialogC.h"
#include "discovery/ui/ScanDialogServices.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

class ScanDialog2C : public QDialog {
    Q_OBJECT
public:
    explicit ScanDialog2C(ScanDialogServices services, QWidget* parent = nullptr);
    ~ScanDialog2C() override;

    // Range texts kept through settings (loaded now, stored after each run).
    void SetSettings(scandialog::ScanRangeSettings* settings);

    // Modal runs; the result is the dialog's end code.
    int Execute();
    int Do(const std::vector<std::string>& ips);

    bool CheckRange();
    void StartRangeScan();
    void QuickSCanCB();
    void FastScan();
    // False while a scan or a creation runs.
    bool StartAutoscan(const std::vector<std::string>& ips);
    // False while the scan runs: the scans are then closed when it ends.
    bool CloseScans();
    void ReportInvalidIP();
    void NetworkView();
    void AddAll();
    void AddSelected();
    void FillAdapters();

    std::string FromText() const { return fromText_; }
    std::string ToText() const { return toText_; }
    const std::vector<std::string>& Addresses() const { return addresses_; }
    ScanConnectEngine& Engine() { return *engine_; }
    ScanEngineWindows& Windows();
    // Whether the "Network View" button has its highlight.
    bool NetworkViewHighlighted() const;

private:
    class EngineUi;
    void PrepareRun();
    void EndRun();
    void OnFound(int index, const DeviceInfo& info);
    void OnScanDone(int found);
    void CopyRange();
    void CloseStep();
    // The devices the engine holds are created on the GUI thread, once this
    // dialog has been left; the run counts as ended by an add.
    void HandOver();
    // While a scan runs only "Stop Scanning" (the scan button) and "Close"
    // take input: either ends the scan.
    void SetScanning(bool running);
    bool Message(const QString& title, const QString& text, bool question = false);

    ScanDialogServices services_;
    scandialog::ScanRangeSettings* settings_ = nullptr;
    std::unique_ptr<EngineUi> ui_;
    std::unique_ptr<ScanConnectEngine> engine_;
    std::vector<std::string> addresses_;
    std::vector<std::string> udpDevices_;
    std::string fromText_ = "192.168.1.0";
    std::string toText_ = "192.168.1.50";
    std::vector<int> fromOctets_, toOctets_;
    bool handedOver_ = false; // the run ended by an add
    bool closeAfterScan_ = false;

    QLineEdit* ip_;
    QLineEdit* ipTo_;
    QPushButton* copy_;
    QPushButton* scan_;
    QPushButton* udpScan_;
    QPushButton* udp_;
    QPushButton* addSelected_;
    QPushButton* addAll_;
    QPushButton* close_;
    QProgressBar* progress_;
    QTableWidget* connectors_;
    QTableWidget* scanList_;
    QLabel* newUpDevice_;
    QLabel* scannedDev_;
};
