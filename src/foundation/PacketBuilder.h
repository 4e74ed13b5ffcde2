#pragma once
// Batches outgoing entries into device protocol frames, keeps the link alive
// and cuts the received stream into entries.
//
// Sending: entries are written into the open frame inside the connection's
// write stream. A frame goes out 20 ms after its first entry, at once when it
// holds more than 1400 bytes or the caller forces it, and never grows past
// 4120 bytes (the entry that would overflow it starts a new frame). After
// 1000 ms without sending, a keep-alive entry goes out.
//
// The link is declared lost (the owner gets an entry whose head is all zero)
// when eight keep-alives in a row went unanswered, and also when nothing at
// all has been received for eight keep-alive periods while the program kept
// sending: a hung device that leaves TCP open is otherwise never noticed,
// because steady sending never lets a keep-alive go out.
//
// A lost link's batch: Close takes the entries that never left out of the open
// frame, so their owner can keep them for the device's return instead of
// their going out on a socket that is gone.
//
// Receiving: Parse consumes complete frames from the receive stream and hands
// every entry, as a view into the receive buffer, to WhenPacket.
//
// Locks: the builder lock guards the write stream; the timer is never called
// while any lock of the builder is held (timer actions take the builder lock).

#include "foundation/ASPFrameParser.h"
#include "foundation/ASPPacket.h"
#include "foundation/BufferStream.h"
#include "foundation/Timer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// One entry kept as bytes (head and payload), read through Entry().
struct ASPEntryCopy {
    std::vector<std::uint8_t> bytes;
    ASPPacket Entry() const { return ASPPacket(bytes.data()); }
};

class PacketBuilder0 {
public:
    explicit PacketBuilder0(BufferStream& stream);
    virtual ~PacketBuilder0() = default;
    PacketBuilder0(const PacketBuilder0&) = delete;
    PacketBuilder0& operator=(const PacketBuilder0&) = delete;

    virtual void SetKeepAlive(bool on) = 0;
    virtual void Reset();
    // Ends the entry just written; the base sends everything written at once.
    virtual int Commit(bool flush);
    virtual int MaxPacketSize() const { return ASP_MAX_FRAME; }
    virtual void Parse(BufferStream& in) = 0;

    // The write stream's position: the bytes of the open frame with its head.
    int GetPos() const;
    long long GetFrames() const { return frames_.load(); }
    long long GetParseErrors() const { return errors_.load(); }

protected:
    // Reserves n bytes at the write position; the builder lock must be held
    // and the bytes filled before it is released, so that no flush sends an
    // entry that is still being written.
    std::uint8_t* AddData(int n);
    int FlushStream();
    // Bytes of the open frame, head included; under the builder lock.
    int OpenSize() const { return int(stream_.GetPos()) - start_; }
    void ReserveHead();

    bool keepAlive_ = false;
    ASPFrameParser parser_;
    std::atomic<long long> frames_{0};
    std::atomic<long long> errors_{0};
    BufferStream& stream_;
    mutable std::mutex lock_;
    int start_ = 0; // where the open frame begins in the write stream
};

template <class Packet> class PacketBuilder;

template <> class PacketBuilder<ASPPacket> : public PacketBuilder0 {
public:
    using TickSource = std::function<std::uint32_t()>;

    static constexpr int BATCH_MS = 20;
    static constexpr int KEEPALIVE_MS = 1000;
    static constexpr int FLUSH_THRESHOLD = 1400;
    static constexpr int MAX_UNANSWERED = 7;
    // Refusal of an entry whose payload no frame can carry.
    static constexpr int ERR_ENTRY_TOO_LARGE = -5;
    // Refusal of an entry for a link that Close ended.
    static constexpr int ERR_CLOSED = -6;

    // timer and tick: the service that runs the delayed flushes and
    // keep-alives and the clock it counts in (tests give their own).
    explicit PacketBuilder(BufferStream& stream, Timer& timer = Timer::Get(), TickSource tick = nullptr);
    ~PacketBuilder() override;

    void SetKeepAlive(bool on) override;
    void Reset() override;
    // The link connected again: as a new builder would be, with no timer
    // action of the connection before still running, nothing of its frames
    // left and the link not lost.
    void Restart();
    // The link is gone: takes the entries of the open frame out unsent, in the
    // order they were added, and refuses every entry from now on
    // (ERR_CLOSED) until Restart. An entry being added meanwhile is either
    // among those returned or refused, never left behind.
    std::vector<ASPEntryCopy> Close();
    int Commit(bool flush) override;
    void Parse(BufferStream& in) override;

    // Adds one entry: head byte, class, object and payload; flush sends the
    // open frame at once. 0, or ERR_ENTRY_TOO_LARGE or ERR_CLOSED (nothing
    // is sent).
    int AddEntry(int head, int cls, int obj, const void* payload, int length, bool flush);
    // Closes and sends the open frame; 0.
    int Flush();

    // One step of a link's receive path: `in` holds received bytes up to its
    // write position, parsed up to parsePos. Parses every complete frame that
    // was appended (an incomplete one waits for the next read), then, once
    // the append point lies beyond rewindAt, moves what is left to the front
    // so the buffer cannot grow without end under steady traffic. On return
    // `in` is storing at its new append point and parsePos is updated.
    void ParseReceived(BufferStream& in, std::size_t& parsePos, std::size_t rewindAt);

    static int ParseFrame(const std::uint8_t* p, int& state, int available)
    {
        return ASPFrameParser::ParseFrame(p, state, available);
    }

    int GetUnanswered() const { return unanswered_.load(); }
    bool IsLost() const { return lost_.load(); }

    // Every received entry, in frame order; also the all-zero entry that
    // declares the link lost. Called without the builder lock.
    std::function<void(PacketBuilder<ASPPacket>&, const ASPPacket&)> WhenPacket;

private:
    // Commit with the open frame's size already known.
    int CommitOpen(bool flush, int open);
    void SendKeepAlive();
    void DelayedFlush();
    void ArmKeepAlive();
    void RemoveTimers() { timer_.Remove(this); }
    void CheckSilence();
    void DeclareLost();

    Timer& timer_;
    TickSource tick_;
    // Timers are added and removed without any lock of ours held. Adds from
    // two threads can race a removal, so each timer carries the generation it
    // was armed in and does nothing when a newer one was armed since: at most
    // one keep-alive acts per period.
    std::atomic<std::uint32_t> keepAliveGen_{0};
    std::atomic<bool> dying_{false}; // no timer is added any more
    std::atomic<bool> delayed_{false};
    std::atomic<int> busy_{0};
    std::atomic<int> unanswered_{0};
    std::atomic<bool> lost_{false};
    bool closed_ = false; // under the builder lock
    std::atomic<std::uint32_t> lastReceived_;
};
