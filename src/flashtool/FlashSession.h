#pragma once
// The flashing tool without its window: the link to one module, the module's
// identity as the window shows it, and the installation of a firmware image
// (header values, erase, pages, finish), paced by one acknowledgement wait.
//
// The window owns one session and hears from it through the When* callbacks,
// which run on the link's or the installation's threads: the window hands
// them to the GUI thread itself. The installation runs on a thread of its own
// and never blocks the GUI thread; destroying the session cancels it and
// waits for it to end.

#include "flashtool/CAspClass.h"
#include "foundation/FirmwareConfig.h"
#include "library/FwAckWait.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The installation's waits and pauses in milliseconds; tests scale them down.
struct FlashTimings {
    int afterLoader = 50; // after (10,9)
    int afterHeader = 1;  // after (2,6), (2,7), (2,8)
    int afterName = 10;   // after (2,4)
    int eraseBoth = 4000;
    int eraseOne = 6000;
    int pageAck = 100;
    int finishAck = 500;
};

// The job handed to the installation thread.
struct _FWUpdate {
    std::string image;
    std::string name;
    int fwVersion = 0;
    int fwRevision = 0;
};

// The module identity as the window's fields show it.
struct FlashIdentity {
    int kennung = -1;
    std::string version, date, serial, mode, name, oemUserName, oemDeviceName, libraryName;
};

class FlashSession : public CAspClass {
public:
    // Over the transport with a pool of its own.
    FlashSession();
    explicit FlashSession(std::unique_ptr<DeviceLink> link);
    ~FlashSession() override;

    FlashTimings Timings;
    // The configuration read last (the flashing tool's reader rules).
    FirmwareConfig Config{FirmwareConfig::READER_FLASHTOOL};

    // Link state changes: online true/false (link threads).
    std::function<void(bool online)> WhenOnline;
    // One identity field changed (link threads).
    std::function<void()> WhenIdentity;
    // The installation ended: 1 success, -1 failure (installation thread).
    std::function<void(int result)> WhenInstalled;

    // Sends the identity reads, in the window's order.
    void RequestDeviceInfo();

    // Connected and answered: the module answered (1,2) or (1,3).
    bool IsAnswered() const { return answered_.load(); }
    FlashIdentity Identity() const;

    // Checks the image against Config and starts the installation thread.
    // false with the message box text in *message when the image is missing,
    // empty or does not match, or an installation is running.
    bool InstallFirmware(const std::string& imagePath, int fwVersion, int fwRevision, bool eraseBoth,
                         std::string* message);
    bool IsInstalling() const { return installing_.load(); }
    // 0 while running, 1 success, -1 failure.
    int InstallResult() const { return result_.load(); }
    // Ends a running installation's waits and waits for its thread.
    void StopInstallation();

    // The installation itself (on the calling thread): 0 success, -1 failure.
    int UpdateFirmware(const _FWUpdate& job, bool eraseBoth);
    int ErasePage(bool eraseBoth);
    int WritePage(int page, const int* words, int count);
    void ArmAck(int cls, int obj) { ack_.Arm(cls, obj); }
    // 1 acknowledged, -1 error entry (or lost link), 0 time-out.
    int WaitAck(int timeoutMs);

    void OnMsg(int cls, int obj, const std::vector<int>& values) override;
    void OnError_CB(int cls, int obj, int code) override;
    void OnWriteOk(int cls, int obj) override;
    void OnConChange(int change) override;

    // The texts of the window's fields.
    static std::string FormatSerial(int v);
    static std::string FormatMode(int v);
    static std::string FormatVersion(int v);
    static std::string FormatDate(int v);
    static std::string NameFromWords(const std::vector<int>& words);
    // The identifier list: (key, text) in list order.
    static const std::vector<std::pair<int, std::string>>& Identifiers();

private:
    void Notify(const std::function<void()>& fn);
    // awaited: the entry's answer is waited for, so it leaves at once.
    bool Send(int cls, int obj, const std::vector<int>& values, bool awaited = false);

    std::atomic<bool> answered_{false};
    mutable std::mutex idLock_;
    FlashIdentity id_;
    FwAckWait ack_{false};
    std::atomic<bool> installing_{false};
    std::atomic<int> result_{0};
    std::thread thread_;
    std::mutex threadLock_;
};
