#pragma once
// The abstract link of the configuration tool's transport: one per module. The
// manager (ConBase) owns the links, drives them from its I/O thread and hands
// what they receive to its receiver as events.

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class Device {
public:
    virtual ~Device() = default;

    // Read requests (no payload); return the queued entry's length.
    virtual int RequestI32(int cls, int obj) = 0;
    virtual int RequestI8(int cls, int obj) = 0;
    virtual int RequestF32(int cls, int obj) = 0;
    // Int32 read requests that leave together: none is sent before the last
    // one is queued. The total length queued; -1 when one cannot be built.
    virtual int RequestI32All(const std::vector<std::pair<int, int>>& pairs)
    {
        int total = 0;
        for (const auto& [cls, obj] : pairs) {
            const int n = RequestI32(cls, obj);
            if (n < 0)
                return -1;
            total += n;
        }
        return total;
    }
    // Writes; return the queued entry's length, -1 when the entry cannot be built.
    virtual int WriteBytes(int cls, int obj, const std::uint8_t* bytes, int count) = 0;
    virtual int WriteInts(int cls, int obj, const std::int32_t* words, int count) = 0;
    virtual int WriteFloats(int cls, int obj, const float* words, int count) = 0;
    virtual int WriteRaw(int head, int cls, int obj, const std::uint8_t* bytes, int count) = 0;
    // I/O thread: reads what the socket holds; >0 bytes read, 0 peer closed,
    // -1 failure, kNothing when there was nothing to read.
    virtual int Receive() = 0;
    virtual int GetType() const = 0;
    // I/O thread: writes the pending frame; -1 failure, else bytes written.
    virtual int SendFrame() = 0;
    // Closes the socket; returns 0 when this call closed it, -2 when it was not open.
    virtual int Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual int Reconnect() = 0;
    // I/O thread, once per tick of an open link: -1 when the link closed itself.
    virtual int OnTick() = 0;
    virtual void GetName(std::string& name) const = 0;

    static constexpr int kNothing = -2;

    int id = 0;

protected:
    // Guards what the GUI thread and the I/O thread share in a link.
    mutable std::mutex lock_;
};
