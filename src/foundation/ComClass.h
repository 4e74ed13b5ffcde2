#pragma once
// The program's handle on one device link.
//
// Its owner (a device handler, the single-address scan, the firmware updater)
// connects it to a host and port, reads and writes values by class and object
// number, and hears about values, acknowledgements, errors and connection
// changes through the callbacks below. All socket work runs on the workers of
// the shared IOCPPool; the wrapper adds no thread of its own.
//
// States: 0 idle, 1 connecting, 2 connected (entries flow), 3 connection lost,
// 4 stopping (socket closed, clean-up pending). Only state 2 sends.
//
// The live link (connector, packet builder, receive buffer, counters, the
// serial number the device reported) is one object of its own, so that
// PickConnection can hand it to another wrapper as a whole. Every path by
// which the transport reaches the owner goes through that object's gate:
// handing the link over, Kill and destruction close the gate and wait for the
// calls already inside, so no callback reaches a wrapper that let go of the
// link, and none is lost or delivered twice while the link changes hands.
//
// Callbacks run on completion workers (never on the GUI thread), without the
// wrapper lock held; the value, acknowledgement and error calls of one link
// come one after the other in the order of the entries. Bind them before
// Connect or PickConnection; the value vectors are valid only during the call.
// Kill is safe from inside a callback of the wrapper itself (the link is then
// taken down once that callback has returned); Reconnect from inside one is
// refused, and the wrapper must not be destroyed from inside one.

#include "foundation/ASPPacket.h"
#include "foundation/IOCPPool.h"
#include "foundation/PacketBuilder.h"
#include "foundation/Timer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ComClass {
public:
    enum _CON_CHANGE { CON_CONNECTED = 1, CON_LOST = 2 };

    static constexpr int ST_IDLE = 0;
    static constexpr int ST_CONNECTING = 1;
    static constexpr int ST_CONNECTED = 2;
    static constexpr int ST_LOST = 3;
    static constexpr int ST_STOPPING = 4;

    // Connect's refusals.
    static constexpr int ERR_NO_CONNECTOR = -1;
    static constexpr int ERR_KIND = -2;
    static constexpr int ERR_CONNECT = -3;
    static constexpr int ERR_STATE = -4;

    // A received entry of the receive buffer is compacted away once the
    // buffer's append point lies beyond this many bytes.
    static constexpr std::size_t REWIND_AT = 8192;

    struct Counters {
        int floats = 0, ints = 0, bytes = 0, acks = 0, errors = 0;
    };

    // timer and tick: what the packet builders schedule on and count in
    // (tests give their own to drive keep-alives).
    explicit ComClass(IOCPPool& pool, Timer& timer = Timer::Get(), PacketBuilder<ASPPacket>::TickSource tick = nullptr);
    ~ComClass();
    ComClass(const ComClass&) = delete;
    ComClass& operator=(const ComClass&) = delete;

    // Every entry of the link while connected; bound to OnPacket.
    std::function<void(PacketBuilder<ASPPacket>&, const ASPPacket&)> PacketHandler;
    std::function<void(_CON_CHANGE)> WhenConChange;
    std::function<void(int cls, int obj, const std::vector<int>& values)> WhenI32;
    std::function<void(int cls, int obj, const std::vector<float>& values)> WhenFloat;
    std::function<void(int cls, int obj, const std::vector<char>& values)> WhenChar;
    std::function<void(int cls, int obj, int code)> WhenError;
    std::function<void(int cls, int obj)> WhenAck;
    // The writes that were still waiting in the batch when the link was lost
    // (the device went away, closed the link or stopped answering), in the
    // order written; called right before that loss is reported, and only
    // when there are some. What the owner wrote is then kept for the
    // device's return instead of going out on a link that is gone.
    std::function<void(const std::vector<ASPEntryCopy>& writes)> WhenUnsent;
    // Values of (9, 220) and (9, 221), filed under the serial number that the
    // same link reported with (1, 3); values that arrive before the link's
    // serial is known are kept until it is. The value registry lives above
    // this layer, so whoever owns the wrapper files them there.
    std::function<void(std::uint32_t serial, int cls, int obj, const std::vector<std::uint32_t>& values)>
        WhenSerialValue;

    // 0 started; -4 state is neither 0 nor 4; -1 no connector; -2 kind is not
    // 0 (TCP); -3 the TCP connect failed (no callback follows).
    int Connect(int kind, const std::string& host, int port);
    // 0; -1 unless connected (nothing is queued).
    int Read(int cls, int obj, bool flush);
    int WriteInts(int cls, int obj, const std::vector<int>& values, bool flush);
    int WriteFloats(int cls, int obj, const std::vector<float>& values, bool flush);
    // Sends the characters up to, not including, the first zero.
    int WriteString(int cls, int obj, const std::vector<char>& text, bool flush);
    int WriteI32(int cls, int obj, int value, bool flush);
    // Sends the entries of the open batch now. 0; -1 unless connected.
    int Flush();
    // now: Kill, 0. Otherwise 0 nothing to stop, 1 stopping (the clean-up is
    // posted to the GUI thread), -1 no connector.
    int Stop(bool now);
    // Ends the link at once. The owner hears nothing more from this wrapper:
    // after Kill returns no callback runs and none will start; a killed
    // wrapper can connect again but reports neither entries nor changes.
    void Kill();
    // State 3: the same connector connects again (the old link's completions
    // are all handled first, so its last lost notification cannot follow the
    // new link's announcement). State 0: Connect with the stored kind, host
    // and port. Otherwise -1.
    int Reconnect();
    // The device answers at another address from now on (its address was
    // changed): the next Reconnect goes there. A live link stays as it is.
    void MoveTo(const std::string& host);
    // Takes over the other wrapper's link in whatever state it is, without a
    // connection-change call; the other is left idle. 0; -1 when the other
    // has no packet builder (no live link).
    int PickConnection(ComClass& other);

    int GetState() const;
    Counters GetCounters() const;
    // The serial number the link reported with (1, 3); 0 while unknown.
    std::uint32_t GetSerial() const;
    int GetKind() const;
    std::string GetHost() const;
    int GetPort() const;
    // Bytes the receive buffer holds room for (0 without a link).
    std::size_t GetReceiveCapacity() const;

    // The default entry handler: counts the entry and calls the typed callback.
    void OnPacket(PacketBuilder<ASPPacket>& pb, const ASPPacket& e);

private:
    struct Link;

    int AddEntry(int head, int cls, int obj, const void* payload, int length, bool flush);
    std::shared_ptr<Link> TakeLink();
    // Takes a link that this wrapper let go of down: at once, or, when called
    // from one of the link's own callbacks, at the next Connect, Kill or the
    // destructor (taking it down here would wait for the very call).
    void Retire(std::shared_ptr<Link> link);
    void RetireParked();
    static void Cleanup(std::weak_ptr<Link> link);

    IOCPPool& pool_;
    Timer& timer_;
    PacketBuilder<ASPPacket>::TickSource tick_;
    mutable std::mutex lock_; // the wrapper lock: the link pointer, the stored address, every entry added
    std::shared_ptr<Link> link_;
    int kind_ = -1;
    int port_ = 0;
    std::string host_;
    std::vector<std::shared_ptr<Link>> parked_; // closed links waiting to be taken down
    // Set by Kill: the owner let go; entries and changes are no longer reported.
    std::atomic<bool> conChangeReleased_{false};
    std::atomic<bool> packetsReleased_{false};
    std::atomic<int> inCalls_{0}; // calls of a link running in this wrapper's code
};
