#pragma once
// One emulated DSP device: its objects, how it answers the device protocol,
// what it received, and the faults a test has switched on.
//
// It answers as a device does: strictly in the order of the requests; a read
// of a known object with a value entry of the object's own type and all its
// elements; a read of class 0 (keep-alive and answer fences) or of an unknown
// object with an error entry carrying a 4-byte code; a write by storing the
// elements, answered only for the library store commands, which answer with an
// acknowledgement, an error or nothing as configured.

#include "dspemu/LibrarySlots.h"
#include "dspemu/ObjectStore.h"
#include "dspemu/Recorder.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace dspemu {

class Emulator;

// Error codes the emulated device answers with.
constexpr std::int32_t ERR_NO_OBJECT = 1; // class 0 and unknown objects
constexpr std::int32_t ERR_TOO_LARGE = 3; // an object that no frame can carry
constexpr std::int32_t ERR_STORE = 5;     // default refusal of a store command
constexpr std::int32_t ERR_NO_SLOT = 6;   // a store command naming a slot the device does not have

enum class StoreAnswer { Ack, Error, Silence };

// Error code of the reads a connection scenario answers with an error.
constexpr std::int32_t ERR_SCENARIO = 2;

// How the device treats a client, per device: refuse connections (nothing
// listens), serve a new connection only after a delay (the TCP handshake
// itself completes at once, as with a device whose firmware is still busy),
// answer chosen reads with an error, and hold the answers to the frame that
// reads one chosen object back (answers leave in order, so those behind it
// wait too).
struct ConnectionScenario {
    bool refuse = false;
    int acceptDelayMs = 0;
    std::vector<std::pair<int, int>> errorOn;
    int holdCls = -1;
    int holdObj = -1;
    int holdMs = 0;
};

struct Faults {
    std::vector<std::uint8_t> garbage; // written before every answer frame
    bool badChecksums = false;         // answer frames carry wrong checksums
    bool oneByteWrites = false;        // every byte is written on its own
    // Every answer entry in a frame of its own, all frames answering one
    // request frame in a single write.
    bool severalFramesPerWrite = false;
    int delayMs = 0;     // answers leave this long after their request arrived
    bool silent = false; // reads and records everything, answers nothing; TCP stays open
    // Answers (and what is sent unasked behind them) stay queued, their delays
    // running, until the faults are set without it: a test decides when a
    // held answer leaves instead of racing a delay.
    bool holdAnswers = false;
};

class EmuDevice {
public:
    EmuDevice(Emulator& owner, std::string address, int port);

    const std::string& Address() const { return address_; }
    int Port() const { return port_; }

    ObjectStore& Objects() { return objects_; }
    Recorder& Record() { return record_; }

    void SetFaults(const Faults& f);
    Faults GetFaults() const;
    // How the device answers the library store commands; delayMs holds the
    // answer (and, as the device answers in order, every later one) back.
    // Takes effect at once: refusal for the next connect, the accept delay
    // for connections accepted from then on, errors and holds for requests
    // not yet answered.
    void SetScenario(const ConnectionScenario& s);
    ConnectionScenario GetScenario() const;
    void SetStoreAnswer(StoreAnswer answer, std::int32_t errorCode = ERR_STORE, int delayMs = 0);
    // ---- One store answered otherwise
    // From now on the k-th store command (1: the next one) gets `answer`
    // (with errorCode and delayMs as above); every other store is
    // acknowledged. A device refusing (or dropping) one slot of a library in
    // the middle, or answering busy once. SetStoreAnswer ends it.
    void SetStoreAnswerAt(int k, StoreAnswer answer, std::int32_t errorCode = ERR_STORE, int delayMs = 0);
    // Store commands received since the last SetStoreAnswer or SetStoreAnswerAt.
    int StoreCount() const;
    // ---- end one store answered otherwise

    // Gives the device numbered preset and speaker libraries over its objects
    // (see LibrarySlots). Call before the first connection.
    LibrarySlots& EnableLibrary(LibraryLayout layout);
    LibrarySlots* Library();

