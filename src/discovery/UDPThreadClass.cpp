#include "discovery/UDPThreadClass.h"

#include "foundation/Log.h"
#include "foundation/NetworkGuard.h"

#include <arpa/inet.h>

namespace {

const char* DefaultTarget()
{
    return NetworkGuard::IsLoopbackOnly() ? "127.255.255.255" : "255.255.255.255";
}

} // namespace

UDPThreadClass::UDPThreadClass(Discovery& ownerRef) : owner(&ownerRef)
{
    client1.SetAddress(Target(), DEFAULT_PORT);
    client2.SetAddress(Target(), DEFAULT_PORT);
    owner->WhenUdpRequest = [this](UdpRequest req) { ParseRequest(std::move(req)); };
}

UDPThreadClass::~UDPThreadClass()
{
    LogAlways("~UDPThreadClass:  ");
    running = false;
    // The receive thread has ended by now (the owner stops it first); the
    // parser is unhooked anyway so a later start cannot reach a dead object.
    if (owner)
        owner->WhenUdpRequest = nullptr;
    LogAlways("~UDPThreadClass: All treads stopped ");
}

std::string UDPThreadClass::Target() const
{
    std::lock_guard<std::mutex> g(targetLock_);
    return target_.empty() ? DefaultTarget() : target_;
}

void UDPThreadClass::SetBroadcastTarget(const std::string& host)
{
    {
        std::lock_guard<std::mutex> g(targetLock_);
        target_ = host;
    }
    client1.SetAddress(Target(), port1.load());
    client2.SetAddress(Target(), port2.load());
}

int UDPThreadClass::SetPorts(int first, int second)
{
    port1 = first;
    port2 = second;
    client1.SetAddress(Target(), first);
    client2.SetAddress(Target(), second);
    running = true;
    return 0;
}

void UDPThreadClass::FirePing(PingListEntry entry)
{
    confirmations.Feed(entry.key, entry.ip);
    if (WhenPing)
        WhenPing(entry);
}

void UDPThreadClass::ParseRequest(UdpRequest req)
{
    const UdpMessage m = ParseUdpText(req.text);
    const std::uint32_t sender = ntohl(req.from.sin_addr.s_addr);
    switch (m.kind) {
    case UdpKind::DevInfo:
    case UdpKind::DevInf2:
    case UdpKind::DevInf3: {
        PingListEntry e;
        if (!BuildPingListEntry(UdpParser::NetworkView, m, req.GetAddressText(), req.GetPort(), owner->InstallationId(),
                                e))
            return;
        // A device outside every adapter network is listed too: the view
        // marks it "Invalid" and the automatic change moves it in.
        if (!IsValidDeviceKey(e.key) || !IsValidDeviceType(e.type))
            return;
        e.ttl = PING_TTL;
        FirePing(std::move(e));
        return;
    }
    case UdpKind::NotifyMac:
        if (m.fields.size() >= 2 && notifyEnabled.load() && WhenNotifyMac && owner->IsFromLocalNetwork(sender) &&
            IsValidDeviceKey(m.fields[1]))
            WhenNotifyMac(m.fields[1]);
        return;
    default:
        return;
    }
}

void UDPThreadClass::ChangeIP(const std::vector<int>& address, const std::string& key, int port)
{
    const std::string text = MakeChangeIpText(address, key);
    if (text.empty())
        return;
    for (UDPBroadcastClient* c : {&client1, &client2})
        if (c->GetPort() == port)
            c->sendBroadcast(WithDialect(text, c->GetDialect()));
}
