#pragma once
// Progress reports that may come from any thread, and the guard that reports
// code running off the GUI thread.
//
// ProgressReporter offers the main window's five progress operations. On the
// GUI thread each acts at once on the sink; on any other thread it posts
// itself to the GUI thread (PostToGui), so reports arrive in the order they
// were made. A close made off the GUI thread takes effect about 500 ms after it
// reaches the GUI thread, after the reports posted before it, so the final
// state stays visible for a moment.
//
// The sink (the progress window) is held weakly: reports posted after it is
// gone are dropped.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

// Writes "CheckMainThread: ERROR not main Thread in Function=<name>" to the log
// when called off the GUI thread; does nothing else.
void CheckMainThread(std::string_view function);

// The progress window's primitive operations; called on the GUI thread only.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetTotal(int total) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void Step() = 0;
};

class ProgressReporter {
public:
    static constexpr int CLOSE_DELAY_MS = 500;

    explicit ProgressReporter(std::weak_ptr<ProgressSink> sink);

    // Position 0, the total, the text, window open.
    void ShowProgress(int total, const std::string& text) const;
    // ShowProgress with total 99, and the progress marked open.
    void ShowProgressPercent(const std::string& text) const;
    // The text when not empty, then position and total.
    void SetProgress(int pos, int total, const std::string& text) const;
    // The text when not empty, then one step.
    void StepProgress(const std::string& text) const;
    // Clears the open mark and closes the window.
    void CloseProgress() const;

    bool IsProgressOpen() const { return state_->open.load(); }

private:
    struct State {
        std::weak_ptr<ProgressSink> sink;
        std::atomic<bool> open{false};
    };
    std::shared_ptr<State> state_;
};
