#pragma once
// The program's device link: the connection wrapper behind the interface the
// handlers use. The values that the wrapper files under the device's serial
// number go to the value registry.

#include "devices/DeviceLink.h"
#include "foundation/ComClass.h"

class IOCPPool;
class ValueRegistry;

class ComClassLink : public DeviceLink {
public:
    // registry: where serial-filed values go (the process's registry by default).
    explicit ComClassLink(IOCPPool& pool, ValueRegistry* registry = nullptr);
    ComClassLink(IOCPPool& pool, Timer& timer, PacketBuilder<ASPPacket>::TickSource tick,
                 ValueRegistry* registry = nullptr);
    ~ComClassLink() override;

    void Bind(Callbacks callbacks) override;
    int GetState() const override { return com_.GetState(); }
    int Connect(int kind, const std::string& host, int port) override { return com_.Connect(kind, host, port); }
    int Read(int cls, int obj, bool flush) override { return com_.Read(cls, obj, flush); }
    int WriteInts(int cls, int obj, const std::vector<int>& values, bool flush) override
    {
        return com_.WriteInts(cls, obj, values, flush);
    }
    int WriteFloats(int cls, int obj, const std::vector<float>& values, bool flush) override
    {
        return com_.WriteFloats(cls, obj, values, flush);
    }
    int WriteString(int cls, int obj, const std::vector<char>& text, bool flush) override
    {
        return com_.WriteString(cls, obj, text, flush);
    }
    int Flush() override { return com_.Flush(); }
    int Stop(bool now) override { return com_.Stop(now); }
    int Reconnect() override { return com_.Reconnect(); }
    void MoveTo(const std::string& host) override { com_.MoveTo(host); }
    void Kill() override { com_.Kill(); }
    std::string Host() const override { return com_.GetHost(); }
    int PickConnection(ComClass& other) override { return com_.PickConnection(other); }

private:
    void BindRegistry(ValueRegistry* registry);

    ComClass com_;
};
