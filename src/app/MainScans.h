#pragma once
// The two "Scan Network" dialogs of the main window, which owns this part:
// built once (by Init, or by the first "Scan Network") and kept for the
// window's life, because each carries the scan engine whose open links the
// devices it hands over take after the dialog's run has ended. GUI thread.

#include <memory>

class EasyScanC;
class Orvilla3;
class ScanDialog2C;
namespace scandialog {
class ScanRangeSettings;
}

class MainScans {
public:
    explicit MainScans(Orvilla3& main);
    ~MainScans();
    MainScans(const MainScans&) = delete;
    MainScans& operator=(const MainScans&) = delete;

    // Builds both dialogs from the window's scan services (once).
    void BuildScanDialogs();
    // The fast scan in the Lite layout, else the range scan.
    void ScanNetworkCB();
    // Ends the dialogs' jobs and closes their leftover scan links, before the
    // devices and the transport they use go.
    void Close();

private:
    Orvilla3& main;
    std::unique_ptr<ScanDialog2C> rangeScanDlg;
    std::unique_ptr<EasyScanC> fastScanDlg;
    // The range scan's addresses, kept in the user's settings.
    std::unique_ptr<scandialog::ScanRangeSettings> scanRange;
};
