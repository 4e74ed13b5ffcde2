#pragma once
// The link a firmware sequence talks through: connect, read and write ints by
// (class, object), and hear of values, acknowledgements, errors and connection
// changes. ComFwLink implements it over the connection wrapper of the
// transport; tests may put a scripted link in its place.
//
// Callbacks are set before Connect and run on the link's own threads, never
// with a lock of the link held.

#include <functional>
#include <string>
#include <vector>

class FwLink {
public:
    enum { CON_CONNECTED = 1, CON_LOST = 2 };

    virtual ~FwLink() = default;

    // 0 started (the connection change 1 follows); negative on failure.
    virtual int Connect(const std::string& host, int port) = 0;
    // now: ends the link at once and silences the callbacks; otherwise orderly.
    virtual void Stop(bool now) = 0;
    virtual bool IsConnected() const = 0;
    // Each: 0 queued; negative when nothing was queued.
    virtual int Read(int cls, int obj) = 0;
    virtual int WriteInts(int cls, int obj, const std::vector<int>& values) = 0;
    // Sends what is queued now instead of at the end of the batching delay.
    virtual void Flush() {}
    // The host text given to Connect.
    virtual std::string Host() const = 0;

    std::function<void(int change)> WhenConChange;
    std::function<void(int cls, int obj, const std::vector<int>& values)> WhenI32;
    std::function<void(int cls, int obj, const std::vector<float>& values)> WhenFloat;
    std::function<void(int cls, int obj, const std::vector<char>& values)> WhenChar;
    std::function<void(int cls, int obj, int code)> WhenError;
    std::function<void(int cls, int obj)> WhenAck;
};
