#include "foundation/PacketBuilder.h"

#include "foundation/Log.h"

#include <cstring>
#include <string>
#include <thread>

PacketBuilder0::PacketBuilder0(BufferStream& stream) : stream_(stream) {}

void PacketBuilder0::ReserveHead()
{
    if (stream_.GetPos() == 0)
        stream_.Grow(std::size_t(2 * MaxPacketSize()));
    start_ = int(stream_.GetPos());
    std::uint8_t* h = stream_.Reserve(ASP_FRAME_HEAD);
    std::memset(h, 0, ASP_FRAME_HEAD);
    ASPPutU16(h, ASP_START_MARK);
}

std::uint8_t* PacketBuilder0::AddData(int n)
{
    if (stream_.GetPos() == 0)
        stream_.Grow(std::size_t(2 * MaxPacketSize()));
    return stream_.Reserve(std::size_t(n));
}

int PacketBuilder0::GetPos() const
{
    std::lock_guard<std::mutex> g(lock_);
    return int(stream_.GetPos());
}

void PacketBuilder0::Reset()
{
    std::lock_guard<std::mutex> g(lock_);
    stream_.Seek(0);
    stream_.SetSize(0);
    parser_.Reset();
    // The open frame always starts with its head reserved; without it the
    // next entry would go out headless.
    ReserveHead();
}

int PacketBuilder0::Commit(bool)
{
    return FlushStream();
}

int PacketBuilder0::FlushStream()
{
    stream_.Flush();
    return 0;
}

PacketBuilder<ASPPacket>::PacketBuilder(BufferStream& stream, Timer& timer, TickSource tick)
    : PacketBuilder0(stream), timer_(timer), tick_(tick ? std::move(tick) : TickSource(&Timer::SystemTick))
{
    lastReceived_ = tick_();
    std::lock_guard<std::mutex> g(lock_);
    ReserveHead();
}

PacketBuilder<ASPPacket>::~PacketBuilder()
{
    dying_ = true;
    // Waits for an action of ours that runs now; it may have armed another
    // timer before it saw dying_, which the second removal takes away.
    timer_.RemoveAndWait(this);
    RemoveTimers();
    while (busy_.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    WhenPacket = nullptr;
}

void PacketBuilder<ASPPacket>::SetKeepAlive(bool on)
{
    {
        std::lock_guard<std::mutex> g(lock_);
        keepAlive_ = on;
    }
    if (on) {
        SendKeepAlive();
    } else {
        keepAliveGen_++;
        RemoveTimers();
        // The removal took the batch timer too: what waits in it goes now.
        if (delayed_)
            Flush();
    }
}

void PacketBuilder<ASPPacket>::Reset()
{
    {
        std::lock_guard<std::mutex> g(lock_);
        keepAlive_ = false;
    }
    keepAliveGen_++;
    RemoveTimers();
    delayed_ = false;
    PacketBuilder0::Reset();
}

void PacketBuilder<ASPPacket>::Restart()
{
    // An action of the connection before may run right now; it ends first
    // (it may have armed another timer, which Reset removes).
    timer_.RemoveAndWait(this);
    Reset();
    unanswered_ = 0;
    lastReceived_ = tick_();
    lost_ = false;
    std::lock_guard<std::mutex> g(lock_);
    closed_ = false;
}

std::vector<ASPEntryCopy> PacketBuilder<ASPPacket>::Close()
{
    std::vector<ASPEntryCopy> taken;
    std::lock_guard<std::mutex> g(lock_);
    closed_ = true;
    const int first = start_ + ASP_FRAME_HEAD;
    const int end = int(stream_.GetPos());
    const std::uint8_t* p = stream_.Data();
    for (int off = first; off + ASP_ENTRY_HEAD <= end;) {
        const int size = ASPPacket(p + off).GetSize();
        if (off + size > end)
            break;
        taken.push_back({std::vector<std::uint8_t>(p + off, p + off + size)});
        off += size;
    }
    // The frame stays open with its head, empty: a batch timer still armed
    // finds nothing to send.
    if (end > first) {
        stream_.SetSize(std::size_t(first));
        stream_.Seek(std::size_t(first));
    }
    return taken;
}

int PacketBuilder<ASPPacket>::AddEntry(int head, int cls, int obj, const void* payload, int length, bool flush)
{
    if (length < 0 || length > MaxPacketSize() - ASP_MIN_FRAME - ASP_ENTRY_HEAD) {
        LogAt(LOG_WARNING, "PacketBuilder::AddEntry: ERROR entry too large for a frame class=" + std::to_string(cls) +
                               " object=" + std::to_string(obj) + " length=" + std::to_string(length));
        return ERR_ENTRY_TOO_LARGE;
    }
    for (;;) {
        int open = -1;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (closed_)
                return ERR_CLOSED;
            if (OpenSize() + ASP_ENTRY_HEAD + length + ASP_FRAME_TAIL <= MaxPacketSize()) {
                std::uint8_t* p = AddData(ASP_ENTRY_HEAD + length);
                ASPPacket::WriteHead(p, head, length, cls, obj);
                if (length > 0)
                    std::memcpy(p + ASP_ENTRY_HEAD, payload, std::size_t(length));
                open = OpenSize();
            }
        }
        // The size seen with the entry added saves taking the lock once more
        // per entry; an entry or flush of another thread since then at worst
        // sends the frame a little early.
        if (open >= 0)
            return CommitOpen(flush, open);
        // The entry would push the open frame past the maximum: it starts a new one.
        Commit(true);
    }
}

