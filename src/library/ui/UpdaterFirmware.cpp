// The updater's firmware run: the marked devices listed and confirmed on the
// GUI thread, the job on the main window's worker pool, and one device job per
// device on a private pool.

#include "library/ui/UpdaterFirmware.h"

#include "devices/CDeviceHandler.h"
#include "foundation/CoWork.h"
#include "foundation/FirmwareConfig.h"
#include "foundation/Log.h"
#include "foundation/ui/WindowMouseInput.h"
#include "library/FwUpdateBase.h"
#include "library/LibraryInfoC.h"
#include "library/ui/UpdaterC.h"
#include "system/DeviceSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace {

const QColor kWhite(255, 255, 255);
const QColor kFirmwareGreen(0, 255, 0);
const QColor kFirmwareRed(255, 0, 0);

// The loader's messages, shown on the GUI thread while the job waits.
class PostedLoaderPrompts : public FwUpdatePrompts {
public:
    explicit PostedLoaderPrompts(std::function<void(const std::string&)> show) : show_(std::move(show)) {}
    std::string ChooseConfigFile(const std::string&, const std::string&) override { return {}; }
    void ShowMessage(const std::string& text) override { show_(text); }

private:
    std::function<void(const std::string&)> show_;
};

} // namespace

// ---- The run's state ------------------------------------------------------------

UpdaterFirmwareRun::~UpdaterFirmwareRun()
{
    abandoned->store(true);
    guiSteps.Close();
    std::unique_lock<std::mutex> g(lock_);
    ended_.wait(g, [this] { return !running_; });
}

void UpdaterFirmwareRun::Started()
{
    std::lock_guard<std::mutex> g(lock_);
    running_ = true;
}

void UpdaterFirmwareRun::Ended()
{
    std::lock_guard<std::mutex> g(lock_);
    running_ = false;
    ended_.notify_all();
}

// ---- Mouse input while the run is active -------------------------------------

namespace {

// Drops the mouse input that goes to the updater's own widgets; the message
// boxes of the run are windows of their own and stay usable.
class IgnoreMouseFilter : public QObject {
public:
    explicit IgnoreMouseFilter(const QWidget* window) : window_(window) {}
    bool eventFilter(QObject* target, QEvent* e) override { return IsMouseInputToWindow(target, e, window_); }

private:
    const QWidget* window_;
};

} // namespace

void UpdaterC::SetFirmwareServices(UpdaterFirmwareServices services)
{
    firmware_.services = std::move(services);
}

void UpdaterC::IgnoreMouse(bool on)
{
    if (!OnGuiThread()) {
        QMetaObject::invokeMethod(
            this, [this, on] { IgnoreMouse(on); }, Qt::QueuedConnection);
        return;
    }
    if (on && !mouseFilter_) {
        mouseFilter_ = std::make_unique<IgnoreMouseFilter>(this);
        qApp->installEventFilter(mouseFilter_.get());
    } else if (!on && mouseFilter_) {
        qApp->removeEventFilter(mouseFilter_.get());
        mouseFilter_.reset();
    }
}

// ---- GUI-thread steps of the job ------------------------------------------------

int UpdaterC::FirmwareBox(const std::string& title, int icon, const std::string& text,
                          const std::vector<std::string>& buttons)
{
    const UpdaterFirmwareServices& s = firmware_.services;
    if (s.isClosing && s.isClosing())
        return -1;
    int chosen = -1;
    const bool answered = RunOnGuiAndWait(
        [&] {
            QMessageBox box(static_cast<QMessageBox::Icon>(icon), tr(title.c_str()), tr(text.c_str()),
                            QMessageBox::NoButton, this);
            std::vector<QPushButton*> added;
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                const bool yesNo = buttons[i] == "Yes" || buttons[i] == "No";
                const QMessageBox::ButtonRole role = i == 0 ? (yesNo ? QMessageBox::YesRole : QMessageBox::AcceptRole)
                                                            : (yesNo ? QMessageBox::NoRole : QMessageBox::RejectRole);
                added.push_back(box.addButton(tr(buttons[i].c_str()), role));
            }
            if (!added.empty())
                box.setDefaultButton(added.front());
            box.exec();
            for (std::size_t i = 0; i < added.size(); ++i)
                if (box.clickedButton() == added[i])
                    chosen = int(i);
        },
        &firmware_.guiSteps);
    return answered ? chosen : -1;
}

// ---- "Firmware" (GUI thread) -------------------------------------------------------

