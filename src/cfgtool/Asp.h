#pragma once
// The configuration tool's link to one module over a plain TCP socket: it
// encodes requests and writes into entries of the device protocol, joins them
// into frames, sends them, reassembles received bytes into frames, splits the
// frames into entries and hands each entry to its manager as an event.
//
// Frame: DA FE, total length (16 bit), two zero bytes, head checksum (16 bit),
// the entries, body checksum (16 bit), FE DA; all little-endian. Entry: head
// byte (command bits 0-2, type bits 3-5, bit 7 set on the tool's writes),
// payload length (24 bit), four zero bytes, class (16 bit), object (16 bit),
// payload.

#include "cfgtool/Device.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

class ConBase;

namespace cfgtool {
// Two's complement of the byte sum: the frame checksum of the device protocol.
std::uint16_t PacketChecksum(const std::uint8_t* bytes, std::size_t count);
} // namespace cfgtool

class Asp : public Device {
public:
    static constexpr int kMaxPayload = 2500; // frame payload and one entry, head included
    static constexpr int kEntryHead = 12;
    static constexpr int kMinFrame = 12;
    static constexpr int kMaxFrame = 4120;      // the protocol's largest frame
    static constexpr int kKeepAliveTicks = 200; // 1 s of 5-ms ticks
    static constexpr int kIdleTicks = 1000;     // 5 s of 5-ms ticks
    static constexpr int kReadChunk = 10000;
    static constexpr int kConnectTimeoutMs = 1000;

    explicit Asp(ConBase* owner);
    ~Asp() override;

    // Connects (TCP no-delay, non-blocking, 1000 ms connect time-out) to a
    // dotted IPv4 address; 0 on success, -1 otherwise.
    int Open(const std::string& address, int port);

    int RequestI32(int cls, int obj) override;
    int RequestI8(int cls, int obj) override;
    int RequestF32(int cls, int obj) override;
    int RequestI32All(const std::vector<std::pair<int, int>>& pairs) override;
    int WriteBytes(int cls, int obj, const std::uint8_t* bytes, int count) override;
    int WriteInts(int cls, int obj, const std::int32_t* words, int count) override;
    int WriteFloats(int cls, int obj, const float* words, int count) override;
    int WriteRaw(int head, int cls, int obj, const std::uint8_t* bytes, int count) override;
    int Receive() override;
    int GetType() const override { return 1; }
    int SendFrame() override;
    int Close() override;
    bool IsOpen() const override;
    // Reopens a closed link to the address and port it was opened with.
    int Reconnect() override;
    int OnTick() override;
    void GetName(std::string& name) const override;

    // Appends one encoded entry to the send queue; returns its length.
    int Queue(const std::uint8_t* bytes, int length);
    // I/O thread, once per round of an open link: whether the socket must be
    // watched for writing (a frame is pending, or one was built now).
    bool PrepareSend();
    // Moves queued entries (at most kMaxPayload bytes) into the frame buffer;
    // returns the frame's total length, 0 when there was nothing to send.
    int BuildFrame(bool force);
    // Appends received bytes and parses every complete frame they finish.
    void Feed(const std::uint8_t* bytes, std::size_t count);

    // The socket while open, else -1 (the I/O thread polls it).
    int Socket() const;
    int QueuedBytes() const;
    int KeepAlive() const { return keepAlive_; }
    int Idle() const { return idle_; }
    const std::string& FrameBuffer() const { return frame_; }

private:
    int Encode(int head, int cls, int obj, const std::uint8_t* payload, int length);
    // The entry's bytes; false (with a log line) when it cannot be carried.
    static bool EncodeEntry(int head, int cls, int obj, const std::uint8_t* payload, int length, std::string& out);
    int Connect();
    void ParseFrames();
    void ParseMessages(const std::uint8_t* body, std::size_t n);
    int DeliverMessage(int head, std::uint16_t cls, std::uint16_t obj, const std::uint8_t* payload, int length);
    void CloseLocked();

    ConBase* owner_;
    std::atomic<int> idle_{0};
    std::uint32_t peer_ = 0;
    std::string peerText_;
    int port_ = 0;
    std::deque<std::string> sendQueue_; // guarded by lock_
    int queuedBytes_ = 0;               // guarded by lock_
    std::atomic<int> keepAlive_{kKeepAliveTicks};
    int parserState_ = 0;
    std::string frame_;
    std::string received_;
    // The socket is closed by the GUI thread and used by the I/O thread.
    mutable std::mutex sockLock_;
    int fd_ = -1;
};
