#include "platform/CompletionPort.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <shared_mutex>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// Which port each associated socket belongs to, so the overlapped calls need
// only the socket, as in the model. Lock order: this lock, then a port's
// socket lock, then its queue lock.
std::shared_mutex& RegistryLock()
{
    static std::shared_mutex m;
    return m;
}

std::unordered_map<int, CompletionPort*>& Registry()
{
    static std::unordered_map<int, CompletionPort*> r;
    return r;
}

uint64_t EventData(int fd, uint32_t generation)
{
    return (uint64_t(generation) << 32) | uint32_t(fd);
}

} // namespace

CompletionPort::CompletionPort()
{
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
        openError_ = errno;
        return;
    }
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        openError_ = errno;
        ::close(epoll_);
        epoll_ = -1;
        return;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = ~uint64_t(0);
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev) != 0) {
        openError_ = errno;
        ::close(wake_);
        ::close(epoll_);
        wake_ = epoll_ = -1;
        return;
    }
    open_ = true;
    poller_ = std::thread([this] { PollerThread(); });
}

CompletionPort::~CompletionPort()
{
    Close();
}

void CompletionPort::Close()
{
    {
        std::unique_lock<std::shared_mutex> reg(RegistryLock());
        auto& r = Registry();
        for (auto it = r.begin(); it != r.end();)
            it = it->second == this ? r.erase(it) : std::next(it);
    }
    {
        std::lock_guard<std::mutex> g(qmu_);
        if (closed_)
            return;
        closed_ = true;
    }
    qcv_.notify_all();
    if (poller_.joinable()) {
        uint64_t one = 1;
        while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        poller_.join();
    }
    {
        std::unique_lock<std::shared_mutex> g(mu_);
        for (auto& [fd, s] : sockets_)
            if (epoll_ >= 0)
                epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        sockets_.clear();
    }
    if (wake_ >= 0)
        ::close(wake_);
    if (epoll_ >= 0)
        ::close(epoll_);
    wake_ = epoll_ = -1;
    open_ = false;
}

int CompletionPort::Associate(int fd, uintptr_t key)
{
    if (!open_)
        return EBADF;
    std::unique_lock<std::shared_mutex> reg(RegistryLock());
    auto known = Registry().find(fd);
    if (known != Registry().end()) {
        // A socket closed without CloseSocket leaves its number behind; a
        // new socket that got the same number is no double association.
        if (!known->second->DropIfClosed(fd))
            return EEXIST;
        Registry().erase(known);
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return errno;
    std::unique_lock<std::shared_mutex> g(mu_);
    const uint32_t gen = nextGeneration_++;
    // One-shot with no events: nothing is reported until an operation waits.
    epoll_event ev{};
    ev.events = EPOLLONESHOT;
    ev.data.u64 = EventData(fd, gen);
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0)
        return errno;
    Socket& s = sockets_[fd];
    s.key = key;
    s.generation = gen;
    Registry()[fd] = this;
    return 0;
}

int CompletionPort::Post(uint32_t bytes, uintptr_t key, Overlapped* overlapped)
{
    {
        std::lock_guard<std::mutex> g(qmu_);
        if (closed_ || !open_)
            return EBADF;
        queue_.push_back(Packet{true, bytes, key, overlapped, 0});
    }
    qcv_.notify_one();
    return 0;
}

CompletionStatus CompletionPort::Wait(int timeoutMs)
{
    CompletionStatus st;
    std::unique_lock<std::mutex> g(qmu_);
    auto ready = [this] { return closed_ || !queue_.empty(); };
    if (timeoutMs < 0)
        qcv_.wait(g, ready);
    else if (!qcv_.wait_for(g, std::chrono::milliseconds(timeoutMs), ready)) {
        st.error = kWaitTimeout;
        return st;
    }
    if (queue_.empty()) {
        st.error = kAbandonedWait;
        return st;
    }
    const Packet p = queue_.front();
    queue_.pop_front();
    st.ok = p.ok;
    st.bytes = p.bytes;
    st.key = p.key;
    st.overlapped = p.overlapped;
    st.error = p.error;
    return st;
}

