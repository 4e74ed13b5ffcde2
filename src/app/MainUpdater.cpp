
#include "app/MainUpdater.h"
#include "app/MainFirmware.h"
#include "app/MainLibrary.h"
#include "app/MainRenamer.h"
#include "app/MainWindowHosts.h"
#include "app/Orvilla3.h"

#include "devices/CDeviceHandler.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "library/ui/UpdaterC.h"

namespace {
// The status line's colour for texts about windows and runs not offered.
constexpr std::uint32_t kNoticeColour = 0x0080FF;
} // namespace

MainUpdater::MainUpdater(Orvilla3& main_, AppPrompts& prompts_) : main(main_), prompts(prompts_) {}

MainUpdater::~MainUpdater() = default;

UpdaterC& MainUpdater::GetUpdater()
{
    if (!updater) {
        UpdaterContext c;
        c.system = &main.System();
        c.libraries = &main.Library().GetLibraryInfo();
        c.nameIsFree = [this](const std::string& name) { return main.Renamer().CheckDeviceName(name, 0); };
        c.information = [this](const std::string& text) { prompts.Information(text); };
        c.status = [this](const std::string& text) { main.SetStatus(text, 5000, kNoticeColour); };
        updater = std::make_unique<UpdaterC>(std::move(c), &main);
        updater->SetFirmwareServices(main.Firmware().FirmwareRunServices());
        WireUpdaterLibraryRun(*updater);
    }
    return *updater;
}

void MainUpdater::RunUpdater()
{
    GetUpdater().Execute();
}

// The devices the updater lists: planned devices hold no library or firmware
// of a device, so asking about them would point at an updater with nothing red.
std::vector<DeviceInfo> MainUpdater::UpdaterDeviceInfos() const
{
    std::vector<DeviceInfo> infos;
    for (int id : main.System().GetDeviceIds())
        if (const CDeviceHandler* h = main.System().FindDevice(id); h && h->IsRealDevice())
            infos.push_back(h->GetInfo());
    return infos;
}

bool MainUpdater::NeedsUpdate()
{
    return scandialog::NeedsUpdate(UpdaterDeviceInfos(), main.Library().GetLibraryInfo());
}

void MainUpdater::AskUpdate()
{
    const std::vector<DeviceInfo> infos = UpdaterDeviceInfos();
    ScanDialogServices services;
    services.message = [this](const QString& title, const QString& text, bool) {
        return prompts.AskChoice(title.toStdString(), text.toStdString(), "Update", "Cancel");
    };
    ::AskUpdate(services, &main, main.Settings().informUpdateRequired, infos, main.Library().GetLibraryInfo(),
                GetUpdater());
}

void MainUpdater::ScanCreationEnded()
{
    if (!main.Settings().informUpdateRequired && !main.Settings().informDevicesSameName)
        return;
    // After the progress window's "done", not inside the scan's own step.
    main.PostToWindow([this] { AskUpdate(); });
}

// The library run: the window's worker pool, its progress window, its
// message boxes and the pause of every handler's periodic reads.
void MainUpdater::WireUpdaterLibraryRun(UpdaterC& u)
{
    UpdaterC::LibraryRunServices s;
    s.queueJob = [this](std::function<void()> job) { main.GetWorker().Do(job); };
    // Reports from the run's job reach the progress window on the GUI thread.
    const ProgressReporter progress = main.GetHandlerUi().Progress();
    s.showProgress = [progress](int total, const std::string& text) { progress.ShowProgress(total, text); };
    s.closeProgress = [progress] { progress.CloseProgress(); };
    s.message = [this](const std::string& title, const std::string& text, bool exclamation) {
        // Boxes belong to the GUI thread; the run waits for the user.
        RunOnGuiAndWait([&] { prompts.Message(title, text, exclamation); }, &main.guiSteps);
    };
    s.pauseLiveData = [this](bool on) { main.System().SetLiveDataPaused(on); };
    u.SetLibraryRunServices(std::move(s));
}
