// "Update Firmware" of one device: the configuration chosen and checked, the
// device disconnected, and the update sequence run on its own connection by a
// worker job while the progress window steps; at the end the user learns
// whether it worked.
//
// Each update keeps its own end flag and result, so that several devices
// updated at once each report their own outcome, and a device already being
// updated is refused a second update.

#include "app/Orvilla3.h"
#include "devices/CDeviceHandler.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "library/FwUpdateBase.h"
#include "library/ui/QtFwPrompts.h"
#include "model/LibraryFolder.h"

#include <condition_variable>
#include <thread>

namespace {

constexpr const char* kAlreadyRunning = "A firmware update of this device is already running.";

} // namespace

FwUpdatePrompts& Orvilla3::FwPrompts()
{
    if (fwPrompts)
        return *fwPrompts;
    if (!ownFwPrompts)
        ownFwPrompts = std::make_shared<QtFwPrompts>(this);
    return *ownFwPrompts;
}

void Orvilla3::SetFwUpdateTimings(const FwUpdateTimings& timings, int port)
{
    fwTimings = std::make_shared<FwUpdateTimings>(timings);
    fwPort = port;
}

bool Orvilla3::IsFirmwareUpdateRunning(int devId) const
{
    std::lock_guard<std::mutex> g(fwUpdatesLock);
    return fwUpdatesRunning.count(devId) > 0;
}

void Orvilla3::UpdateSingleFirmware(int devId)
{
    if (IsFirmwareUpdateRunning(devId)) {
        FwPrompts().ShowMessage(kAlreadyRunning);
        return;
    }
    if (!System().FindDevice(devId))
        return;
    FwUpdateJob job;
    {
        // Only for loading: the configuration's own checks and messages.
        FwUpdateBase loader(transportPool);
        loader.Prompts = &FwPrompts();
        // The chooser names the device it updates and opens on the image
        // that the installation keeps for it, not wherever another device's
        // file was last chosen.
        const DeviceInfo& info = System().FindDevice(devId)->GetInfo();
        const std::string name = info.UserName.empty() ? info.DevName : info.UserName;
        loader.ChooserTitle = "Firmware config file for " + (name.empty() ? info.Con.GetIP() : name);
        const std::filesystem::path folder = programFolder / FirmwareFolderName;
        const FirmwareImage* image = libraryInfo.FindFirmware(GetDspTypeName(info.Type));
        if (!image)
            image = libraryInfo.FindFirmware(info.Name);
        loader.ChooserStart = (image ? folder / std::filesystem::path(image->CfgFile).filename() : folder).string();
        if (loader.LoadFirmwareConfig(job, "") != 0)
            return;
    }
    // The choice ran a local event loop, in which the device may have gone.
    CDeviceHandler* h = System().FindDevice(devId);
    if (!h)
        return;
    // The access level decides which checks the sequence makes; at the debug
    // level it makes none, so a hardware mismatch the device's record shows
    // is put to the user instead.
    const int checks = FwUpdateBase::ChecksForLevel(IsDebugMode(), IsManufacturerMode());
    // The sequence reads the module's identity itself; what the user agreed
    // to here is the hardware the record shows, and only that goes through.
    const bool otherHardware = h->GetInfo().HwVersion != job.FwVersion;
    if (IsDebugMode() && otherHardware && !prompts.AskYesNo(FwUpdateBase::HardwareQuestion))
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
    auto ignore = std::make_shared<IgnoreMouseScope>(*this);
    // A job the pool never runs still frees the device for a later update.
    struct Release {
        Orvilla3& main;
        int devId;
        ~Release()
        {
            std::lock_guard<std::mutex> g(main.fwUpdatesLock);
            main.fwUpdatesRunning.erase(devId);
        }
    };
    std::shared_ptr<Release> release(new Release{*this, devId});
    worker.Do([this, job, update, ignore, release] { UpdateSingleFirmwareGuiThread(job, update); });
}

void Orvilla3::UpdateSingleFirmwareGuiThread(const FwUpdateJob& job, std::shared_ptr<FwSingleUpdate> update)
{
    IgnoreMouseScope ignore(*this);
    PostToWindow([this] { ShowProgress(100, "StartFirmwareUpdate"); });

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
            PostToWindow([this] { StepProgress("Updating Firmware...."); });
            if (fwStepHook)
                fwStepHook(update->devId);
            end->cv.wait_for(l, fwSinglePauses.step, [&] { return update->done.load(); });
        }
        l.unlock();
        local.Finish();
    }
    LogAt(LOG_DEBUG, "Orvilla3::UpdateSingleFirmwareGuiThread: COWORK DONE ");
    const bool ok = update->result.load() == 0;
    PostToWindow([this, ok, update] {
        // The program, not the user, took the device off: it comes back by
        // itself once the module has restarted (or, after a failed update,
        // answers again), as any device that went away does.
        if (update->wasConnected)
            if (CDeviceHandler* h = System().FindDevice(update->devId))
                h->ReconnectWhenBack();
        CloseProgress();
        FwPrompts().ShowMessage(ok ? "Update Done" : "Error on Update");
    });
}

int Orvilla3::UpdateFirmwareSingleThread(const std::string& address, const FwUpdateJob& job, int checks,
                                         std::function<void(int code, int total)> progress,
                                         std::function<bool(int deviceHardware, int imageHardware)> confirmHardware)
{
    LogAt(LOG_DEBUG, "Orvilla3::UpdateFirmwareSingleThread: START IP=" + address);
    int result = -1;
    {
        FwUpdateBase fw(transportPool);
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
