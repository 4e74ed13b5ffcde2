#pragma once
// The progress window of device creation, "Scan Network": how many addresses
// were scanned, how many devices were found, how many answered badly and how
// many could not be reached, and a progress bar over the creations. It closes
// itself shortly after "done".

#include "discovery/ScanConnectEngine.h"

#include <QWidget>

class QLabel;
class QProgressBar;

class CreateRealDevicesDialogC : public QWidget {
    Q_OBJECT
public:
    static constexpr int CLOSE_DELAY_MS = 500;

    explicit CreateRealDevicesDialogC(QWidget* parent = nullptr);

    void SetCounts(const ScanEngineUi::Counts& c);
    // Progress 0 of n.
    void SetTotal(int n);
    // The information text; the progress one further.
    void Step(const QString& text);
    // Progress full and "done"; with close, the window closes itself.
    void Done(bool close);

private:
    QLabel* scanned_;
    QLabel* found_;
    QLabel* invalid_;
    QLabel* nodevices_;
    QLabel* info_;
    QProgressBar* progress_;
};

// The engine's GUI calls carried out on the windows: the progress window,
// the main window that takes no input while devices are created, the scan
// dialog (when one runs the scan) and the "Invalid IP" question.
class ScanEngineWindows : public ScanEngineUi {
public:
    explicit ScanEngineWindows(QWidget* mainWindow) : main_(mainWindow) {}
    ~ScanEngineWindows() override;

    void SetScanDialog(QWidget* dialog) { scanDialog_ = dialog; }
    // A scan dialog that keeps its way out usable while the scan runs takes
    // the scan's start and end here; without one the whole dialog is disabled.
    void SetScanInputSink(std::function<void(bool)> sink) { scanInput_ = std::move(sink); }
    void SetLogSink(std::function<void(const std::string&)> log) { log_ = std::move(log); }
    void SetProgressSink(std::function<void(int, int)> progress) { progress_ = std::move(progress); }
    void SetNetworkView(std::function<void()> show) { showNetworkView_ = std::move(show); }
    // Runs after CreateDone: the program's step once the scan's devices exist.
    void SetCreationEnded(std::function<void()> ended) { creationEnded_ = std::move(ended); }
    // Told true when the creations begin and false when they end (or these
    // windows go first): the main window may show the devices in batches.
    void SetCreatingSink(std::function<void(bool)> sink) { creating_ = std::move(sink); }
    CreateRealDevicesDialogC* Dialog() const { return dialog_; }

    void SetScanInput(bool on) override;
    void SetProgress(int pos, int total) override;
    void AddLog(const std::string& text) override;
    bool AskInvalidIp(const std::string& text) override;
    void ShowNetworkView() override;
    void CloseScanDialog() override;
    void SetMainInput(bool on) override;
    void OpenCreateDialog(const Counts& c) override;
    void CreateSetTotal(int n) override;
    void CreateStep(const std::string& text) override;
    void CreateDone(bool close) override;

private:
    QWidget* main_;
    QWidget* scanDialog_ = nullptr;
    CreateRealDevicesDialogC* dialog_ = nullptr;
    std::function<void(const std::string&)> log_;
    std::function<void(int, int)> progress_;
    std::function<void()> showNetworkView_;
    std::function<void()> creationEnded_;
    std::function<void(bool)> scanInput_;
    std::function<void(bool)> creating_;
    bool creatingTold_ = false;
    void TellCreating(bool on);
};
