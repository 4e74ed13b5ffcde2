#include "discovery/Discovery.h"

Discovery::Discovery(DeviceSystem& system_) : system(system_) {}

Discovery::~Discovery() = default;

void Discovery::UdpThreadStarted()
{
    std::lock_guard<std::mutex> g(threadLock_);
    ++udpThreadCount_;
}

void Discovery::UdpThreadEnded()
{
    std::lock_guard<std::mutex> g(threadLock_);
    --udpThreadCount_;
}

int Discovery::GetUdpThreadCount() const
{
    std::lock_guard<std::mutex> g(threadLock_);
    return udpThreadCount_;
}
