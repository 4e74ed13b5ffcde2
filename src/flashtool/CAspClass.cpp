#include "flashtool/CAspClass.h"

#include "library/ComFwLink.h"

namespace {

std::unique_ptr<IOCPPool> OwnPool()
{
    auto pool = std::make_unique<IOCPPool>(0);
    pool->SetThreadCount(4);
    return pool;
}

} // namespace

CAspClass::CAspClass() : pool_(OwnPool()), link_(std::make_unique<ComFwLink>(*pool_)) { Bind(); }

CAspClass::CAspClass(std::unique_ptr<DeviceLink> link) : link_(std::move(link))
{
    Bind();
}

CAspClass::~CAspClass() { CloseLink(); }

void CAspClass::Bind()
{
    DeviceLink::Callbacks cb;
    cb.conChange = [this](int c) { OnConChange(c); };
    cb.i32 = [this](int c, int o, const std::vector<int>& v) { OnMsg(c, o, v); };
    cb.floats = [this](int c, int o, const std::vector<float>& v) { OnMsgFloat(c, o, v); };
    cb.chars = [this](int c, int o, const std::vector<char>& v) { OnMsgString(c, o, v); };
    cb.error = [this](int c, int o, int code) { OnError_CB(c, o, code); };
    cb.ack = [this](int c, int o) { OnWriteOk(c, o); };
    link_->Bind(std::move(cb));
}

void CAspClass::CloseLink()
{
    if (link_)
        link_->Stop(true);
}

int CAspClass::Connect(int kind, const std::string& host, int port)
{
    if (kind != 0)
        return -2;
    return link_->Connect(kind, host, port);
}

void CAspClass::Disconnect(bool now) { link_->Stop(now); }

bool CAspClass::IsConnected() const { return link_->IsConnected(); }

int CAspClass::Request(int cls, int obj)
{
    return link_->Read(cls, obj, false);
}

int CAspClass::Send(int cls, int obj, const std::vector<int>& values)
{
    return link_->WriteInts(cls, obj, values, false);
}

void CAspClass::Flush() { link_->Flush(); }

void CAspClass::OnMsg(int, int, const std::vector<int>&) {}
void CAspClass::OnMsgFloat(int, int, const std::vector<float>&) {}
void CAspClass::OnMsgString(int, int, const std::vector<char>&) {}
void CAspClass::OnError_CB(int, int, int) {}
void CAspClass::OnWriteOk(int, int) {}
