#include "foundation/SocketConnection.h"

#include "foundation/SocketConnector.h"
#include "platform/CompletionPort.h"

#include <string>
#include <sys/socket.h>

namespace {

// Set while this thread runs the completion of a write that went out at
// once. The handler starts the write of the bytes held behind it; that one
// completes through the port, so a link fed as fast as it writes never
// nests completions on this thread's stack.
thread_local bool tl_finishingWrite = false;

} // namespace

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
    std::uint64_t flight;
    {
        std::lock_guard<std::mutex> g(heldLock_);
        if (inFlight_) {
            // The write before is still on its way: these bytes follow it in
            // the next write, started when it completes, so a burst of frames
            // costs a send and a completion per batch instead of one each. A
            // lone frame finds no write on its way and leaves at once.
            if (pendingBytes_.load() + data.size() <= MAX_PENDING_BYTES) {
                held_.insert(held_.end(), data.begin(), data.end());
                pendingBytes_ += data.size();
                return;
            }
            flight = 0;
        } else {
            inFlight_ = true;
            flight = flight_;
        }
    }
    if (flight == 0)
        EndUnreadLink(); // the write on its way fails, and what is held goes with it
    else
        Send(std::move(data), flight);
}

void SocketConnection::DropHeld()
{
    pendingBytes_ -= held_.size();
    held_.clear();
    held_.shrink_to_fit();
}

void SocketConnection::Send(std::vector<std::uint8_t> data, std::uint64_t flight)
{
    // The stream's buffer is sized for its largest batch and more: a write
    // that waits keeps only its own bytes.
    if (data.capacity() > data.size() + data.size() / 4)
        data.shrink_to_fit();
    const std::size_t cost = data.size() + RECORD_COST;
    if (pendingBytes_.load() + cost > MAX_PENDING_BYTES) {
        EndFlight(flight);
        EndUnreadLink();
        return;
    }
    // Shared: reads and writes start side by side; only closing the handle
    // waits for them.
    std::shared_lock<std::shared_mutex> g(sockLock_);
    if (socket_ < 0) {
        // Nothing to send on: the link is already down and its owner has
        // heard (or will hear) the disconnect.
        EndFlight(flight);
        return;
    }
    IOCPOV* ov = TakeOV(socket_);
    ov->buffer = std::move(data);
    // Counted until its completion (done or failed) has been handled.
    BindHandler(*ov, [this, cost, flight](IOCPOV& r) {
        const bool wrote = r.operation.load() == IOCPOV::WRITE;
        Dispatch(r);
        pendingBytes_ -= cost;
        // The next write starts before this one stops counting: a drain
        // waiting for the writes to end never sees none in between.
        SendHeld(flight, wrote);
        writes_--;
    });
    writes_++;
    pendingBytes_ += cost;
    // A write that goes out at once, as nearly every one does, is finished
    // here: queueing its completion would wake a worker just to return the
    // record.
    const bool finishHere = !tl_finishingWrite && !ov->buffer.empty();
    const int started =
        sconnector_.InitiateWrite(*ov, finishHere ? platform::WriteDone::Return : platform::WriteDone::Queue);
    if (started < 0) {
        ov->operation = IOCPOV::DISCONNECTED;
        ov->buffer.clear();
        if (pool_.PostQueue(*ov) != 0) {
            pendingBytes_ -= cost;
            writes_--;
            pool_.ReleaseOV(*ov);
            EndFlight(flight);
        }
        return;
    }
    if (finishHere && started > 0) {
        // Its handler may start the next write, which takes the handle's
        // lock again.
        g.unlock();
        tl_finishingWrite = true;
        IOCPPool::RunCompletion(*ov, std::uint32_t(started));
        tl_finishingWrite = false;
    }
}

void SocketConnection::SendHeld(std::uint64_t flight, bool wrote)
{
    std::vector<std::uint8_t> next;
    {
        std::lock_guard<std::mutex> g(heldLock_);
        if (flight != flight_)
            return; // a write of an earlier socket: the flight is not its own
        if (!wrote || held_.empty()) {
            // A failed write ends the link: what waited behind it goes with
            // it, as the bytes of a closed socket do.
            DropHeld();
            inFlight_ = false;
            return;
        }
        pendingBytes_ -= held_.size();
        next.swap(held_);
    }
    Send(std::move(next), flight);
}

void SocketConnection::EndFlight(std::uint64_t flight)
{
    std::lock_guard<std::mutex> g(heldLock_);
    if (flight != flight_)
        return;
    DropHeld();
    inFlight_ = false;
}

void SocketConnection::NewFlight()
{
    std::lock_guard<std::mutex> g(heldLock_);
    DropHeld();
    inFlight_ = false;
    flight_++;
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
