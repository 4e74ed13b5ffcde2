#pragma once
// The flash loader of an emulated device: takes the firmware header values,
// erases the flash (both firmware pages only with the erase guard value of
// the secret settings), stores pages written to their (class, object) pairs
// and finishes on (2,5). Each of these writes is acknowledged after a
// configurable delay; a test can have the next writes to a pair answered with
// an error entry, not answered at all, or answered by dropping the link.
//
// Loader writes (classes 2, 3 and 4) are taken only after (10,9) = 1 switched
// the loader on, so the device's ordinary objects of those classes stay as
// they are outside an update. The image is reassembled from the pages with
// the bit order restored, for comparison with the file that was installed.

#include "dspemu/EmuDevice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dspemu {

// Error codes of the loader.
constexpr std::int32_t ERR_FW_NOT_ERASED = 20; // a page written before the erase
constexpr std::int32_t ERR_FW_GUARD = 21;      // an erase value that is neither 0 nor the guard value
constexpr std::int32_t ERR_FW_PAGE = 22;       // a page longer than 64 words

class FirmwareEmu {
public:
    enum class Fault { Error, Silence, DropLink };
    struct Delays {
        int headerMs = 0; // (2,4) .. (2,8)
        int eraseMs = 0;
        int pageMs = 0;
        int commitMs = 0;
    };

    // Installs itself as the device's write hook; defines the identity objects
    // (1,2), (1,12) and (1,13) when the device has none.
    explicit FirmwareEmu(EmuDevice& dev);
    ~FirmwareEmu();
    FirmwareEmu(const FirmwareEmu&) = delete;
    FirmwareEmu& operator=(const FirmwareEmu&) = delete;

    void SetDelays(const Delays& d);
    // The next count writes to (cls, obj) get the fault instead of an acknowledgement.
    void FailNext(int cls, int obj, int count, Fault fault, std::int32_t code = 9);
    // The same for the next count page writes, whichever page.
    void FailPages(int count, Fault fault, std::int32_t code = 9);

    // The installed image: every page in order with its bit order restored
    // (a page never written counts as 64 zero words).
    std::string Image() const;
    int EraseCount() const;
    bool ErasedBoth() const;
    int PageWrites() const;
    int Commits() const;
    // Header values of the last update.
    int Date() const;
    int Version() const;
    int Revision() const;
    std::string Name() const;
    // Waits (real time) until Commits() reaches n.
    bool WaitCommits(int n, int timeoutMs) const;

private:
    bool OnWrite(int cls, int obj, const std::uint8_t* data, int length);
    // Takes the lock's owner's answer decision for (cls, obj): true when a fault was applied.
    bool ApplyFault(int cls, int obj, bool isPage, int& delay, std::vector<std::uint8_t>& frame, bool& drop);
    // The answer leaves on the emulator's thread after delayMs, never before
    // an answer scheduled earlier.
    void Schedule(int delayMs, std::vector<std::uint8_t> frame, bool drop);

    struct Script {
        int count;
        Fault fault;
        std::int32_t code;
    };

    EmuDevice& dev_;
    EmuDevice::WriteHook previous_; // the hook that was set before the loader
    mutable std::mutex lock_;
    mutable std::condition_variable cv_;
    Delays delays_;
    std::map<std::pair<int, int>, Script> scripts_;
    Script pageScript_{0, Fault::Error, 0};
    bool loader_ = false;
    bool erased_ = false;
    bool erasedBoth_ = false;
    int erases_ = 0;
    int pageWrites_ = 0;
    int commits_ = 0;
    int date_ = 0, version_ = 0, revision_ = 0;
    bool versionSent_ = false;
    std::string name_;
    std::map<int, std::vector<std::uint32_t>> pages_;
    std::chrono::steady_clock::time_point lastDue_{};
    // Answers still due when the loader goes are not sent.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

} // namespace dspemu
