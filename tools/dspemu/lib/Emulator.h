#pragma once
// The emulator's server: one thread that listens for every emulated device,
// reads requests, answers them and applies the devices' faults on the way out.
//
// It has its own small poll loop over plain sockets on purpose: it must not
// share the program's transport, or a fault of the transport would be
// mirrored on both ends and go unnoticed. Devices listen on loopback
// addresses (127.0.0.0/8) only.

#include "dspemu/EmuDevice.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

private:
    friend class EmuDevice;
    struct Conn;
    struct Listener {
        int fd;
        EmuDevice* dev;
    };

    void Post(std::function<void()> action);
    void Wake();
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
    std::string error_;
    int wake_[2] = {-1, -1};
    bool running_ = false;
    std::thread thread_;
};

} // namespace dspemu
