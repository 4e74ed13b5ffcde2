#pragma once
// The progress window of merging the system prepared offline onto the real
// devices. The merge itself belongs to the device system, which drives this
// window through MergeProgress: title, step texts, the bar and the "Close"
// button at the end. While the merge runs the window ignores the mouse and
// refuses to close; its owner ignores the mouse until the window is closed.
// GUI thread only.

#include "foundation/DeviceInfo.h"
#include "system/DeviceSystemServices.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

// What the window needs of the window that starts a merge.
class ReceiveConfigOwner {
public:
    virtual ~ReceiveConfigOwner() = default;
    // The window the merge window is owned by (its parent).
    virtual QWidget* Window() = 0;
    // Starts the stepped merge; without lists the job collects them itself.
    // False when a merge is running already.
    virtual bool StartMergeJob(std::optional<std::pair<std::vector<DeviceInfo>, std::vector<DeviceInfo>>> lists,
                               MergeProgress& progress) = 0;
    virtual bool IsMergerOpen() const = 0;
    virtual void MergerCloseIfOpen() = 0;
    virtual void TakeMouseAgain() = 0;
};

class ReceiveConfigC : public QDialog, public MergeProgress {
    Q_OBJECT
public:
    explicit ReceiveConfigC(QWidget* parent = nullptr);
    ~ReceiveConfigC() override;

    // "Send Config to Network": the job collects the real and virtual devices.
    // owner null keeps the one given before.
    void MergeSystem(ReceiveConfigOwner* owner);
    // The merge dialog's pairs: physical and virtual records, copied into the job.
    void MergeSystem(ReceiveConfigOwner* owner, const std::vector<DeviceInfo>& physical,
                     const std::vector<DeviceInfo>& virtuals);
    // Shows the text, counts one step and shows counter of total.
    void StepProgress(const std::string& text);
    // The close action (the "Close" button too).
    void CloseHandler();

    int GetStepTotal() const { return stepTotal; }
    int GetStepCounter() const { return stepCounter; }
    bool IsMouseIgnored() const { return mouseIgnored; }
    ReceiveConfigOwner* GetOwner() const { return owner; }
    bool IsStartPending() const { return startTimer.isActive(); }

    // MergeProgress
    void SetTitle(const std::string& text) override;
    void SetInfo(const std::string& text) override;
    void SetProgress(int pos, int total) override;
    void ShowClose(bool on) override;

    QLabel* title = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* info = nullptr;
    QPushButton* ok = nullptr;

protected:
    // The text field's text; the window grows to show it whole.
    void ShowInfo(const std::string& text);
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* target, QEvent* e) override;

private:
    void Start(std::optional<std::pair<std::vector<DeviceInfo>, std::vector<DeviceInfo>>> lists);
    void IgnoreMouse(bool on);

    ReceiveConfigOwner* owner = nullptr;
    int stepTotal = 1;
    int stepCounter = 0;
    bool mouseIgnored = false;
    // Set while the handler itself closes the window.
    bool closing = false;
    // Runs the merge job once the window is open.
    QTimer startTimer;
    std::optional<std::pair<std::vector<DeviceInfo>, std::vector<DeviceInfo>>> pending;
};
