#pragma once
// A completion port over epoll.
//
// The transport is designed around a completion port: sockets are associated
// with a port, reads and writes are started with an overlapped record and run
// on their own, and worker threads dequeue one finished operation at a time
// (bytes, completion key, record) together with posted events. This is that
// model on Linux: sockets are made non-blocking, a started operation is tried
// at once and otherwise parked until epoll reports readiness. A socket is
// watched only while one of its operations is parked, one report at a time,
// so bytes that a working thread reads anyway wake no other thread. The threads
// waiting on the port wait in epoll themselves: the kernel wakes one of them
// per readiness, and that thread moves the bytes and takes the completion
// itself, with no hand-off to another thread. Completions that are not taken
// by the thread that made them (posts, operations that finished at once,
// several finished by one readiness) are queued, and one waiting thread is
// woken for them at a time: a woken thread that leaves more behind wakes the
// next, so a burst costs one wake per thread, not one per completion.
// Parked operations therefore progress while some thread waits on the port,
// as the pool's workers always do.
//
// Rules kept from the model the transport relies on:
// - A started operation that succeeds at once is still delivered through the
//   port, so every started operation yields exactly one completion, unless
//   its starter asked to finish it itself (the model's skip-on-success mode,
//   here per write: WriteDone::Return).
// - An operation that cannot be started reports its error to the starter and
//   yields no completion.
// - Closing a socket with CloseSocket fails its pending operations: they are
//   delivered as failed completions (error kOperationAborted).
// - Writes on one socket are sent in the order they were started and complete
//   only when all their bytes have been handed to the kernel.
// - Close ends every wait, present and future, with kAbandonedWait once
//   nothing queued is left.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace platform {

// Error codes reported by the port, numbered as the completion-port model
// numbers them so log lines read the same. Other errors are errno values.
constexpr int kWaitTimeout = 258;
constexpr int kAbandonedWait = 735;   // the port was closed while waiting
constexpr int kOperationAborted = 995; // the socket was closed with the operation pending
constexpr int kIoPending = 997;

constexpr int kInfinite = -1;

// The per-operation area the port fills in. Records of the transport derive
// from it, so the port hands back the record itself.
struct Overlapped {
    int status = 0;         // 0 or the error of a failed operation
    uint32_t transferred = 0; // bytes transferred
};

// One dequeued completion.
struct CompletionStatus {
    bool ok = false;      // false: a failed operation (overlapped set) or a failed wait (overlapped null)
    uint32_t bytes = 0;
    uintptr_t key = 0;
    Overlapped* overlapped = nullptr;
    int error = 0;        // with ok false: kWaitTimeout, kAbandonedWait, kOperationAborted or errno
};

// Outcome of starting an operation.
struct IoStart {
    enum Kind { Done, Pending, Failed };
    Kind kind = Failed;
    uint32_t bytes = 0; // Done: bytes transferred at once (the completion still follows, unless the write asked otherwise)
    int error = 0;      // Pending: kIoPending; Failed: the error
};

// What becomes of a write whose bytes all go out as it is started.
enum class WriteDone {
    Queue,  // its completion is queued like any other
    Return, // no completion: Done tells the starter, who finishes it itself
};

class CompletionPort {
public:
    CompletionPort();
    ~CompletionPort();
    CompletionPort(const CompletionPort&) = delete;
    CompletionPort& operator=(const CompletionPort&) = delete;

    bool IsOpen() const { return open_; }
    // The error that kept the port from opening (0 when open).
    int OpenError() const { return openError_; }

    // Associates a socket with the port; its operations complete with `key`.
    // The socket is switched to non-blocking mode. Returns 0 or an error.
    int Associate(int fd, uintptr_t key);

    // Queues a completion as if an operation had finished. Returns 0 or an error.
    int Post(uint32_t bytes, uintptr_t key, Overlapped* overlapped);

    // Waits for the next completion, at most timeoutMs (kInfinite: no limit).
    // comesBack: the caller runs the completion it gets and then calls Wait
    // again straight away, as a worker loop does. A read that it starts
    // meanwhile and that finishes at once is then left queued for this
    // thread to take, instead of waking another thread for it: a bulk
    // transfer keeps its reads on one thread rather than handing each read
    // to the next.
    CompletionStatus Wait(int timeoutMs, bool comesBack = false);

    // Ends every wait (kAbandonedWait) and refuses further posts. Operations
    // still pending are dropped. Called by the destructor.
    void Close();

    // Number of completions queued and not yet dequeued.
    size_t QueuedCount() const;

