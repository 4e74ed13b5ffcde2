#include "discovery/Discovery.h"

#include "foundation/DevicePorts.h"
#include "foundation/LocalAdapters.h"
#include "foundation/Log.h"
#include "foundation/NetworkGuard.h"
#include "system/DeviceSystem.h"

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// The longest the threads sleep before they look at the run flag again, for
// an owner that clears it without RequestStop.
constexpr long long kLongestWaitMs = 100;
// The datagrams one socket hands over in a row before the other and the
// aging get their turn.
constexpr int kDatagramsPerTurn = 64;

// Dotted text to a host-order address; false when it is not one.
bool ParseDotted(const std::string& text, std::uint32_t& out)
{
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    out = ntohl(a.s_addr);
    return true;
}

} // namespace

Discovery::Discovery() = default;

Discovery::~Discovery()
{
    Stop();
}

void Discovery::SetPorts(int port1, int port2)
{
    fixedPort1_ = port1;
    fixedPort2_ = port2;
}

void Discovery::SetPeriods(int sendPeriodMs, int agingPeriodMs)
{
    sendPeriodMs_ = std::max(1, sendPeriodMs);
    agingPeriodMs_ = std::max(1, agingPeriodMs);
}

void Discovery::Start()
{
    if (receiveThread_.joinable() || sendThread_.joinable())
        return;
    installationId_ = manufacturerId_ >= 0 || !system_ ? std::max(0, manufacturerId_) : system_->GetManufacturerId();
    stop_.Reset();
    udpRun = 1;
    // Counted before the threads run, so that an owner that clears the flag
    // right after Start always waits for both.
    UdpThreadStarted();
    UdpThreadStarted();
    receiveThread_ = std::thread([this] { UDPReceiveThread(); });
    sendThread_ = std::thread([this] { UDPSendThread(); });
}

void Discovery::RequestStop()
{
    udpRun = 0;
    stop_.Raise();
}

void Discovery::Stop()
{
    RequestStop();
    if (receiveThread_.joinable())
        receiveThread_.join();
    if (sendThread_.joinable())
        sendThread_.join();
}

void Discovery::UDPReceiveThread()
{
    int p1 = fixedPort1_, p2 = fixedPort2_;
    if (p1 <= 0 || p2 <= 0) {
        const DevicePorts ports = DevicePortsFromManufacturerId(InstallationId());
        p1 = ports.first;
        p2 = ports.second;
    }
    udpPort1 = p1;
    udpPort2 = p2;
    udpPortsReady = true;

    UDPServer servers[2];
    servers[0].Bind(p1);
    servers[1].Bind(p2);
    RefreshAdapterNetworks();
    auto lastAging = Clock::now();
    while (udpRun.load()) {
        // One wait for both ports and the stop signal, until the next aging
        // pass at the latest: the thread sleeps while nothing arrives.
        pollfd fds[3] = {{servers[0].sock, POLLIN, 0}, {servers[1].sock, POLLIN, 0}, {stop_.Fd(), POLLIN, 0}};
        const long long untilAging = std::max(0LL, agingPeriodMs_ + 1 - MsSince(lastAging));
        poll(fds, 3, static_cast<int>(std::min(untilAging, kLongestWaitMs)));
        for (int s = 0; s < 2 && udpRun.load(); ++s) {
            if (!(fds[s].revents & POLLIN))
                continue;
            UdpRequest req;
            for (int n = 0; n < kDatagramsPerTurn && servers[s].Receive(req, 0); ++n) {
                ParseUdpRequest(req);
                if (!WhenUdpRequest)
                    continue;
                // The thread must outlive a failing listener.
                try {
                    WhenUdpRequest(req);
                } catch (...) {
                    LogAt(LOG_WARNING, "Orvilla3::UDPReceiveThread: WhenUdpRequest failed");
                }
            }
        }
        if (MsSince(lastAging) > agingPeriodMs_) {
            AgePingList();
            RefreshAdapterNetworks();
            lastAging = Clock::now();
        }
    }
    servers[0].Close();
    servers[1].Close();
    UdpThreadEnded();
}

void Discovery::UDPSendThread()
{
    while (!udpPortsReady.load() && udpRun.load()) {
        LogAlways("Orvilla3::UDPSendThread: WAITING");
        stop_.WaitFor(std::chrono::milliseconds(100));
    }
    const std::string target =
        !target_.empty() ? target_ : (NetworkGuard::IsLoopbackOnly() ? "127.255.255.255" : "255.255.255.255");
    udpClient1.SetAddress(target, udpPort1.load());
    udpClient2.SetAddress(target, udpPort2.load());
    auto lastSend = Clock::now();
    while (udpRun.load()) {
        if (MsSince(lastSend) > sendPeriodMs_) {
            for (UDPBroadcastClient* c : {&udpClient1, &udpClient2})
                c->sendBroadcast(DiscoveryRequestText(c->GetDialect()));
            lastSend = Clock::now();
        }
        // Asleep until the next send is due, or the stop.
        const long long untilSend = std::max(1LL, sendPeriodMs_ + 1 - MsSince(lastSend));
        stop_.WaitFor(std::chrono::milliseconds(std::min(untilSend, kLongestWaitMs)));
    }
    UdpThreadEnded();
}

