#pragma once
// The version window with two uses: the progress window while the installed
// files load at start-up (no close box, a meter, a progress bar and the text
// of each step), and afterwards the about box with version and manufacturer.
//
// Threads: built and shown on the GUI thread; SetProgressText may be called
// from any thread and posts its updates to the GUI thread.

#include "platform/StopSignal.h"

#include <QDialog>
#include <QImage>

#include <atomic>
#include <string>

class AnalogMeter;
class QLabel;
class QProgressBar;
class QPushButton;

class VersionDlgC : public QDialog {
    Q_OBJECT
public:
    explicit VersionDlgC(QWidget* parent = nullptr);
    ~VersionDlgC() override;

    // The about picture (when not empty), the title, the version line in
    // grey and the hidden manufacturer line.
    void Fill(const QImage& image);
    // start: the progress window (mouse ignored, not closable, meter shown,
    // no close box, opened); stop: the reverse, and closed.
    void StartStop(bool start);
    // Any thread: pauses the caller, then the bar, the meter and the step text
    // are set on the GUI thread.
    void SetProgressText(const std::string& text, int step, int total);
    // The about box, modal: 1 for "OK", 2 for the close box.
    int ShowAbout();
    // Closes only while closing is allowed.
    void Close();

    bool IsClosable() const { return closable.load(); }
    // The pause of SetProgressText before it shows a step (200 ms).
    static void SetStepPauseMs(int ms);
    // Any thread: the program is closing, nobody reads the steps any more:
    // a pause in progress ends now and no later step pauses.
    void EndPauses() { pausesEnded.Raise(); }

    QLabel* logo = nullptr;
    QLabel* appname = nullptr;
    QLabel* version = nullptr;
    QLabel* info = nullptr;
    QLabel* manufac = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* ok = nullptr;
    QLabel* background = nullptr;
    AnalogMeter* meter = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void SetTitle();
    std::atomic<bool> closable{true};
    platform::StopSignal pausesEnded;
    // Set when the dialog ends by its close box rather than by "OK".
    bool closedByBox = false;
};
