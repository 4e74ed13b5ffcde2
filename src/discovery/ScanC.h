#pragma once
// Identifies the device at one IPv4 address over the device protocol.
//
// Scan opens a link, reads the identity objects, and only when the peer has
// answered the last of them with a valid frame sends the writes that tell the
// device it was found; a listener that sends garbage or nothing never gets a
// write. The link stays open after the scan, so the handler created for the
// device can take it over (Link() with ComClass::PickConnection).
//
// The answers arrive on transport workers while Scan waits on its own thread:
// the record they fill is guarded by one lock and copied out under it, and
// answers that arrive after Scan returned are ignored. Destroying a ScanC
// kills its link first, which waits for callbacks already running.

#include "foundation/ComClass.h"
#include "foundation/DeviceInfo.h"
#include "foundation/IOCPPool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// The pauses of a scan; tests shorten them.
struct ScanTiming {
    int settleMs = 100;  // after the connection, before the requests
    int answerMs = 1500; // for the answer to the last request
};

class ScanC {
public:
    static constexpr int PORT = 2000;

    explicit ScanC(IOCPPool& pool, ScanTiming timing = {});
    ~ScanC();
    ScanC(const ScanC&) = delete;
    ScanC& operator=(const ScanC&) = delete;

    // 0: out gets the record; -1 the link did not start or connect within the
    // (clamped) time-out; -2 no answer to the last request in time; -3 it was
    // answered but fewer than 11 counted answers came. out is untouched on failure.
    int Scan(const std::string& ip, int port, DeviceInfo& out, int timeoutMs);
    // A connect time-out kept within 500..10000 ms.
    static int ClampTimeout(int timeoutMs);

    // The link the scan opened; a handler takes its connection over.
    ComClass& Link() { return link_; }
    int Answers() const { return answers_.load(); }
    bool IsConnected() const { return connected_.load(); }

    void OnConChange(int change);
    void OnReadI32(int cls, int obj, const std::vector<int>& values);
    void OnError(int cls, int obj, int code);

private:
    // Under lock_.
    bool Store(int cls, int obj, const std::vector<int>& values);
    // Tells the peer it was found: its flash-write and output enables, each
    // written as the peer reported it, so being found changes nothing on it.
    void SendWrites();

    ComClass link_;
    ScanTiming timing_;
    mutable std::mutex lock_; // info_, ip_, accepting_
    std::condition_variable changed_;
    DeviceInfo info_;
    // The peer's flash-write enable (10,9) and output enable (10,15) as it
    // answered them; empty when it did not.
    std::vector<int> flashWrite_, outputEnable_;
    std::string ip_;
    bool accepting_ = false; // answers are taken only while a scan runs
    std::atomic<bool> connected_{false};
    std::atomic<bool> done_{false};
    std::atomic<int> answers_{0};
};
