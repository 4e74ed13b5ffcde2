#include "dspemu/Emulator.h"

#include "foundation/ASPFrameParser.h"
#include "foundation/ASPPacket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dspemu {

namespace {

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::size_t kMaxReadSlice = 256 * 1024;

// Event tags: the wake-up pipe, a listener by its index (listeners are never
// removed, so the index stays valid), or a link by its address (aligned, so
// its low bits are clear).
constexpr std::uint64_t kWakeTag = 1;
constexpr std::uint64_t kListenerBit = 2;
std::uint64_t ListenerTag(std::size_t index)
{
    return (std::uint64_t(index) << 2) | kListenerBit;
}

void NonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

// One accepted link. Answers wait in `pending` until their due time, then
// become write units: each unit goes out with one send call, so the faults
// decide how the peer sees the stream cut into reads.
struct Emulator::Conn {
    int fd = -1;
    EmuDevice* dev = nullptr;
    int id = 0;
    std::vector<std::uint8_t> in;
    ASPFrameParser parser;
    struct Pending {
        long long due;
        std::vector<std::uint8_t> bytes;
        bool oneByte;
    };
    std::deque<Pending> pending;
    std::deque<std::vector<std::uint8_t>> units;
    std::size_t unitOffset = 0;
    std::size_t queued = 0; // bytes in `pending` and `units` together
    bool dead = false;
    long long serveAt = 0; // the device's accept delay: not read before this
    unsigned events = 0;   // registered for these events
    bool waiting = false;  // in waiting_: answers not yet due or not yet served

    // A client that does not read its answers is no longer read past this:
    // its requests wait in the kernel instead of answers piling up here.
    static constexpr std::size_t MAX_QUEUED = std::size_t(4) << 20;
    bool Full() const { return queued > MAX_QUEUED; }
    void Push(Pending p)
    {
        queued += p.bytes.size();
        pending.push_back(std::move(p));
    }
};

Emulator::Emulator()
{
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
    if (epoll_ >= 0 && wake_[0] >= 0)
        Watch(wake_[0], kWakeTag, EPOLLIN, true);
}

Emulator::~Emulator()
{
    Stop();
    for (Listener& l : listeners_)
        close(l.fd);
    for (int fd : wake_)
        if (fd >= 0)
            close(fd);
    if (epoll_ >= 0)
        close(epoll_);
}

void Emulator::Watch(int fd, std::uint64_t tag, unsigned events, bool add)
{
    epoll_event e{};
    e.events = events;
    e.data.u64 = tag;
    epoll_ctl(epoll_, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &e);
}

std::string Emulator::Error() const
{
    std::lock_guard<std::mutex> g(lock_);
    return error_;
}

EmuDevice* Emulator::AddDevice(const std::string& address, int port)
{
    in_addr a{};
    if (inet_pton(AF_INET, address.c_str(), &a) != 1 || (ntohl(a.s_addr) >> 24) != 127 || port < 0 || port > 65535) {
        std::lock_guard<std::mutex> g(lock_);
        error_ = "not a loopback address and port: " + address + ":" + std::to_string(port);
        return nullptr;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = a;
    sa.sin_port = htons(std::uint16_t(port));
    socklen_t len = sizeof sa;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        std::lock_guard<std::mutex> g(lock_);
        error_ = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    NonBlocking(fd);
    auto dev = std::make_unique<EmuDevice>(*this, address, ntohs(sa.sin_port));
    dev->Objects().Load(BuiltInObjects());
    EmuDevice* d = dev.get();
    {
        std::lock_guard<std::mutex> g(lock_);
        devices_.push_back(std::move(dev));
        Watch(fd, ListenerTag(listeners_.size()), EPOLLIN, true);
        listeners_.push_back({fd, d});
    }
    return d;
}

bool Emulator::MoveListener(EmuDevice& dev, const std::string& address)
{
    in_addr a{};
    if (inet_pton(AF_INET, address.c_str(), &a) != 1 || (ntohl(a.s_addr) >> 24) != 127)
        return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = a;
    sa.sin_port = htons(std::uint16_t(dev.Port()));
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return false;
    }
    NonBlocking(fd);
    int old = -1;
    {
        std::lock_guard<std::mutex> g(lock_);
        for (std::size_t i = 0; i < listeners_.size(); i++)
            if (listeners_[i].dev == &dev) {
                old = listeners_[i].fd;
                listeners_[i].fd = fd;
                Watch(fd, ListenerTag(i), EPOLLIN, true);
            }
    }
    if (old < 0) {
        close(fd);
        return false;
    }
    // The old address stops taking connections now; the socket itself is
    // closed by the server thread, which may still be polling it.
    shutdown(old, SHUT_RDWR);
    Post([old] { close(old); });
    return true;
}

bool Emulator::Start()
{
    std::lock_guard<std::mutex> g(lock_);
    if (running_ || wake_[0] < 0 || epoll_ < 0)
        return running_;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void Emulator::Stop()
{
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!running_)
            return;
        running_ = false;
    }
    Wake();
    thread_.join();
    for (auto& c : conns_)
        Close(*c, false);
    conns_.clear();
    byDevice_.clear();
    waiting_.clear();
}

