#include "foundation/Connection.h"

#include "foundation/Connector0.h"

#include <chrono>
#include <thread>

Connection::Connection(Connector0& connector, IOCPPool& pool) : connector_(connector), pool_(pool) {}

Connection::~Connection()
{
    Connection::Shutdown();
    pool_.ReleaseAll(records_);
    WhenRead = nullptr;
}

void Connection::Flush()
{
    PickData();
}

int Connection::StartRead(int)
{
    return -1;
}

int Connection::PendingCount()
{
    return pool_.PendingCount(records_);
}

void Connection::Shutdown()
{
    // Pending records first: a handler starts while its record still counts,
    // so a handler that released its record is seen in inHandler_.
    for (int sleeps = 0; PendingCount() > 0 || inHandler_.load() > 0;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (++sleeps == 10)
            logMask.Error("Connection::Shutdown", "unwinding object took longer");
    }
}

std::string Connection::Dump() const
{
    return "Connection: \nstate : " + std::to_string(state_.load());
}

IOCPOV* Connection::TakeOV(int socket)
{
    IOCPOV* ov = pool_.GetOV();
    pool_.LinkOV(records_, *ov);
    ov->socket = socket;
    BindHandler(*ov, [this](IOCPOV& r) { Dispatch(r); });
    return ov;
}

void Connection::BindHandler(IOCPOV& ov, std::function<void(IOCPOV&)> body)
{
    ov.handler = [this, body = std::move(body)](IOCPOV& r) {
        inHandler_++;
        body(r);
        inHandler_--; // the last touch of this object
    };
}

void Connection::Dispatch(IOCPOV& ov)
{
    switch (ov.operation.load()) {
    case IOCPOV::CONNECTED:
        OnConnected(ov);
        break;
    case IOCPOV::DISCONNECTED:
        OnDisconnected(ov);
        break;
    case IOCPOV::READ:
        OnReadComplete(ov);
        break;
    case IOCPOV::WRITE:
        OnWriteComplete(ov);
        break;
    default:
        OnError(ov);
        break;
    }
}

void Connection::OnReadComplete(IOCPOV& ov)
{
    const int bytes = ov.bytes;
    if (bytes < 0 || std::size_t(bytes) > ov.buffer.size()) {
        logMask.Error("Connection::OnReadComplete", "BUG: wrong bytes " + std::to_string(bytes));
        pool_.ReleaseOV(ov);
        return;
    }
    if (!dest_) {
        logMask.Error("Connection::OnReadComplete", "No destination stream");
        pool_.ReleaseOV(ov);
        return;
    }
    if (bytes == 0) {
        // The peer closed its side: an empty read would only repeat forever.
        OnDisconnected(ov);
        return;
    }
    dest_->Put(ov.buffer.data(), std::size_t(bytes));
    if (WhenRead)
        WhenRead(*this, *dest_, bytes);
    pool_.ReleaseOV(ov);
}

void Connection::OnWriteComplete(IOCPOV& ov)
{
    pool_.ReleaseOV(ov);
}

void Connection::OnConnected(IOCPOV& ov)
{
    state_ = 3;
    connector_.NotifyConnect(*this);
    pool_.ReleaseOV(ov);
}

void Connection::OnDisconnected(IOCPOV& ov)
{
    state_ = 0;
    connector_.NotifyDisconnect(*this);
    pool_.ReleaseOV(ov);
}

void Connection::OnError(IOCPOV& ov)
{
    logMask.Error("Connection::OnError", "could not complete a retried IO");
    pool_.ReleaseOV(ov);
}
