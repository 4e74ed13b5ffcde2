#include "library/ComFwLink.h"

ComFwLink::ComFwLink(IOCPPool& pool, Timer& timer, PacketBuilder<ASPPacket>::TickSource tick)
    : pool_(pool), timer_(timer), tick_(std::move(tick)), com_(Make())
{
}

ComFwLink::~ComFwLink()
{
    std::shared_ptr<ComClass> com;
    {
        std::lock_guard<std::mutex> g(lock_);
        com.swap(com_);
    }
    if (com)
        com->Kill();
}

std::shared_ptr<ComClass> ComFwLink::Make()
{
    auto com = std::make_shared<ComClass>(pool_, timer_, tick_);
    // The callbacks are read when they run, so an owner may bind them after
    // construction (before Connect).
    com->WhenConChange = [this](ComClass::_CON_CHANGE c) {
        if (WhenConChange)
            WhenConChange(c == ComClass::CON_CONNECTED ? CON_CONNECTED : CON_LOST);
    };
    com->WhenI32 = [this](int c, int o, const std::vector<int>& v) {
        if (WhenI32)
            WhenI32(c, o, v);
    };
    com->WhenFloat = [this](int c, int o, const std::vector<float>& v) {
        if (WhenFloat)
            WhenFloat(c, o, v);
    };
    com->WhenChar = [this](int c, int o, const std::vector<char>& v) {
        if (WhenChar)
            WhenChar(c, o, v);
    };
    com->WhenError = [this](int c, int o, int code) {
        if (WhenError)
            WhenError(c, o, code);
    };
    com->WhenAck = [this](int c, int o) {
        if (WhenAck)
            WhenAck(c, o);
    };
    return com;
}

std::shared_ptr<ComClass> ComFwLink::Current() const
{
    std::lock_guard<std::mutex> g(lock_);
    return com_;
}

int ComFwLink::Connect(const std::string& host, int port)
{
    std::lock_guard<std::mutex> c(connectLock_);
    std::shared_ptr<ComClass> com = Current();
    if (!com)
        return ComClass::ERR_STATE;
    const int state = com->GetState();
    if (state == ComClass::ST_CONNECTING || state == ComClass::ST_CONNECTED)
        return ComClass::ERR_STATE;
    if (state == ComClass::ST_LOST) {
        // A lost link cannot connect anew under another address: a fresh
        // wrapper takes its place and the old one is taken down silently.
        std::shared_ptr<ComClass> fresh = Make();
        {
            std::lock_guard<std::mutex> g(lock_);
            com_ = fresh;
        }
        com->Kill();
        com = std::move(fresh);
    }
    const int r = com->Connect(0, host, port);
    return r == 0 ? 0 : r == ComClass::ERR_STATE ? ComClass::ERR_STATE : ComClass::ERR_CONNECT;
}

void ComFwLink::Stop(bool now)
{
    std::lock_guard<std::mutex> c(connectLock_);
    std::shared_ptr<ComClass> com = Current();
    if (!com)
        return;
    if (!now) {
        com->Stop(false);
        return;
    }
    // Silenced for good: a killed wrapper reports nothing more, so the next
    // Connect gets a fresh one.
    std::shared_ptr<ComClass> fresh = Make();
    {
        std::lock_guard<std::mutex> g(lock_);
        com_ = fresh;
    }
    com->Kill();
}

bool ComFwLink::IsConnected() const
{
    std::shared_ptr<ComClass> com = Current();
    return com && com->GetState() == ComClass::ST_CONNECTED;
}

int ComFwLink::Read(int cls, int obj)
{
    std::shared_ptr<ComClass> com = Current();
    return com ? com->Read(cls, obj, false) : -1;
}

int ComFwLink::WriteInts(int cls, int obj, const std::vector<int>& values)
{
    std::shared_ptr<ComClass> com = Current();
    return com ? com->WriteInts(cls, obj, values, false) : -1;
}

void ComFwLink::Flush()
{
    if (std::shared_ptr<ComClass> com = Current())
        com->Flush();
}

std::string ComFwLink::Host() const
{
    std::shared_ptr<ComClass> com = Current();
    return com ? com->GetHost() : std::string();
}