void Emulator::Post(std::function<void()> action)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        actions_.push_back(std::move(action));
    }
    Wake();
}

void Emulator::PostAt(std::chrono::steady_clock::time_point at, std::function<void()> action)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        timed_.emplace(at, std::move(action));
    }
    Wake();
}

void Emulator::Wake()
{
    char b = 1;
    [[maybe_unused]] ssize_t r = write(wake_[1], &b, 1);
}

int Emulator::RunTimed()
{
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (timed_.empty())
                return -1;
            auto first = timed_.begin();
            const auto now = std::chrono::steady_clock::now();
            if (first->first > now) {
                // Rounded up: waking before the time would only spin.
                const auto us = std::chrono::duration_cast<std::chrono::microseconds>(first->first - now).count();
                return int((us + 999) / 1000);
            }
            action = std::move(first->second);
            timed_.erase(first);
        }
        action();
    }
}

void Emulator::Interest(Conn& c)
{
    const unsigned want =
        (c.Full() || c.serveAt > NowMs() ? 0u : unsigned(EPOLLIN)) | (c.units.empty() ? 0u : unsigned(EPOLLOUT));
    if (want == c.events)
        return;
    c.events = want;
    Watch(c.fd, reinterpret_cast<std::uintptr_t>(&c), want, false);
}

// Sends what is due on the link and keeps it in waiting_ while answers are
// still held back or its accept delay runs.
void Emulator::Serve(Conn& c, long long nowMs)
{
    Release(c, nowMs);
    Write(c);
    if (c.dead)
        return;
    if ((!c.pending.empty() || c.serveAt > nowMs) && !c.waiting) {
        c.waiting = true;
        waiting_.push_back(&c);
    }
    Interest(c);
}

void Emulator::Run()
{
    std::vector<epoll_event> events(256);
    for (;;) {
        std::deque<std::function<void()>> actions;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (!running_)
                return;
            actions.swap(actions_);
        }
        for (auto& a : actions)
            a();
        int timeout = RunTimed();
        if (timeout < 0 || timeout > 200)
            timeout = 200;
        const long long now = NowMs();
        std::vector<Conn*> waiting;
        waiting.swap(waiting_);
        for (Conn* c : waiting) {
            c->waiting = false;
            if (!c->dead)
                Serve(*c, now);
        }
        for (Conn* c : waiting_) {
            // Held answers wait for SetFaults, which wakes the loop.
            if (!c->pending.empty() && !c->dev->GetFaults().holdAnswers)
                timeout = int(std::max(0LL, std::min<long long>(timeout, c->pending.front().due - now)));
            if (c->serveAt > now)
                timeout = int(std::min<long long>(timeout, c->serveAt - now));
        }
        if (std::any_of(conns_.begin(), conns_.end(), [](const std::unique_ptr<Conn>& c) { return c->dead; })) {
            for (auto& [dev, list] : byDevice_)
                std::erase_if(list, [](Conn* c) { return c->dead; });
            std::erase_if(waiting_, [](Conn* c) { return c->dead; });
            std::erase_if(conns_, [](const std::unique_ptr<Conn>& c) { return c->dead; });
        }

        const int n = epoll_wait(epoll_, events.data(), int(events.size()), timeout);
        if (n < 0 && errno != EINTR)
            return;
        for (int i = 0; i < n; i++) {
            const std::uint64_t tag = events[std::size_t(i)].data.u64;
            const unsigned ev = events[std::size_t(i)].events;
            if (tag == kWakeTag) {
                char buf[64];
                while (read(wake_[0], buf, sizeof buf) > 0) {
                }
                continue;
            }
            if (tag & kListenerBit) {
                Listener l{-1, nullptr};
                {
                    std::lock_guard<std::mutex> g(lock_);
                    if ((tag >> 2) < listeners_.size())
                        l = listeners_[std::size_t(tag >> 2)];
                }
                if (l.fd >= 0)
                    Accept(l);
                continue;
            }
            // A link closed earlier in this batch stays allocated until the
            // next turn, so its late events are only skipped here.
            Conn& c = *reinterpret_cast<Conn*>(std::uintptr_t(tag));
            if (c.dead)
                continue;
            if ((ev & EPOLLIN) || (!c.Full() && (ev & (EPOLLHUP | EPOLLERR))))
                Read(c);
            else if (ev & EPOLLERR)
                Close(c, false);
            if (!c.dead && (ev & EPOLLOUT))
                Write(c);
            if (!c.dead)
                Serve(c, NowMs());
        }
        if (n == int(events.size()))
            events.resize(events.size() * 2);
    }
}

