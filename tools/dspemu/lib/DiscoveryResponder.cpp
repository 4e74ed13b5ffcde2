#include "dspemu/DiscoveryResponder.h"

#include "foundation/DevicePorts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <strings.h>

namespace dspemu {

struct DiscoveryResponder::Dev {
    EmuDevice* dev = nullptr;
    UdpDiscoveryConfig cfg;
    std::string key;
    std::string report;
    int port = 0;
    int sendFd = -1;
    bool silent = false;
    bool ignoreChangeIp = false;
    std::string address; // where the answers leave from
    int changes = 0;
    int requests = 0;
    std::vector<std::string> commands;
};

namespace {

int UdpSocket(const std::string& address, int port, std::string& error)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        error = "cannot create a UDP socket";
        return -1;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1 || (ntohl(sa.sin_addr.s_addr) >> 24) != 127) {
        error = "not a loopback address: " + address;
        close(fd);
        return -1;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        error = "cannot bind UDP " + address + ":" + std::to_string(port);
        close(fd);
        return -1;
    }
    return fd;
}

std::uint8_t Byte(std::int32_t v, int shift)
{
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> shift);
}

// The six MAC bytes of the two words of (6,6) as the key's text.
std::string KeyText(std::int32_t hi, std::int32_t lo)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X%02X%02X", Byte(hi, 24), Byte(hi, 16), Byte(hi, 8), Byte(hi, 0),
                  Byte(lo, 24), Byte(lo, 16));
    return buf;
}

// The device's MAC bytes from (6,6); a made-up locally administered one from
// its address when the device has none, kept in (6,6) so that the TCP
// identification reads the same key. The made-up key holds only the high
// byte of the device's port, so two devices sharing an address may come out
// alike: `taken` says which keys are in use, and the last byte moves on until
// the key is the device's own, as real MACs are.
std::string DeviceKey(EmuDevice& dev, const std::function<bool(const std::string&)>& taken)
{
    std::vector<std::int32_t> v = dev.Objects().GetInts(6, 6);
    if (v.size() != 2) {
        in_addr a{};
        inet_pton(AF_INET, dev.Address().c_str(), &a);
        const std::uint32_t ip = ntohl(a.s_addr);
        const std::int32_t hi = static_cast<std::int32_t>(0x027F0000u | ((ip >> 8) & 0xFFFFu));
        std::uint32_t portByte = (static_cast<std::uint32_t>(dev.Port()) >> 8) & 0xFFu;
        const std::uint32_t portLow = static_cast<std::uint32_t>(dev.Port()) & 0xFFu;
        auto lowWord = [&] {
            return static_cast<std::int32_t>(((ip & 0xFFu) << 24) | (portByte << 16) | (portLow << 8));
        };
        for (int tries = 0; tries < 256 && taken(KeyText(hi, lowWord())); ++tries)
            portByte = (portByte + 1) & 0xFFu;
        const std::int32_t lo = lowWord();
        std::vector<std::uint8_t> bytes;
        for (std::int32_t x : {hi, lo})
            for (int k = 0; k < 4; k++)
                bytes.push_back(Byte(x, 8 * k));
        dev.Objects().Define({6, 6, 0x18, 2, bytes});
        v = {hi, lo};
    }
    return KeyText(v[0], v[1]);
}

std::string TypeText(EmuDevice& dev)
{
    std::string t;
    if (auto o = dev.Objects().Get(9, 7))
        for (std::uint8_t b : o->bytes) {
            if (b == 0)
                break;
            t.push_back(static_cast<char>(b));
        }
    return t;
}

int ManufacturerId(EmuDevice& dev)
{
    const std::vector<std::int32_t> v = dev.Objects().GetInts(1, 5);
    return v.empty() ? 0 : v[0];
}

std::string ReportText(const UdpDiscoveryConfig& cfg, const std::string& type, const std::string& key, int mfr)
{
    const char sep = cfg.report == "#DEVINF3" ? ';' : '_';
    std::string s = cfg.report + sep + type + sep + key;
    if (cfg.state != 0)
        s += sep + std::to_string(cfg.state);
    if (cfg.report == "#DEVINF2" || cfg.report == "#DEVINF3")
        s += sep + std::to_string(mfr);
    return s;
}

// The key a command is addressed to, or empty for any other text.
std::string CommandKey(const std::string& text)
{
    if (text.size() < 2 || (text[0] != '#' && text[0] != '*'))
        return {};
    const std::string body = text.substr(1);
    if (body.rfind("NOTIFY=", 0) == 0)
        return body.substr(7);
    if (body.rfind("CHANGEIP=", 0) == 0) {
        const auto colon = body.find(':');
        return colon == std::string::npos ? std::string() : body.substr(colon + 1);
    }
    return {};
}

} // namespace

