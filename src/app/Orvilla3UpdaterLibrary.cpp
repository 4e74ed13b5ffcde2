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
        // Boxes belong to the GUI thread; the run waits for the user.
        RunOnGuiAndWait([&] { prompts.Message(title, text, exclamation); }, &guiSteps);
    };
    s.pauseLiveData = [this](bool on) { System().SetLiveDataPaused(on); };
    u.SetLibraryRunServices(std::move(s));
}