int PacketBuilder<ASPPacket>::Commit(bool flush)
{
    int open;
    {
        std::lock_guard<std::mutex> g(lock_);
        open = OpenSize();
    }
    return CommitOpen(flush, open);
}

int PacketBuilder<ASPPacket>::CommitOpen(bool flush, int open)
{
    const int threshold = std::min(MaxPacketSize() / 2, FLUSH_THRESHOLD);
    if (flush || open > threshold)
        return Flush();
    // Looked at before it is set: most entries of a batch find it set, and a
    // load costs less than the exchange. A flush clears it under the builder
    // lock, and this thread took that lock for its entry after any flush that
    // went before, so it cannot see a "set" that such a flush has cleared.
    if (!delayed_.load(std::memory_order_acquire) && !delayed_.exchange(true)) {
        // Replaces the pending keep-alive: the batch goes out within 20 ms
        // and arms the next keep-alive when it does.
        keepAliveGen_++;
        RemoveTimers();
        if (!dying_)
            timer_.Add(
                BATCH_MS, [this] { DelayedFlush(); }, this);
    }
    return 0;
}

void PacketBuilder<ASPPacket>::DelayedFlush()
{
    busy_++;
    Flush();
    busy_--;
}

int PacketBuilder<ASPPacket>::Flush()
{
    keepAliveGen_++;
    RemoveTimers();
    {
        std::lock_guard<std::mutex> g(lock_);
        if (stream_.GetPos() == 0)
            return 0;
        delayed_ = false;
        // A frame of no entries (the batch already left with an earlier flush)
        // is not worth a write.
        if (OpenSize() > ASP_FRAME_HEAD) {
            AddData(ASP_FRAME_TAIL);
            const int length = OpenSize();
            ASPCloseFrame(stream_.Data() + start_, length);
            FlushStream();
            ReserveHead();
        }
    }
    ArmKeepAlive();
    CheckSilence();
    return 0;
}

void PacketBuilder<ASPPacket>::ArmKeepAlive()
{
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!keepAlive_)
            return;
    }
    if (lost_ || dying_)
        return;
    const std::uint32_t gen = ++keepAliveGen_;
    timer_.Add(
        KEEPALIVE_MS,
        [this, gen] {
            if (gen == keepAliveGen_.load())
                SendKeepAlive();
        },
        this);
}

void PacketBuilder<ASPPacket>::SendKeepAlive()
{
    busy_++;
    // Counted before the frame leaves: on a fast link the answer can arrive
    // before the send returns, and its reset must not be undone afterwards.
    const int unanswered = ++unanswered_;
    AddEntry(ASP_HEAD_READ, 0, 0, nullptr, 0, true);
    if (unanswered > MAX_UNANSWERED)
        DeclareLost();
    busy_--;
}

void PacketBuilder<ASPPacket>::CheckSilence()
{
    const std::uint32_t silent = tick_() - lastReceived_.load();
    if (std::int32_t(silent) >= (MAX_UNANSWERED + 1) * KEEPALIVE_MS)
        DeclareLost();
}

void PacketBuilder<ASPPacket>::DeclareLost()
{
    if (lost_.exchange(true))
        return;
    keepAliveGen_++;
    RemoveTimers();
    static const std::uint8_t zero[ASP_ENTRY_HEAD] = {};
    if (WhenPacket)
        WhenPacket(*this, ASPPacket(zero));
}

void PacketBuilder<ASPPacket>::Parse(BufferStream& in)
{
    if (!in.IsLoading())
        return;
    const std::size_t pos = in.GetPos();
    const std::size_t size = in.GetSize();
    if (pos >= size)
        return;
    const long long errorsBefore = parser_.GetErrors();
    std::size_t used = parser_.Parse(in.Data() + pos, size - pos, [&](const std::uint8_t* frame, int length) {
        frames_++;
        unanswered_ = 0;
        lastReceived_ = tick_();
        ASPFrameParser::ForEachEntry(frame, length, [&](const ASPPacket& e) {
            if (WhenPacket)
                WhenPacket(*this, e);
        });
    });
    errors_ += parser_.GetErrors() - errorsBefore;
    in.Seek(pos + used);
}

void PacketBuilder<ASPPacket>::ParseReceived(BufferStream& in, std::size_t& parsePos, std::size_t rewindAt)
{
    std::size_t append = in.GetPos();
    in.SetSize(append);
    if (parsePos > append)
        parsePos = append;
    in.Seek(parsePos);
    in.SetLoading();
    Parse(in);
    parsePos = in.GetPos();
    in.SetStoring();
    if (append > rewindAt && parsePos > 0) {
        // Also when a frame is still incomplete: under steady traffic the
        // reads rarely end on a frame boundary, and a buffer that is only
        // rewound when everything was consumed would grow without end.
        const std::size_t rest = append - parsePos;
        if (rest > 0)
            std::memmove(in.Data(), in.Data() + parsePos, rest);
        append = rest;
        parsePos = 0;
        in.SetSize(append);
    }
    in.Seek(append);
}
