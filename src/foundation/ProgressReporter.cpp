#include "foundation/ProgressReporter.h"

#include "foundation/GuiThread.h"
#include "foundation/Log.h"

#include <functional>

void CheckMainThread(std::string_view function)
{
    if (!IsGuiThread())
        LogAlways("CheckMainThread: ERROR not main Thread in Function=" + std::string(function));
}

namespace {

// Runs fn with the sink now (GUI thread) or posted (other threads).
template <class State> void OnGui(const std::shared_ptr<State>& state, std::function<void(ProgressSink&, State&)> fn)
{
    auto run = [state, fn = std::move(fn)] {
        if (auto sink = state->sink.lock())
            fn(*sink, *state);
    };
    if (IsGuiThread())
        run();
    else
        PostToGui(std::move(run));
}

} // namespace

ProgressReporter::ProgressReporter(std::weak_ptr<ProgressSink> sink) : state_(std::make_shared<State>())
{
    state_->sink = std::move(sink);
}

void ProgressReporter::ShowProgress(int total, const std::string& text) const
{
    OnGui<State>(state_, [total, text](ProgressSink& s, State&) {
        s.SetPos(0);
        s.SetTotal(total);
        s.SetText(text);
        s.Open();
    });
}

void ProgressReporter::ShowProgressPercent(const std::string& text) const
{
    OnGui<State>(state_, [text](ProgressSink& s, State& st) {
        s.SetPos(0);
        s.SetTotal(99);
        s.SetText(text);
        s.Open();
        st.open = true;
    });
}

void ProgressReporter::SetProgress(int pos, int total, const std::string& text) const
{
    OnGui<State>(state_, [pos, total, text](ProgressSink& s, State&) {
        if (!text.empty())
            s.SetText(text);
        s.SetPos(pos);
        s.SetTotal(total);
    });
}

void ProgressReporter::StepProgress(const std::string& text) const
{
    OnGui<State>(state_, [text](ProgressSink& s, State&) {
        if (!text.empty())
            s.SetText(text);
        s.Step();
    });
}

void ProgressReporter::CloseProgress() const
{
    auto close = [](ProgressSink& s, State& st) {
        st.open = false;
        s.Close();
    };
    if (IsGuiThread()) {
        OnGui<State>(state_, close);
        return;
    }
    // The worker does not wait: the delay runs as a time callback on the GUI
    // thread, queued behind the reports the worker posted before.
    auto state = state_;
    PostToGui([state, close] {
        SetTimeCallback(CLOSE_DELAY_MS, [state, close] {
            if (auto sink = state->sink.lock())
                close(*sink, *state);
        });
    });
}