void UpdaterC::UpdateFirmware()
{
    if (IsRunActive()) {
        Status("The updater is busy: an update is running");
        return;
    }
    UpdaterFirmwareServices& s = firmware_.services;
    // Only the devices that an installed image would change take part: the
    // others keep their connection and their row says why they are left out.
    std::vector<int> devids;
    std::string listed;
    for (int id : MarkedDeviceIds()) {
        const CDeviceHandler* h = context_.system ? context_.system->FindDevice(id) : nullptr;
        if (!h || !h->IsRealDevice())
            continue;
        const DeviceInfo info = h->GetInfo();
        const LibraryInfoC::DeviceFirmware found =
            context_.libraries ? context_.libraries->FindDeviceFirmware(info) : LibraryInfoC::DeviceFirmware{};
        const FirmwareImage* image = found.image;
        if (!image) {
            LogAt(LOG_WARNING, "UpdaterC::UpdateFirmware: no firmware image for device " + std::to_string(id));
            SetState(id, "No Firmware", kFirmwareRed);
            continue;
        }
        int states[3] = {0, 0, 0};
        context_.libraries->CheckVersion(info, states[0], states[1], states[2]);
        if (states[2] == 1) {
            SetState(id, "Up to date", kFirmwareGreen);
            continue;
        }
        devids.push_back(id);
        listed += "\n" + info.UserName + " (" + info.Con.FormatIP() + "): " + info.Name + " V" +
                  std::to_string(info.HwVersion) + "." + std::to_string(info.SwVersion) + " -> " + found.key + " V" +
                  std::to_string(image->FwVersion) + "." + std::to_string(image->FwRevision);
    }
    LogAt(LOG_INFO, "UpdaterC::UpdateFirmware. Updating " + std::to_string(devids.size()));
    if (devids.empty()) {
        FirmwareBox("Firmware Update", QMessageBox::Warning,
                    "No device to update. Check if device is marked and Firmware is available for Update!", {"Ok"});
        return;
    }
    if (!s.worker || !s.updateDevice) {
        LogAt(LOG_WARNING, "UpdaterC::UpdateFirmware: no worker to run the update");
        return;
    }
    if (FirmwareBox("Firmware Update", QMessageBox::Information,
                    std::string(kFirmwareQuestion) + "\n\nThese devices get new firmware:" + listed,
                    {"Ok", "Cancel"}) != 0)
        return;
    if (!BeginRun()) {
        Status("The updater is busy: an update is running");
        return;
    }
    // Only now, after "Ok": a "Cancel" leaves every device as it was. The
    // update opens a connection of its own to each device.
    for (int id : devids)
        if (CDeviceHandler* h = context_.system->FindDevice(id); h && h->IsConnected())
            h->ChangeDeviceState(CDS_DISCONNECT, 0);
    firmware_.Started();
    IgnoreMouse(true);
    if (s.startPause.count() > 0) {
        QEventLoop pause;
        QTimer::singleShot(s.startPause, &pause, &QEventLoop::quit);
        pause.exec();
    }
    s.worker->Do([this, devids] { UpdateFirmwareWQ(devids); });
}

// ---- The job (worker pool) -----------------------------------------------------------

