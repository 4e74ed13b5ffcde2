#include "foundation/PacketBuilder.h"
#include "foundation/ASPFrameParser.h"
#include "foundation/Log.h"
#include "foundation/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A write stream that records every flush as one socket write.
class CaptureStream : public BufferStream {
public:
    void Flush() override
    {
        std::lock_guard<std::mutex> g(lock);
        writes.push_back(PickData());
    }
    std::vector<Bytes> Take()
    {
        std::lock_guard<std::mutex> g(lock);
        std::vector<Bytes> out;
        out.swap(writes);
        return out;
    }
    std::mutex lock;
    std::vector<Bytes> writes;
};

struct Entry {
    int head, cls, obj, length;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> EntriesOf(const Bytes& frame)
{
    std::vector<Entry> out;
    ASPFrameParser p;
    std::size_t used = p.Parse(frame.data(), frame.size(), [&](const std::uint8_t* f, int len) {
        ASPFrameParser::ForEachEntry(f, len, [&](const ASPPacket& e) {
            out.push_back({e.GetHead(), e.GetClass(), e.GetObject(), e.GetLength()});
        });
    });
    EXPECT_EQ(used, frame.size()) << "a write holds exactly whole frames";
    EXPECT_EQ(p.GetFrames(), 1);
    return out;
}

const Bytes kKeepAlive = {0xDA, 0xFE, 0x18, 0, 0, 0, 0xE8, 0xFF, 0x18, 0,    0,    0,
                          0,    0,    0,    0, 0, 0, 0,    0,    0xE8, 0xFF, 0xFE, 0xDA};

// A builder on a timer that runs only when the test moves its clock.
struct BuilderTest : ::testing::Test {
    std::atomic<std::uint32_t> now{1000};
    Timer timer{[this] { return now.load(); }, false};
    CaptureStream out;
    PacketBuilder<ASPPacket> pb{out, timer, [this] { return now.load(); }};
    std::vector<Entry> received;
    int lostSignals = 0;

    void SetUp() override
    {
        timer.RunPass();
        pb.WhenPacket = [this](PacketBuilder<ASPPacket>&, const ASPPacket& e) {
            if (e.GetHead() == 0 && e.GetClass() == 0 && e.GetObject() == 0 && e.GetLength() == 0)
                lostSignals++;
            else
                received.push_back({e.GetHead(), e.GetClass(), e.GetObject(), e.GetLength()});
        };
    }
    void Advance(int ms)
    {
        for (int i = 0; i < ms; i++) {
            now++;
            timer.RunPass();
        }
    }
    void Receive(const Bytes& bytes)
    {
        BufferStream in;
        in.Put(bytes.data(), bytes.size());
        in.Seek(0);
        in.SetLoading();
        pb.Parse(in);
        EXPECT_EQ(in.GetPos(), bytes.size());
    }
    void Write(int obj, int payload = 4, bool flush = false)
    {
        Bytes p(std::size_t(payload), 0x11);
        ASSERT_EQ(pb.AddEntry(ASP_HEAD_WRITE_INTS, 5, obj, p.data(), payload, flush), 0);
    }
};

} // namespace

TEST_F(BuilderTest, EntriesWithinTwentyMillisecondsTravelInOneFrame)
{
    Write(1);
    Advance(10);
    Write(2);
    Advance(9);
    Write(3);
    EXPECT_TRUE(out.Take().empty());
    Advance(1);
    auto writes = out.Take();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(EntriesOf(writes[0]), (std::vector<Entry>{{0x19, 5, 1, 4}, {0x19, 5, 2, 4}, {0x19, 5, 3, 4}}));

    // A forced entry leaves at once, with the batch before it.
    Write(4);
    Write(5, 4, true);
    writes = out.Take();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(EntriesOf(writes[0]).size(), 2u);
    Advance(30);
    EXPECT_TRUE(out.Take().empty()) << "the cancelled batch timer sends nothing";
}