void Discovery::RefreshAdapterNetworks()
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> nets;
    for (const std::string& line : GetLocalIPAddressInfo()) {
        // "<index>,<address>,<mask>,<type>"
        const auto c1 = line.find(',');
        const auto c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
        const auto c3 = c2 == std::string::npos ? c2 : line.find(',', c2 + 1);
        if (c3 == std::string::npos)
            continue;
        std::uint32_t addr = 0, mask = 0;
        if (ParseDotted(line.substr(c1 + 1, c2 - c1 - 1), addr) && ParseDotted(line.substr(c2 + 1, c3 - c2 - 1), mask))
            nets.emplace_back(addr, mask);
    }
    std::lock_guard<std::mutex> g(networksLock_);
    networks_.swap(nets);
}

bool Discovery::IsFromLocalNetwork(std::uint32_t address) const
{
    std::lock_guard<std::mutex> g(networksLock_);
    return std::any_of(networks_.begin(), networks_.end(),
                       [&](const auto& n) { return n.first != 0 && (address & n.second) == (n.first & n.second); });
}

void Discovery::ParseUdpRequest(const UdpRequest& req)
{
    const UdpMessage m = ParseUdpText(req.text);
    switch (m.kind) {
    case UdpKind::DevInfo:
    case UdpKind::DevInf2:
    case UdpKind::DevInf3: {
        PingListEntry e;
        if (!BuildPingListEntry(UdpParser::MainWindow, m, req.GetAddressText(), req.GetPort(), InstallationId(), e))
            return;
        if (!IsValidDeviceKey(e.key) || !IsValidDeviceType(e.type) ||
            !IsFromLocalNetwork(ntohl(req.from.sin_addr.s_addr)))
            return;
        UpdatePingList(e);
        return;
    }
    case UdpKind::NotifyMac:
        // The device system caps its queue and arms the delayed delivery on
        // the GUI thread; a key that matches no device is dropped there.
        if (system_ && IsFromLocalNetwork(ntohl(req.from.sin_addr.s_addr)) && m.fields[1].size() <= 64)
            system_->AddNotifyMac(m.fields[1]);
        return;
    default:
        return;
    }
}

void Discovery::UpdatePingList(const PingListEntry& entry)
{
    if (entry.key.empty())
        return;
    std::lock_guard<std::mutex> g(pingListLock_);
    if (auto it = pingIndex_.find(entry.key); it != pingIndex_.end()) {
        PingListEntry& e = pingList_[it->second];
        // Port and module fields stay those of the first report until the
        // entry expires: commands keep going to the port the device used.
        e.ttl = ENTRY_TTL_MS;
        e.ip = entry.ip;
        e.type = entry.type;
        return;
    }
    if (pingList_.size() >= MAX_PING_ENTRIES)
        return;
    pingIndex_.emplace(entry.key, pingList_.size());
    pingList_.push_back(entry);
    pingList_.back().ttl = ENTRY_TTL_MS;
}

void Discovery::AgePingList()
{
    std::lock_guard<std::mutex> g(pingListLock_);
    for (PingListEntry& e : pingList_)
        e.ttl -= AGING_STEP_MS;
    pingList_.erase(
        std::remove_if(pingList_.begin(), pingList_.end(), [](const PingListEntry& e) { return e.ttl <= 0; }),
        pingList_.end());
    pingIndex_.clear();
    for (std::size_t i = 0; i < pingList_.size(); ++i)
        pingIndex_.emplace(pingList_[i].key, i);
}

void Discovery::GetPingList(std::vector<PingListEntry>& out, bool onlyNew) const
{
    std::vector<PingListEntry> copy;
    {
        std::lock_guard<std::mutex> g(pingListLock_);
        copy = pingList_;
    }
    // The registry is asked outside the table's lock: its snapshot has a lock
    // of its own, and the two are never held together.
    if (onlyNew && system_)
        copy.erase(std::remove_if(copy.begin(), copy.end(),
                                  [&](const PingListEntry& e) { return system_->IsDeviceIp(e.ip, true); }),
                   copy.end());
    out = std::move(copy);
}

bool Discovery::GetPingEntry(unsigned index, PingListEntry& out) const
{
    std::lock_guard<std::mutex> g(pingListLock_);
    if (index >= pingList_.size())
        return false;
    out = pingList_[index];
    return true;
}

std::size_t Discovery::GetPingCount() const
{
    std::lock_guard<std::mutex> g(pingListLock_);
    return pingList_.size();
}

void Discovery::SendCommand(const std::string& text, int port)
{
    if (text.empty())
        return;
    for (UDPBroadcastClient* c : {&udpClient1, &udpClient2}) {
        // Port 0: the send thread has not set the targets yet.
        const int p = c->GetPort();
        if (p != 0 && p == port)
            c->sendBroadcast(WithDialect(text, c->GetDialect()));
    }
}

void Discovery::SendChangeIP(const std::vector<int>& address, const std::string& key, int port)
{
    SendCommand(MakeChangeIpText(address, key), port);
}

void Discovery::SendNotify(const std::string& key, int port)
{
    SendCommand(MakeNotifyText(key), port);
}
