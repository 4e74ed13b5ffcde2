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
#include <mutex>
#include <random>

namespace {

std::atomic<bool> g_noSocketLogged{false};

// The neighbour table as last read, shared by every helper of the process:
// the sweep's pings run many at a time, and each of them reading the table on
// its own makes them queue in the kernel for the same file.
struct ArpSnapshot {
    std::mutex lock;
    std::string text;
    std::chrono::steady_clock::time_point readAt{};
    bool read = false;
};

ArpSnapshot& SharedArp()
{
    static ArpSnapshot snapshot;
    return snapshot;
}

// The text of /proc/net/arp (at most 1 MiB); empty when it cannot be read.
std::string ReadArpTable()
{
    const int fd = open("/proc/net/arp", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > 1024 * 1024)
            break;
    }
    close(fd);
    return text;
}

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
        answeredAt_ = std::chrono::steady_clock::now();
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(answeredAt_ - start).count());
    }
}

std::string IcmpHelper::MacFromArpTable(std::string_view table, std::string_view ip)
{
    // Fields split at blanks, without streams: the sweep asks this for every
    // host that answers, and a show's table lists hundreds of them.
    auto nextField = [](std::string_view& line) {
        const std::size_t from = line.find_first_not_of(" \t\r");
        if (from == std::string_view::npos) {
            line = {};
            return std::string_view();
        }
        line.remove_prefix(from);
        const std::size_t to = std::min(line.find_first_of(" \t\r"), line.size());
        const std::string_view field = line.substr(0, to);
        line.remove_prefix(to);
        return field;
    };
    bool header = true;
    while (!table.empty()) {
        const std::size_t eol = std::min(table.find('\n'), table.size());
        std::string_view line = table.substr(0, eol);
        table.remove_prefix(std::min(eol + 1, table.size()));
        if (header) {
            header = false;
            continue;
        }
        const std::string_view addr = nextField(line), hwType = nextField(line), flags = nextField(line),
                               hw = nextField(line);
        if (hw.empty() || hwType.empty() || addr != ip)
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
    // The loopback network has no neighbours: the table never lists it.
    if (NetworkGuard::IsLoopbackAddress(a.s_addr))
        return {};
    // A table read after this helper's last echo came back holds the entry
    // that echo made; one read for many helpers while the sweep runs, none
    // older than a second for a helper that pinged nothing.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    const Clock::time_point wanted = std::max(answeredAt_, now - std::chrono::seconds(1));
    ArpSnapshot& arp = SharedArp();
    std::lock_guard<std::mutex> g(arp.lock);
    if (!arp.read || arp.readAt < wanted) {
        arp.readAt = Clock::now();
        arp.text = ReadArpTable();
        arp.read = true;
    }
    return MacFromArpTable(arp.text, ip);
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
