#include "discovery/UDPServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

std::string UdpRequest::GetAddressText() const
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    return text;
}

int UdpRequest::GetPort() const
{
    return ntohs(from.sin_port);
}

UDPServer::~UDPServer()
{
    Close();
}

bool UDPServer::Bind(int port, const std::string& address)
{
    Close();
    sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (sock < 0)
        return false;
    int one = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (address.empty())
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
    else if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        return false;
    return bind(sock, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

bool UDPServer::Receive(UdpRequest& req, int waitMs)
{
    req.fromLen = 256;
    if (sock < 0) {
        // Nothing can arrive, but the caller's loop keeps its pace.
        poll(nullptr, 0, waitMs);
        return false;
    }
    pollfd p{sock, POLLIN, 0};
    if (poll(&p, 1, waitMs) != 1 || !(p.revents & POLLIN))
        return false;
    std::vector<char> buf(static_cast<std::size_t>(maxLength));
    socklen_t len = sizeof req.from;
    // MSG_TRUNC makes the call report the datagram's real length, so that an
    // oversize datagram is recognised instead of being processed cut short.
    const ssize_t n =
        recvfrom(sock, buf.data(), buf.size(), MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&req.from), &len);
    req.fromLen = static_cast<int>(len);
    if (n < 1 || n > maxLength)
        return false;
    req.text.assign(buf.data(), static_cast<std::size_t>(n));
    return true;
}

void UDPServer::Close()
{
    if (sock >= 0)
        close(sock);
    sock = -1;
}

int UDPServer::GetBoundPort() const
{
    if (sock < 0)
        return 0;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(sock, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}
