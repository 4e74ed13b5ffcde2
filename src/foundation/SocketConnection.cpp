#include "foundation/SocketConnection.h"

#include "foundation/SocketConnector.h"
#include "platform/CompletionPort.h"

#include <string>
#include <sys/socket.h>

SocketConnection::SocketConnection(SocketConnector& connector, IOCPPool& pool)
    : Connection(connector, pool), sconnector_(connector)
{
}

SocketConnection::~SocketConnection()
{
    Connection::Shutdown();
}

int SocketConnection::GetSocket() const
{
    std::shared_lock<std::shared_mutex> g(sockLock_);
    return socket_;
}

std::string SocketConnection::Dump() const
{
    return "SocketConnection: \nstate : " + std::to_string(state_.load()) + " sock: " + std::to_string(GetSocket()) +
           " connector: " + sconnector_.GetConnString();
}

void SocketConnection::PostDisconnect(int socket)
{
    IOCPOV* ov = TakeOV(socket);
    ov->operation = IOCPOV::DISCONNECTED;
    if (pool_.PostQueue(*ov) != 0)
        pool_.ReleaseOV(*ov);
}

void SocketConnection::Flush()
{
    std::vector<std::uint8_t> data = PickData();
    if (data.empty())
        return;
    // The stream's buffer is sized for its largest batch and more: a write
    // that waits keeps only its own bytes.
    if (data.capacity() > data.size() + data.size() / 4)
        data.shrink_to_fit();
    const std::size_t cost = data.size() + RECORD_COST;
    if (pendingBytes_.load() + cost > MAX_PENDING_BYTES) {
        EndUnreadLink();
        return;
    }
    // Shared: reads and writes start side by side; only closing the handle
    // waits for them.
    std::shared_lock<std::shared_mutex> g(sockLock_);
    if (socket_ < 0) {
        // Nothing to send on: the link is already down and its owner has
        // heard (or will hear) the disconnect.
        return;
    }
    IOCPOV* ov = TakeOV(socket_);
    ov->buffer = std::move(data);
    // Counted until its completion (done or failed) has been handled.
    BindHandler(*ov, [this, cost](IOCPOV& r) {
        Dispatch(r);
        pendingBytes_ -= cost;
        writes_--;
    });
    writes_++;
    pendingBytes_ += cost;
    if (sconnector_.InitiateWrite(*ov) < 0) {
        ov->operation = IOCPOV::DISCONNECTED;
        ov->buffer.clear();
        if (pool_.PostQueue(*ov) != 0) {
            pendingBytes_ -= cost;
            writes_--;
            pool_.ReleaseOV(*ov);
        }
    }
}

void SocketConnection::EndUnreadLink()
{
    int dropped;
    {
        std::unique_lock<std::shared_mutex> g(sockLock_);
        if (socket_ < 0)
            return;
        // The peer has stopped reading. Closing with a reset fails the
        // writes in wait (their memory goes back) and ends the link as a
        // dead peer would.
        logMask.Error("SocketConnection::Flush",
                      "peer reads nothing, " + std::to_string(pendingBytes_.load()) + " bytes waiting: link ended");
        dropped = socket_;
        socket_ = -1;
        linger l{1, 0};
        setsockopt(dropped, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        platform::CloseSocket(dropped);
    }
    PostDisconnect(dropped);
}

int SocketConnection::StartRead(int)
{
    std::shared_lock<std::shared_mutex> g(sockLock_);
    if (socket_ < 0)
        return -1;
    IOCPOV* ov = TakeOV(socket_);
    ov->buffer.resize(READ_SIZE);
    if (sconnector_.InitiateRead(*ov) < 0) {
        // The socket failed (a reset that arrived with or after the last
        // bytes): with no read outstanding nothing else would ever report it,
        // so the failure ends the link as a disconnect, as a failed write does.
        ov->operation = IOCPOV::DISCONNECTED;
        ov->buffer.clear();
        if (pool_.PostQueue(*ov) != 0)
            pool_.ReleaseOV(*ov);
        return -1;
    }
    return 0;
}
