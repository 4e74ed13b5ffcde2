#include "discovery/IcmpHelper.h"

#include "foundation/Log.h"
#include "foundation/NetworkGuard.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace {

std::atomic<bool> g_noSocketLogged{false};

std::uint16_t Checksum(const std::uint8_t* data, std::size_t len)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < len; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (len & 1)
        sum += static_cast<std::uint32_t>(data[len - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// The host as an IPv4 address (network order). Under the network guard only
// a numeric address is taken: resolving a name would ask a name server.
bool Resolve(const std::string& host, in_addr& out)
{
    if (inet_pton(AF_INET, host.c_str(), &out) == 1)
        return true;
    if (NetworkGuard::IsLoopbackOnly() || host.empty() || host.size() > 253)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res)
        return false;
    out = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
    freeaddrinfo(res);
    return true;
}

} // namespace

IcmpHelper::IcmpHelper()
{
    icmpHandle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (icmpHandle < 0) {
        icmpHandle = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw_ = icmpHandle >= 0;
    }
    if (icmpHandle < 0) {
        if (!g_noSocketLogged.exchange(true))
            LogAlways("IcmpHelper: no ICMP socket (datagram or raw) allowed here: every ping answers -1");
        return;
    }
    replyBuffer.assign(REPLY_SIZE + 60, 0); // room for the IP header a raw socket hands over too
    replySize = REPLY_SIZE;
    static std::atomic<std::uint16_t> seq{static_cast<std::uint16_t>(std::random_device{}())};
    sequence_ = seq.fetch_add(1);
}

IcmpHelper::~IcmpHelper()
{
    if (icmpHandle >= 0)
        close(icmpHandle);
    icmpHandle = -1;
}

int IcmpHelper::Ping(const std::string& host, const platform::StopSignal& stop)
{
    in_addr addr{};
    if (!Resolve(host, addr))
        return -1;
    // Asked before the socket: a refused host is refused on any system.
    if (!NetworkGuard::Allow(addr.s_addr, "ping"))
        return REFUSED;
    if (icmpHandle < 0)
        return -1;

    // Echo request: the data is "Data Buffer", its terminating zero and zeros up to 32 bytes.
    std::uint8_t packet[8 + DATA_SIZE] = {};
    packet[0] = ICMP_ECHO;
    const std::uint16_t id = static_cast<std::uint16_t>(getpid() ^ reinterpret_cast<std::uintptr_t>(this));
    const std::uint16_t seq = ++sequence_;
    packet[4] = static_cast<std::uint8_t>(id >> 8);
    packet[5] = static_cast<std::uint8_t>(id);
    packet[6] = static_cast<std::uint8_t>(seq >> 8);
    packet[7] = static_cast<std::uint8_t>(seq);
    std::memcpy(packet + 8, "Data Buffer", 12);
    const std::uint16_t sum = Checksum(packet, sizeof packet);
    packet[2] = static_cast<std::uint8_t>(sum >> 8);
    packet[3] = static_cast<std::uint8_t>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = addr;
    if (stop.IsRaised())
        return STOPPED;
    const auto start = std::chrono::steady_clock::now();
    if (sendto(icmpHandle, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
        return -1;
    for (;;) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= TIMEOUT_MS)
            return -1;
        pollfd p[2] = {{icmpHandle, POLLIN, 0}, {stop.Fd(), POLLIN, 0}};
        // Without a descriptor of its own the stop is looked at in slices.
        const int slice = stop.Fd() >= 0 ? static_cast<int>(TIMEOUT_MS - elapsed)
                                         : std::min(static_cast<int>(TIMEOUT_MS - elapsed), 20);
        const int ready = poll(p, stop.Fd() >= 0 ? 2 : 1, slice);
        if (stop.IsRaised())
            return STOPPED;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (p[0].revents == 0)
            continue; // the time-out is judged at the top
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = recvfrom(icmpHandle, replyBuffer.data(), replyBuffer.size(), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n <= 0)
            continue;
        std::size_t off = 0;
        if (raw_) {
            // A raw socket hands over the IP header and every ICMP message of the host.
            off = static_cast<std::size_t>(replyBuffer[0] & 0x0F) * 4;
            if (off < 20)
                continue;
        }
        if (static_cast<std::size_t>(n) < off + 8 || from.sin_addr.s_addr != addr.s_addr)
            continue;
        const std::uint8_t* icmp = replyBuffer.data() + off;
        const std::uint16_t rseq = static_cast<std::uint16_t>(icmp[6] << 8 | icmp[7]);
        const std::uint16_t rid = static_cast<std::uint16_t>(icmp[4] << 8 | icmp[5]);
        // A datagram socket's identifier is its local port, set by the system.
        if (icmp[0] != ICMP_ECHOREPLY || rseq != seq || (raw_ && rid != id))
            continue;
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    }
}

std::string IcmpHelper::MacFromArpTable(std::string_view table, std::string_view ip)
{
    std::istringstream in{std::string(table)};
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string addr, hwType, flags, hw;
        if (!(f >> addr >> hwType >> flags >> hw) || addr != ip)
            continue;
        // Flags 0x0: an incomplete entry (no answer yet); its address is all zeros.
        if (flags == "0x0")
            continue;
        std::string out;
        for (char c : hw)
            if (std::isxdigit(static_cast<unsigned char>(c)))
                out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
            else if (c != ':')
                return {};
        if (out.size() != 12 || out == "000000000000")
            return {};
        return out;
    }
    return {};
}

std::string IcmpHelper::GetMac(const std::string& ip)
{
    in_addr a{};
    if (inet_pton(AF_INET, ip.c_str(), &a) != 1)
        return {};
    std::ifstream f("/proc/net/arp");
    if (!f)
        return {};
    std::string text;
    char buf[4096];
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(f.gcount()));
        if (text.size() > 1024 * 1024)
            break;
    }
    return MacFromArpTable(text, ip);
}

std::string IcmpHelper::GetHostName(const std::string& ip)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    if (inet_pton(AF_INET, ip.c_str(), &sa.sin_addr) != 1)
        return "---";
    // A reverse lookup of any other address may ask a name server.
    if (NetworkGuard::IsLoopbackOnly() && !NetworkGuard::IsLoopbackAddress(sa.sin_addr.s_addr))
        return "---";
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
        return "---";
    return host;
}