TEST_F(BuilderTest, LargeBatchesLeaveAtOnceAndFramesNeverExceedTheMaximum)
{
    Write(1, 500);
    Write(2, 500);
    EXPECT_TRUE(out.Take().empty());
    Write(3, 500); // 8 + 3 * 512 bytes: above 1400
    auto writes = out.Take();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(EntriesOf(writes[0]).size(), 3u);

    Write(4, 1000);
    Write(5, 3500); // would make 1020 + 3512 + 4 bytes: the open frame leaves first
    writes = out.Take();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(EntriesOf(writes[0]), (std::vector<Entry>{{0x19, 5, 4, 1000}}));
    EXPECT_EQ(EntriesOf(writes[1]), (std::vector<Entry>{{0x19, 5, 5, 3500}}));

    Write(6, ASP_MAX_PAYLOAD);
    writes = out.Take();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(int(writes[0].size()), ASP_MAX_FRAME);
}

TEST_F(BuilderTest, AnEntryNoFrameCanCarryIsRefusedAndLogged)
{
    std::vector<std::string> lines;
    SetLogSink([&](std::string_view l) { lines.emplace_back(l); });
    Bytes p(ASP_MAX_PAYLOAD + 1, 0);
    EXPECT_EQ(pb.AddEntry(ASP_HEAD_WRITE_BYTES, 9, 1, p.data(), int(p.size()), true),
              PacketBuilder<ASPPacket>::ERR_ENTRY_TOO_LARGE);
    SetLogSink(nullptr);
    Advance(50);
    EXPECT_TRUE(out.Take().empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("PacketBuilder::AddEntry: ERROR", 0), 0u);
}

TEST_F(BuilderTest, IdleLinkSendsKeepAlivesAndTheEighthUnansweredOneEndsIt)
{
    pb.SetKeepAlive(true);
    auto writes = out.Take();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], kKeepAlive);
    Advance(999);
    EXPECT_TRUE(out.Take().empty());
    Advance(1);
    EXPECT_EQ(out.Take().size(), 1u);

    // Any received frame, even one without entries, resets the count.
    Receive({0xDA, 0xFE, 0x0C, 0, 0, 0, 0xF4, 0xFF, 0, 0, 0xFE, 0xDA});
    EXPECT_EQ(pb.GetUnanswered(), 0);
    Advance(6000); // six more: still not lost
    EXPECT_EQ(out.Take().size(), 6u);
    EXPECT_EQ(lostSignals, 0);
    Advance(2000); // the eighth since the reset
    EXPECT_EQ(out.Take().size(), 2u);
    EXPECT_EQ(lostSignals, 1);
    Advance(5000);
    EXPECT_TRUE(out.Take().empty()) << "no keep-alives after the link was declared lost";
    EXPECT_EQ(lostSignals, 1);
}

TEST_F(BuilderTest, LinkThatReceivesNothingIsLostEvenWhileSending)
{
    pb.SetKeepAlive(true);
    for (int t = 0; t < 7900; t += 100) {
        Write(1, 4, true);
        if (t == 3000)
            Receive(kKeepAlive);
        Advance(100);
    }
    EXPECT_EQ(lostSignals, 0) << "a frame arrived 5 s ago";
    for (int t = 0; t < 3500 && lostSignals == 0; t += 100) {
        Write(1, 4, true);
        Advance(100);
    }
    EXPECT_EQ(lostSignals, 1);
    // Eight periods after the frame received at the fourth second.
    EXPECT_GE(now.load(), 1000u + 3000u + 8000u);
    EXPECT_LE(now.load(), 1000u + 3000u + 8200u);
}

TEST_F(BuilderTest, ParseDeliversEntriesOnlyFromALoadingStream)
{
    BufferStream in;
    in.Put(kKeepAlive.data(), kKeepAlive.size());
    in.Seek(0);
    pb.Parse(in); // storing mode: untouched
    EXPECT_EQ(in.GetPos(), 0u);
    EXPECT_TRUE(received.empty());
    Receive({0x00, 0x01, 0xDA, 0xFE, 0x18, 0, 0, 0, 0xE8, 0xFF, 0x18, 0,    0,
             0,    0,    0,    0,    0,    0, 0, 0, 0,    0xE8, 0xFF, 0xFE, 0xDA});
    EXPECT_EQ(received, (std::vector<Entry>{{0x18, 0, 0, 0}}));
    EXPECT_EQ(pb.GetFrames(), 1);
    EXPECT_EQ(pb.GetParseErrors(), 2);
}