void UpdaterC::UpdateFirmwareWQ(std::vector<int> devids)
{
    UpdaterFirmwareServices& s = firmware_.services;
    const std::shared_ptr<std::atomic<bool>> abandoned = firmware_.abandoned;
    firmware_.FirmwareOk = false;
    {
        MyCoWork::CoWork pool(s.poolThreads);
        if (s.showProgress)
            s.showProgress("Updating Firmware");
        LogAt(LOG_DEBUG, "UpdaterC::UpdateFirmwareWQ: COWORK START ");
        // A device that gets no device job is not updated: the run cannot end "successful".
        bool notUpdated = false;
        bool queued = false;
        for (int devid : devids) {
            if (abandoned->load())
                break;
            // The handler is looked up and copied on the GUI thread, where devices come and go.
            std::optional<DeviceInfo> info;
            RunOnGuiAndWait(
                [&] {
                    if (const CDeviceHandler* h = context_.system ? context_.system->FindDevice(devid) : nullptr)
                        info = h->GetInfo();
                },
                &firmware_.guiSteps);
            if (!info) {
                LogAt(LOG_WARNING, "UpdaterC::UpdateFirmwareWQ: device gone " + std::to_string(devid));
                SetState(devid, "SKIPPED", kFirmwareRed);
                notUpdated = true;
                continue;
            }
            // Found as the list before the question found it: the image the
            // user was told about is the one installed.
            const FirmwareImage* image =
                context_.libraries ? context_.libraries->FindDeviceFirmware(*info).image : nullptr;
            if (!image) {
                LogAt(LOG_WARNING, "UpdaterC::UpdateFirmwareWQ: ActFirmware not found " + std::to_string(devid));
                SetState(devid, "No Firmware", kFirmwareRed);
                notUpdated = true;
                continue;
            }
            // The configuration as the start-up scan listed it, inside the
            // firmware folder; the loader confines the image it names there too.
            FwUpdateJob job;
            const std::string cfg = FirmwareConfig::PlainFileName(image->CfgFile);
            PostedLoaderPrompts prompts([this, &s](const std::string& text) {
                RunOnGuiAndWait(
                    [&] {
                        if (s.loaderMessage)
                            s.loaderMessage(text);
                    },
                    &firmware_.guiSteps);
            });
            const int loaded = cfg.empty() || cfg != image->CfgFile || !s.loadConfig || !s.firmwareFolder
                                   ? -3
                                   : s.loadConfig((s.firmwareFolder() / cfg).string(), job, &prompts);
            if (loaded != 0) {
                SetState(devid, "No Firmware", kFirmwareRed);
                notUpdated = true;
                continue;
            }
            if (info->Con.kind != ConnString::ETHERNET) {
                LogAlways("UpdaterC::UpdateFirmwareWQ: ERROR Interface");
                SetState(devid, "SKIPPED", kFirmwareRed);
                notUpdated = true;
                continue;
            }
            const std::string ip = info->Con.FormatIP();
            if (!queued) {
                queued = true;
                if (!notUpdated)
                    firmware_.FirmwareOk = true;
            }
            pool.Do([this, ip, job, devid] { UpdateFirmwareThread(ip, job, devid); });
        }
        if (notUpdated)
            firmware_.FirmwareOk = false;
        // Takes the device jobs no pool thread has started, then waits for all.
        pool.Finish();
        LogAt(LOG_DEBUG, "UpdaterC::UpdateFirmwareThread: COWORK DONE ");
    }
    if (s.closeProgress)
        s.closeProgress();
    LogAt(LOG_DEBUG, "UpdaterC::UpdateFirmwareThread: COWORK STOPPED ");
    IgnoreMouse(false);
    if (firmware_.FirmwareOk.load())
        FirmwareBox("successful Firmware Update", QMessageBox::Information,
                    "Firmware update Completed successfuly for one or more devices. Restart device!", {"Ok"});
    else
        FirmwareBox("Error Firmware Update", QMessageBox::Warning,
                    "Firmware update does not Completed successfuly for one or more devices. Restart device and try "
                    "again!",
                    {"Ok"});
    const bool exit =
        FirmwareBox("Exit Updater", QMessageBox::Question, "Do you want to Exit Updater?", {"Yes", "No"}) == 0;
    const bool shown = RunOnGuiAndWait(
        [this, exit] {
            EndRun();
            FillDevices();
            if (exit)
                done(FIRMWARE_DONE);
        },
        &firmware_.guiSteps);
    if (!shown)
        EndRun();
    firmware_.Ended();
}

// ---- One device (private pool, or the job's own thread) ----------------------------

void UpdaterC::UpdateFirmwareThread(std::string ip, FwUpdateJob job, int devid)
{
    UpdaterFirmwareServices& s = firmware_.services;
    LogAt(LOG_DEBUG, "UpdaterC::UpdateFirmwareThread: START IP=" + ip);
    const int checks =
        FwUpdateBase::ChecksForLevel(s.isDebugMode && s.isDebugMode(), s.isManufacturerMode && s.isManufacturerMode());
    SetState(devid, "updating...", kWhite);
    // Reached only where the checks leave the hardware unchecked (debug level).
    auto confirm = [this, &s](int, int) {
        bool yes = false;
        RunOnGuiAndWait([&] { yes = s.askYesNo && s.askYesNo(FwUpdateBase::HardwareQuestion); }, &firmware_.guiSteps);
        return yes;
    };
    const int result = s.updateDevice(
        ip, job, checks, [this, devid](int code, int total) { OnFirmwareProgress(code, total, devid); }, confirm);
    if (result == 0) {
        LogAt(LOG_INFO, "UpdaterC::UpdateFirmwareThread: Update DONE IP=" + ip);
        SetState(devid, "OK", kFirmwareGreen);
    } else {
        LogAt(LOG_WARNING, "UpdaterC::UpdateFirmwareThread: ERROR: Update Failed IP=" + ip);
        SetState(devid, "ERROR", kFirmwareRed);
        firmware_.FirmwareOk = false;
    }
}

void UpdaterC::OnFirmwareProgress(int code, int total, int devid)
{
    if (code >= 0)
        SetProgress(devid, code, total);
    else
        SetProgress(devid, -1, 0);
}
