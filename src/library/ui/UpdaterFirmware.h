#pragma once
// What the updater's firmware run takes from the program around it, and the
// run's own state inside the updater.
//
// The run: "Firmware" lists the marked real devices, asks, closes their
// connections and queues one job on the main window's worker pool. That job
// loads each device's image (the installation's firmware table, its
// configuration confined to the firmware folder) and hands one device job per
// device to a private pool of ten threads; while it waits for them it takes
// queued device jobs itself, so at most eleven devices are programmed at once,
// each over a connection of its own. Rows change only on the GUI thread
// (posted), and every message box is shown there while the job waits for the
// answer.

#include "foundation/GuiThread.h"
#include "library/FwUpdateJob.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class FwUpdatePrompts;
namespace MyCoWork {
class CoWork;
}

struct UpdaterFirmwareServices {
    // The main window's worker pool, which runs the job.
    MyCoWork::CoWork* worker = nullptr;
    // Threads of the private pool that serves the devices.
    int poolThreads = 10;
    // The pause between the user's "Ok" and queueing the job (GUI thread).
    std::chrono::milliseconds startPause{1000};
    // The access level; any thread.
    std::function<bool()> isDebugMode;
    std::function<bool()> isManufacturerMode;
    // The folder of the installed images and their configurations.
    std::function<std::filesystem::path()> firmwareFolder;
    // Loads a configuration and its image into job (0 loaded; the loader's
    // results otherwise); its messages go to prompts. Any thread.
    std::function<int(const std::string& cfgPath, FwUpdateJob& job, FwUpdatePrompts* prompts)> loadConfig;
    // The program is closing: the run shows no more boxes. Any thread.
    std::function<bool()> isClosing;
    // The main progress window in percent mode with the text, and its end
    // (any thread: they post themselves).
    std::function<void(const std::string& text)> showProgress;
    std::function<void()> closeProgress;
    // One device's update over a connection of its own: address, job,
    // checks, the sequence's (code, total) progress and the question about
    // another hardware. 0 installed; runs on the calling thread.
    std::function<int(const std::string& address, const FwUpdateJob& job, int checks,
                      std::function<void(int code, int total)> progress,
                      std::function<bool(int deviceHardware, int imageHardware)> confirmHardware)>
        updateDevice;
    // Yes/No question with the text (GUI thread); true for Yes.
    std::function<bool(const std::string& text)> askYesNo;
    // The loader's messages ("binary - File not found", ...) (GUI thread).
    std::function<void(const std::string& text)> loaderMessage;
};

// The run inside the updater. Destroyed first of the updater's members: it
// abandons the questions the job still waits for and waits for the job's end,
// so no job outlives the window it reports to.
class UpdaterFirmwareRun {
public:
    UpdaterFirmwareRun() = default;
    ~UpdaterFirmwareRun();
    UpdaterFirmwareRun(const UpdaterFirmwareRun&) = delete;
    UpdaterFirmwareRun& operator=(const UpdaterFirmwareRun&) = delete;

    UpdaterFirmwareServices services;
    // Set once the first device job of a run is queued, cleared by any device
    // that is not updated; decides the final message.
    std::atomic<bool> FirmwareOk{false};
    // The job sees this and stops once the window goes.
    std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>>(false);
    // The owner of the steps the jobs hand to the GUI thread: the window's end
    // drops those not started, so no job waits on a window that is going.
    GuiStepOwner guiSteps;

    void Started();
    void Ended();

private:
    std::mutex lock_;
    std::condition_variable ended_;
    bool running_ = false;
};
