#pragma once
// A one-way "stop now" for threads that wait on sockets or sleep between
// steps. Raising it wakes every present and future wait at once: a thread in
// poll() includes Fd() among its descriptors, a thread that only pauses calls
// WaitFor. Closing a window must never wait out a network time-out or a pause
// that no longer serves anything.
//
// Raise, IsRaised, Fd and WaitFor may be called from any thread; Reset only
// while no thread waits on it.

#include <atomic>
#include <chrono>

namespace platform {

class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void Raise();
    bool IsRaised() const { return raised_.load(); }
    // Readable (POLLIN) from the moment the signal is raised until Reset.
    // -1 when the system gave no descriptor: WaitFor then sleeps in slices.
    int Fd() const { return fd_; }
    // Waits up to timeout; true when the signal is (or became) raised.
    bool WaitFor(std::chrono::milliseconds timeout) const;
    void Reset();

    // A signal that is never raised, for callers that have nothing to stop.
    static const StopSignal& Never();

private:
    int fd_ = -1;
    std::atomic<bool> raised_{false};
};

} // namespace platform
