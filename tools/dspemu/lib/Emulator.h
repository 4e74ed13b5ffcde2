#pragma once
// The emulator's server: one thread that listens for every emulated device,
// reads requests, answers them and applies the devices' faults on the way out.
// It is event-driven (epoll): a wake-up costs only the sockets that are ready
// and the links with answers still due, so a thousand devices cost no more
// threads than one.
//
// It has its own small event loop over plain sockets on purpose: it must not
// share the program's transport, or a fault of the transport would be
// mirrored on both ends and go unnoticed. Devices listen on loopback
// addresses (127.0.0.0/8) only.

#include "dspemu/EmuDevice.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace dspemu {

class Emulator {
public:
    Emulator();
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Adds a device listening on address:port (port 0: a free port, see
    // EmuDevice::Port). The device starts with the built-in objects. nullptr
    // when the address is not a loopback address or cannot be bound; Error()
    // says why.
    EmuDevice* AddDevice(const std::string& address = "127.0.0.1", int port = 0);
    const std::vector<std::unique_ptr<EmuDevice>>& Devices() const { return devices_; }
    std::string Error() const;

    // Moves the device's TCP listener to address (a loopback address), on the
    // same port; connections already open stay. false when it cannot listen there.
    bool MoveListener(EmuDevice& dev, const std::string& address);

    // Starts the server thread; Stop closes every socket and ends it.
    bool Start();
    void Stop();

    // ---- Firmware update sessions -------------------------------------------
    // The devices in a firmware update now, and the most there were at once
    // since the start (or the last reset).
    int UpdateSessions() const { return updateSessions_.load(); }
    int PeakUpdateSessions() const { return peakUpdateSessions_.load(); }
    void ResetPeakUpdateSessions() { peakUpdateSessions_.store(updateSessions_.load()); }

private:
    friend class EmuDevice;
    struct Conn;
    struct Listener {
        int fd;
        EmuDevice* dev;
    };

    void Post(std::function<void()> action);
    // Runs action on the server thread at the given time; actions due at the
    // same time run in the order they were posted.
    void PostAt(std::chrono::steady_clock::time_point at, std::function<void()> action);
    void Wake();
    // Event registration of a socket: listeners by their index, links by address.
    void Watch(int fd, std::uint64_t tag, unsigned events, bool add);
    void Interest(Conn& c);
    void Serve(Conn& c, long long nowMs);
    int RunTimed(); // due timed actions; returns ms until the next one (-1: none)
    void Run();
    void Accept(Listener& l);
    void Read(Conn& c);
    void Release(Conn& c, long long nowMs);
    void Write(Conn& c);
    void Close(Conn& c, bool reset);
    void SendToAll(EmuDevice& dev, std::vector<std::uint8_t> bytes, bool isFrame);
    void CloseAll(EmuDevice& dev, bool reset);
    std::vector<std::uint8_t> Dress(EmuDevice& dev, std::vector<std::uint8_t> frame, const Faults& f);
    void Enqueue(Conn& c, std::vector<std::uint8_t> bytes, const Faults& f);
    // The device's connection scenario: stop or resume listening.
    void SetListening(EmuDevice& dev, bool on);
    static int ListenOn(const std::string& address, int port);

    std::vector<std::unique_ptr<EmuDevice>> devices_;
    std::vector<Listener> listeners_; // guarded by lock_ until the thread owns them
    std::vector<std::unique_ptr<Conn>> conns_;
    mutable std::mutex lock_;
    std::deque<std::function<void()>> actions_;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> timed_; // guarded by lock_
    // Server thread only: each device's open links, and the links with answers
    // not yet due or a connection not yet served.
    std::unordered_map<EmuDevice*, std::vector<Conn*>> byDevice_;
    std::vector<Conn*> waiting_;
    // ---- Firmware update sessions
    void CountUpdateSession(int delta);
    std::atomic<int> updateSessions_{0};
    std::atomic<int> peakUpdateSessions_{0};

    std::string error_;
    int epoll_ = -1;
    int wake_[2] = {-1, -1};
    bool running_ = false;
    std::thread thread_;
};

} // namespace dspemu