size_t CompletionPort::QueuedCount() const
{
    std::lock_guard<std::mutex> g(qmu_);
    return queue_.size();
}

void CompletionPort::Enqueue(const Packet& p)
{
    {
        std::lock_guard<std::mutex> g(qmu_);
        if (closed_)
            return;
        queue_.push_back(p);
    }
    qcv_.notify_one();
}

void CompletionPort::Finish(const Socket& s, const Op& op, bool ok, uint32_t bytes, int error)
{
    op.overlapped->status = ok ? 0 : error;
    op.overlapped->transferred = bytes;
    Enqueue(Packet{ok, bytes, s.key, op.overlapped, ok ? 0 : error});
}

void CompletionPort::PumpReads(int fd, Socket& s)
{
    while (!s.reads.empty()) {
        Op& op = s.reads.front();
        const ssize_t n = ::recv(fd, op.buffer, op.length, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Data, end of stream (0 bytes, as the model reports a graceful close)
        // or a socket error: the operation is finished either way.
        const Op done = op;
        s.reads.pop_front();
        s.drained = n > 0 && uint32_t(n) < done.length;
        if (n >= 0)
            Finish(s, done, true, uint32_t(n), 0);
        else
            Finish(s, done, false, 0, errno);
    }
}

void CompletionPort::PumpWrites(int fd, Socket& s)
{
    while (!s.writes.empty()) {
        Op& op = s.writes.front();
        if (op.done < op.length) {
            const ssize_t n = ::send(fd, op.buffer + op.done, op.length - op.done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n < 0) {
                const Op failed = op;
                s.writes.pop_front();
                Finish(s, failed, false, failed.done, errno);
                continue;
            }
            op.done += uint32_t(n);
            if (op.done < op.length)
                continue;
        }
        const Op done = op;
        s.writes.pop_front();
        Finish(s, done, true, done.length, 0);
    }
}

void CompletionPort::Arm(int fd, Socket& s)
{
    uint32_t events = 0;
    if (!s.reads.empty())
        events |= EPOLLIN;
    if (!s.writes.empty())
        events |= EPOLLOUT;
    if (!events)
        return;
    epoll_event ev{};
    ev.events = events | EPOLLONESHOT;
    ev.data.u64 = EventData(fd, s.generation);
    epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev);
}

IoStart CompletionPort::StartRead(int fd, void* buffer, uint32_t length, Overlapped* overlapped)
{
    IoStart r;
    std::shared_lock<std::shared_mutex> g(mu_);
    auto it = sockets_.find(fd);
    if (it == sockets_.end()) {
        r.error = EBADF;
        return r;
    }
    Socket& s = it->second;
    std::lock_guard<std::mutex> sl(s.lock);
    overlapped->status = 0;
    overlapped->transferred = 0;
    // A read right after the socket was found drained waits for epoll's
    // report instead (data that came meanwhile is reported at once).
    const bool tryNow = s.reads.empty() && !s.drained;
    s.drained = false;
    if (tryNow) {
        ssize_t n;
        do
            n = ::recv(fd, buffer, length, 0);
        while (n < 0 && errno == EINTR);
        if (n >= 0) {
            s.drained = n > 0 && uint32_t(n) < length;
            Finish(s, Op{overlapped, static_cast<char*>(buffer), length, 0}, true, uint32_t(n), 0);
            r.kind = IoStart::Done;
            r.bytes = uint32_t(n);
            return r;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            r.error = errno;
            return r;
        }
    }
    s.reads.push_back(Op{overlapped, static_cast<char*>(buffer), length, 0});
    Arm(fd, s);
    r.kind = IoStart::Pending;
    r.error = kIoPending;
    return r;
}