// Entries added from several threads while the real timer flushes batches and
// sends keep-alives: every entry arrives once, whole, in a valid frame.
TEST(PacketBuilderThreads, ConcurrentWritersLoseNothing)
{
    Timer timer;
    CaptureStream out;
    constexpr int kThreads = 4, kEach = 300;
    {
        PacketBuilder<ASPPacket> pb(out, timer);
        pb.SetKeepAlive(true);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; t++)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; i++) {
                    std::int32_t v = i;
                    pb.AddEntry(ASP_HEAD_WRITE_INTS, 100 + t, i, &v, 4, i % 50 == 0);
                    if (i % 100 == 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(3));
                }
            });
        for (auto& th : threads)
            th.join();
        pb.Flush();
    }
    std::vector<std::vector<int>> seen(kThreads);
    ASPFrameParser p;
    for (const Bytes& w : out.Take()) {
        std::size_t used = p.Parse(w.data(), w.size(), [&](const std::uint8_t* f, int len) {
            EXPECT_LE(len, ASP_MAX_FRAME);
            ASPFrameParser::ForEachEntry(f, len, [&](const ASPPacket& e) {
                if (e.GetClass() >= 100) {
                    EXPECT_EQ(e.GetInt(0), e.GetObject());
                    seen[std::size_t(e.GetClass() - 100)].push_back(e.GetObject());
                }
            });
        });
        EXPECT_EQ(used, w.size());
    }
    EXPECT_EQ(p.GetErrors(), 0);
    for (int t = 0; t < kThreads; t++) {
        ASSERT_EQ(int(seen[std::size_t(t)].size()), kEach);
        for (int i = 0; i < kEach; i++)
            EXPECT_EQ(seen[std::size_t(t)][std::size_t(i)], i);
    }
}

TEST_F(BuilderTest, ResetDropsTheOpenFrameAndStopsKeepAlives)
{
    pb.SetKeepAlive(true);
    out.Take();
    Write(1);
    pb.Reset();
    Advance(3000);
    EXPECT_TRUE(out.Take().empty()) << "neither the dropped batch nor keep-alives";
    Write(2, 4, true);
    auto writes = out.Take();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(EntriesOf(writes[0]), (std::vector<Entry>{{0x19, 5, 2, 4}}));
}

TEST_F(BuilderTest, ARestartedBuilderStartsAsANewOneWould)
{
    pb.SetKeepAlive(true);
    Advance(8000);
    ASSERT_EQ(lostSignals, 1);
    Write(1); // into the open frame of the connection that is gone
    out.Take();

    pb.Restart();
    EXPECT_FALSE(pb.IsLost());
    EXPECT_EQ(pb.GetUnanswered(), 0);
    Advance(100);
    EXPECT_TRUE(out.Take().empty()) << "neither the gone connection's frame nor a keep-alive before it is asked for";
    // The new connection: its own eight unanswered keep-alives, counted from
    // its start, end it as they ended the first.
    pb.SetKeepAlive(true);
    EXPECT_EQ(out.Take(), std::vector<Bytes>{kKeepAlive});
    Advance(6000);
    EXPECT_EQ(lostSignals, 1);
    Advance(1000);
    EXPECT_EQ(lostSignals, 2);
    Write(2, 4, true);
    auto writes = out.Take();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(EntriesOf(writes.back()), (std::vector<Entry>{{0x19, 5, 2, 4}}));
}

TEST_F(BuilderTest, TurningKeepAlivesOffSendsTheWaitingBatchAndNothingMore)
{
    pb.SetKeepAlive(true);
    out.Take();
    Write(1);
    pb.SetKeepAlive(false);
    auto writes = out.Take();
    ASSERT_EQ(writes.size(), 1u) << "the batch is not stranded by the removed timer";
    EXPECT_EQ(EntriesOf(writes[0]), (std::vector<Entry>{{0x19, 5, 1, 4}}));
    Advance(5000);
    EXPECT_TRUE(out.Take().empty());
}