    // Used through the free functions below, which find the port of a socket.
    IoStart StartRead(int fd, void* buffer, uint32_t length, Overlapped* overlapped);
    IoStart StartWrite(int fd, const void* buffer, uint32_t length, Overlapped* overlapped,
                       WriteDone whenDone = WriteDone::Queue);
    void AbortAll(int fd);
    // True (and the socket forgotten, its operations failed) when fd was
    // closed behind the port's back.
    bool DropIfClosed(int fd);

private:
    struct Op {
        Overlapped* overlapped;
        char* buffer;
        uint32_t length;
        uint32_t done;
    };
    struct Socket {
        // Its reads and its writes, each taken with mu_ held shared. Apart,
        // so that a read starts while a write is in the kernel and the other
        // way round: a bulk transfer both sends and receives on one socket.
        std::mutex readLock;  // reads, readable, ended
        std::mutex writeLock; // writes, writable
        uintptr_t key = 0;
        uint32_t generation = 0;
        std::deque<Op> reads;
        std::deque<Op> writes;
        // What the socket offered when last looked at: a socket is read or
        // written by a readiness report only while it is known to have bytes
        // or room, and cleared when a call finds none (or a read takes less
        // than it asked for, which stream sockets do only once their buffer
        // is empty). A started operation with none queued ahead of it always
        // tries the socket itself.
        bool readable = true;
        bool writable = true;
        // The peer closed or reset, or the socket failed: the end is still
        // to be read after the bytes, so a short read no longer means empty.
        bool ended = false;
        // The socket is watched one report at a time, and only while an
        // operation waits for it: bytes that arrive while a thread is
        // reading them anyway wake no other thread. Each flag is set under
        // its direction's lock; armLock is taken last, with nothing taken
        // while it is held.
        std::atomic<bool> readWaits{false};
        std::atomic<bool> writeWaits{false};
        std::mutex armLock;
        uint32_t armed = 0; // the events the kernel watches for now (0: none)
    };
    struct Packet {
        bool ok;
        uint32_t bytes;
        uintptr_t key;
        Overlapped* overlapped;
        int error;
    };

    using Sink = std::vector<Packet>;

    // wake: false when the caller itself takes from the queue next.
    void Enqueue(const Packet& p, bool wake = true);
    CompletionStatus WaitOne(int timeoutMs);
    // Queues what one readiness finished, takes the oldest queued completion
    // into st and wakes another waiter when more are left. False: none queued.
    bool TakeQueued(Sink* made, CompletionStatus& st);
    void WakeOneIfNeeded();
    void Finish(const Socket& s, const Op& op, bool ok, uint32_t bytes, int error, Sink* out);
    void PumpReads(int fd, Socket& s, Sink& out);
    void PumpWrites(int fd, Socket& s, Sink& out);
    void HandleReadiness(uint64_t data, uint32_t events, Sink& out);
    // Asks for the next report of what the socket's waiting operations need.
    void Arm(int fd, Socket& s);

    std::atomic<bool> open_{false};
    int openError_ = 0;
    int epoll_ = -1;
    // Edge-triggered: one write wakes one waiting thread, which takes what is
    // queued. Written only while no such wake is outstanding (wakePending_).
    int wake_ = -1;
    // Level-triggered: once written by Close it wakes every waiting thread.
    int closeFd_ = -1;

    // The socket table: held shared to work on one socket (under that
    // socket's read or write lock, so the threads contend only per socket
    // and direction), exclusively to add or remove sockets.
    std::shared_mutex mu_;
    std::unordered_map<int, Socket> sockets_;
    uint32_t nextGeneration_ = 1;

    mutable std::mutex qmu_; // queue_; taken after mu_ (and a socket's lock) when needed
    std::deque<Packet> queue_;
    std::atomic<size_t> queued_{0}; // queue_.size(), read without the lock
    std::atomic<bool> closed_{false};
    std::atomic<int> idle_{0}; // threads in (or about to enter) epoll_wait
    std::atomic<bool> wakePending_{false};
    // Threads inside Wait or signalling wake_; Close waits for them to
    // leave before the descriptors they use are closed.
    std::mutex waitersMu_;
    std::condition_variable waitersCv_;
    std::atomic<int> waiters_{0};
};

// Starts an overlapped read or write on a socket associated with a port. The
// buffer must stay valid and unmoved until the completion is dequeued.
// A socket that is not associated with any port fails with EBADF.
IoStart OverlappedRead(int fd, void* buffer, uint32_t length, Overlapped* overlapped);
// A write that cannot go out at once, or goes out only in part, completes
// through the port whatever whenDone says.
IoStart OverlappedWrite(int fd, const void* buffer, uint32_t length, Overlapped* overlapped,
                        WriteDone whenDone = WriteDone::Queue);

// Closes a socket: its pending operations complete as failed
// (kOperationAborted), it leaves its port, and the descriptor is closed.
// Returns 0 or the error of close().
int CloseSocket(int fd);

} // namespace platform
