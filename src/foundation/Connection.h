#pragma once
// One link of the completion-port transport, seen from above.
//
// A connection is at the same time the write stream of its link (what is
// written collects in it; Flush sends it as one overlapped write) and its
// reader (one overlapped read outstanding at a time, whose bytes are appended
// to the destination stream before the read notification runs). Every
// completion arrives on a worker of the IOCPPool.

#include "foundation/BufferStream.h"
#include "foundation/IOCPLogMask.h"
#include "foundation/IOCPPool.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class Connector0;

class Connection : public BufferStream {
public:
    Connection(Connector0& connector, IOCPPool& pool);
    ~Connection() override;

    Connector0& GetConnector() { return connector_; }

    // Sends what was written; the base has no socket and drops it.
    void Flush() override;
    // Waits until no operation of this connection is pending and no completion
    // handler of it is still running.
    virtual void Shutdown();
    virtual std::string Dump() const;
    int PendingCount();
    bool HasPendingIO() { return PendingCount() > 0; }
    // Starts one read; the base cannot read.
    virtual int StartRead(int unused = 0);

    // The stream received bytes are appended to (owned; replaced and
    // destroyed by whoever sets a new one).
    void SetDestination(std::unique_ptr<BufferStream> dest) { dest_ = std::move(dest); }
    BufferStream* GetDestination() { return dest_.get(); }

    // Called after received bytes were appended: connection, destination, bytes.
    std::function<void(Connection&, BufferStream&, int)> WhenRead;

    int GetState() const { return state_.load(); }
    IOCPLogMask logMask{IOCPLogMask::Default};

protected:
    friend class SocketConnector;
    // The completion dispatch bound as every record's handler.
    void Dispatch(IOCPOV& ov);
    virtual void OnReadComplete(IOCPOV& ov);
    virtual void OnWriteComplete(IOCPOV& ov);
    virtual void OnConnected(IOCPOV& ov);
    virtual void OnDisconnected(IOCPOV& ov);
    virtual void OnError(IOCPOV& ov);

    // A taken record linked into this connection's list, handler bound.
    IOCPOV* TakeOV(int socket);
    // Binds a completion handler that keeps the connection alive while it
    // runs: the dispatch may hand its record back to the pool, after which the
    // record no longer counts as pending, yet the handler still touches this
    // object. Shutdown waits for both.
    void BindHandler(IOCPOV& ov, std::function<void(IOCPOV&)> body);

    Connector0& connector_;
    IOCPPool& pool_;
    std::unique_ptr<BufferStream> dest_;
    IOCPOVList records_;
    std::atomic<int> state_{0}; // 3 after the connect completion, 0 after the disconnect
    std::atomic<int> inHandler_{0};
};
