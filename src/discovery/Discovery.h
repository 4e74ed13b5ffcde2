#pragma once
// The main window's discovery: a send thread that asks both dialects for
// device reports every send period, and a receive thread that listens on both
// discovery ports, keeps the found-device table (one entry per device key,
// aged out 15 passes after the device's last report) and hands every datagram
// on to WhenUdpRequest. The same object sends the address-change and notify
// commands and queues "#NOTIFY_MAC" requests on the device system.
//
// Threads: only the receive thread changes the table, under its lock;
// GetPingList and GetPingEntry copy under the same lock on any thread. The
// device system is reached only through its thread-safe IsDeviceIp (the
// registry's address snapshot) and AddNotifyMac, never by walking the registry.
//
// Replies are accepted only when the key is exactly 12 hex digits, the type
// printable and short, and the sender inside a local adapter network; the
// table is capped, so a flood of forged keys cannot grow it without bound.

#include "discovery/UDPBroadcastClient.h"
#include "discovery/UDPServer.h"
#include "discovery/UdpProtocol.h"
#include "platform/StopSignal.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class DeviceSystem;

class Discovery {
public:
    static constexpr std::size_t MAX_PING_ENTRIES = 1024;
    static constexpr int ENTRY_TTL_MS = 15000;
    static constexpr int AGING_STEP_MS = 1000;

    Discovery();
    virtual ~Discovery();
    Discovery(const Discovery&) = delete;
    Discovery& operator=(const Discovery&) = delete;

    // --- set before Start ---------------------------------------------------
    // The registry asked about real devices' addresses and handed the notify
    // requests; may stay unset (then no device is "in the system").
    void SetDeviceSystem(DeviceSystem* system) { system_ = system; }
    // The installation's manufacturer id: the ports and the "#DEVINF2"/
    // "#DEVINF3" acceptance; the device system's (read by Start) when unset.
    void SetManufacturerId(int id)
    {
        manufacturerId_ = id;
        installationId_ = id < 0 ? 0 : id;
    }
    // Both discovery ports instead of the manufacturer id's (tests: free ports).
    void SetPorts(int port1, int port2);
    // The requests' target: 255.255.255.255, or 127.255.255.255 under the
    // network guard.
    void SetBroadcastTarget(const std::string& host) { target_ = host; }
    // Time scale of the threads (tests shrink it): the send period (3000) and
    // the aging period (1000); every pass still takes AGING_STEP_MS of ttl.
    void SetPeriods(int sendPeriodMs, int agingPeriodMs);
    // Called on the receive thread with every datagram, after the parser.
    std::function<void(UdpRequest)> WhenUdpRequest;

    // Sets udpRun and starts the receive thread, then the send thread;
    // nothing while they run.
    void Start();
    // Clears udpRun and waits for both threads (the destructor does too).
    void Stop();
    // Clears udpRun and wakes both threads at once, without waiting for them:
    // they sleep between datagrams and sends rather than look at the flag
    // many times a second.
    void RequestStop();

    // --- any thread -----------------------------------------------------------
    // Replaces out with the table's entries in table order; with onlyNew only
    // those whose ip is no real device's address.
    void GetPingList(std::vector<PingListEntry>& out, bool onlyNew) const;
    bool GetPingEntry(unsigned index, PingListEntry& out) const;
    std::size_t GetPingCount() const;
    // The commands, by the device's port: sent through each client whose port
    // it is, in that client's dialect; nothing before the targets are set.
    void SendChangeIP(const std::vector<int>& address, const std::string& key, int port);
    void SendNotify(const std::string& key, int port);

    int GetPort1() const { return udpPort1.load(); }
    int GetPort2() const { return udpPort2.load(); }
    bool ArePortsReady() const { return udpPortsReady.load(); }

    // --- the threads' bodies and the parser (public for the tests) -----------
    void UDPReceiveThread();
    void UDPSendThread();
    void ParseUdpRequest(const UdpRequest& req);
    void UpdatePingList(const PingListEntry& entry);
    // One aging pass: every entry loses AGING_STEP_MS, those at 0 or below go.
    void AgePingList();
    // Re-reads the local adapter networks that senders must lie in.
    void RefreshAdapterNetworks();

    // 1 while the threads may run (also called the run flag): each checks it
    // in its loop. The owner clears it and waits for udpThreadCount to reach 0.
    std::atomic<int> udpRun{0};
    // The running discovery threads (also called the worker count).
    std::atomic<int> udpThreadCount{0};
    void UdpThreadStarted() { ++udpThreadCount; }
    void UdpThreadEnded() { --udpThreadCount; }
    int GetUdpThreadCount() const { return udpThreadCount.load(); }
    UDPBroadcastClient udpClient1{1};
    UDPBroadcastClient udpClient2{2};
    std::atomic<int> udpPort1{3001};
    std::atomic<int> udpPort2{3001};
    std::atomic<bool> udpPortsReady{false};

    // The manufacturer id that "#DEVINF2"/"#DEVINF3" reports must carry (or 0),
    // and whether a sender (host order) lies inside a local adapter network:
    // the receive thread's other parsers apply the same acceptance.
    int InstallationId() const { return installationId_.load(); }
    bool IsFromLocalNetwork(std::uint32_t address) const;

private:
    void SendCommand(const std::string& text, int port);

    DeviceSystem* system_ = nullptr;
    int manufacturerId_ = -1;
    // Fixed when the threads start: the device system's setting belongs to
    // the GUI thread and is not read by the receive thread.
    std::atomic<int> installationId_{0};
    int fixedPort1_ = 0, fixedPort2_ = 0;
    std::string target_;
    int sendPeriodMs_ = 3000;
    int agingPeriodMs_ = 1000;

    mutable std::mutex pingListLock_;
    std::vector<PingListEntry> pingList_;
    // Position of each key in pingList_: a flood of reports costs a look-up
    // each, not a walk of the whole table.
    std::unordered_map<std::string, std::size_t> pingIndex_;

    mutable std::mutex networksLock_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> networks_; // (address, mask), host order

    std::thread receiveThread_, sendThread_;
    // Raised by RequestStop: ends the threads' waits at once.
    platform::StopSignal stop_;
};