DiscoveryResponder::DiscoveryResponder()
{
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
}

DiscoveryResponder::~DiscoveryResponder()
{
    Stop();
    for (auto& d : devs_)
        if (d->sendFd >= 0)
            close(d->sendFd);
    for (auto& [port, fd] : listeners_)
        close(fd);
    for (int fd : wake_)
        if (fd >= 0)
            close(fd);
}

bool DiscoveryResponder::IsReportKind(const std::string& report)
{
    return report == "*DEVINFO" || report == "#DEVINFO" || report == "#DEVINF2" || report == "#DEVINF3";
}

bool DiscoveryResponder::Add(EmuDevice& dev, const UdpDiscoveryConfig& cfg)
{
    std::lock_guard<std::mutex> g(lock_);
    if ((cfg.dialect != 1 && cfg.dialect != 2) || !IsReportKind(cfg.report)) {
        error_ = "unknown dialect or report kind";
        return false;
    }
    auto d = std::make_unique<Dev>();
    d->dev = &dev;
    d->cfg = cfg;
    d->port = cfg.port;
    if (d->port <= 0) {
        const DevicePorts ports = DevicePortsFromManufacturerId(ManufacturerId(dev));
        d->port = cfg.dialect == 1 ? ports.first : ports.second;
    }
    d->key = DeviceKey(dev, [this](const std::string& key) {
        return std::any_of(devs_.begin(), devs_.end(), [&](const auto& other) { return other->key == key; });
    });
    d->report = ReportText(cfg, TypeText(dev), d->key, ManufacturerId(dev));
    if (!listeners_.count(d->port)) {
        const int fd = UdpSocket(cfg.broadcast, d->port, error_);
        if (fd < 0)
            return false;
        listeners_[d->port] = fd;
    }
    d->address = dev.Address();
    d->sendFd = UdpSocket(d->address, d->port, error_);
    if (d->sendFd < 0)
        return false;
    devs_.push_back(std::move(d));
    if (wake_[1] >= 0)
        (void)!write(wake_[1], "w", 1);
    return true;
}

bool DiscoveryResponder::Start()
{
    std::lock_guard<std::mutex> g(lock_);
    if (running_)
        return true;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void DiscoveryResponder::Stop()
{
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!running_)
            return;
        running_ = false;
    }
    if (wake_[1] >= 0)
        (void)!write(wake_[1], "s", 1);
    if (thread_.joinable())
        thread_.join();
}

std::string DiscoveryResponder::Error() const
{
    std::lock_guard<std::mutex> g(lock_);
    return error_;
}

