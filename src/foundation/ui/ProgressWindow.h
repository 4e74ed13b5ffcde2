#pragma once
// The progress window of a Qt window: a ProgressSink over a QProgressDialog.
// Hand ProgressReporter a weak pointer to it; reports from any thread then
// reach it in order on the GUI thread. Create and destroy on the GUI thread.
//
// While open it is application-modal: the user cannot start a second long
// operation while one runs, yet the windows keep painting.

#include "foundation/ProgressReporter.h"

#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>

class ProgressWindow : public ProgressSink {
public:
    // Told to the user who tries to close the window while its operation runs.
    static constexpr const char* kCannotStop =
        "This operation cannot be stopped while it runs: a device left in the middle of it may keep only part of "
        "its data. The window closes by itself when the operation has ended.";

    explicit ProgressWindow(QWidget* parent = nullptr);
    ~ProgressWindow() override;

    void Open() override;
    void Close() override;
    void SetText(const std::string& text) override;
    void SetTotal(int total) override;
    void SetPos(int pos) override;
    void Step() override;

    QProgressDialog* Dialog() const { return dialog_; }

private:
    class CloseRefusal;
    QPointer<QProgressDialog> dialog_;
    // Keeps the user's close box and Escape from only hiding the window
    // while the job goes on unseen.
    CloseRefusal* refusal_ = nullptr;
    // Positions go to the bar itself: a modal QProgressDialog's own setValue
    // runs the event loop, which would run later reports inside this one.
    QPointer<QProgressBar> bar_;
};
