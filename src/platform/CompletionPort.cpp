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
// only the socket, as in the model. Lock order: this lock, then one of a port's
// socket locks (its read lock or its write lock, never both), then its queue
// lock.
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

// The port whose completion this thread runs and that it comes back to
// (Wait's comesBack); null otherwise.
thread_local const void* tl_comesBackTo = nullptr;

// Event data of the port's own descriptors (no socket has generation ~0).
constexpr uint64_t kWakeData = ~uint64_t(0);
constexpr uint64_t kCloseData = ~uint64_t(0) - 1;

// Readiness reports taken per epoll_wait: a thread woken by a burst moves
// the bytes of several sockets and leaves what it does not run itself to
// the next thread, woken once for all of them.
constexpr int kEventBatch = 8;

// A socket is watched one report at a time (see Arm); associated, it is
// watched for nothing until an operation waits.
constexpr uint32_t kUnarmed = EPOLLONESHOT;

void Signal(int fd)
{
    uint64_t one = 1;
    while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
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
    closeFd_ = wake_ >= 0 ? eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
    epoll_event wake{};
    wake.events = EPOLLIN | EPOLLET;
    wake.data.u64 = kWakeData;
    epoll_event close{};
    close.events = EPOLLIN;
    close.data.u64 = kCloseData;
    if (wake_ < 0 || closeFd_ < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &wake) != 0 ||
        epoll_ctl(epoll_, EPOLL_CTL_ADD, closeFd_, &close) != 0) {
        openError_ = errno;
        for (int* fd : {&closeFd_, &wake_, &epoll_})
            if (*fd >= 0)
                ::close(*fd);
        closeFd_ = wake_ = epoll_ = -1;
        return;
    }
    open_ = true;
}

CompletionPort::~CompletionPort()
{
    Close();
}

namespace {

// Counts a thread that may still touch the port's descriptors; Close waits
// until none is left before closing them. Counted without a lock, as every
// wait passes here: the lock is taken only to tell a waiting Close.
class DescriptorUse {
public:
    DescriptorUse(std::atomic<bool>& closed, std::mutex& mu, std::condition_variable& cv, std::atomic<int>& users)
        : closed_(closed), mu_(mu), cv_(cv), users_(users)
    {
        users_.fetch_add(1);
    }
    ~DescriptorUse()
    {
        if (users_.fetch_sub(1) == 1 && closed_) {
            std::lock_guard<std::mutex> g(mu_);
            cv_.notify_all();
        }
    }
    DescriptorUse(const DescriptorUse&) = delete;
    DescriptorUse& operator=(const DescriptorUse&) = delete;

private:
    std::atomic<bool>& closed_;
    std::mutex& mu_;
    std::condition_variable& cv_;
    std::atomic<int>& users_;
};

} // namespace

void CompletionPort::Close()
{
    {
        std::unique_lock<std::shared_mutex> reg(RegistryLock());
        auto& r = Registry();
        for (auto it = r.begin(); it != r.end();)
            it = it->second == this ? r.erase(it) : std::next(it);
    }
    {
        std::unique_lock<std::mutex> g(waitersMu_);
        if (closed_.exchange(true))
            return;
        if (closeFd_ >= 0)
            Signal(closeFd_);
        waitersCv_.wait(g, [this] { return waiters_.load() == 0; });
    }
    {
        std::unique_lock<std::shared_mutex> g(mu_);
        for (auto& [fd, s] : sockets_)
            if (epoll_ >= 0)
                epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        sockets_.clear();
    }
    for (int* fd : {&closeFd_, &wake_, &epoll_})
        if (*fd >= 0)
            ::close(*fd);
    closeFd_ = wake_ = epoll_ = -1;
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
    epoll_event ev{};
    ev.events = kUnarmed;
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
    if (closed_ || !open_)
        return EBADF;
    Enqueue(Packet{true, bytes, key, overlapped, 0});
    return 0;
}

CompletionStatus CompletionPort::Wait(int timeoutMs, bool comesBack)
{
    // Back here: whatever this thread left queued without a wake is taken
    // below, and the wake passed on when more is left (TakeQueued).
    tl_comesBackTo = nullptr;
    CompletionStatus st = WaitOne(timeoutMs);
    if (comesBack && (st.ok || st.overlapped))
        tl_comesBackTo = this;
    return st;
}

