#pragma once
// The device link as a handler sees it: the operations and callbacks of the
// connection wrapper. The program's link is the connection wrapper itself
// (ComClassLink); tests of handler logic may put a scripted link in its place.
//
// Callbacks come on transport threads, never on the GUI thread. After Kill
// returns no callback runs and none will start.

#include <functional>
#include <string>
#include <vector>

class ComClass;

class DeviceLink {
public:
    // The wrapper's states.
    enum State { IDLE = 0, CONNECTING = 1, CONNECTED = 2, LOST = 3, STOPPING = 4 };
    // Connection-change modes.
    enum Change { CON_CONNECTED = 1, CON_LOST = 2 };

    struct Callbacks {
        std::function<void(int mode)> conChange;
        std::function<void(int cls, int obj, const std::vector<int>&)> i32;
        std::function<void(int cls, int obj, const std::vector<float>&)> floats;
        std::function<void(int cls, int obj, const std::vector<char>&)> chars;
        std::function<void(int cls, int obj, int code)> error;
        std::function<void(int cls, int obj)> ack;
    };

    virtual ~DeviceLink() = default;

    virtual void Bind(Callbacks callbacks) = 0;
    virtual int GetState() const = 0;
    virtual int Connect(int kind, const std::string& host, int port) = 0;
    virtual int Read(int cls, int obj, bool flush) = 0;
    virtual int WriteInts(int cls, int obj, const std::vector<int>& values, bool flush) = 0;
    virtual int WriteFloats(int cls, int obj, const std::vector<float>& values, bool flush) = 0;
    virtual int WriteString(int cls, int obj, const std::vector<char>& text, bool flush) = 0;
    virtual int Stop(bool now) = 0;
    virtual int Reconnect() = 0;
    // The device answers at host from now on: the next Reconnect goes there.
    virtual void MoveTo(const std::string& host) = 0;
    virtual void Kill() = 0;
    // Takes over the live link of another connection wrapper (the one the
    // identification scan opened), without a connection-change call. 0, or
    // -1 when the other has no live link or this link cannot take one.
    virtual int PickConnection(ComClass& other)
    {
        (void)other;
        return -1;
    }
};
