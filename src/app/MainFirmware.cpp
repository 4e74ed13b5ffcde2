// "Update Firmware" of one device: the configuration chosen and checked, the
// device disconnected, and the update sequence run on its own connection by a
// worker job while the progress window steps; at the end the user learns
// whether it worked.
//
// Each update keeps its own end flag and result, so that several devices
// updated at once each report their own outcome, and a device already being
// updated is refused a second update.

#include "app/MainFirmware.h"
#include "app/MainInstalled.h"
#include "app/MainLibrary.h"
#include "app/Orvilla3.h"
#include "devices/CDeviceHandler.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "library/FwUpdateBase.h"
#include "library/ui/QtFwPrompts.h"
#include "library/ui/UpdaterC.h"
#include "model/LibraryFolder.h"

#include <condition_variable>
#include <thread>

namespace {

constexpr const char* kAlreadyRunning = "A firmware update of this device is already running.";

} // namespace

MainFirmware::MainFirmware(Orvilla3& main_, AppPrompts& prompts_) : main(main_), prompts(prompts_) {}

MainFirmware::~MainFirmware() = default;

FwUpdatePrompts& MainFirmware::FwPrompts()
{
    if (fwPrompts)
        return *fwPrompts;
    if (!ownFwPrompts)
        ownFwPrompts = std::make_shared<QtFwPrompts>(&main);
    return *ownFwPrompts;
}

void MainFirmware::SetFwUpdateTimings(const FwUpdateTimings& timings, int port)
{
    fwTimings = std::make_shared<FwUpdateTimings>(timings);
    fwPort = port;
}

bool MainFirmware::IsFirmwareUpdateRunning(int devId) const
{
    std::lock_guard<std::mutex> g(fwUpdatesLock);
    return fwUpdatesRunning.count(devId) > 0;
}

void MainFirmware::UpdateSingleFirmware(int devId)
{
    if (IsFirmwareUpdateRunning(devId)) {
        FwPrompts().ShowMessage(kAlreadyRunning);
        return;
    }
    if (!main.System().FindDevice(devId))
        return;
    FwUpdateJob job;
    {
        // Only for loading: the configuration's own checks and messages.
        FwUpdateBase loader(main.GetTransportPool());
        loader.Prompts = &FwPrompts();
        // The chooser names the device it updates and opens on the image
        // that the installation keeps for it, not wherever another device's
        // file was last chosen.
        const DeviceInfo& info = main.System().FindDevice(devId)->GetInfo();
        const std::string name = info.UserName.empty() ? info.DevName : info.UserName;
        loader.ChooserTitle = "Firmware config file for " + (name.empty() ? info.Con.GetIP() : name);
        const std::filesystem::path folder = main.GetProgramFolder() / FirmwareFolderName;
        const FirmwareImage* image =
            main.Library().GetLibraryInfo().FindFirmware(main.Installed().GetDspTypeName(info.Type));
        if (!image)
            image = main.Library().GetLibraryInfo().FindFirmware(info.Name);
        loader.ChooserStart = (image ? folder / std::filesystem::path(image->CfgFile).filename() : folder).string();
        if (loader.LoadFirmwareConfig(job, "") != 0)
            return;
    }
    // The choice ran a local event loop, in which the device may have gone.
    CDeviceHandler* h = main.System().FindDevice(devId);
    if (!h)
        return;
    // The access level decides which checks the sequence makes; at the debug
    // level it makes none, so a hardware mismatch the device's record shows
    // is put to the user instead.
    const int checks = FwUpdateBase::ChecksForLevel(Orvilla3::IsDebugMode(), Orvilla3::IsManufacturerMode());
    // The sequence reads the module's identity itself; what the user agreed
    // to here is the hardware the record shows, and only that goes through.
    const bool otherHardware = h->GetInfo().HwVersion != job.FwVersion;
    if (Orvilla3::IsDebugMode() && otherHardware && !prompts.AskYesNo(FwUpdateBase::HardwareQuestion))
        return;
    {
        std::lock_guard<std::mutex> g(fwUpdatesLock);
        // The choice of file ran a local event loop: a second start may have come meanwhile.
        if (!fwUpdatesRunning.insert(devId).second) {
            FwPrompts().ShowMessage(kAlreadyRunning);
            return;
        }
    }
    // The update opens a connection of its own to the device.
    const bool wasConnected = h->IsConnected();
    if (wasConnected)
        h->ChangeDeviceState(CDS_DISCONNECT, 0);
    auto update = std::make_shared<FwSingleUpdate>();
    update->devId = devId;
    update->wasConnected = wasConnected;
    update->address = h->GetInfo().Con.GetIP();
    update->checks = checks;
    update->confirmedHardware = otherHardware ? job.FwVersion : -1;
    auto ignore = std::make_shared<Orvilla3::IgnoreMouseScope>(main);
    // A job the pool never runs still frees the device for a later update.
    struct Release {
        MainFirmware& part;
        int devId;
        ~Release()
        {
            std::lock_guard<std::mutex> g(part.fwUpdatesLock);
            part.fwUpdatesRunning.erase(devId);
        }
    };
    std::shared_ptr<Release> release(new Release{*this, devId});
    main.GetWorker().Do([this, job, update, ignore, release] { UpdateSingleFirmwareGuiThread(job, update); });
}

