#include "foundation/IOCPPool.h"

#include <string>

std::atomic<int> IOCPOV::Count{0};

IOCPOV::IOCPOV()
{
    Count.fetch_add(1);
}

IOCPOV::~IOCPOV()
{
    Count.fetch_sub(1);
}

void IOCPOV::Reset()
{
    static_cast<platform::Overlapped&>(*this) = platform::Overlapped{};
    socket = -1;
    buffer.clear();
    operation = FREE;
    done = false;
    bytes = 0;
    handler = nullptr;
    retry = 0;
    refs = 0;
}

void IOCPOVList::LinkFront(IOCPOV& ov)
{
    Unlink(ov);
    IOCPOVLink& l = ov;
    l.next = head_.next;
    l.prev = &head_;
    head_.next->prev = &l;
    head_.next = &l;
}

void IOCPOVList::Unlink(IOCPOV& ov)
{
    IOCPOVLink& l = ov;
    l.prev->next = l.next;
    l.next->prev = l.prev;
    l.prev = l.next = &l;
}

IOCPPool::IOCPPool(int threads)
{
    auto port = std::make_unique<platform::CompletionPort>();
    if (!port->IsOpen()) {
        logMask.Error("IOCPPool::IOCPPool", "Could not init Read IOCP, err " + std::to_string(port->OpenError()));
        return;
    }
    port_ = std::move(port);
    SetThreadCount(threads);
}

IOCPPool::~IOCPPool()
{
    StopThreads();
    if (port_)
        port_->Close();
    port_.reset();
    std::lock_guard<std::mutex> g(lock_);
    free_.ForEach([](IOCPOV& ov) { IOCPOVList::Unlink(ov); });
    records_.clear();
}

void IOCPPool::StopThreads()
{
    std::lock_guard<std::mutex> g(threadsLock_);
    if (port_) {
        // One stop completion per loop still running; a loop that has
        // already ended needs none.
        const int n = running_.load();
        for (int i = 0; i < n; ++i) {
            const int err = port_->Post(0, 0, nullptr);
            if (err)
                logMask.Error("IOCPPool::StopThreads", "Could not Post to IOCP queue, err " + std::to_string(err));
        }
    }
    for (auto& t : threads_)
        if (t.joinable())
            t.join();
    threads_.clear();
}

int IOCPPool::SetThreadCount(int n)
{
    if (n < 0) {
        logMask.Error("IOCPPool::SetThreadCount", "Cantset thread count to " + std::to_string(n));
        return -1;
    }
    if (!port_)
        return 0;
    std::lock_guard<std::mutex> g(threadsLock_);
    // Loops that ended on their own are joined here so their threads do not
    // pile up when the count is raised again.
    const int running = running_.load();
    if (running < n) {
        for (int i = running; i < n; ++i) {
            const int number = int(threads_.size());
            running_.fetch_add(1);
            threads_.emplace_back([this, number] {
                RunThread(number);
                running_.fetch_sub(1);
            });
        }
    } else {
        for (int i = n; i < running; ++i)
            port_->Post(0, 0, nullptr);
    }
    return 0;
}

int IOCPPool::RegisterHandle(int socket)
{
    if (!port_) {
        logMask.Error("IOCPPool::RegisterHandle", "IOCP not initialized");
        return -1;
    }
    return port_->Associate(socket, Key()) == 0 ? 0 : -1;
}

int IOCPPool::PostQueue(IOCPOV& ov)
{
    if (!port_) {
        logMask.Error("IOCPPool::PostQueue", "No queue to post to");
        return -1;
    }
    ov.refs.fetch_add(1);
    const int err = port_->Post(uint32_t(ov.buffer.size()), Key(), &ov);
    if (err) {
        ov.refs.fetch_sub(1);
        logMask.Error("IOCPPool::PostQueue", "Posting to IOCP Queue failed, err " + std::to_string(err));
        return -1;
    }
    return 0;
}

IOCPOV* IOCPPool::GetOV()
{
    std::lock_guard<std::mutex> g(lock_);
    IOCPOV* ov = free_.First();
    // A record released by its own handler is on the free list before the
    // worker that ran the handler has dropped its reference; it is reused only
    // once that has happened, or the worker would count down the next use.
    if (ov && (ov->operation != IOCPOV::FREE || ov->refs.load() != 0))
        ov = nullptr;
    if (ov) {
        IOCPOVList::Unlink(*ov);
    } else {
        records_.push_back(std::make_unique<IOCPOV>());
        ov = records_.back().get();
    }
    ov->Reset();
    ov->operation = IOCPOV::TAKEN;
    return ov;
}

void IOCPPool::ReleaseOV(IOCPOV& ov)
{
    std::lock_guard<std::mutex> g(lock_);
    free_.LinkFront(ov);
    ov.operation = IOCPOV::FREE;
}

void IOCPPool::LinkOV(IOCPOVList& list, IOCPOV& ov)
{
    std::lock_guard<std::mutex> g(lock_);
    list.LinkFront(ov);
}

int IOCPPool::PendingCount(IOCPOVList& list)
{
    std::lock_guard<std::mutex> g(lock_);
    int n = 0;
    list.ForEach([&](IOCPOV& ov) { n += ov.refs.load(); });
    return n;
}

void IOCPPool::ReleaseAll(IOCPOVList& list)
{
    std::lock_guard<std::mutex> g(lock_);
    list.ForEach([&](IOCPOV& ov) {
        free_.LinkFront(ov);
        ov.operation = IOCPOV::FREE;
    });
}

void IOCPPool::RunCompletion(IOCPOV& ov, uint32_t bytes)
{
    ov.done = true;
    ov.bytes = int(bytes);
    if (ov.handler)
        ov.handler(ov);
    ov.refs.fetch_sub(1);
}

void IOCPPool::RunThread(int i)
{
    for (;;) {
        const platform::CompletionStatus st = port_->Wait(platform::kInfinite, true);
        if (st.ok) {
            if (st.key == 0)
                return; // stop request
            if (!st.overlapped) {
                logMask.Error("IOCPPool::RunThread",
                              "BUG: AIO completed, but without OVERLAPPED struct #" + std::to_string(i));
                continue;
            }
            IOCPOV& ov = IOCPOV::From(st.overlapped);
            if (ov.operation == IOCPOV::FREE) {
                ov.refs.fetch_sub(1);
                return;
            }
            RunCompletion(ov, st.bytes);
            continue;
        }
        if (st.overlapped) {
            // A started read or write failed (socket closed or reset): the
            // handler sees it as a disconnect.
            IOCPOV& ov = IOCPOV::From(st.overlapped);
            ov.operation = IOCPOV::DISCONNECTED;
            ov.bytes = int(st.bytes);
            if (ov.handler)
                ov.handler(ov);
            ov.refs.fetch_sub(1);
            continue;
        }
        if (st.error == platform::kWaitTimeout) {
            logMask.Error("IOCPPool::RunThread",
                          "GetQueuedCompletionStatus unexpectedly Timeout, retry...#" + std::to_string(i));
            continue;
        }
        logMask.Error("IOCPPool::RunThread", "GetQueuedCompletionStatus encountered error " +
                                                 std::to_string(st.error) + " exiting...#" + std::to_string(i));
        return;
    }
}
