#pragma once
// The fast "Scan Network" dialog: lists the local adapters, scans the devices
// that answered the UDP discovery when it can, and otherwise the /24 network
// of each selected adapter. The engine closes the dialog shortly after the
// scan and creates every device found. The log box shows the lines of the
// current opening only.

#include "discovery/ScanDialogRules.h"
#include "discovery/ui/CreateRealDevicesDialogC.h"
#include "discovery/ui/ScanDialogServices.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

class EasyScanC : public QDialog {
    Q_OBJECT
public:
    static constexpr int SELECT_COLUMN = 5;

    explicit EasyScanC(ScanDialogServices services, QWidget* parent = nullptr);
    ~EasyScanC() override;

    // Modal run; the dialog's end code.
    int Execute();
    // 0 with at least one adapter, -1 with none.
    int DetectConnectors();
    // The number of UDP-found devices not yet in the system.
    int FastScan();
    void OnConnect(bool afterScan);
    void QuickSCanCB();
    void ScanConnectors();
    void CloseDialog();
    void AddLog(const std::string& text);

    const std::vector<std::string>& Addresses() const { return addresses_; }
    ScanConnectEngine& Engine() { return *engine_; }
    ScanEngineWindows& Windows() { return *ui_; }

private:
    bool StartAutoscan(const std::vector<std::string>& ips);

    ScanDialogServices services_;
    std::unique_ptr<ScanEngineWindows> ui_;
    std::unique_ptr<ScanConnectEngine> engine_;
    std::vector<std::string> addresses_;
    std::vector<std::string> udpDevices_;

    QPushButton* close_;
    QPushButton* autoscan_;
    QProgressBar* progress_;
    QTableWidget* connectors_;
    QPlainTextEdit* log_;
    QCheckBox* fastscan_;
};