void DiscoveryResponder::Run()
{
    std::vector<pollfd> fds;
    std::vector<int> ports;
    char buf[2048];
    for (;;) {
        fds.clear();
        ports.clear();
        {
            std::lock_guard<std::mutex> g(lock_);
            if (!running_)
                return;
            for (auto& [port, fd] : listeners_) {
                fds.push_back({fd, POLLIN, 0});
                ports.push_back(port);
            }
        }
        fds.push_back({wake_[0], POLLIN, 0});
        if (poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        if (fds.back().revents & POLLIN)
            while (read(wake_[0], buf, sizeof buf) > 0) {
            }
        for (std::size_t i = 0; i + 1 < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            for (;;) {
                const ssize_t n = recv(fds[i].fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n < 0)
                    break;
                Serve(ports[i], std::string(buf, static_cast<std::size_t>(n)));
            }
        }
    }
}

void DiscoveryResponder::Serve(int port, const std::string& text)
{
    std::vector<std::pair<Dev*, std::string>> answers;
    std::vector<std::pair<EmuDevice*, std::string>> moved;
    {
        std::lock_guard<std::mutex> g(lock_);
        const std::string key = CommandKey(text);
        for (auto& d : devs_) {
            if (d->port != port)
                continue;
            if (text == (d->cfg.dialect == 2 ? "*GETDEVINFO" : "#GET_DEVINFO")) {
                ++d->requests;
                if (!d->silent)
                    answers.emplace_back(d.get(), d->report);
            } else if (!key.empty() && strcasecmp(key.c_str(), d->key.c_str()) == 0) {
                d->commands.push_back(text);
                std::string to = ApplyChangeLocked(*d, text);
                if (!to.empty())
                    moved.emplace_back(d->dev, std::move(to));
            }
        }
    }
    for (auto& [dev, to] : moved)
        if (WhenAddressChanged)
            WhenAddressChanged(*dev, to);
    // Devices are never removed while the responder lives: the pointers stay valid.
    for (auto& [d, report] : answers)
        SendText(*d->dev, report);
}

std::string DiscoveryResponder::LoopbackChangeTarget(const std::string& text)
{
    if (text.size() < 2 || text.compare(1, 9, "CHANGEIP=") != 0)
        return {};
    const std::size_t colon = text.find(':', 10);
    if (colon == std::string::npos)
        return {};
    // Four parts of one to three digits each, as the program formats them
    // ("127.000.000.010"); anything looser is not taken for an address.
    const std::string addr = text.substr(10, colon - 10);
    std::uint32_t ip = 0;
    int parts = 0;
    std::size_t i = 0;
    while (parts < 4) {
        std::size_t digits = 0;
        int v = 0;
        while (i < addr.size() && addr[i] >= '0' && addr[i] <= '9' && digits < 4) {
            v = v * 10 + (addr[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || v > 255)
            return {};
        ip = (ip << 8) | std::uint32_t(v);
        if (++parts < 4) {
            if (i >= addr.size() || addr[i] != '.')
                return {};
            ++i;
        }
    }
    if (i != addr.size() || (ip >> 24) != 127 || ip == 0x7F000000u || ip == 0x7FFFFFFFu)
        return {};
    char buf[20];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255u, (ip >> 8) & 255u, ip & 255u);
    return buf;
}

std::string DiscoveryResponder::ApplyChangeLocked(Dev& d, const std::string& text)
{
    // Only the device's own dialect: a '*' command on a '#' device is not for it.
    if (d.ignoreChangeIp || text[0] != (d.cfg.dialect == 2 ? '*' : '#'))
        return {};
    const std::string to = LoopbackChangeTarget(text);
    if (to.empty() || to == d.address)
        return {};
    std::string error;
    const int fd = UdpSocket(to, d.port, error);
    if (fd < 0) {
        error_ = error;
        return {};
    }
    if (d.sendFd >= 0)
        close(d.sendFd);
    d.sendFd = fd;
    d.address = to;
    ++d.changes;
    return to;
}

void DiscoveryResponder::SetIgnoreChangeIp(EmuDevice& dev, bool on)
{
    std::lock_guard<std::mutex> g(lock_);
    if (Dev* d = Find(dev))
        d->ignoreChangeIp = on;
}

std::string DiscoveryResponder::AddressOf(EmuDevice& dev) const
{
    std::lock_guard<std::mutex> g(lock_);
    Dev* d = Find(dev);
    return d ? d->address : std::string();
}

int DiscoveryResponder::ChangeCount(EmuDevice& dev) const
{
    std::lock_guard<std::mutex> g(lock_);
    Dev* d = Find(dev);
    return d ? d->changes : 0;
}

DiscoveryResponder::Dev* DiscoveryResponder::Find(EmuDevice& dev) const
{
    for (auto& d : devs_)
        if (d->dev == &dev)
            return d.get();
    return nullptr;
}

std::string DiscoveryResponder::KeyOf(EmuDevice& dev) const
{
    std::lock_guard<std::mutex> g(lock_);
    Dev* d = Find(dev);
    return d ? d->key : std::string();
}

std::string DiscoveryResponder::ReportOf(EmuDevice& dev) const
{
    std::lock_guard<std::mutex> g(lock_);
    Dev* d = Find(dev);
    return d ? d->report : std::string();
}

int DiscoveryResponder::PortOf(EmuDevice& dev) const
{
    std::lock_guard<std::mutex> g(lock_);
    Dev* d = Find(dev);
    return d ? d->port : 0;
}

void DiscoveryResponder::SetSilent(EmuDevice& dev, bool on)
{
    std::lock_guard<std::mutex> g(lock_);
    if (Dev* d = Find(dev))
        d->silent = on;
}

int DiscoveryResponder::RequestCount(EmuDevice& dev) const
{
    std::lock_guard<std::mutex> g(lock_);
    Dev* d = Find(dev);
    return d ? d->requests : 0;
}

std::vector<std::string> DiscoveryResponder::Commands(EmuDevice& dev) const
{
    std::lock_guard<std::mutex> g(lock_);
    Dev* d = Find(dev);
    return d ? d->commands : std::vector<std::string>();
}

bool DiscoveryResponder::SendNotifyMac(EmuDevice& dev)
{
    return SendText(dev, "#NOTIFY_MAC=" + KeyOf(dev));
}

bool DiscoveryResponder::SendText(EmuDevice& dev, const std::string& bytes)
{
    // Sent under the lock: an address change may replace the socket meanwhile.
    std::lock_guard<std::mutex> g(lock_);
    Dev* d = Find(dev);
    if (!d)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(d->port));
    inet_pton(AF_INET, d->cfg.broadcast.c_str(), &to.sin_addr);
    return sendto(d->sendFd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(bytes.size());
}

} // namespace dspemu
