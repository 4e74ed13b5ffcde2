#pragma once
// The completion-port pool shared by every device socket.
//
// Sockets register with the pool, start overlapped reads and writes with the
// pool's records (`IOCPOV`) and post their own connect and disconnect events
// through it; every completion is then handled on one of the pool's workers by
// the handler stored in the record. Records are recycled, never deleted while
// the pool lives.
//
// How a connection uses it:
// - RegisterHandle(socket) once the socket is connected (it becomes non-blocking).
// - Event: GetOV, LinkOV into the connection's list, set socket and handler,
//   set the operation (CONNECTED/DISCONNECTED), PostQueue.
// - Read or write: GetOV, LinkOV, fill socket, buffer and handler, set the
//   operation (READ/WRITE), raise refs, then platform::OverlappedRead/Write
//   with the buffer and the record. Failed start: operation FREE, lower refs
//   (no completion follows). Done or Pending: exactly one completion follows.
// - The handler runs on a worker with no pool lock held; a failed operation
//   arrives with operation DISCONNECTED. The handler returns the record with
//   ReleaseOV when done with it; the worker drops its reference afterwards.
// - Disconnect: platform::CloseSocket(socket) fails what is pending (each
//   arrives as DISCONNECTED), then post the disconnect event.
// - PendingCount(list) is 0 once every started or posted operation of the
//   connection has been handled; ReleaseAll(list) when the connection goes.
// A connection must be gone before its pool is destroyed: the pool deletes
// every record it made.

#include "foundation/IOCPLogMask.h"
#include "platform/CompletionPort.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class IOCPPool;

// Links of the list a record belongs to (the pool's free list or one
// connection's records); a record on no list links to itself.
struct IOCPOVLink {
    IOCPOVLink* prev = this;
    IOCPOVLink* next = this;
};

// One overlapped operation. The port's area is the first base, so the address
// the port hands back is the record's own.
struct IOCPOV : platform::Overlapped, IOCPOVLink {
    // Operation codes.
    static constexpr int FREE = 0;
    static constexpr int TAKEN = 1;
    static constexpr int CONNECTED = 3;
    static constexpr int DISCONNECTED = 4; // also every operation that failed
    static constexpr int READ = 5;
    static constexpr int WRITE = 6;

    int socket = -1;
    std::vector<uint8_t> buffer; // what to write, or room for what is read
    std::atomic<int> operation{FREE};
    bool done = false;
    int bytes = 0;
    std::function<void(IOCPOV&)> handler;
    int retry = 0;
    IOCPLogMask logMask{0};
    // +1 for every started or posted operation, -1 when its completion has
    // been handled or the start failed.
    std::atomic<int> refs{0};

    IOCPOV();
    ~IOCPOV();
    IOCPOV(const IOCPOV&) = delete;
    IOCPOV& operator=(const IOCPOV&) = delete;

    void Reset();
    bool IsLinked() const { return next != static_cast<const IOCPOVLink*>(this); }

    static IOCPOV& From(platform::Overlapped* o) { return *static_cast<IOCPOV*>(o); }

    // Number of records in existence.
    static std::atomic<int> Count;
};

// A list of records: the pool's free list or the records of one connection.
// Changed only under the pool lock (IOCPPool::LinkOV, GetOV, ReleaseOV).
class IOCPOVList {
public:
    IOCPOVList() = default;
    IOCPOVList(const IOCPOVList&) = delete;
    IOCPOVList& operator=(const IOCPOVList&) = delete;

    bool IsEmpty() const { return head_.next == &head_; }
    IOCPOV* First() { return IsEmpty() ? nullptr : static_cast<IOCPOV*>(head_.next); }
    void LinkFront(IOCPOV& ov);
    static void Unlink(IOCPOV& ov);
    template <class F>
    void ForEach(F&& f)
    {
        for (IOCPOVLink* p = head_.next; p != &head_;) {
            IOCPOVLink* n = p->next;
            f(*static_cast<IOCPOV*>(p));
            p = n;
        }
    }

private:
    IOCPOVLink head_;
};

class IOCPPool {
public:
    explicit IOCPPool(int threads);
    ~IOCPPool();
    IOCPPool(const IOCPPool&) = delete;
    IOCPPool& operator=(const IOCPPool&) = delete;

    // Runs n completion loops (0 .. n-1). Returns 0, or -1 for n below 0.
    int SetThreadCount(int n);
    // Ends every completion loop and waits until each has returned; the
    // destructor does it too. The owner of a process about to end calls it
    // once nothing is associated any more, so no loop outlives what it serves.
    void StopThreads();
    // Associates a socket with the port (completion key: the pool). 0 or -1.
    int RegisterHandle(int socket);
    // Posts a completion of the record (bytes: its buffer size). 0 or -1.
    int PostQueue(IOCPOV& ov);
    // A reset record, marked taken; a recycled one when the free list offers one.
    IOCPOV* GetOV();
    // Unlinks the record from its list and puts it at the front of the free list.
    void ReleaseOV(IOCPOV& ov);
    // The completion loop of worker i.
    void RunThread(int i);
    // Runs the completion of a record whose operation finished: what a
    // worker does with it, and what the starter of a write that was asked to
    // return when done at once does in its own thread.
    static void RunCompletion(IOCPOV& ov, uint32_t bytes);

    // Links a taken record into a connection's list under the pool lock.
    void LinkOV(IOCPOVList& list, IOCPOV& ov);
    // Sum of the reference counts of a connection's records.
    int PendingCount(IOCPOVList& list);
    // Returns every record of a connection's list to the free list.
    void ReleaseAll(IOCPOVList& list);

    bool HasPort() const { return port_ != nullptr; }
    // Completion loops running now.
    int RunningThreads() const { return running_.load(); }

    IOCPLogMask logMask{0};

private:
    uintptr_t Key() const { return reinterpret_cast<uintptr_t>(this); }

    std::unique_ptr<platform::CompletionPort> port_;
    std::mutex lock_; // the free list and the linking of records
    IOCPOVList free_;
    std::vector<std::unique_ptr<IOCPOV>> records_; // every record made by the pool

    std::mutex threadsLock_;
    std::vector<std::thread> threads_;
    std::atomic<int> running_{0};
};
