#pragma once
// The firmware link straight over the transport: one TCP connector and one
// packet builder on the completion-port pool. Reads and writes go into the
// builder's next frame (no flush); received entries are parsed on the pool's
// workers and handed to the callbacks: int32, float and byte values,
// acknowledgements, error entries with their first word as the code. The
// builder's keep-alives run while connected; a link on which they go
// unanswered, or that the device closes, is reported lost.

#include "foundation/IOCPPool.h"
#include "foundation/PacketBuilder.h"
#include "foundation/SocketConnector.h"
#include "library/FwLink.h"

#include <atomic>
#include <memory>
#include <mutex>

class AspLink : public FwLink {
public:
    explicit AspLink(IOCPPool& pool);
    // Ends the link at once; no callback runs after it.
    ~AspLink() override;

    // 0 started (the connection change 1 follows on a worker); -4 already
    // connected; -3 the TCP connection failed. A stopped or lost link is
    // replaced.
    int Connect(const std::string& host, int port) override;
    void Stop(bool now) override;
    bool IsConnected() const override { return connected_.load(); }
    int Read(int cls, int obj) override;
    int WriteInts(int cls, int obj, const std::vector<int>& values) override;
    std::string Host() const override;
    void Flush() override;

private:
    using Builder = PacketBuilder<ASPPacket>;
    void OnConnect(Connection& c);
    void OnDisconnect();
    void OnRead(Connection& c, BufferStream& in);
    void OnEntry(const ASPPacket& e);
    int Add(int head, int cls, int obj, const void* data, int length);
    // Ends and frees the current link; callbacks are silenced first.
    void Drop();

    IOCPPool& pool_;
    mutable std::mutex lock_; // connector, builder, host
    std::unique_ptr<SocketConnector> connector_;
    std::unique_ptr<Builder> builder_;
    std::string host_;
    std::size_t parsed_ = 0; // receive buffer position; read completions come one at a time
    std::atomic<bool> connected_{false};
    std::atomic<bool> live_{false}; // callbacks are delivered
};
