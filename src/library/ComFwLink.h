#pragma once
// The firmware sequence's link: the program's device link over the connection
// wrapper (the same connect, batching, keep-alive, lost-link detection and
// receive buffer every other device conversation uses), renewed where a
// firmware update needs it.
//
// A module reboots during an update and is connected to again, possibly at
// another address: a link that was lost or stopped at once is replaced by a
// fresh one on the next Connect, and the callbacks bound here keep reaching
// the owner through every replacement.

#include "devices/ComClassLink.h"

#include <memory>
#include <mutex>

class ComFwLink : public DeviceLink {
public:
    // timer and tick: what the packet builder schedules on and counts in.
    explicit ComFwLink(IOCPPool& pool, Timer& timer = Timer::Get(),
                       PacketBuilder<ASPPacket>::TickSource tick = nullptr);
    // Ends the link at once; no callback runs after it.
    ~ComFwLink() override;

    // Bound before Connect.
    void Bind(Callbacks callbacks) override;
    int GetState() const override;
    // 0 started (the connection change CON_CONNECTED follows on a worker);
    // -4 already connected or connecting; -3 the TCP connection failed.
    int Connect(int kind, const std::string& host, int port) override;
    int Read(int cls, int obj, bool flush) override;
    int WriteInts(int cls, int obj, const std::vector<int>& values, bool flush) override;
    int WriteFloats(int cls, int obj, const std::vector<float>& values, bool flush) override;
    int WriteString(int cls, int obj, const std::vector<char>& text, bool flush) override;
    int Flush() override;
    // now: ends the link at once and silences its callbacks (Kill); otherwise orderly.
    int Stop(bool now) override;
    int Reconnect() override;
    void MoveTo(const std::string& host) override;
    void Kill() override;
    std::string Host() const override;

private:
    std::shared_ptr<ComClassLink> Current() const;
    std::shared_ptr<ComClassLink> Make();
    // Puts a fresh link in place of the current one, which is killed.
    void Renew(const std::shared_ptr<ComClassLink>& old);

    IOCPPool& pool_;
    Timer& timer_;
    PacketBuilder<ASPPacket>::TickSource tick_;
    std::mutex connectLock_; // one Connect or Stop at a time
    mutable std::mutex lock_; // link_, callbacks_
    Callbacks callbacks_;
    std::shared_ptr<ComClassLink> link_;
};
