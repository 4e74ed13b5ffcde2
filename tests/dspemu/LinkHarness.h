#pragma once
// The transport and packet builder glued together the way the connection
// wrapper does it: the builder is made on the connect notification, received
// bytes are parsed from the connection's destination stream, and the next
// read is started after parsing.

#include "foundation/IOCPPool.h"
#include "TestWait.h"
#include "foundation/PacketBuilder.h"
#include "foundation/SocketConnector.h"
#include "foundation/Timer.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct LinkEntry {
    int head, cls, obj;
    std::vector<std::uint8_t> payload;
    std::int32_t Int(std::size_t i = 0) const
    {
        return payload.size() >= 4 * (i + 1) ? std::int32_t(ASPGetU32(payload.data() + 4 * i)) : 0;
    }
};

class LinkHarness {
public:
    // timer/tick: what the builder schedules on and counts in.
    LinkHarness(IOCPPool& pool, Timer& timer, PacketBuilder<ASPPacket>::TickSource tick = nullptr,
                bool keepAlive = false)
        : connector(pool), timer_(timer), tick_(std::move(tick)), keepAlive_(keepAlive)
    {
        connector.WhenConnect = [this](Connection& c) { OnConnected(c); };
        connector.WhenDisconnect = [this](Connection&) {
            std::lock_guard<std::mutex> g(lock_);
            disconnects++;
            changed_.notify_all();
        };
    }
    ~LinkHarness()
    {
        connector.Abort();
        connector.Shutdown();
        std::unique_ptr<PacketBuilder<ASPPacket>> pb;
        {
            std::lock_guard<std::mutex> g(lock_);
            pb = std::move(builder);
        }
        // Outside the lock: its timer actions may be waiting for it.
        pb.reset();
    }

    int Connect(int port) { return connector.Connect(SocketConnector::MakeConnString("127.0.0.1", port)); }

    // Waits until pred() holds under the harness lock.
    bool WaitFor(const std::function<bool()>& pred, int timeoutMs)
    {
        std::unique_lock<std::mutex> g(lock_);
        return WaitNotified(changed_, g, pred, timeoutMs);
    }
    bool WaitConnected(int timeoutMs)
    {
        return WaitFor([this] { return connects > 0; }, timeoutMs);
    }
    std::vector<LinkEntry> Received()
    {
        std::lock_guard<std::mutex> g(lock_);
        return received;
    }
    int Disconnects()
    {
        std::lock_guard<std::mutex> g(lock_);
        return disconnects;
    }
    bool Lost()
    {
        std::lock_guard<std::mutex> g(lock_);
        return lost;
    }

    SocketConnector connector;
    std::unique_ptr<PacketBuilder<ASPPacket>> builder; // set before `connects` counts up
    int connects = 0, disconnects = 0, reads = 0;
    bool lost = false;
    std::vector<LinkEntry> received;

private:
    void OnConnected(Connection& c)
    {
        // As the wrapper does: what a previous link's builder left in the
        // stream (the head of its next frame) belongs to a link that is gone.
        c.Seek(0);
        c.SetSize(0);
        auto pb = std::make_unique<PacketBuilder<ASPPacket>>(c, timer_, tick_);
        pb->WhenPacket = [this](PacketBuilder<ASPPacket>&, const ASPPacket& e) {
            std::lock_guard<std::mutex> g(lock_);
            if (e.GetHead() == 0 && e.GetClass() == 0 && e.GetObject() == 0 && e.GetLength() == 0)
                lost = true;
            else
                received.push_back({e.GetHead(), e.GetClass(), e.GetObject(),
                                    std::vector<std::uint8_t>(e.GetData(), e.GetData() + e.GetLength())});
            changed_.notify_all();
        };
        PacketBuilder<ASPPacket>* raw = pb.get();
        {
            std::lock_guard<std::mutex> g(lock_);
            builder.swap(pb);
        }
        pb.reset(); // the builder of a previous link, outside the lock
        c.SetDestination(std::make_unique<BufferStream>());
        parsePos_ = 0;
        c.WhenRead = [this, raw](Connection& conn, BufferStream& in, int) { OnRead(conn, in, *raw); };
        c.StartRead();
        if (keepAlive_)
            raw->SetKeepAlive(true);
        std::lock_guard<std::mutex> g(lock_);
        connects++;
        changed_.notify_all();
    }

    void OnRead(Connection& c, BufferStream& in, PacketBuilder<ASPPacket>& pb)
    {
        const std::size_t append = in.GetPos();
        in.SetSize(append);
        in.Seek(parsePos_);
        in.SetLoading();
        pb.Parse(in);
        parsePos_ = in.GetPos();
        in.SetStoring();
        in.Seek(append);
        if (parsePos_ == append && append > 8192) {
            in.Seek(0);
            in.SetSize(0);
            parsePos_ = 0;
        }
        {
            std::lock_guard<std::mutex> g(lock_);
            reads++;
            changed_.notify_all();
        }
        c.StartRead();
    }

    Timer& timer_;
    PacketBuilder<ASPPacket>::TickSource tick_;
    bool keepAlive_;
    std::size_t parsePos_ = 0;
    std::mutex lock_;
    std::condition_variable changed_;
};
