#include "discovery/UDPBroadcastClient.h"

#include "foundation/LocalAdapters.h"
#include "foundation/Log.h"
#include "foundation/NetworkGuard.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

// SetAddress of every client runs under one lock, as host resolution may.
std::mutex g_addressLock;

} // namespace

UDPBroadcastClient::UDPBroadcastClient(int dialect) : dialect_(dialect)
{
    target_.sin_family = AF_INET;
}

void UDPBroadcastClient::SetAddress(const std::string& host, int p)
{
    std::lock_guard<std::mutex> g(g_addressLock);
    in_addr a{};
    a.s_addr = htonl(INADDR_BROADCAST);
    if (inet_pton(AF_INET, host.c_str(), &a) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* res = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &res) == 0 && res)
            a = reinterpret_cast<const sockaddr_in*>(res->ai_addr)->sin_addr;
        else
            a.s_addr = htonl(INADDR_BROADCAST);
        if (res)
            freeaddrinfo(res);
    }
    std::lock_guard<std::mutex> s(sendLock_);
    target_.sin_family = AF_INET;
    target_.sin_addr = a;
    target_.sin_port = htons(static_cast<std::uint16_t>(p));
    port = p;
}

std::string UDPBroadcastClient::GetTargetText() const
{
    std::lock_guard<std::mutex> s(sendLock_);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &target_.sin_addr, text, sizeof text);
    return text;
}

std::vector<std::uint32_t> UDPBroadcastClient::GetSourceAddresses()
{
    const std::uint32_t loopback = htonl(INADDR_LOOPBACK);
    if (NetworkGuard::IsLoopbackOnly())
        return {loopback};
    std::vector<std::uint32_t> out;
    for (const std::string& line : GetLocalIPAddressInfo()) {
        // "<index>,<address>,<mask>,<type>"
        const auto c1 = line.find(',');
        const auto c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
        if (c2 == std::string::npos)
            continue;
        in_addr a{};
        if (inet_pton(AF_INET, line.substr(c1 + 1, c2 - c1 - 1).c_str(), &a) != 1)
            continue;
        if (a.s_addr == loopback || a.s_addr == 0 || a.s_addr == htonl(INADDR_BROADCAST))
            continue;
        if (std::find(out.begin(), out.end(), a.s_addr) == out.end())
            out.push_back(a.s_addr);
    }
    return out;
}

int UDPBroadcastClient::sendBroadcast(const std::string& text)
{
    std::lock_guard<std::mutex> s(sendLock_);
    if (!NetworkGuard::Allow(target_.sin_addr.s_addr, "UDPBroadcastClient::sendBroadcast"))
        return -1;
    for (std::uint32_t source : GetSourceAddresses()) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        if (fd < 0)
            continue;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = source;
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            LogAt(LOG_WARNING, "UDPBroadcastClient::sendBroadcast: ERROR bind");
            close(fd);
            continue;
        }
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) {
            LogAt(LOG_WARNING, "UDPBroadcastClient::sendBroadcast: ERROR opt SO_BROADCAST");
            close(fd);
            continue;
        }
        sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&target_), sizeof target_);
        close(fd);
    }
    return 0;
}
