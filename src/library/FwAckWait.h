#pragma once
// The acknowledgement wait that paces a firmware sequence: armed for one
// (class, object) before the entry is sent, so an early answer is never lost,
// and ended by the link's callbacks or by its deadline.
//
// The waiting thread blocks on a condition variable until the answer comes or
// the deadline passes; it never polls. A lost link fails the armed wait at
// once and every wait after it, whatever pair it awaits, until Reset; so does
// Cancel (the owner going away).

#include <condition_variable>
#include <functional>
#include <mutex>

class FwAckWait {
public:
    enum Result {
        ACKED = 1,
        TIMEOUT = 0,
        ERROR_ENTRY = -1, // an error entry for the awaited pair
        VALUE_ENTRY = -2, // a value entry for the awaited pair (when it ends the wait)
        LINK_LOST = -3,
        CANCELLED = -4,
    };

    // valueEndsWait: whether a value entry for the awaited pair fails the wait
    // (the main program's rule) or is ignored by it (the flashing tool's).
    explicit FwAckWait(bool valueEndsWait = true) : valueEndsWait_(valueEndsWait) {}

    void Arm(int cls, int obj);
    // Blocks until the armed wait ends or timeoutMs pass; disarms. Without an
    // armed wait: LINK_LOST or CANCELLED when that holds, else TIMEOUT at once.
    Result Wait(int timeoutMs);
    // A pause of the sequence; false when the link was lost or the wait
    // cancelled meanwhile (the pause then ends early).
    bool Pause(int ms);

    void OnAck(int cls, int obj);
    void OnError(int cls, int obj, int code);
    void OnValue(int cls, int obj);
    void OnLinkLost();
    void Cancel();
    // A new link: forgets a lost link (not a cancel); an armed wait stays armed.
    void Reset();

    bool IsLost() const;

    // For other answers a sequence waits for: run fn under the wait's lock and
    // wake the waiter; WaitUntil blocks until pred holds (checked under the
    // lock), the deadline passes, or the link is lost / the wait cancelled.
    void Update(const std::function<void()>& fn);
    bool WaitUntil(const std::function<bool()>& pred, int timeoutMs);

private:
    void End(Result r);

    const bool valueEndsWait_;
    mutable std::mutex lock_;
    std::condition_variable cv_;
    bool armed_ = false;
    int cls_ = -1, obj_ = -1;
    Result result_ = TIMEOUT;
    bool done_ = false;
    bool lost_ = false;
    bool cancelled_ = false;
};