CompletionStatus CompletionPort::WaitOne(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    CompletionStatus st;
    DescriptorUse use(closed_, waitersMu_, waitersCv_, waiters_);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    // What one readiness report finished; kept per thread so a wait
    // allocates nothing once the thread has run for a while.
    thread_local Sink made;
    for (;;) {
        if (queued_.load() > 0 && TakeQueued(nullptr, st))
            return st;
        if (closed_) {
            st.error = kAbandonedWait;
            return st;
        }
        // Counted idle before the queue is looked at again: whoever queues
        // after that look sees this thread and wakes it (see WakeOneIfNeeded).
        idle_.fetch_add(1);
        if (queued_.load() > 0 || closed_) {
            idle_.fetch_sub(1);
            continue;
        }
        int ms = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            ms = left > 0 ? int(left) : 0;
        }
        epoll_event events[kEventBatch];
        const int n = epoll_wait(epoll_, events, kEventBatch, ms);
        idle_.fetch_sub(1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            st.error = errno;
            return st;
        }
        made.clear();
        for (int i = 0; i < n; ++i) {
            const uint64_t data = events[i].data.u64;
            if (data == kWakeData)
                wakePending_.store(false); // then the queue is looked at, below or at the top
            else if (data != kCloseData)
                HandleReadiness(data, events[i].events, made);
        }
        if (TakeQueued(made.empty() ? nullptr : &made, st))
            return st;
        if (n == 0 && ms >= 0) {
            st.error = kWaitTimeout;
            return st;
        }
    }
}

size_t CompletionPort::QueuedCount() const
{
    std::lock_guard<std::mutex> g(qmu_);
    return queue_.size();
}

bool CompletionPort::TakeQueued(Sink* made, CompletionStatus& st)
{
    Packet p;
    bool more = false;
    {
        std::lock_guard<std::mutex> g(qmu_);
        size_t from = 0;
        if (queue_.empty()) {
            if (!made || made->empty())
                return false;
            p = (*made)[0]; // nothing older is waiting: the first made is the next
            from = 1;
        } else {
            p = queue_.front();
            queue_.pop_front();
        }
        if (made)
            for (size_t i = from; i < made->size(); ++i)
                queue_.push_back((*made)[i]);
        queued_.store(queue_.size());
        more = !queue_.empty();
    }
    st.ok = p.ok;
    st.bytes = p.bytes;
    st.key = p.key;
    st.overlapped = p.overlapped;
    st.error = p.error;
    if (more)
        WakeOneIfNeeded();
    return true;
}

void CompletionPort::WakeOneIfNeeded()
{
    // Nobody idle: a thread that goes idle looks at the queue after counting
    // itself (Wait). A wake outstanding: the thread it wakes takes from the
    // queue and, leaving more behind, wakes the next one itself.
    if (queued_.load() == 0 || idle_.load() == 0 || wakePending_.exchange(true))
        return;
    DescriptorUse use(closed_, waitersMu_, waitersCv_, waiters_);
    if (!closed_)
        Signal(wake_);
}

void CompletionPort::Enqueue(const Packet& p, bool wake)
{
    if (closed_)
        return;
    {
        std::lock_guard<std::mutex> g(qmu_);
        queue_.push_back(p);
        queued_.store(queue_.size());
    }
    if (wake)
        WakeOneIfNeeded();
}

void CompletionPort::Finish(const Socket& s, const Op& op, bool ok, uint32_t bytes, int error, Sink* out)
{
    op.overlapped->status = ok ? 0 : error;
    op.overlapped->transferred = bytes;
    const Packet p{ok, bytes, s.key, op.overlapped, ok ? 0 : error};
    if (out)
        out->push_back(p);
    else
        Enqueue(p);
}

void CompletionPort::PumpReads(int fd, Socket& s, Sink& out)
{
    while (!s.reads.empty() && s.readable) {
        Op& op = s.reads.front();
        const ssize_t n = ::recv(fd, op.buffer, op.length, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            s.readable = false;
            return;
        }
        // Data, end of stream (0 bytes, as the model reports a graceful close)
        // or a socket error: the operation is finished either way.
        const Op done = op;
        s.reads.pop_front();
        if (n > 0 && uint32_t(n) < done.length && !s.ended)
            s.readable = false;
        if (n >= 0)
            Finish(s, done, true, uint32_t(n), 0, &out);
        else
            Finish(s, done, false, 0, errno, &out);
    }
}

void CompletionPort::PumpWrites(int fd, Socket& s, Sink& out)
{
    while (!s.writes.empty() && s.writable) {
        Op& op = s.writes.front();
        if (op.done < op.length) {
            const ssize_t n = ::send(fd, op.buffer + op.done, op.length - op.done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                s.writable = false;
                return;
            }
            if (n < 0) {
                const Op failed = op;
                s.writes.pop_front();
                Finish(s, failed, false, failed.done, errno, &out);
                continue;
            }
            op.done += uint32_t(n);
            if (op.done < op.length)
                continue;
        }
        const Op done = op;
        s.writes.pop_front();
        Finish(s, done, true, done.length, 0, &out);
    }
}

