#include "cfgtool/ConBase.h"

#include "cfgtool/Asp.h"
#include "cfgtool/ConReceiver.h"
#include "foundation/Log.h"

#include <algorithm>
#include <chrono>
#include <poll.h>

std::int32_t ConEvent::Int(int i) const
{
    const std::size_t at = static_cast<std::size_t>(i) * 4;
    if (i < 0 || at + 4 > payload.size())
        return 0;
    return static_cast<std::int32_t>(payload[at] | (payload[at + 1] << 8) | (payload[at + 2] << 16) |
                                     (static_cast<std::uint32_t>(payload[at + 3]) << 24));
}

ConBase::ConBase() : ConBase(Options{}) {}

ConBase::ConBase(Options options)
{
    if (options.ioThread)
        io_ = std::thread([this] { IoThread(); });
    if (options.tickThread)
        tick_ = std::thread([this] { TickThread(); });
}

ConBase::~ConBase()
{
    {
        std::lock_guard<std::mutex> g(stopLock_);
        stop_ = true;
    }
    stopCv_.notify_all();
    if (io_.joinable())
        io_.join();
    if (tick_.joinable())
        tick_.join();
    // A connect still running ends within its time-out and adds nothing now.
    std::vector<std::thread> opens;
    {
        std::lock_guard<std::mutex> o(openLock_);
        opens.swap(opens_);
    }
    for (auto& t : opens)
        t.join();
    std::lock_guard<std::mutex> g(lock_);
    for (auto& d : devices_)
        d->Close();
    devices_.clear();
}

