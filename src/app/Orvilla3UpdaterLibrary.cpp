// What the updater's library run takes from the main window: its worker
// pool, its progress window, its message boxes and the pause of every
// handler's periodic reads.

#include "app/MainWindowHosts.h"
#include "app/Orvilla3.h"

#include "foundation/GuiThread.h"
#include "library/ui/UpdaterC.h"

#include <chrono>
#include <future>
#include <memory>

void Orvilla3::WireUpdaterLibraryRun(UpdaterC& u)
{
    UpdaterC::LibraryRunServices s;
    s.queueJob = [this](std::function<void()> job) { worker.Do(job); };
    // Reports from the run's job reach the progress window on the GUI thread.
    const ProgressReporter progress = handlerUi->Progress();
    s.showProgress = [progress](int total, const std::string& text) { progress.ShowProgress(total, text); };
    s.closeProgress = [progress] { progress.CloseProgress(); };
    s.message = [this](const std::string& title, const std::string& text, bool exclamation) {
        if (!GetGuiThreadService() || IsGuiThread()) {
            prompts.Message(title, text, exclamation);
            return;
        }
        // Boxes belong to the GUI thread; the run waits for the user, but
        // not past the end of the program.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> f = done->get_future();
        PostToGui([this, title, text, exclamation, done] {
            prompts.Message(title, text, exclamation);
            done->set_value();
        });
        while (f.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            if (g_AppClosing.load())
                return;
    };
    s.pauseLiveData = [this](bool on) { SetLiveDataPaused(on); };
    u.SetLibraryRunServices(std::move(s));
}