void CompletionPort::HandleReadiness(uint64_t data, uint32_t events, Sink& out)
{
    std::shared_lock<std::shared_mutex> g(mu_);
    const int fd = int(uint32_t(data));
    auto it = sockets_.find(fd);
    // A stale report of a socket that was closed (and its number perhaps
    // reused) since epoll made it.
    if (it == sockets_.end() || it->second.generation != uint32_t(data >> 32))
        return;
    Socket& s = it->second;
    {
        // The kernel watches nothing more after a report until asked again.
        std::lock_guard<std::mutex> al(s.armLock);
        s.armed = 0;
    }
    {
        std::lock_guard<std::mutex> rl(s.readLock);
        // A hang-up or error is reported to whichever read looks next.
        if (events & (EPOLLHUP | EPOLLERR | EPOLLRDHUP))
            s.ended = true;
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR | EPOLLRDHUP))
            s.readable = true;
        PumpReads(fd, s, out);
        s.readWaits = !s.reads.empty();
    }
    {
        std::lock_guard<std::mutex> wl(s.writeLock);
        if (events & (EPOLLOUT | EPOLLHUP | EPOLLERR))
            s.writable = true;
        PumpWrites(fd, s, out);
        s.writeWaits = !s.writes.empty();
    }
    Arm(fd, s);
}

void CompletionPort::Arm(int fd, Socket& s)
{
    uint32_t want = 0;
    if (s.readWaits)
        want |= EPOLLIN | EPOLLRDHUP;
    if (s.writeWaits)
        want |= EPOLLOUT;
    std::lock_guard<std::mutex> al(s.armLock);
    // What is watched already stays watched: a report nobody needs by the
    // time it comes finds no operation and asks for nothing more.
    if ((s.armed & want) == want)
        return;
    want |= s.armed;
    epoll_event ev{};
    // Level-triggered: bytes or room already there are reported at once.
    ev.events = want | EPOLLONESHOT;
    ev.data.u64 = EventData(fd, s.generation);
    if (epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev) == 0)
        s.armed = want;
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
    std::lock_guard<std::mutex> sl(s.readLock);
    overlapped->status = 0;
    overlapped->transferred = 0;
    // Queued behind another read, or found empty: epoll reports the bytes.
    if (s.reads.empty()) {
        ssize_t n;
        do
            n = ::recv(fd, buffer, length, 0);
        while (n < 0 && errno == EINTR);
        if (n >= 0) {
            if (n > 0 && uint32_t(n) < length && !s.ended)
                s.readable = false;
            overlapped->transferred = uint32_t(n);
            Enqueue(Packet{true, uint32_t(n), s.key, overlapped, 0}, tl_comesBackTo != this);
            r.kind = IoStart::Done;
            r.bytes = uint32_t(n);
            return r;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            r.error = errno;
            return r;
        }
        s.readable = false;
    }
    s.reads.push_back(Op{overlapped, static_cast<char*>(buffer), length, 0});
    s.readWaits = true;
    Arm(fd, s);
    r.kind = IoStart::Pending;
    r.error = kIoPending;
    return r;
}

IoStart CompletionPort::StartWrite(int fd, const void* buffer, uint32_t length, Overlapped* overlapped,
                                   WriteDone whenDone)
{
    IoStart r;
    std::shared_lock<std::shared_mutex> g(mu_);
    auto it = sockets_.find(fd);
    if (it == sockets_.end()) {
        r.error = EBADF;
        return r;
    }
    Socket& s = it->second;
    std::lock_guard<std::mutex> sl(s.writeLock);
    overlapped->status = 0;
    overlapped->transferred = 0;
    Op op{overlapped, const_cast<char*>(static_cast<const char*>(buffer)), length, 0};
    if (s.writes.empty()) {
        while (op.done < length) {
            const ssize_t n = ::send(fd, op.buffer + op.done, length - op.done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                s.writable = false;
                break;
            }
            if (n < 0) {
                if (op.done == 0) {
                    r.error = errno;
                    return r;
                }
                // Part of it went out: the failure belongs to the operation.
                Finish(s, op, false, op.done, errno, nullptr);
                r.kind = IoStart::Pending;
                r.error = kIoPending;
                return r;
            }
            op.done += uint32_t(n);
        }
        if (op.done == length) {
            if (whenDone == WriteDone::Return) {
                overlapped->transferred = length;
            } else {
                Finish(s, op, true, length, 0, nullptr);
            }
            r.kind = IoStart::Done;
            r.bytes = length;
            return r;
        }
    }
    s.writes.push_back(op);
    s.writeWaits = true;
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
    ev.events = it->second.armed | EPOLLONESHOT;
    ev.data.u64 = EventData(fd, it->second.generation);
    if (epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev) == 0)
        return false;
    for (const Op& op : it->second.reads)
        Finish(it->second, op, false, 0, kOperationAborted, nullptr);
    for (const Op& op : it->second.writes)
        Finish(it->second, op, false, op.done, kOperationAborted, nullptr);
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
        Finish(s, op, false, 0, kOperationAborted, nullptr);
    for (const Op& op : s.writes)
        Finish(s, op, false, op.done, kOperationAborted, nullptr);
    sockets_.erase(it);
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

IoStart OverlappedWrite(int fd, const void* buffer, uint32_t length, Overlapped* overlapped, WriteDone whenDone)
{
    std::shared_lock<std::shared_mutex> reg(RegistryLock());
    auto it = Registry().find(fd);
    if (it == Registry().end()) {
        IoStart r;
        r.error = EBADF;
        return r;
    }
    return it->second->StartWrite(fd, buffer, length, overlapped, whenDone);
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