void Emulator::Accept(Listener& l)
{
    for (;;) {
        int fd = accept4(l.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        int one = 1;
        // Every write unit must leave as its own segment, or one-byte writes
        // would be merged again before the peer reads them.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Conn>();
        c->fd = fd;
        c->dev = l.dev;
        c->id = ++l.dev->accepted_;
        const int delay = l.dev->GetScenario().acceptDelayMs;
        c->serveAt = delay > 0 ? NowMs() + delay : 0;
        l.dev->connections_++;
        Conn& added = *c;
        conns_.push_back(std::move(c));
        byDevice_[l.dev].push_back(&added);
        Watch(fd, reinterpret_cast<std::uintptr_t>(&added), 0, true);
        Serve(added, NowMs());
    }
}

void Emulator::Read(Conn& c)
{
    std::uint8_t buf[16384];
    for (;;) {
        ssize_t n = recv(c.fd, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            Close(c, false);
            return;
        }
        if (n < 0)
            break;
        c.in.insert(c.in.end(), buf, buf + n);
        // A client that sends without pause is parsed a slice at a time, so
        // its answers are queued (and the queue's bound checked) in between.
        if (std::size_t(n) < sizeof buf || c.in.size() >= kMaxReadSlice)
            break;
    }
    const Faults f = c.dev->GetFaults();
    const long long now = NowMs();
    std::size_t used = c.parser.Parse(c.in.data(), c.in.size(), [&](const std::uint8_t* frame, int length) {
        int hold = 0;
        auto answers = c.dev->Answer(frame, length, c.id, &hold);
        if (answers.empty())
            return;
        // Answers leave in order: one held back holds back those behind it.
        // The clock reads whole milliseconds, cut off: a delayed answer is
        // due one tick later so it never leaves before its full delay.
        const int delay = f.delayMs + hold;
        long long due = now + delay + (delay > 0 ? 1 : 0);
        if (!c.pending.empty())
            due = std::max(due, c.pending.back().due);
        std::vector<std::uint8_t> unit;
        for (auto& a : answers) {
            std::vector<std::uint8_t> d = Dress(*c.dev, std::move(a), f);
            if (!f.severalFramesPerWrite) {
                c.Push({due, std::move(d), f.oneByteWrites});
                continue;
            }
            unit.insert(unit.end(), d.begin(), d.end());
        }
        if (!unit.empty())
            c.Push({due, std::move(unit), f.oneByteWrites});
    });
    c.in.erase(c.in.begin(), c.in.begin() + long(used));
}

std::vector<std::uint8_t> Emulator::Dress(EmuDevice&, std::vector<std::uint8_t> frame, const Faults& f)
{
    if (f.badChecksums && frame.size() >= std::size_t(ASP_MIN_FRAME)) {
        frame[6] ^= 0xA5;
        frame[frame.size() - 4] ^= 0x5A;
    }
    if (f.garbage.empty())
        return frame;
    std::vector<std::uint8_t> out = f.garbage;
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

void Emulator::Enqueue(Conn& c, std::vector<std::uint8_t> bytes, const Faults& f)
{
    // Unasked traffic keeps its place behind answers that are still delayed.
    long long due = c.pending.empty() ? NowMs() : c.pending.back().due;
    c.Push({due, std::move(bytes), f.oneByteWrites});
}

void Emulator::Release(Conn& c, long long nowMs)
{
    if (c.dev->GetFaults().holdAnswers)
        return;
    while (!c.pending.empty() && c.pending.front().due <= nowMs) {
        Conn::Pending p = std::move(c.pending.front());
        c.pending.pop_front();
        if (p.oneByte) {
            for (std::uint8_t b : p.bytes)
                c.units.push_back({b});
        } else {
            c.units.push_back(std::move(p.bytes));
        }
    }
}

void Emulator::Write(Conn& c)
{
    while (!c.dead && !c.units.empty()) {
        const std::vector<std::uint8_t>& u = c.units.front();
        ssize_t n = send(c.fd, u.data() + c.unitOffset, u.size() - c.unitOffset, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                Close(c, false);
            return;
        }
        c.unitOffset += std::size_t(n);
        if (c.unitOffset < u.size())
            return;
        c.queued -= std::min(c.queued, u.size());
        c.units.pop_front();
        c.unitOffset = 0;
    }
}

void Emulator::Close(Conn& c, bool reset)
{
    if (c.dead)
        return;
    if (reset) {
        linger l{1, 0};
        setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    close(c.fd);
    c.fd = -1;
    c.dead = true;
    // A loader whose last link is gone has ended its update, however it ended.
    if (--c.dev->connections_ == 0)
        c.dev->SetUpdateSession(false);
}

void Emulator::SendToAll(EmuDevice& dev, std::vector<std::uint8_t> bytes, bool isFrame)
{
    const Faults f = dev.GetFaults();
    auto it = byDevice_.find(&dev);
    if (it == byDevice_.end())
        return;
    for (Conn* c : it->second) {
        if (c->dead)
            continue;
        // The bound of a client that does not read its answers holds for
        // unasked traffic too: past it, pushes are dropped, not queued.
        if (c->Full() || c->queued + bytes.size() > Conn::MAX_QUEUED) {
            dev.droppedPushes_++;
            continue;
        }
        Enqueue(*c, isFrame ? Dress(dev, bytes, f) : bytes, f);
        Serve(*c, NowMs());
    }
}

void Emulator::CloseAll(EmuDevice& dev, bool reset)
{
    auto it = byDevice_.find(&dev);
    if (it == byDevice_.end())
        return;
    for (Conn* c : it->second)
        Close(*c, reset);
}

} // namespace dspemu

namespace dspemu {

int Emulator::ListenOn(const std::string& address, int port)
{
    in_addr a{};
    if (inet_pton(AF_INET, address.c_str(), &a) != 1)
        return -1;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = a;
    sa.sin_port = htons(std::uint16_t(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    NonBlocking(fd);
    return fd;
}

// A refusing device has no listening socket at all, so a client's connect is
// refused by the system as at an address where nothing runs; resuming binds
// the same port again.
void Emulator::SetListening(EmuDevice& dev, bool on)
{
    std::lock_guard<std::mutex> g(lock_);
    for (Listener& l : listeners_) {
        if (l.dev != &dev)
            continue;
        if (!on && l.fd >= 0) {
            close(l.fd);
            l.fd = -1;
        } else if (on && l.fd < 0) {
            l.fd = ListenOn(dev.Address(), dev.Port());
            if (l.fd >= 0)
                Watch(l.fd, ListenerTag(std::size_t(&l - listeners_.data())), EPOLLIN, true);
        }
    }
}

// ---- Firmware update sessions -----------------------------------------------

void Emulator::CountUpdateSession(int delta)
{
    const int now = updateSessions_ += delta;
    int peak = peakUpdateSessions_.load();
    while (now > peak && !peakUpdateSessions_.compare_exchange_weak(peak, now)) {
    }
}

} // namespace dspemu
