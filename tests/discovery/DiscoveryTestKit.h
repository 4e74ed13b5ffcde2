#pragma once
// Shared helpers of the discovery tests: free loopback ports, the injected
// adapter table and settings, and a bounded wait. Nothing here ever sends
// outside 127.0.0.0/8.

#include "LoopbackPort.h"
#include "TestWait.h"
#include "foundation/LocalAdapters.h"
#include "foundation/SecretSettings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

// A UDP port that nothing uses right now, taken below the kernel's range of
// ephemeral ports: every broadcast opens a socket on an ephemeral port, and
// with the suites running side by side a port taken from that range and let
// go is soon handed to such a socket, which then shares it with the test's
// server (both set SO_REUSEADDR) and swallows the answers meant for it.
inline int FreeUdpPort()
{
    int low = 32768;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(f, "%d", &low) != 1)
            low = 32768;
        std::fclose(f);
    }
    static std::mt19937 rng(std::random_device{}());
    const int from = 10000, to = std::max(from + 1000, low) - 1;
    std::uniform_int_distribution<int> pick(from, to);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = pick(rng);
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        close(fd);
        if (free)
            return port;
    }
    // Every try taken: an ephemeral port, as the kernel chooses one.
    return KernelChosenLoopbackPort(SOCK_DGRAM);
}

inline std::uint32_t Ip(int a, int b, int c, int d)
{
    return (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) | std::uint32_t(d);
}

// The adapter table while it lives (host-order address and mask pairs).
class InjectedAdapters {
public:
    explicit InjectedAdapters(std::vector<std::pair<std::uint32_t, std::uint32_t>> nets)
    {
        SetAdapterTableSource([nets](std::vector<AdapterRow>& rows) {
            int index = 1;
            for (const auto& [addr, mask] : nets)
                rows.push_back({index++, addr, mask, 1});
            return true;
        });
    }
    ~InjectedAdapters() { SetAdapterTableSource(nullptr); }
};

// The installation settings while it lives; the previous ones afterwards.
// (The whole suite runs under the network guard: LoopbackOnlyEnvironment.cpp.)
class InjectedSettings {
public:
    explicit InjectedSettings(const std::string& text) : previous_(SecretSettings::Current())
    {
        SecretSettings::Install(std::make_shared<SecretSettings>(SecretSettings::Parse(text)));
    }
    ~InjectedSettings() { SecretSettings::Install(previous_); }

private:
    std::shared_ptr<const SecretSettings> previous_;
};
