#pragma once
// The network view's side of discovery. It reads every datagram that the
// main window's receive thread gets (through the discovery's WhenUdpRequest,
// so it needs no socket of its own), hands the device reports and the
// devices' own notify requests to the view, and sends the address-change
// command through two clients of its own, one per dialect.
//
// Threads: ParseRequest, WhenPing and WhenNotifyMac run on the receive thread;
// the view's callbacks post their work to the GUI thread. notifyEnabled is
// written by the GUI thread and read once per message. ChangeIP may run on
// several threads at once; each client serialises its own sends.
//
// The object must outlive the receive thread: its owner stops the discovery
// threads before destroying it (the destructor also unhooks the parser).

#include "discovery/Discovery.h"
#include "discovery/IpChange.h"
#include "discovery/UDPBroadcastClient.h"
#include "discovery/UdpProtocol.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class UDPThreadClass {
public:
    static constexpr int PING_TTL = 10000;
    static constexpr int DEFAULT_PORT = 3001;

    explicit UDPThreadClass(Discovery& owner);
    ~UDPThreadClass();
    UDPThreadClass(const UDPThreadClass&) = delete;
    UDPThreadClass& operator=(const UDPThreadClass&) = delete;

    // Both ports; the clients target them on the broadcast address. Returns 0.
    int SetPorts(int first, int second);
    // The clients' target: 255.255.255.255, or 127.255.255.255 under the
    // network guard (which refuses the other).
    void SetBroadcastTarget(const std::string& host);
    void ParseRequest(UdpRequest req);
    void FirePing(PingListEntry entry);
    // "*CHANGEIP=a.b.c.d:key" on every client whose port is port, in its dialect.
    void ChangeIP(const std::vector<int>& address, const std::string& key, int port);

    // Set once by the view before the receive thread delivers anything.
    std::function<void(PingListEntry)> WhenPing;
    std::function<void(std::string)> WhenNotifyMac;

    Discovery* owner;
    std::atomic<bool> notifyEnabled{false};
    UDPBroadcastClient client1{1};
    UDPBroadcastClient client2{2};
    std::atomic<bool> running{false};
    std::atomic<int> port1{DEFAULT_PORT};
    std::atomic<int> port2{DEFAULT_PORT};
    // Every accepted device report confirms the address changes awaiting it.
    ipchange::Confirmations confirmations;

private:
    std::string Target() const;

    mutable std::mutex targetLock_;
    std::string target_;
};
