#include "library/ComFwLink.h"

ComFwLink::ComFwLink(IOCPPool& pool, Timer& timer, PacketBuilder<ASPPacket>::TickSource tick)
    : pool_(pool), timer_(timer), tick_(std::move(tick)), link_(Make())
{
}

ComFwLink::~ComFwLink()
{
    std::shared_ptr<ComClassLink> link;
    {
        std::lock_guard<std::mutex> g(lock_);
        link.swap(link_);
    }
    if (link)
        link->Kill();
}

std::shared_ptr<ComClassLink> ComFwLink::Make()
{
    auto link = std::make_shared<ComClassLink>(pool_, timer_, tick_);
    Callbacks callbacks;
    {
        std::lock_guard<std::mutex> g(lock_);
        callbacks = callbacks_;
    }
    link->Bind(std::move(callbacks));
    return link;
}

void ComFwLink::Renew(const std::shared_ptr<ComClassLink>& old)
{
    std::shared_ptr<ComClassLink> fresh = Make();
    {
        std::lock_guard<std::mutex> g(lock_);
        link_ = std::move(fresh);
    }
    old->Kill();
}

std::shared_ptr<ComClassLink> ComFwLink::Current() const
{
    std::lock_guard<std::mutex> g(lock_);
    return link_;
}

void ComFwLink::Bind(Callbacks callbacks)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        callbacks_ = callbacks;
    }
    if (std::shared_ptr<ComClassLink> link = Current())
        link->Bind(std::move(callbacks));
}

int ComFwLink::GetState() const
{
    std::shared_ptr<ComClassLink> link = Current();
    return link ? link->GetState() : IDLE;
}

int ComFwLink::Connect(int kind, const std::string& host, int port)
{
    std::lock_guard<std::mutex> c(connectLock_);
    std::shared_ptr<ComClassLink> link = Current();
    if (!link)
        return ComClass::ERR_STATE;
    const int state = link->GetState();
    if (state == CONNECTING || state == CONNECTED)
        return ComClass::ERR_STATE;
    if (state == LOST) {
        // A lost link cannot connect anew under another address: a fresh
        // one takes its place and the old one is taken down silently.
        Renew(link);
        link = Current();
    }
    const int r = link->Connect(kind, host, port);
    return r == 0 ? 0 : r == ComClass::ERR_STATE ? ComClass::ERR_STATE : ComClass::ERR_CONNECT;
}

int ComFwLink::Stop(bool now)
{
    std::lock_guard<std::mutex> c(connectLock_);
    std::shared_ptr<ComClassLink> link = Current();
    if (!link)
        return 0;
    if (!now)
        return link->Stop(false);
    // Silenced for good: a killed link reports nothing more, so the next
    // Connect gets a fresh one.
    Renew(link);
    return 0;
}

void ComFwLink::Kill()
{
    Stop(true);
}

int ComFwLink::Read(int cls, int obj, bool flush)
{
    std::shared_ptr<ComClassLink> link = Current();
    return link ? link->Read(cls, obj, flush) : -1;
}

int ComFwLink::WriteInts(int cls, int obj, const std::vector<int>& values, bool flush)
{
    std::shared_ptr<ComClassLink> link = Current();
    return link ? link->WriteInts(cls, obj, values, flush) : -1;
}

int ComFwLink::WriteFloats(int cls, int obj, const std::vector<float>& values, bool flush)
{
    std::shared_ptr<ComClassLink> link = Current();
    return link ? link->WriteFloats(cls, obj, values, flush) : -1;
}

int ComFwLink::WriteString(int cls, int obj, const std::vector<char>& text, bool flush)
{
    std::shared_ptr<ComClassLink> link = Current();
    return link ? link->WriteString(cls, obj, text, flush) : -1;
}

int ComFwLink::Flush()
{
    std::shared_ptr<ComClassLink> link = Current();
    return link ? link->Flush() : -1;
}

int ComFwLink::Reconnect()
{
    std::shared_ptr<ComClassLink> link = Current();
    return link ? link->Reconnect() : -1;
}

void ComFwLink::MoveTo(const std::string& host)
{
    if (std::shared_ptr<ComClassLink> link = Current())
        link->MoveTo(host);
}

std::string ComFwLink::Host() const
{
    std::shared_ptr<ComClassLink> link = Current();
    return link ? link->Host() : std::string();
}