void MainFirmware::UpdateSingleFirmwareGuiThread(const FwUpdateJob& job, std::shared_ptr<FwSingleUpdate> update)
{
    Orvilla3::IgnoreMouseScope ignore(main);
    main.PostToWindow([this] { main.ShowProgress(100, "StartFirmwareUpdate"); });

    struct End {
        std::mutex lock;
        std::condition_variable cv;
    };
    auto end = std::make_shared<End>();
    {
        MyCoWork::CoWork local;
        local.Do([this, job, update, end] {
            const int confirmed = update->confirmedHardware;
            const int result = UpdateFirmwareSingleThread(update->address, job, update->checks, {},
                                                          [confirmed](int, int image) { return image == confirmed; });
            update->result = result;
            g_FwUpdateResult = result;
            std::this_thread::sleep_for(fwSinglePauses.end);
            std::lock_guard<std::mutex> g(end->lock);
            update->done = true;
            end->cv.notify_all();
        });
        // Steps every pause until the device job has ended, also while the
        // sequence waits for its time-outs.
        std::unique_lock<std::mutex> l(end->lock);
        while (!update->done.load()) {
            main.PostToWindow([this] { main.StepProgress("Updating Firmware...."); });
            if (fwStepHook)
                fwStepHook(update->devId);
            end->cv.wait_for(l, fwSinglePauses.step, [&] { return update->done.load(); });
        }
        l.unlock();
        local.Finish();
    }
    LogAt(LOG_DEBUG, "Orvilla3::UpdateSingleFirmwareGuiThread: COWORK DONE ");
    const bool ok = update->result.load() == 0;
    main.PostToWindow([this, ok, update] {
        // The program, not the user, took the device off: it comes back by
        // itself once the module has restarted (or, after a failed update,
        // answers again), as any device that went away does.
        if (update->wasConnected)
            if (CDeviceHandler* h = main.System().FindDevice(update->devId))
                h->ReconnectWhenBack();
        main.CloseProgress();
        FwPrompts().ShowMessage(ok ? "Update Done" : "Error on Update");
    });
}

int MainFirmware::UpdateFirmwareSingleThread(const std::string& address, const FwUpdateJob& job, int checks,
                                             std::function<void(int code, int total)> progress,
                                             std::function<bool(int deviceHardware, int imageHardware)> confirmHardware)
{
    LogAt(LOG_DEBUG, "Orvilla3::UpdateFirmwareSingleThread: START IP=" + address);
    int result = -1;
    {
        FwUpdateBase fw(main.GetTransportPool());
        fw.EraseBoth = clearFirmware;
        if (fwTimings)
            fw.Timings = *fwTimings;
        fw.Port = fwPort;
        fw.WhenProgress = std::move(progress);
        fw.ConfirmHardware = std::move(confirmHardware);
        result = fw.UpdateFirmware(address, job, checks);
    }
    LogAt(LOG_DEBUG, "Orvilla3::UpdateFirmwareSingleThread: DONE IP=" + address);
    return result;
}

UpdaterFirmwareServices MainFirmware::FirmwareRunServices()
{
    UpdaterFirmwareServices s;
    s.worker = &main.GetWorker();
    s.isDebugMode = [] { return Orvilla3::IsDebugMode(); };
    s.isManufacturerMode = [] { return Orvilla3::IsManufacturerMode(); };
    s.firmwareFolder = [this] { return main.GetProgramFolder() / FirmwareFolderName; };
    s.loadConfig = [this](const std::string& path, FwUpdateJob& job, FwUpdatePrompts* p) {
        FwUpdateBase loader(main.GetTransportPool());
        loader.Prompts = p;
        return loader.LoadFirmwareConfig(job, path);
    };
    s.isClosing = [] { return g_AppClosing.load(); };
    s.showProgress = [this](const std::string& text) {
        main.PostToWindow([this, text] { main.ShowProgressPercent(text); });
    };
    s.closeProgress = [this] { main.PostToWindow([this] { main.CloseProgress(); }); };
    s.updateDevice = [this](const std::string& address, const FwUpdateJob& job, int checks,
                            std::function<void(int, int)> progress, std::function<bool(int, int)> confirm) {
        return UpdateFirmwareSingleThread(address, job, checks, std::move(progress), std::move(confirm));
    };
    s.askYesNo = [this](const std::string& text) { return prompts.AskYesNo(text); };
    s.loaderMessage = [this](const std::string& text) { FwPrompts().ShowMessage(text); };
    return s;
}
