#pragma once
// UDP discovery of the devices of the installation's manufacturer.
//
// This is the least the main window needs until discovery is built: the run
// flag that the discovery threads follow and the count of those threads,
// which the main window clears and waits for when it closes.

#include <atomic>
#include <mutex>

class DeviceSystem;

class Discovery {
public:
    explicit Discovery(DeviceSystem& system);
    Discovery(const Discovery&) = delete;
    Discovery& operator=(const Discovery&) = delete;
    virtual ~Discovery();

    // 1 while the UDP send and receive threads may run; each checks it in its
    // loop and ends when it is 0. (Also called runFlag.)
    std::atomic<int> udpRun{0};

    // Each UDP thread counts itself in when it starts and out when it ends,
    // both under one lock. (The count is also called workerCount.)
    void UdpThreadStarted();
    void UdpThreadEnded();
    int GetUdpThreadCount() const;

protected:
    DeviceSystem& system;

private:
    mutable std::mutex threadLock_;
    int udpThreadCount_ = 0;
};