IoStart CompletionPort::StartWrite(int fd, const void* buffer, uint32_t length, Overlapped* overlapped)
{
    IoStart r;
    std::shared_lock<std::shared_mutex> g(mu_);
    auto it = sockets_.find(fd);
    if (it == sockets_.end()) {
        r.error = EBADF;
        return r;
    }
    Socket& s = it->second;
    std::lock_guard<std::mutex> sl(s.lock);
    overlapped->status = 0;
    overlapped->transferred = 0;
    Op op{overlapped, const_cast<char*>(static_cast<const char*>(buffer)), length, 0};
    if (s.writes.empty()) {
        while (op.done < length) {
            const ssize_t n = ::send(fd, op.buffer + op.done, length - op.done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n < 0) {
                if (op.done == 0) {
                    r.error = errno;
                    return r;
                }
                // Part of it went out: the failure belongs to the operation.
                Finish(s, op, false, op.done, errno);
                r.kind = IoStart::Pending;
                r.error = kIoPending;
                return r;
            }
            op.done += uint32_t(n);
        }
        if (op.done == length) {
            Finish(s, op, true, length, 0);
            r.kind = IoStart::Done;
            r.bytes = length;
            return r;
        }
    }
    s.writes.push_back(op);
    Arm(fd, s);
    r.kind = IoStart::Pending;
    r.error = kIoPending;
    return r;
}

bool CompletionPort::DropIfClosed(int fd)
{
    std::unique_lock<std::shared_mutex> g(mu_);
    auto it = sockets_.find(fd);
    if (it == sockets_.end())
        return true;
    // The kernel forgets a closed descriptor's registration; a live one is
    // still there to be modified.
    epoll_event ev{};
    ev.events = EPOLLONESHOT;
    ev.data.u64 = EventData(fd, it->second.generation);
    if (epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev) == 0) {
        Arm(fd, it->second);
        return false;
    }
    for (const Op& op : it->second.reads)
        Finish(it->second, op, false, 0, kOperationAborted);
    for (const Op& op : it->second.writes)
        Finish(it->second, op, false, op.done, kOperationAborted);
    sockets_.erase(it);
    return true;
}

void CompletionPort::AbortAll(int fd)
{
    std::unique_lock<std::shared_mutex> g(mu_);
    auto it = sockets_.find(fd);
    if (it == sockets_.end())
        return;
    Socket& s = it->second;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    for (const Op& op : s.reads)
        Finish(s, op, false, 0, kOperationAborted);
    for (const Op& op : s.writes)
        Finish(s, op, false, op.done, kOperationAborted);
    sockets_.erase(it);
}

void CompletionPort::PollerThread()
{
    epoll_event events[64];
    for (;;) {
        const int n = epoll_wait(epoll_, events, 64, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < n; ++i) {
            const uint64_t data = events[i].data.u64;
            if (data == ~uint64_t(0))
                return; // Close() woke us
            // Taken per socket, not per batch: a worker starting a read or
            // write waits only while its own socket is being pumped.
            std::shared_lock<std::shared_mutex> g(mu_);
            const int fd = int(uint32_t(data));
            auto it = sockets_.find(fd);
            // A stale event of a socket that was closed (and its number
            // perhaps reused) since epoll reported it.
            if (it == sockets_.end() || it->second.generation != uint32_t(data >> 32))
                continue;
            std::lock_guard<std::mutex> sl(it->second.lock);
            PumpReads(fd, it->second);
            PumpWrites(fd, it->second);
            Arm(fd, it->second);
        }
    }
}

IoStart OverlappedRead(int fd, void* buffer, uint32_t length, Overlapped* overlapped)
{
    std::shared_lock<std::shared_mutex> reg(RegistryLock());
    auto it = Registry().find(fd);
    if (it == Registry().end()) {
        IoStart r;
        r.error = EBADF;
        return r;
    }
    return it->second->StartRead(fd, buffer, length, overlapped);
}

IoStart OverlappedWrite(int fd, const void* buffer, uint32_t length, Overlapped* overlapped)
{
    std::shared_lock<std::shared_mutex> reg(RegistryLock());
    auto it = Registry().find(fd);
    if (it == Registry().end()) {
        IoStart r;
        r.error = EBADF;
        return r;
    }
    return it->second->StartWrite(fd, buffer, length, overlapped);
}

int CloseSocket(int fd)
{
    if (fd < 0)
        return EBADF;
    // Held until the descriptor is closed, so its number cannot be associated
    // again while the old socket's operations are being failed.
    std::unique_lock<std::shared_mutex> reg(RegistryLock());
    auto it = Registry().find(fd);
    if (it != Registry().end()) {
        it->second->AbortAll(fd);
        Registry().erase(it);
    }
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace platform
