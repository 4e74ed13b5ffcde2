#include "foundation/Connector0.h"

#include "platform/CompletionPort.h"

#include <string>

std::atomic<int> Connector0::Count{0};

Connector0::Connector0(IOCPPool& pool) : pool_(pool)
{
    Count++;
}

Connector0::~Connector0()
{
    ReleaseNotifications();
    Count--;
}

void Connector0::ReleaseNotifications()
{
    std::lock_guard<std::mutex> g(notifyLock_);
    WhenConnect = nullptr;
    WhenDisconnect = nullptr;
}

void Connector0::NotifyConnect(Connection& c)
{
    std::function<void(Connection&)> f;
    {
        std::lock_guard<std::mutex> g(notifyLock_);
        f = WhenConnect;
    }
    if (f)
        f(c);
}

void Connector0::NotifyDisconnect(Connection& c)
{
    std::function<void(Connection&)> f;
    {
        std::lock_guard<std::mutex> g(notifyLock_);
        f = WhenDisconnect;
    }
    if (f)
        f(c);
}

int Connector0::Reconnect()
{
    if (IsConnected() && Disconnect() < 0)
        return -1;
    std::string text = GetConnString();
    if (text.empty())
        return -1;
    return Connect(text);
}

std::string Connector0::GetConnString() const
{
    std::lock_guard<std::mutex> g(textLock_);
    return connText_;
}

void Connector0::SetConnString(const std::string& text)
{
    std::lock_guard<std::mutex> g(textLock_);
    connText_ = text;
}

namespace {

int Initiate(Connector0& c, IOCPOV& ov, int operation, const char* method,
             platform::WriteDone whenDone = platform::WriteDone::Queue)
{
    ov.operation = operation;
    ov.refs.fetch_add(1);
    platform::IoStart st =
        operation == IOCPOV::READ
            ? platform::OverlappedRead(ov.socket, ov.buffer.data(), std::uint32_t(ov.buffer.size()), &ov)
            : platform::OverlappedWrite(ov.socket, ov.buffer.data(), std::uint32_t(ov.buffer.size()), &ov, whenDone);
    if (st.kind == platform::IoStart::Done)
        return int(st.bytes);
    if (st.kind == platform::IoStart::Pending)
        return 0;
    c.logMask.Error(method, "unexpected error " + std::to_string(st.error));
    ov.operation = IOCPOV::FREE;
    ov.refs.fetch_sub(1);
    return -1;
}

} // namespace

int Connector0::InitiateRead(IOCPOV& ov)
{
    return Initiate(*this, ov, IOCPOV::READ, "Connector0::InitiateRead");
}

int Connector0::InitiateWrite(IOCPOV& ov, platform::WriteDone whenDone)
{
    return Initiate(*this, ov, IOCPOV::WRITE, "Connector0::InitiateWrite", whenDone);
}
