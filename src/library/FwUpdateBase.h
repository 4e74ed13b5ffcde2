#pragma once
// Installs a firmware image into one DSP module over the device protocol: the
// main program's firmware update (the updater's per-device jobs and the main
// window's firmware commands run one object per device on a worker thread).
//
// Sequence: the identity read and its checks, the header values, the image name
// (acknowledged), the erase (acknowledged, three attempts), the pages
// (each acknowledged, three attempts), the finish. Every wait is armed before
// its entry is sent and blocks on the link's answers or its deadline; a lost
// link ends the update at once instead of running into the time-outs; a write
// that the link cannot queue fails the update.

#include "devices/DeviceLink.h"
#include "foundation/IOCPPool.h"
#include "library/FwAckWait.h"
#include "library/FwUpdateJob.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

// The update's waits and pauses in milliseconds; tests scale them down.
struct FwUpdateTimings {
    int connectWait = 3000;
    int identityWait = 2000;
    int settle = 100;
    int nameAck = 1000;
    int eraseBoth = 7000;
    int eraseOne = 4000;
    int pageAck = 4000;
    int finishPause = 50;

    // Every wait and pause at percent of its length (at least 1 ms each).
    FwUpdateTimings Scaled(int percent) const
    {
        auto at = [percent](int ms) { return std::max(1, int(static_cast<long long>(ms) * percent / 100)); };
        return {at(connectWait), at(identityWait), at(settle),   at(nameAck),
                at(eraseBoth),   at(eraseOne),     at(pageAck), at(finishPause)};
    }
};

// What the update needs of the screen; the GUI implements it, tests replace it.
class FwUpdatePrompts {
public:
    virtual ~FwUpdatePrompts() = default;
    // The configuration file the user chose, starting at start (a folder, or
    // a file offered as the choice), under a title that says what is chosen;
    // empty when cancelled.
    virtual std::string ChooseConfigFile(const std::string& start, const std::string& title) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

class FwUpdateBase {
public:
    enum Checks { CHECK_HARDWARE = 1, CHECK_REVISION = 2 };
    static constexpr int PORT = 2000;
    static constexpr int ATTEMPTS = 3;

    // Over the transport, served by the caller's pool.
    explicit FwUpdateBase(IOCPPool& pool);
    // Over any link (tests).
    explicit FwUpdateBase(std::unique_ptr<DeviceLink> link);
    // Stops the link at once; a running update on another thread ends first.
    ~FwUpdateBase();
    FwUpdateBase(const FwUpdateBase&) = delete;
    FwUpdateBase& operator=(const FwUpdateBase&) = delete;

    // (kind, total): 1 one step of total, 0 complete, -1 ended (after success and failure).
    std::function<void(int kind, int total)> WhenProgress;
    // Erase both firmware pages (with the erase guard value).
    bool EraseBoth = false;
    FwUpdateTimings Timings;
    int Port = PORT;
    FwUpdatePrompts* Prompts = nullptr;
    // Where the chooser of an empty path starts (a folder, or the file it
    // offers) and its title; with no start, the folder last chosen in.
    std::string ChooserStart;
    std::string ChooserTitle = "Firmware config files";
    // The module's identity is always read. When the hardware check is not
    // asked for and the module's hardware version differs from the image's,
    // this decides (deviceHardware, imageHardware; any thread): true goes on.
    // Unset: such a module is refused, never flashed unasked.
    std::function<bool(int deviceHardware, int imageHardware)> ConfirmHardware;
    // The question put to the user about such a module, by every caller.
    static constexpr const char* HardwareQuestion =
        "The firmware is made for another hardware version than this device has. Update anyway?";

    // The checks a caller asks for by access level: none at the debug level,
    // the hardware version at the manufacturer level, both otherwise.
    static int ChecksForLevel(bool debugLevel, bool manufacturerLevel);

    // The refusal of a missing or empty image, naming the file looked for:
    // the image is looked for beside the configuration only, wherever it was
    // chosen from when the configuration was written.
    static std::string ImageNotFoundText(const std::string& lookedFor);

    // 0 loaded; -1 image checksum wrong; -2 image missing or empty; -3
    // configuration unreadable (or none chosen). An empty path asks Prompts.
    int LoadFirmwareConfig(FwUpdateJob& job, const std::string& configPath);
    // 0 installed; -1 any failure.
    int UpdateFirmware(const std::string& address, const FwUpdateJob& job, int checks);
    // 0 acknowledged; -1 after three failed attempts or a lost link.
    int ErasePage();
    // Words taken (1..64) when acknowledged; -1 the write cannot be queued or
    // the link is lost; -2 three attempts unacknowledged.
    int WritePage(int page, const int* words, int left);
    // The link's write result (0 queued).
    int WriteName(int cls, int obj, const char* text);

    // Ends the waits of a running update (from any thread).
    void Cancel() { wait_.Cancel(); }

    int DeviceErrorCount() const { return deviceErrors_.load(); }
    // The module identity read by the checks.
    int HardwareVersion();
    int SoftwareVersion();
    int DateWord();

    // The directory in which a configuration file was last chosen (process-wide).
    static std::string LastConfigDir();

private:
    void OnConChange(int change);
    void OnError(int cls, int obj, int code);
    void OnReadValue(int cls, int obj, const std::vector<int>& values);
    void OnWriteAck(int cls, int obj);
    void Progress(int kind, int total);
    int Fail(int total);
    // A write that must be queued; logs and returns false when it is not.
    bool Write(int cls, int obj, int value);

    std::unique_ptr<DeviceLink> link_;
    std::atomic<bool> connected_{false};
    std::atomic<int> deviceErrors_{0};
    // Identity and answer bits: written by the link, read by the update, under the wait's lock.
    int hwVersion_ = 0, swVersion_ = 0, dateWord_ = 0, answers_ = 0;
    std::string address_;
    FwAckWait wait_{true};
};
