#pragma once
// The progress window of the main window, which owns this part: its bar's
// position and total, and the cycling the window's timer steps while an
// operation of unknown length runs. GUI thread only; the window's progress
// functions post themselves here from other threads.

#include <memory>
#include <string>

class ProgressSink;
class ProgressWindow;
class QWidget;

class MainProgress {
public:
    // parent: the window the progress window is shown over.
    explicit MainProgress(QWidget& parent);
    ~MainProgress();
    MainProgress(const MainProgress&) = delete;
    MainProgress& operator=(const MainProgress&) = delete;

    void Show(int total, const std::string& text);
    // Shown for 99 steps the timer cycles through until Close.
    void ShowCycling(const std::string& text);
    void Step(const std::string& text);
    void Set(int pos, int total, const std::string& text);
    void Close();
    // The timer's step of a cycling bar.
    void Tick();
    // Built on first use: the handlers' reports draw here.
    ProgressSink& Target();
    ProgressWindow* GetProgressWindow() const { return window.get(); }
    int GetProgressPos() const { return pos; }
    bool IsProgressCycling() const { return cycling; }

private:
    ProgressWindow& Window();

    QWidget& parent;
    std::unique_ptr<ProgressWindow> window;
    // Set by ShowCycling, cleared by Show and Close.
    bool cycling = false;
    int pos = 0;
    int total = 0;
};
