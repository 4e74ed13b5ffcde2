#pragma once
// "Update Firmware" of one device, and what the updater's firmware run takes
// from the main window. The window owns this part. The update of a device
// runs as a worker job of the window; any thread may ask whether one runs.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class AppPrompts;
class FwUpdatePrompts;
class Orvilla3;
struct FwUpdateJob;
struct FwUpdateTimings;
struct UpdaterFirmwareServices;

class MainFirmware {
public:
    MainFirmware(Orvilla3& main, AppPrompts& prompts);
    ~MainFirmware();
    MainFirmware(const MainFirmware&) = delete;
    MainFirmware& operator=(const MainFirmware&) = delete;

    // One device's update: its own end and result, so that updates of
    // several devices at once never end or report each other.
    struct FwSingleUpdate {
        int devId = 0;
        std::string address;
        int checks = 0;
        // The image hardware the user agreed to flash onto another module (-1: none).
        int confirmedHardware = -1;
        // Connected before the update took it over: brought back afterwards.
        bool wasConnected = false;
        std::atomic<bool> done{false};
        std::atomic<int> result{-1};
    };
    // The pauses of the supervision: the progress step and the device job's end.
    struct FwSinglePauses {
        std::chrono::milliseconds step{500};
        std::chrono::milliseconds end{1000};
    };

    // "Update Firmware" of a tile (GUI thread): refused while an update of
    // the same device runs.
    void UpdateSingleFirmware(int devId);
    void UpdateSingleFirmwareGuiThread(const FwUpdateJob& job, std::shared_ptr<FwSingleUpdate> update);
    // 0 installed, negative on failure. progress: the sequence's (code, total)
    // steps; confirmHardware: asked about a module of other hardware when the
    // checks leave the hardware unchecked (unset: such a module is refused).
    int UpdateFirmwareSingleThread(const std::string& address, const FwUpdateJob& job, int checks,
                                   std::function<void(int code, int total)> progress = {},
                                   std::function<bool(int deviceHardware, int imageHardware)> confirmHardware = {});
    bool IsFirmwareUpdateRunning(int devId) const;
    // What the updater's run over the marked devices takes from the window.
    UpdaterFirmwareServices FirmwareRunServices();

    // Seams: the file selector and message boxes of the update (null: Qt's),
    // the sequence's waits and port, the supervision's pauses.
    void SetFwUpdatePrompts(FwUpdatePrompts* p) { fwPrompts = p; }
    FwUpdatePrompts& FwPrompts();
    void SetFwUpdateTimings(const FwUpdateTimings& timings, int port);
    void SetFwSinglePauses(const FwSinglePauses& p) { fwSinglePauses = p; }
    // "Clear firmware on update" of the manufacturer settings: not stored, off at every start.
    bool& ClearFirmware() { return clearFirmware; }
    // Told each progress step of a device's update (supervising thread).
    void SetFwStepHook(std::function<void(int devId)> hook) { fwStepHook = std::move(hook); }

private:
    Orvilla3& main;
    AppPrompts& prompts;
    // The devices whose update runs (any thread, under the lock).
    mutable std::mutex fwUpdatesLock;
    std::set<int> fwUpdatesRunning;
    FwUpdatePrompts* fwPrompts = nullptr;
    std::shared_ptr<FwUpdatePrompts> ownFwPrompts;
    std::shared_ptr<FwUpdateTimings> fwTimings;
    int fwPort = 2000;
    FwSinglePauses fwSinglePauses;
    std::function<void(int devId)> fwStepHook;
    bool clearFirmware = false;
};
