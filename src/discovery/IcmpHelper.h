#pragma once
// One host's echo, neighbour-table MAC and reverse name, without any shell
// command: an ICMP datagram ("ping") socket where the system allows one to
// unprivileged users, a raw ICMP socket otherwise, else no echo at all (Ping
// answers -1; the first such helper of the process logs why). The network
// guard applies: under it, nothing is pinged or looked up outside 127.0.0.0/8,
// and Ping answers REFUSED for such a host. The wait for the echo ends early,
// with STOPPED, when the caller's stop signal is raised.
//
// A helper belongs to the one job that built it.

#include "discovery/Pinger.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IcmpHelper : public Pinger {
public:
    static constexpr int TIMEOUT_MS = 1000;
    static constexpr std::uint32_t REPLY_SIZE = 60;
    static constexpr std::size_t DATA_SIZE = 32;

    IcmpHelper();
    ~IcmpHelper() override;
    IcmpHelper(const IcmpHelper&) = delete;
    IcmpHelper& operator=(const IcmpHelper&) = delete;

    using Pinger::Ping;
    int Ping(const std::string& host, const platform::StopSignal& stop) override;
    std::string GetMac(const std::string& ip) override;
    std::string GetHostName(const std::string& ip) override;

    // True when an echo can be sent at all (a datagram or raw socket opened).
    bool CanPing() const { return icmpHandle >= 0; }
    bool IsRaw() const { return raw_; }

    // The MAC of ip in the text of /proc/net/arp: twelve upper-case hex
    // digits, empty when the table has no complete entry for it.
    static std::string MacFromArpTable(std::string_view table, std::string_view ip);

    int icmpHandle = -1;
    std::vector<std::uint8_t> replyBuffer;
    std::uint32_t replySize = 0;

private:
    bool raw_ = false;
    std::uint16_t sequence_ = 0;
    // When the last echo came back: the neighbour table read after it lists the host.
    std::chrono::steady_clock::time_point answeredAt_{};
};
