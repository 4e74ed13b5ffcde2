#pragma once
// The firmware sequence's link over the program's connection wrapper: the
// same connect, batching, keep-alive, lost-link detection and receive buffer
// every other device conversation uses.
//
// A wrapper that lost its link or was stopped is replaced by a fresh one on
// the next Connect, so the callbacks bound here keep reaching the owner.

#include "foundation/ComClass.h"
#include "library/FwLink.h"

#include <memory>
#include <mutex>

class ComFwLink : public FwLink {
public:
    // timer and tick: what the packet builder schedules on and counts in.
    explicit ComFwLink(IOCPPool& pool, Timer& timer = Timer::Get(),
                       PacketBuilder<ASPPacket>::TickSource tick = nullptr);
    // Ends the link at once; no callback runs after it.
    ~ComFwLink() override;

    // 0 started (the connection change 1 follows on a worker); -4 already
    // connected or connecting; -3 the TCP connection failed.
    int Connect(const std::string& host, int port) override;
    void Stop(bool now) override;
    bool IsConnected() const override;
    int Read(int cls, int obj) override;
    int WriteInts(int cls, int obj, const std::vector<int>& values) override;
    void Flush() override;
    std::string Host() const override;

private:
    std::shared_ptr<ComClass> Current() const;
    std::shared_ptr<ComClass> Make();

    IOCPPool& pool_;
    Timer& timer_;
    PacketBuilder<ASPPacket>::TickSource tick_;
    std::mutex connectLock_; // one Connect or Stop at a time
    mutable std::mutex lock_; // com_
    std::shared_ptr<ComClass> com_;
};
