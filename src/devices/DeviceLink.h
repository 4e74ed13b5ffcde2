#pragma once
// The link to one device as its owner sees it: the operations and callbacks
// of the connection wrapper. Every device conversation of the suite goes
// through it: a handler's link is the connection wrapper itself
// (ComClassLink), the firmware sequence's one renews the wrapper after the
// module rebooted (ComFwLink); tests may put a scripted link in their place.
//
// Callbacks come on transport threads, never on the GUI thread. After Kill
// returns no callback runs and none will start.

#include "foundation/ComClass.h"

#include <functional>
#include <string>
#include <vector>

class DeviceLink {
public:
    // The wrapper's states and connection changes, as the wrapper numbers them.
    enum State {
        IDLE = ComClass::ST_IDLE,
        CONNECTING = ComClass::ST_CONNECTING,
        CONNECTED = ComClass::ST_CONNECTED,
        LOST = ComClass::ST_LOST,
        STOPPING = ComClass::ST_STOPPING,
    };
    enum Change { CON_CONNECTED = ComClass::CON_CONNECTED, CON_LOST = ComClass::CON_LOST };

    struct Callbacks {
        std::function<void(int mode)> conChange;
        std::function<void(int cls, int obj, const std::vector<int>&)> i32;
        std::function<void(int cls, int obj, const std::vector<float>&)> floats;
        std::function<void(int cls, int obj, const std::vector<char>&)> chars;
        std::function<void(int cls, int obj, int code)> error;
        std::function<void(int cls, int obj)> ack;
        // The writes a lost link never sent, in the order written; right
        // before the loss is reported.
        std::function<void(const std::vector<ASPEntryCopy>& writes)> unsent;
    };

    virtual ~DeviceLink() = default;

    virtual void Bind(Callbacks callbacks) = 0;
    virtual int GetState() const = 0;
    bool IsConnected() const { return GetState() == CONNECTED; }
    virtual int Connect(int kind, const std::string& host, int port) = 0;
    // Each: 0 queued; negative when nothing was queued (only a connected link
    // queues). flush: sent now rather than at the end of the batching delay.
    virtual int Read(int cls, int obj, bool flush) = 0;
    virtual int WriteInts(int cls, int obj, const std::vector<int>& values, bool flush) = 0;
    virtual int WriteFloats(int cls, int obj, const std::vector<float>& values, bool flush) = 0;
    virtual int WriteString(int cls, int obj, const std::vector<char>& text, bool flush) = 0;
    // Sends what is queued now. 0; -1 unless connected.
    virtual int Flush() = 0;
    virtual int Stop(bool now) = 0;
    virtual int Reconnect() = 0;
    // The device answers at host from now on: the next Reconnect goes there.
    virtual void MoveTo(const std::string& host) = 0;
    virtual void Kill() = 0;
    // The host text given to Connect.
    virtual std::string Host() const = 0;
    // Takes over the live link of another connection wrapper (the one the
    // identification scan opened), without a connection-change call. 0, or
    // -1 when the other has no live link or this link cannot take one.
    virtual int PickConnection(ComClass& other)
    {
        (void)other;
        return -1;
    }
};
