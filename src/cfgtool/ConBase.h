#pragma once
// The configuration tool's transport manager: owns the module links, runs an
// I/O thread that polls their sockets and a tick thread that drives their
// timers (5-ms ticks), and hands everything that happens on a link to one
// receiver as events.
//
// The GUI thread opens, closes and removes links, queues requests and writes
// and takes events; the I/O thread reads, parses, sends and counts ticks. The
// device list, the event queue and the receiver each have their own lock; a
// link is reached through a shared handle so that removing it never frees it
// under the I/O thread.

#include "cfgtool/ConEvent.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Asp;
class Device;
class ConReceiver;

class ConBase {
public:
    struct Options {
        bool ioThread = true;
        // Off in tests, which add ticks themselves (AddTicks) instead of waiting.
        bool tickThread = true;
    };

    ConBase();
    explicit ConBase(Options options);
    // Stops and joins both threads, then closes and frees every link.
    ~ConBase();

    ConBase(const ConBase&) = delete;
    ConBase& operator=(const ConBase&) = delete;

    // Opens a link; its id (unique within the run), or 0 when the connection failed.
    // Blocks for up to the connect time-out.
    int Open(const std::string& address, int port);
    // Starts opening a link on a thread of its own and returns its id at once
    // (for the GUI thread, which must not wait for a dead address). The link
    // joins the list and posts its connected event when the connection is up;
    // a failed one posts a closed event for the id and never joins.
    int OpenAsync(const std::string& address, int port);
    // -2 when the link is not open; else closes it, posts one closed event, 0.
    int Close(int id);
    bool IsOpen(int id) const;
    // -2 while the link is open; else forgets it; 0. -1 for an unknown id.
    int Remove(int id);
    // Queue a read request (head 0x18) or a write (0x89 bytes, 0x99 int32 words).
    // The entry's length; -1 unknown id, -2 link not open.
    int Request(int id, int cls, int obj);
    // Int32 read requests of (class, object) pairs that leave in one frame.
    int RequestAll(int id, const std::vector<std::pair<int, int>>& pairs);
    int WriteBytes(int id, int cls, int obj, int count, const std::uint8_t* bytes);
    int WriteInts(int id, int cls, int obj, int count, const std::int32_t* words);

    // Appends the event and notifies the receiver.
    void PostEvent(int id, ConEvent event);
    int HasEvents() const;
    // -1 when empty (record unchanged); the payload length when it exceeds
    // maxLength (the event stays queued); else moves the oldest event into the
    // record and returns 0.
    int GetEvent(ConEvent& record, int maxLength);
    // Drops the oldest event (one the receiver cannot take); false when empty.
    bool SkipEvent();

    // The receiver of every event from now on (nullptr: none).
    void SetReceiver(ConReceiver* receiver);
    // Clears the receiver if it still is `receiver`.
    void ClearReceiver(ConReceiver* receiver);

    // Ticks not yet handled by the I/O thread.
    int PendingTicks() const { return ticks_.load(); }
    void AddTicks(int n) { ticks_.fetch_add(n); }
    // Runs one I/O round on the calling thread (tests without the I/O thread).
    void RunRound(int pollMs = 1);

    // The link with that id, for tests and diagnostics; null when unknown.
    std::shared_ptr<Asp> Find(int id) const;

private:
    void IoThread();
    void TickThread();
    // Waits with poll for the given sockets; removes those not ready.
    int PollSockets(std::vector<int>& readSockets, std::vector<int>& writeSockets, int timeoutMs);
    std::vector<std::shared_ptr<Asp>> Snapshot() const;
    bool Stopping() const { return stop_.load(); }
    void PauseMs(int ms);

    mutable std::mutex lock_; // device index and list, id counter
    std::vector<std::shared_ptr<Asp>> devices_;
    int idCounter_ = 0;

    mutable std::mutex eventLock_;
    std::deque<ConEvent> events_;

    std::mutex receiverLock_; // held while notifying, so a receiver never dies mid-call
    ConReceiver* receiver_ = nullptr;

    std::mutex openLock_; // opens_
    std::vector<std::thread> opens_;

    std::atomic<int> ticks_{0};
    std::atomic<bool> stop_{false};
    std::mutex stopLock_;
    std::condition_variable stopCv_;
    std::thread io_;
    std::thread tick_;
};