void ConBase::PauseMs(int ms)
{
    std::unique_lock<std::mutex> g(stopLock_);
    stopCv_.wait_for(g, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}

std::shared_ptr<Asp> ConBase::Find(int id) const
{
    std::lock_guard<std::mutex> g(lock_);
    for (auto& d : devices_)
        if (d->id == id)
            return d;
    return nullptr;
}

std::vector<std::shared_ptr<Asp>> ConBase::Snapshot() const
{
    std::lock_guard<std::mutex> g(lock_);
    return devices_;
}

int ConBase::Open(const std::string& address, int port)
{
    auto link = std::make_shared<Asp>(this);
    if (link->Open(address, port) != 0)
        return 0;
    int id;
    {
        std::lock_guard<std::mutex> g(lock_);
        id = ++idCounter_;
        link->id = id;
        devices_.push_back(link);
    }
    ConEvent ev;
    ev.device = id;
    ev.kind = CE_CONNECTED;
    PostEvent(id, std::move(ev));
    return id;
}

int ConBase::OpenAsync(const std::string& address, int port)
{
    int id;
    {
        std::lock_guard<std::mutex> g(lock_);
        id = ++idCounter_;
    }
    std::lock_guard<std::mutex> g(openLock_);
    opens_.emplace_back([this, id, address, port] {
        // Opened before it joins the list: the I/O thread never sees a link
        // that is half set up.
        auto link = std::make_shared<Asp>(this);
        const bool up = link->Open(address, port) == 0;
        ConEvent ev;
        ev.device = id;
        if (up && !Stopping()) {
            link->id = id;
            std::lock_guard<std::mutex> l(lock_);
            devices_.push_back(link);
        }
        ev.kind = up && !Stopping() ? CE_CONNECTED : CE_CLOSED;
        if (!Stopping())
            PostEvent(id, std::move(ev));
    });
    return id;
}

int ConBase::Close(int id)
{
    auto link = Find(id);
    if (!link)
        return -1;
    // The I/O thread may be closing the same link; whoever closes it posts the event.
    if (link->Close() != 0)
        return -2;
    ConEvent ev;
    ev.device = id;
    ev.kind = CE_CLOSED;
    PostEvent(id, std::move(ev));
    return 0;
}

bool ConBase::IsOpen(int id) const
{
    auto link = Find(id);
    return link && link->IsOpen();
}

int ConBase::Remove(int id)
{
    std::lock_guard<std::mutex> g(lock_);
    auto it = std::find_if(devices_.begin(), devices_.end(), [id](auto& d) { return d->id == id; });
    if (it == devices_.end())
        return -1;
    if ((*it)->IsOpen())
        return -2;
    devices_.erase(it);
    return 0;
}

int ConBase::Request(int id, int cls, int obj)
{
    std::lock_guard<std::mutex> g(lock_);
    for (auto& d : devices_)
        if (d->id == id)
            return d->IsOpen() ? d->RequestI32(cls, obj) : -2;
    return -1;
}

int ConBase::RequestAll(int id, const std::vector<std::pair<int, int>>& pairs)
{
    std::lock_guard<std::mutex> g(lock_);
    for (auto& d : devices_)
        if (d->id == id)
            return d->IsOpen() ? d->RequestI32All(pairs) : -2;
    return -1;
}

int ConBase::WriteBytes(int id, int cls, int obj, int count, const std::uint8_t* bytes)
{
    std::lock_guard<std::mutex> g(lock_);
    for (auto& d : devices_)
        if (d->id == id)
            return d->IsOpen() ? d->WriteBytes(cls, obj, bytes, count) : -2;
    return -1;
}

int ConBase::WriteInts(int id, int cls, int obj, int count, const std::int32_t* words)
{
    std::lock_guard<std::mutex> g(lock_);
    for (auto& d : devices_)
        if (d->id == id)
            return d->IsOpen() ? d->WriteInts(cls, obj, words, count) : -2;
    return -1;
}

void ConBase::PostEvent(int id, ConEvent event)
{
    {
        std::lock_guard<std::mutex> g(eventLock_);
        events_.push_back(std::move(event));
    }
    std::lock_guard<std::mutex> g(receiverLock_);
    if (receiver_)
        receiver_->Notify(id);
}

int ConBase::HasEvents() const
{
    std::lock_guard<std::mutex> g(eventLock_);
    return static_cast<int>(events_.size());
}

int ConBase::GetEvent(ConEvent& record, int maxLength)
{
    std::lock_guard<std::mutex> g(eventLock_);
    if (events_.empty())
        return -1;
    if (events_.front().length > maxLength)
        return events_.front().length;
    record = std::move(events_.front());
    events_.pop_front();
    return 0;
}

bool ConBase::SkipEvent()
{
    std::lock_guard<std::mutex> g(eventLock_);
    if (events_.empty())
        return false;
    events_.pop_front();
    return true;
}

void ConBase::SetReceiver(ConReceiver* receiver)
{
    std::lock_guard<std::mutex> g(receiverLock_);
    receiver_ = receiver;
}

void ConBase::ClearReceiver(ConReceiver* receiver)
{
    std::lock_guard<std::mutex> g(receiverLock_);
    if (receiver_ == receiver)
        receiver_ = nullptr;
}

int ConBase::PollSockets(std::vector<int>& readSockets, std::vector<int>& writeSockets, int timeoutMs)
{
    std::vector<pollfd> fds;
    auto slot = [&fds](int fd) -> pollfd& {
        for (auto& p : fds)
            if (p.fd == fd)
                return p;
        fds.push_back(pollfd{fd, 0, 0});
        return fds.back();
    };
    for (int fd : readSockets)
        slot(fd).events |= POLLIN;
    for (int fd : writeSockets)
        slot(fd).events |= POLLOUT;
    const int r = ::poll(fds.data(), fds.size(), timeoutMs);
    if (r <= 0)
        return r;
    auto ready = [&fds](int fd, short mask) {
        for (auto& p : fds)
            if (p.fd == fd)
                return (p.revents & mask) != 0;
        return false;
    };
    // Hang-ups and errors count as readable: the read then reports the closed peer.
    std::erase_if(readSockets, [&](int fd) { return !ready(fd, POLLIN | POLLHUP | POLLERR | POLLNVAL); });
    std::erase_if(writeSockets, [&](int fd) { return !ready(fd, POLLOUT | POLLERR); });
    return r;
}

void ConBase::RunRound(int pollMs)
{
    const auto links = Snapshot();
    std::vector<int> rd, wr;
    std::vector<std::pair<Asp*, int>> active;
    for (auto& l : links) {
        if (l->GetType() != 1)
            continue;
        const int fd = l->Socket();
        if (fd < 0)
            continue;
        active.emplace_back(l.get(), fd);
        rd.push_back(fd);
        if (l->PrepareSend())
            wr.push_back(fd);
    }
    if (rd.empty() && wr.empty()) {
        ticks_ = 0;
        PauseMs(10);
        return;
    }
    auto closeAndPost = [this](Asp* l) {
        if (l->Close() == 0) {
            ConEvent ev;
            ev.device = l->id;
            ev.kind = CE_CLOSED;
            PostEvent(l->id, std::move(ev));
        }
    };
    if (PollSockets(rd, wr, pollMs) > 0) {
        for (auto& [l, fd] : active) {
            if (std::find(rd.begin(), rd.end(), fd) != rd.end()) {
                const int n = l->Receive();
                if (n == 0 || n == -1) {
                    closeAndPost(l);
                    continue;
                }
            }
            if (std::find(wr.begin(), wr.end(), fd) != wr.end() && l->SendFrame() == -1)
                closeAndPost(l);
        }
    }
    int t = ticks_.load();
    while (t > 0 && !ticks_.compare_exchange_weak(t, t - 1)) {
    }
    if (t > 0) {
        for (auto& l : links) {
            if (l->IsOpen() && l->OnTick() < 0) {
                ConEvent ev;
                ev.device = l->id;
                ev.kind = CE_CLOSED;
                PostEvent(l->id, std::move(ev));
            }
        }
    }
}

void ConBase::IoThread()
{
    while (!Stopping())
        RunRound(1);
}

void ConBase::TickThread()
{
    while (!Stopping()) {
        PauseMs(5);
        ticks_.fetch_add(1);
    }
}