    // Sees every write first (on the emulator's thread); a write it takes
    // (returns true) is neither stored nor answered by the device itself.
    using WriteHook = std::function<bool(int cls, int obj, const std::uint8_t* data, int length)>;
    void SetWriteHook(WriteHook hook);
    WriteHook GetWriteHook() const;

    // Actions on every open connection, carried out by the emulator's thread
    // in order with the answers already due.
    void Push(int cls, int obj); // the object's value, unasked
    // The values of these objects, unasked, packed into as few frames as fit.
    void PushMany(std::vector<std::pair<int, int>> keys);
    void SendEmptyEntry();       // an entry of class 0, object 0 without elements
    void SendRaw(std::vector<std::uint8_t> bytes);
    void ResetConnections(); // close with a reset
    void CloseConnections(); // orderly close
    // Runs action on the emulator's thread at the given time (actions due at
    // the same time in the order given): delayed answers need no thread of their own.
    void At(std::chrono::steady_clock::time_point when, std::function<void()> action);

    // Unasked traffic (the actions above that send) left out for a
    // connection whose client has not read what was already queued for it,
    // as a device with a full send buffer drops it: what waits for one
    // client stays bounded however fast values are pushed.
    std::uint64_t DroppedPushes() const { return droppedPushes_.load(); }

    int ConnectionCount() const { return connections_.load(); }
    int AcceptedCount() const { return accepted_.load(); }
    bool WaitForConnections(int n, int timeoutMs) const;

    // The device's answers to one received frame, as whole frames (checksums
    // correct; faults are applied on the way out).
    // holdMs, when given, gets how much longer than the other answers these
    // must wait (a delayed store answer).
    std::vector<std::vector<std::uint8_t>> Answer(const std::uint8_t* frame, int length, int connection,
                                                  int* holdMs = nullptr);

private:
    friend class Emulator;
    void SetPort(int port) { port_ = port; }
    void Queue(std::function<void()> action);
    bool ScenarioError(const ConnectionScenario& s, int cls, int obj) const;
    int ScenarioHold(const ConnectionScenario& s, int cls, int obj) const;

    Emulator& owner_;
    std::string address_;
    int port_;
    ObjectStore objects_;
    Recorder record_;
    mutable std::mutex lock_;
    Faults faults_;
    StoreAnswer storeAnswer_ = StoreAnswer::Ack;
    std::int32_t storeError_ = ERR_STORE;
    int storeDelayMs_ = 0;
    // The store answered otherwise (0: none) and the stores counted so far.
    int storeAnswerAt_ = 0;
    int storeCount_ = 0;
    struct StoreReply {
        StoreAnswer answer;
        std::int32_t error;
        int delayMs;
    };
    // Counts one received store command and tells how to answer it, by the
    // answers in force when its frame arrived (`asSet`, with `at`).
    StoreReply NextStoreReply(const StoreReply& asSet, int at);
    ConnectionScenario scenario_;
    std::unique_ptr<LibrarySlots> library_;
    WriteHook writeHook_;
    // Held while a write hook runs and while the hook is replaced: once
    // SetWriteHook returns, the hook it replaced runs no more (its owner may
    // be destroyed right after). Recursive: a hook may replace the hook.
    std::recursive_mutex hookRun_;
    std::uint64_t frames_ = 0;
    std::atomic<std::uint64_t> droppedPushes_{0};
    std::atomic<int> connections_{0};
    std::atomic<int> accepted_{0};

    // ---- Firmware update sessions -------------------------------------------
public:
    // Whether the device's flash loader is in an update: begun by the first
    // write the switched-on loader takes, ended by the finish, the switch off,
    // or the last link of the device closing. The emulator counts the
    // sessions of all its devices.
    void SetUpdateSession(bool on);
    bool InUpdateSession() const { return updateSession_.load(); }

private:
    std::atomic<bool> updateSession_{false};
};

} // namespace dspemu
