#pragma once
// Sending side of the discovery protocol: one text, sent once from each local
// IPv4 address to the target (normally a broadcast address), each time from a
// fresh socket on an ephemeral port; devices answer on the discovery ports.
//
// Several threads send through one client (the discovery send thread and the
// users' commands): sends are serialised by the client's own lock.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class UDPBroadcastClient {
public:
    // dialect: 1 for '#', 2 for '*'.
    explicit UDPBroadcastClient(int dialect = 1);
    UDPBroadcastClient(const UDPBroadcastClient&) = delete;
    UDPBroadcastClient& operator=(const UDPBroadcastClient&) = delete;

    // Target host (name or dotted address) and port; a host that does not
    // resolve leaves the target at 255.255.255.255.
    void SetAddress(const std::string& host, int port);
    // Sends text once from every source address to the target. 0, or -1 when
    // the network guard refuses the target.
    int sendBroadcast(const std::string& text);

    // The local addresses a send goes out from (network order), each once, in
    // the order of the adapter table: 127.0.0.1 is never one of them, except
    // under the network guard, where it is the only one.
    static std::vector<std::uint32_t> GetSourceAddresses();

    int GetDialect() const { return dialect_; }
    // The target port; 0 before SetAddress.
    int GetPort() const { return port.load(); }
    std::string GetTargetText() const;

    std::atomic<int> port{0};

private:
    const int dialect_;
    mutable std::mutex sendLock_;
    sockaddr_in target_{};
};
