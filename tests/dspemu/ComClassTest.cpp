// The connection wrapper against the emulator, over loopback with free ports.

#include "foundation/ComClass.h"
#include "ComClassObserver.h"
#include "ManualClock.h"
#include "TestWait.h"
#include "dspemu/Emulator.h"
#include "foundation/ASPPacket.h"
#include "foundation/IOCPPool.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"
#include "model/ValueRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace dspemu;

namespace {

std::vector<std::uint8_t> Ints(std::initializer_list<std::int32_t> v)
{
    std::vector<std::uint8_t> b;
    for (std::int32_t x : v)
        for (int i = 0; i < 4; i++)
            b.push_back(std::uint8_t(std::uint32_t(x) >> (8 * i)));
    return b;
}

struct RawEntry {
    int head, cls, obj;
    std::vector<std::uint8_t> payload;
};

std::vector<std::uint8_t> Frame(const std::vector<RawEntry>& entries)
{
    ASPFrameWriter w;
    for (const RawEntry& e : entries)
        EXPECT_TRUE(w.Add(e.head, e.cls, e.obj, e.payload.data(), int(e.payload.size())));
    return w.Finish();
}

// A port on loopback where nothing listens.
int ClosedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    close(fd);
    return ntohs(sa.sin_port);
}

struct LogLines {
    LogLines()
    {
        SetLogSink([this](std::string_view l) {
            std::lock_guard<std::mutex> g(lock);
            lines.emplace_back(l);
        });
    }
    ~LogLines() { SetLogSink(nullptr); }
    bool Has(const std::string& text)
    {
        std::lock_guard<std::mutex> g(lock);
        for (auto& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::mutex lock;
    std::vector<std::string> lines;
};

struct ComClassTest : ::testing::Test {
    IOCPPool pool{4};
    ManualClock clock;
    TestGuiPump pump;
    Emulator emu;
    EmuDevice* dev = nullptr;
    EmuDevice* dev2 = nullptr; // a second device, for the tests of two links

    void SetUp() override
    {
        dev = emu.AddDevice("127.0.0.1", 0);
        ASSERT_NE(dev, nullptr) << emu.Error();
        dev2 = emu.AddDevice("127.0.0.1", 0);
        ASSERT_NE(dev2, nullptr) << emu.Error();
        ASSERT_TRUE(emu.Start());
    }
    std::unique_ptr<ComClass> Make(IOCPPool* on = nullptr)
    {
        return std::make_unique<ComClass>(on ? *on : pool, clock.timer, clock.Tick());
    }
    // Connects and waits for the announcement.
    void Open(ComClass& c, ComClassObserver& o, EmuDevice* d = nullptr)
    {
        const int before = o.Count("con");
        ASSERT_EQ(c.Connect(0, "127.0.0.1", (d ? d : dev)->Port()), 0);
        ASSERT_TRUE(o.WaitFor(
            [&](const std::vector<HeardCall>& calls) {
                return int(calls.size()) > 0 && std::count_if(calls.begin(), calls.end(), [](const HeardCall& h) {
                                                    return h.what == "con";
                                                }) > before;
            },
            kTestWait));
        ASSERT_EQ(c.GetState(), ComClass::ST_CONNECTED);
        // A fence read answered: the device has accepted, and the answer to
        // the keep-alive that left with the connection (answered before the
        // fence) is not mistaken for one the test asks for.
        const std::size_t heard = o.Calls().size();
        ASSERT_EQ(c.Read(0, 999, true), 0);
        ASSERT_TRUE(o.WaitFor(
            [&](const std::vector<HeardCall>& calls) {
                for (std::size_t i = heard; i < calls.size(); i++)
                    if (calls[i].what == "error" && calls[i].obj == 999)
                        return true;
                return false;
            },
            kTestWait));
    }
    // Entries of a class the device received.
    std::size_t Received(int cls)
    {
        std::size_t n = 0;
        for (auto& e : dev->Record().Snapshot())
            n += e.cls == cls;
        return n;
    }
};

int TryAllWrites(ComClass& c, int cls)
{
    int refused = 0;
    refused += c.Read(cls, 1, true) == -1;
    refused += c.WriteInts(cls, 1, {1, 2}, true) == -1;
    refused += c.WriteFloats(cls, 1, {1.5f}, true) == -1;
    refused += c.WriteString(cls, 1, {'a', 'b'}, true) == -1;
    refused += c.WriteI32(cls, 1, 3, true) == -1;
    return refused;
}

} // namespace

// --- the state table ------------------------------------------------------------

TEST_F(ComClassTest, ConnectIsRefusedWithTheCodeOfEachCase)
{
    ComClassObserver o;
    auto c = Make();
    o.Attach(*c);
    EXPECT_EQ(c->Connect(1, "127.0.0.1", dev->Port()), ComClass::ERR_KIND);
    EXPECT_EQ(c->GetState(), ComClass::ST_IDLE);
    EXPECT_EQ(c->Connect(0, "127.0.0.1", ClosedPort()), ComClass::ERR_CONNECT);
    EXPECT_EQ(c->GetState(), ComClass::ST_IDLE);
    EXPECT_EQ(c->Connect(0, "no.such.host.invalid", 1), ComClass::ERR_CONNECT);
    EXPECT_TRUE(o.Calls().empty());

    Open(*c, o);
    EXPECT_EQ(c->Connect(0, "127.0.0.1", dev->Port()), ComClass::ERR_STATE);
    // The link was left alone: still the one connection, and it answers.
    EXPECT_EQ(c->GetState(), ComClass::ST_CONNECTED);
    ASSERT_EQ(c->Read(1, 3, true), 0);
    ASSERT_TRUE(o.WaitHeard("i32", 1, 3, kTestWait));
    EXPECT_EQ(dev->AcceptedCount(), 1);
    EXPECT_EQ(c->GetKind(), 0);
    EXPECT_EQ(c->GetPort(), dev->Port());
}

TEST_F(ComClassTest, NothingIsSentOutsideTheConnectedState)
{
    constexpr int kRefusedClass = 3;
    ComClassObserver o;
    // State 0: never connected.
    auto idle = Make();
    EXPECT_EQ(TryAllWrites(*idle, kRefusedClass), 5);

    // State 1: a pool without workers never reports the connection.
    IOCPPool stalled(0);
    auto c = Make(&stalled);
    o.Attach(*c);
    ASSERT_EQ(c->Connect(0, "127.0.0.1", dev->Port()), 0);
    EXPECT_EQ(c->GetState(), ComClass::ST_CONNECTING);
    EXPECT_EQ(TryAllWrites(*c, kRefusedClass), 5);
    stalled.SetThreadCount(2);
    ASSERT_TRUE(o.WaitCon(ComClass::CON_CONNECTED, 1, kTestWait));
    ASSERT_TRUE(dev->WaitForConnections(1, TestWaitInt(kTestWait)));

    // State 3: the device dropped the link.
    dev->ResetConnections();
    ASSERT_TRUE(o.WaitCon(ComClass::CON_LOST, 1, kTestWait));
    EXPECT_EQ(c->GetState(), ComClass::ST_LOST);
    EXPECT_EQ(TryAllWrites(*c, kRefusedClass), 5);

    // State 4: stopping, the clean-up not yet run.
    ASSERT_EQ(c->Reconnect(), 0);
    ASSERT_TRUE(o.WaitCon(ComClass::CON_CONNECTED, 2, kTestWait));
    EXPECT_EQ(c->Stop(false), 1);
    EXPECT_EQ(c->GetState(), ComClass::ST_STOPPING);
    EXPECT_EQ(TryAllWrites(*c, kRefusedClass), 5);
    ASSERT_TRUE(WaitUntil([&] { return c->GetState() == ComClass::ST_IDLE; }));
    EXPECT_EQ(TryAllWrites(*c, kRefusedClass), 5);

    // Connected again, a fence read goes through; none of the refused entries ever did.
    Open(*c, o);
    ASSERT_EQ(c->Read(0, 999, true), 0);
    ASSERT_TRUE(o.WaitHeard("error", 0, 999, kTestWait));
    EXPECT_EQ(Received(kRefusedClass), 0u);
    EXPECT_GE(Received(0), 1u);
}

// --- what the callbacks report ---------------------------------------------------------

TEST_F(ComClassTest, EachEntryTypeReachesItsOwnCallbackInOrder)
{
    ComClassObserver o;
    auto c = Make();
    o.Attach(*c);
    Open(*c, o);
    o.Clear();
    const ComClass::Counters before = c->GetCounters();

    float f = 1.5f;
    std::vector<std::uint8_t> fb(4);
    std::memcpy(fb.data(), &f, 4);
    const std::vector<RawEntry> entries = {
        {0x1A, 3, 1, Ints({5, 6})},     // int32 value
        {0x22, 2, 1, fb},               // float value
        {0x0A, 5, 20, {'a', 'b', 'c'}}, // bytes value
        {0x12, 7, 7, {1, 0, 2, 0}},     // 16-bit value: no call
        {0x2A, 7, 8, {1, 2, 3, 4}},     // unknown type: no call
        {0x03, 5, 12, {}},              // acknowledgement
        {0x1C, 0, 999, Ints({1})},      // error with a code
        {0x04, 4, 4, {}},               // error without payload: no call
        {0x0D, 4, 5, {9, 9}},           // error too short for a code: no call
        {0x1D, 4, 6, Ints({-7})},       // the second error command
        {0x19, 3, 2, Ints({9})},        // a write echoed is a value too
        {0x18, 3, 3, {}},               // a read: no call
        {0x1E, 3, 4, Ints({1})},        // command 6: no call
        {0x1A, 3, 5, Ints({})},         // int32 value without elements
    };
    dev->SendRaw(Frame(entries));
    ASSERT_TRUE(o.WaitHeard("i32", 3, 5, kTestWait));
    auto calls = o.Calls();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].what, "i32");
    EXPECT_EQ(calls[0].ints, (std::vector<int>{5, 6}));
    EXPECT_EQ(calls[1].what, "float");
    EXPECT_EQ(calls[1].floats, (std::vector<float>{1.5f}));
    EXPECT_EQ(calls[2].what, "char");
    EXPECT_EQ(calls[2].chars, "abc");
    EXPECT_EQ(calls[3].what, "ack");
    EXPECT_EQ(calls[3].cls * 1000 + calls[3].obj, 5012);
    EXPECT_EQ(calls[4].what, "error");
    EXPECT_EQ(calls[4].code, 1);
    EXPECT_EQ(calls[5].what, "error");
    EXPECT_EQ(calls[5].obj, 6);
    EXPECT_EQ(calls[5].code, -7);
    EXPECT_EQ(calls[6].what, "i32");
    EXPECT_EQ(calls[6].ints, std::vector<int>{9});
    EXPECT_EQ(calls[7].ints, std::vector<int>{});

    const ComClass::Counters n = c->GetCounters();
    EXPECT_EQ(n.ints - before.ints, 3);
    EXPECT_EQ(n.floats - before.floats, 1);
    EXPECT_EQ(n.bytes - before.bytes, 1);
    EXPECT_EQ(n.acks - before.acks, 1);
    EXPECT_EQ(n.errors - before.errors, 4); // also those without a call
}

TEST_F(ComClassTest, ReadsAreAnsweredThroughTheTypedCallbacks)
{
    ComClassObserver o;
    auto c = Make();
    o.Attach(*c);
    Open(*c, o);
    dev->Objects().SetFloats(2, 1, {-3.25f});
    o.Clear();
    dev->Record().Clear();
    ASSERT_EQ(c->Read(1, 3, false), 0);
    ASSERT_EQ(c->Read(2, 1, false), 0);
    ASSERT_EQ(c->Read(5, 20, false), 0);
    ASSERT_EQ(c->Read(0, 999, false), 0);
    clock.Advance(PacketBuilder<ASPPacket>::BATCH_MS); // one batch
    ASSERT_TRUE(o.WaitHeard("error", 0, 999, kTestWait));
    auto calls = o.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].ints, std::vector<int>{100234});
    EXPECT_EQ(calls[1].floats, std::vector<float>{-3.25f});
    EXPECT_EQ(calls[2].chars, std::string("Default") + std::string(9, '\0'));
    EXPECT_EQ(calls[3].code, ERR_NO_OBJECT);
    EXPECT_EQ(c->GetSerial(), 100234u);
    // The four reads left in one frame.
    auto rec = dev->Record().Snapshot();
    std::set<std::uint64_t> frames;
    for (auto& e : rec)
        if (e.cls != 0 || e.obj != 0)
            frames.insert(e.frame);
    EXPECT_EQ(frames.size(), 1u);
}

TEST_F(ComClassTest, WritesCarryTheirHeadsAndPayloads)
{
    ComClassObserver o;
    auto c = Make();
    o.Attach(*c);
    Open(*c, o);
    dev->Record().Clear();
    ASSERT_EQ(c->WriteInts(3, 1, {7, -8}, true), 0);
    ASSERT_EQ(c->WriteFloats(2, 1, {0.5f}, true), 0);
    ASSERT_EQ(c->WriteString(9, 8, {'a', 'b', '\0', 'c'}, true), 0);
    ASSERT_EQ(c->WriteString(9, 8, {}, true), 0);
    ASSERT_EQ(c->WriteI32(3, 2, 11, true), 0);
    ASSERT_EQ(c->Read(3, 2, true), 0);
    auto notKeepAlive = [](const RecordedEntry& e) { return e.cls != 0 || e.obj != 0; };
    ASSERT_TRUE(dev->Record().WaitFor([&](auto& r) { return std::count_if(r.begin(), r.end(), notKeepAlive) >= 6; },
                                      TestWaitInt(kTestWait)));
    std::vector<RecordedEntry> rec;
    for (auto& e : dev->Record().Snapshot())
        if (notKeepAlive(e))
            rec.push_back(e);
    ASSERT_EQ(rec.size(), 6u);
    struct Want {
        int head, cls, obj;
        std::vector<std::uint8_t> payload;
    };
    float half = 0.5f;
    std::vector<std::uint8_t> hb(4);
    std::memcpy(hb.data(), &half, 4);
    const std::vector<Want> want = {
        {0x19, 3, 1, Ints({7, -8})}, {0x21, 2, 1, hb}, {0x09, 9, 8, {'a', 'b'}}, {0x09, 9, 8, {}},
        {0x19, 3, 2, Ints({11})},    {0x18, 3, 2, {}},
    };
    for (std::size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(rec[i].head, want[i].head) << i;
        EXPECT_EQ(rec[i].cls * 1000 + rec[i].obj, want[i].cls * 1000 + want[i].obj) << i;
        EXPECT_EQ(rec[i].payload, want[i].payload) << i;
    }
    // An entry that no frame can carry is refused, and the link goes on.
    EXPECT_LT(c->WriteInts(3, 1, std::vector<int>(ASP_MAX_PAYLOAD / 4 + 1, 0), true), 0);
    EXPECT_EQ(c->GetState(), ComClass::ST_CONNECTED);
}

// --- ends of a link -----------------------------------------------------------------------

TEST_F(ComClassTest, EmptyEntryFromTheDeviceEndsTheLink)
{
    ComClassObserver o;
    auto c = Make();
    o.Attach(*c);
    Open(*c, o);
    o.Clear();
    dev->SendEmptyEntry();
    ASSERT_TRUE(o.WaitCon(ComClass::CON_LOST, 1, kTestWait));
    const int s = c->GetState();
    EXPECT_TRUE(s == ComClass::ST_STOPPING || s == ComClass::ST_IDLE) << s;
    EXPECT_EQ(TryAllWrites(*c, 3), 5);
    ASSERT_TRUE(WaitUntil([&] { return c->GetState() == ComClass::ST_IDLE; }));
    for (auto& h : o.Calls())
        EXPECT_EQ(h.what, "con"); // the entry itself reaches no callback
    ASSERT_TRUE(WaitUntil([&] { return dev->ConnectionCount() == 0; }));
}

TEST_F(ComClassTest, ResetRightBehindTheLastBytesIsReportedAsALoss)
{
    // The reset often arrives while the next read is being started: that
    // start fails, and the loss must still be reported.
    ComClassObserver o;
    auto c = Make();
    o.Attach(*c);
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        o.Clear();
        Open(*c, o);
        ASSERT_TRUE(dev->WaitForConnections(1, TestWaitInt(kTestWait)));
        dev->SendRaw(Frame({{0x1A, 3, 1, Ints({round})}}));
        dev->ResetConnections();
        ASSERT_TRUE(o.WaitCon(ComClass::CON_LOST, 1, kTestWait));
        ASSERT_TRUE(WaitUntil([&] { return c->GetState() == ComClass::ST_LOST; }));
        EXPECT_EQ(c->Stop(false), 1);
        ASSERT_TRUE(WaitUntil([&] { return c->GetState() == ComClass::ST_IDLE; }));
        ASSERT_TRUE(dev->WaitForConnections(0, TestWaitInt(kTestWait)));
    }
}

TEST_F(ComClassTest, WritesStillInTheBatchWhenTheLinkIsLostAreHandedBackRightBeforeTheLoss)
{
    struct Case {
        const char* how;
        void (EmuDevice::*lose)();
        bool reconnects; // the same link connects again (else a new one is made)
    };
    const Case cases[] = {
        {"reset", &EmuDevice::ResetConnections, true},
        {"orderly close", &EmuDevice::CloseConnections, true},
        {"the device's end entry", &EmuDevice::SendEmptyEntry, false},
    };
    float half = 0.5f;
    std::vector<std::uint8_t> hb(4);
    std::memcpy(hb.data(), &half, 4);
    const std::vector<RawEntry> written = {{0x19, 3, 1, Ints({7, -8})}, {0x21, 2, 1, hb}, {0x09, 9, 8, {'a', 'b'}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        ComClassObserver o;
        auto c = Make();
        o.Attach(*c);
        std::mutex lock;
        std::vector<RawEntry> handed;
        c->WhenUnsent = [&](const std::vector<ASPEntryCopy>& writes) {
            {
                std::lock_guard<std::mutex> g(lock);
                for (const ASPEntryCopy& w : writes) {
                    const ASPPacket e = w.Entry();
                    handed.push_back({e.GetHead(), e.GetClass(), e.GetObject(),
                                      std::vector<std::uint8_t>(e.GetData(), e.GetData() + e.GetLength())});
                }
            }
            o.Add({"unsent", 0, 0, {}, {}, {}, int(writes.size())});
        };
        Open(*c, o);
        ASSERT_TRUE(dev->WaitForConnections(1, TestWaitInt(kTestWait)));
        dev->Record().Clear();
        o.Clear();
        // The clock stands still: the batch waits, reads among the writes.
        ASSERT_EQ(c->WriteInts(3, 1, {7, -8}, false), 0);
        ASSERT_EQ(c->Read(3, 2, false), 0);
        ASSERT_EQ(c->WriteFloats(2, 1, {0.5f}, false), 0);
        ASSERT_EQ(c->WriteString(9, 8, {'a', 'b'}, false), 0);
        (dev->*k.lose)();
        ASSERT_TRUE(o.WaitCon(ComClass::CON_LOST, 1, kTestWait));
        auto calls = o.Calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0].what, "unsent") << "the writes were not handed back before the loss was reported";
        EXPECT_EQ(calls[1].what, "con");
        {
            std::lock_guard<std::mutex> g(lock);
            ASSERT_EQ(handed.size(), written.size());
            for (std::size_t i = 0; i < written.size(); i++) {
                EXPECT_EQ(handed[i].head, written[i].head) << i;
                EXPECT_EQ(handed[i].cls * 1000 + handed[i].obj, written[i].cls * 1000 + written[i].obj) << i;
                EXPECT_EQ(handed[i].payload, written[i].payload) << i;
            }
        }
        // The batch's time passes: nothing of it leaves any more.
        clock.Advance(PacketBuilder<ASPPacket>::BATCH_MS);
        EXPECT_EQ(TryAllWrites(*c, 3), 5);

        // Connected again, the link takes and sends writes as before, and the
        // device never saw the handed-back ones.
        ASSERT_TRUE(dev->WaitForConnections(0, TestWaitInt(kTestWait)));
        if (k.reconnects) {
            ASSERT_TRUE(WaitUntil([&] { return c->GetState() == ComClass::ST_LOST; }, kTestWait, WaitServing::Nothing));
            ASSERT_EQ(c->Reconnect(), 0);
            ASSERT_TRUE(o.WaitCon(ComClass::CON_CONNECTED, 1, kTestWait));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return c->GetState() == ComClass::ST_IDLE; }));
            Open(*c, o);
        }
        ASSERT_EQ(c->WriteInts(4, 1, {1}, true), 0);
        ASSERT_TRUE(dev->Record().WaitFor(
            [](const std::vector<RecordedEntry>& r) {
                return std::any_of(r.begin(), r.end(), [](const RecordedEntry& e) { return e.cls == 4; });
            },
            TestWaitInt(kTestWait)));
        EXPECT_EQ(Received(3) + Received(2) + Received(9), 0u);
    }
}

TEST_F(ComClassTest, SilentLinkIsStoppedAtTheEighthUnansweredKeepAlive)
{
    ComClassObserver o;
    auto c = Make();
    o.Attach(*c);
    Open(*c, o);
    Faults f;
    f.silent = true;
    dev->SetFaults(f);
    for (int i = 1; i <= 7; i++) {
        clock.Advance(PacketBuilder<ASPPacket>::KEEPALIVE_MS);
        ASSERT_TRUE(dev->Record().WaitFor([&](auto& r) { return int(r.size()) >= i + 1; }, TestWaitInt(kTestWait)));
    }
    EXPECT_EQ(o.Count("con"), 1);
    EXPECT_EQ(c->GetState(), ComClass::ST_CONNECTED);
    clock.Advance(PacketBuilder<ASPPacket>::KEEPALIVE_MS);
    ASSERT_TRUE(o.WaitCon(ComClass::CON_LOST, 1, kTestWait));
    ASSERT_TRUE(WaitUntil([&] { return c->GetState() == ComClass::ST_IDLE; }));
    ASSERT_TRUE(WaitUntil([&] { return dev->ConnectionCount() == 0; }));
}

TEST_F(ComClassTest, StopNowAndLaterAndReconnect)
{
    ComClassObserver o;
    auto c = Make();
    o.Attach(*c);
    EXPECT_EQ(c->Stop(false), 0);                  // nothing to stop
    EXPECT_EQ(c->Reconnect(), ComClass::ERR_KIND); // never connected: no kind stored
    Open(*c, o);
    EXPECT_EQ(c->Reconnect(), -1); // connected: nothing to do

    // Stop(false): what waits in the batch still goes out; stopping, the
    // loss reported, idle once the clean-up ran.
    ASSERT_GE(c->WriteInts(5, 10, {3}, false), 0);
    EXPECT_EQ(c->Stop(false), 1);
    EXPECT_EQ(c->Stop(false), 0);
    EXPECT_TRUE(dev->Record().WaitFor(
        [](const std::vector<dspemu::RecordedEntry>& r) {
            for (auto& e : r)
                if (e.Command() == 1 && e.cls == 5 && e.obj == 10)
                    return true;
            return false;
        },
        TestWaitInt(kTestWait)))
        << "the waiting write was sent before the link closed";
    ASSERT_TRUE(o.WaitCon(ComClass::CON_LOST, 1, kTestWait));
    ASSERT_TRUE(WaitUntil([&] { return c->GetState() == ComClass::ST_IDLE; }));

    // Reconnect from idle connects with the stored address, counters from 0.
    ASSERT_EQ(c->Reconnect(), 0);
    ASSERT_TRUE(o.WaitCon(ComClass::CON_CONNECTED, 2, kTestWait));
    EXPECT_EQ(c->GetCounters().ints, 0);

    // Reconnect after a loss: the old link's loss never follows the new announcement.
    const int lost = o.Count("con") - 2;
    // The reset must meet the new link: the first one may still be counted
    // until the device has seen it close.
    ASSERT_TRUE(WaitUntil([&] { return dev->AcceptedCount() == 2 && dev->ConnectionCount() == 1; }));
    dev->ResetConnections();
    ASSERT_TRUE(o.WaitCon(ComClass::CON_LOST, lost + 1, kTestWait));
    ASSERT_TRUE(WaitUntil([&] { return c->GetState() == ComClass::ST_LOST; }));
    ASSERT_EQ(c->Reconnect(), 0);
    ASSERT_TRUE(o.WaitCon(ComClass::CON_CONNECTED, 3, kTestWait));
    auto calls = o.Calls();
    auto lastCon = std::find_if(calls.rbegin(), calls.rend(), [](auto& h) { return h.what == "con"; });
    EXPECT_EQ(lastCon->code, ComClass::CON_CONNECTED);
    EXPECT_EQ(c->GetState(), ComClass::ST_CONNECTED);
    ASSERT_EQ(c->Read(1, 3, true), 0);
    ASSERT_TRUE(o.WaitHeard("i32", 1, 3, kTestWait));
    EXPECT_EQ(dev->AcceptedCount(), 3);

    // Stop(true): idle at once, and the owner hears nothing more.
    EXPECT_EQ(c->Stop(true), 0);
    EXPECT_EQ(c->GetState(), ComClass::ST_IDLE);
    ASSERT_TRUE(WaitUntil([&] { return dev->ConnectionCount() == 0; }));
    const std::size_t heard = o.Calls().size();
    pump.RunPending();
    EXPECT_EQ(o.Calls().size(), heard);
}

TEST_F(ComClassTest, KilledWrapperConnectsAgainButReportsNothing)
{
    ComClassObserver o;
    auto c = Make();
    o.Attach(*c);
    c->Kill(); // idle: nothing to end, the callbacks stay
    Open(*c, o);
    c->Kill();
    EXPECT_EQ(c->GetState(), ComClass::ST_IDLE);
    const std::size_t heard = o.Calls().size();

    ASSERT_EQ(c->Connect(0, "127.0.0.1", dev->Port()), 0);
    ASSERT_TRUE(WaitUntil([&] { return c->GetState() == ComClass::ST_CONNECTED; }));
    ASSERT_EQ(c->Read(1, 3, true), 0);
    ASSERT_EQ(c->Read(0, 999, true), 0);
    ASSERT_TRUE(dev->Record().WaitFor(
        [](auto& r) { return std::any_of(r.begin(), r.end(), [](auto& e) { return e.obj == 999; }); },
        TestWaitInt(kTestWait)));
    // The answers are on their way back; none is reported.
    EXPECT_FALSE(o.WaitFor([&](auto& calls) { return calls.size() > heard; }, 300));
}

TEST_F(ComClassTest, EndingAWrapperWhoseConnectNotificationIsStillDueLeavesNothingBehind)
{
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "killed");
        // Without workers the connect notification waits in the port.
        IOCPPool stalled(0);
        ComClassObserver o;
        auto c = Make(&stalled);
        o.Attach(*c);
        ASSERT_EQ(c->Connect(0, "127.0.0.1", dev->Port()), 0);
        ASSERT_EQ(c->GetState(), ComClass::ST_CONNECTING);
        std::thread late([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            stalled.SetThreadCount(2);
        });
        if (destroy)
            c.reset();
        else
            c->Kill();
        late.join();
        EXPECT_TRUE(o.Calls().empty());
        if (c) {
            EXPECT_EQ(c->GetState(), ComClass::ST_IDLE);
            c.reset();
        }
        ASSERT_TRUE(dev->WaitForConnections(0, TestWaitInt(kTestWait)));
        EXPECT_TRUE(o.Calls().empty());
    }
}

TEST_F(ComClassTest, ReconnectFromTheLinksOwnCallbackIsRefused)
{
    LogLines log;
    ComClassObserver o;
    auto c = Make();
    o.Attach(*c);
    std::atomic<int> result{1};
    o.onCall = [&](const HeardCall& h) {
        if (h.what == "con" && h.code == ComClass::CON_LOST && result == 1)
            result = c->Reconnect();
    };
    Open(*c, o);
    ASSERT_TRUE(dev->WaitForConnections(1, TestWaitInt(kTestWait)));
    dev->ResetConnections();
    ASSERT_TRUE(WaitUntil([&] { return result != 1; }));
    EXPECT_EQ(result.load(), -1);
    EXPECT_TRUE(log.Has("ComClass::Reconnect: ERROR called from the link's own callback"));
    // From outside it works.
    ASSERT_TRUE(WaitUntil([&] { return c->GetState() == ComClass::ST_LOST; }));
    EXPECT_EQ(c->Reconnect(), 0);
    ASSERT_TRUE(o.WaitCon(ComClass::CON_CONNECTED, 2, kTestWait));
}

// --- handing a link over -------------------------------------------------------------------

TEST_F(ComClassTest, AStoppingLinkIsCleanedUpForItsNewOwner)
{
    ComClassObserver o;
    auto a = Make();
    auto b = Make();
    o.Attach(*a);
    o.Attach(*b);
    Open(*a, o);
    EXPECT_EQ(a->Stop(false), 1);
    ASSERT_EQ(b->PickConnection(*a), 0);
    EXPECT_EQ(a->GetState(), ComClass::ST_IDLE);
    EXPECT_EQ(b->GetState(), ComClass::ST_STOPPING);
    // The clean-up posted for the first wrapper finishes the link in the second.
    ASSERT_TRUE(WaitUntil([&] { return b->GetState() == ComClass::ST_IDLE; }));
    ASSERT_TRUE(dev->WaitForConnections(0, TestWaitInt(kTestWait)));
    // The second can connect again with the address it took over.
    EXPECT_EQ(b->Reconnect(), 0);
    ASSERT_TRUE(o.WaitCon(ComClass::CON_CONNECTED, 2, kTestWait));
    EXPECT_EQ(b->GetPort(), dev->Port());
}

TEST_F(ComClassTest, PickConnectionWithoutALiveLinkIsRefused)
{
    LogLines log;
    auto a = Make();
    auto b = Make();
    EXPECT_EQ(b->PickConnection(*a), -1);
    EXPECT_TRUE(log.Has("ComClass::PickConnection: ERROR pb is NULL"));

    // Connecting, the link has no packet builder yet.
    IOCPPool stalled(0);
    auto s = Make(&stalled);
    ASSERT_EQ(s->Connect(0, "127.0.0.1", dev->Port()), 0);
    EXPECT_EQ(b->PickConnection(*s), -1);
    EXPECT_EQ(s->GetState(), ComClass::ST_CONNECTING);
    stalled.SetThreadCount(1); // its notifications must be handled for it to end
    s->Kill();
}

TEST_F(ComClassTest, PickConnectionMovesALiveLinkUnderTrafficWithoutLossOrRepeat)
{
    // Three wrappers report into one recorder: the link's calls form one stream.
    ComClassObserver o;
    std::vector<std::unique_ptr<ComClass>> w;
    for (int i = 0; i < 3; i++) {
        w.push_back(Make());
        o.Attach(*w.back());
    }
    Open(*w[0], o);
    ASSERT_EQ(w[0]->Read(1, 3, true), 0);
    ASSERT_TRUE(o.WaitHeard("i32", 1, 3, kTestWait));

    constexpr int kFrames = 1500, kPerFrame = 6, kFramesPerPick = 25;
    std::atomic<bool> sent{false};
    std::atomic<int> picks{0};
    std::thread device([&] {
        int seq = 0;
        for (int f = 0; f < kFrames; f++) {
            // The link changes hands at least once every few frames, however
            // fast the machine.
            if (f % kFramesPerPick == 0) {
                EXPECT_TRUE(WaitUntil([&] { return picks.load() >= f / kFramesPerPick; }));
            }
            std::vector<RawEntry> es;
            for (int i = 0; i < kPerFrame; i++)
                es.push_back({0x1A, 3, 1, Ints({seq++})});
            dev->SendRaw(Frame(es));
        }
        dev->SendRaw(Frame({{0x1A, 3, 2, Ints({1})}}));
        sent = true;
    });
    int owner = 0;
    while (!o.WaitHeard("i32", 3, 2, 0)) {
        const int next = (owner + 1) % 3;
        ASSERT_EQ(w[next]->PickConnection(*w[owner]), 0);
        EXPECT_EQ(w[owner]->GetState(), ComClass::ST_IDLE);
        EXPECT_EQ(w[next]->GetState(), ComClass::ST_CONNECTED);
        // The new owner writes at once; the old one no longer can.
        EXPECT_EQ(w[next]->Read(1, 3, true), 0);
        EXPECT_EQ(w[owner]->Read(1, 3, true), -1);
        owner = next;
        picks++;
        if (sent && picks > 2000)
            break;
        std::this_thread::yield();
    }
    device.join();
    ASSERT_TRUE(o.WaitHeard("i32", 3, 2, kTestWait));
    EXPECT_GE(picks.load(), (kFrames - 1) / kFramesPerPick);

    std::vector<int> seqs;
    int cons = 0;
    for (auto& h : o.Calls()) {
        if (h.what == "i32" && h.cls == 3 && h.obj == 1)
            seqs.push_back(h.ints.at(0));
        cons += h.what == "con";
    }
    ASSERT_EQ(int(seqs.size()), kFrames * kPerFrame);
    for (int i = 0; i < int(seqs.size()); i++)
        ASSERT_EQ(seqs[std::size_t(i)], i) << "lost, repeated or out of order";
    EXPECT_EQ(cons, 1); // announced once, never again
    EXPECT_EQ(dev->AcceptedCount(), 1);
    // The counters travelled with the link.
    EXPECT_GE(w[owner]->GetCounters().ints, kFrames * kPerFrame + 1);
    EXPECT_EQ(w[owner]->GetSerial(), 100234u);
}

// --- the receive buffer --------------------------------------------------------------------

TEST_F(ComClassTest, ReceiveBufferStaysBoundedUnderContinuousTraffic)
{
    ComClassObserver o;
    auto c = Make();
    std::atomic<int> texts{0};
    std::atomic<int> badTexts{0};
    o.Attach(*c);
    c->WhenChar = [&](int, int obj, const std::vector<char>& v) {
        if (obj != texts.load() % 1000 || v.size() != 997 || v.front() != char(obj) || v.back() != char(obj))
            badTexts++;
        texts++;
    };
    Open(*c, o);

    // Frames of 1021 bytes cut into writes of 1499: reads seldom end on a frame boundary.
    constexpr int kFrames = 3000;
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < kFrames; i++) {
        auto f = Frame({{0x0A, 5, i % 1000, std::vector<std::uint8_t>(997, std::uint8_t(i % 1000))}});
        ASSERT_EQ(f.size(), 1021u);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    for (std::size_t at = 0; at < stream.size(); at += 1499)
        dev->SendRaw(std::vector<std::uint8_t>(stream.begin() + long(at),
                                               stream.begin() + long(std::min(stream.size(), at + 1499))));
    WaitUntil([&] { return texts >= kFrames; }, kTestWaitLong);
    ASSERT_EQ(texts.load(), kFrames);
    EXPECT_EQ(badTexts.load(), 0);
    // A rewind point, a read and a largest frame, with room to spare: never megabytes.
    EXPECT_LT(c->GetReceiveCapacity(), std::size_t(ComClass::REWIND_AT + 2 * ASP_MAX_FRAME + 4096));
}

// --- values filed under a device's serial number -------------------------------------------

TEST_F(ComClassTest, SerialValuesAreFiledUnderTheLinkThatReportedThem)
{
    struct Dev {
        EmuDevice* d;
        std::int32_t serial;
        std::int32_t base;
    };
    const std::vector<Dev> devs = {{dev, 111, 1000}, {dev2, 222, 2000}};
    for (const Dev& d : devs) {
        d.d->Objects().SetInts(1, 3, {d.serial});
        d.d->Objects().Define({9, 220, 0x18, 2, Ints({d.base, d.base + 1})});
        d.d->Objects().Define({9, 221, 0x18, 1, Ints({d.base + 2})});
    }
    ValueRegistry registry;
    ComClassObserver o1, o2;
    auto c1 = Make();
    auto c2 = Make();
    o1.Attach(*c1);
    o2.Attach(*c2);
    for (ComClass* c : {c1.get(), c2.get()})
        c->WhenSerialValue = [&registry](std::uint32_t s, int cls, int obj, const std::vector<std::uint32_t>& v) {
            registry.Insert(s, std::uint16_t(cls), std::uint16_t(obj), v);
        };
    Open(*c1, o1, dev);
    Open(*c2, o2, dev2);

    // The first link asks for its values before its serial: they wait for it,
    // while the second link reports its own serial in between.
    ASSERT_EQ(c1->Read(9, 220, true), 0);
    ASSERT_TRUE(o1.WaitHeard("i32", 9, 220, kTestWait));
    ASSERT_EQ(c2->Read(1, 3, true), 0);
    ASSERT_TRUE(o2.WaitHeard("i32", 1, 3, kTestWait));
    EXPECT_TRUE(registry.GetRecords(222).empty());
    EXPECT_TRUE(registry.GetRecords(0).empty());
    ASSERT_EQ(c1->Read(1, 3, true), 0);
    ASSERT_TRUE(o1.WaitHeard("i32", 1, 3, kTestWait));

    // Then both at once, many times.
    for (int round = 0; round < 50; round++)
        for (ComClass* c : {c1.get(), c2.get()}) {
            ASSERT_EQ(c->Read(1, 3, false), 0);
            ASSERT_EQ(c->Read(9, 220, false), 0);
            ASSERT_EQ(c->Read(9, 221, true), 0);
        }
    auto all221 = [](auto& calls) {
        return std::count_if(calls.begin(), calls.end(), [](auto& h) { return h.obj == 221; }) == 50;
    };
    ASSERT_TRUE(o1.WaitFor(all221, kTestWait));
    ASSERT_TRUE(o2.WaitFor(all221, kTestWait));

    EXPECT_EQ(c1->GetSerial(), 111u);
    EXPECT_EQ(c2->GetSerial(), 222u);
    EXPECT_EQ(registry.Find(111, 9, 220), (std::vector<std::uint32_t>{1000, 1001}));
    EXPECT_EQ(registry.Find(111, 9, 221), (std::vector<std::uint32_t>{1002}));
    EXPECT_EQ(registry.Find(222, 9, 220), (std::vector<std::uint32_t>{2000, 2001}));
    EXPECT_EQ(registry.Find(222, 9, 221), (std::vector<std::uint32_t>{2002}));
    EXPECT_EQ(registry.GetRecords(111).size(), 2u);
    EXPECT_EQ(registry.GetRecords(222).size(), 2u);
    EXPECT_TRUE(registry.GetRecords(0).empty());
    EXPECT_TRUE(registry.GetRecords(100234).empty());
}

// --- lifetime --------------------------------------------------------------------------------

// Wrappers end in every way while values flow and their clean-ups are still
// posted; run under ASan and TSan by scripts/test-sanitizers.
TEST_F(ComClassTest, WrappersDestroyedUnderTrafficLeaveNothingBehind)
{
    constexpr int kRounds = 24;
    for (int round = 0; round < kRounds; round++) {
        SCOPED_TRACE(round);
        ComClassObserver o, o2;
        // The real timer: batches and keep-alives run on its own thread.
        auto c = std::make_unique<ComClass>(pool);
        auto other = std::make_unique<ComClass>(pool);
        o.Attach(*c);
        o2.Attach(*other);
        ComClass* raw = c.get();
        std::atomic<int> answered{0};
        // Every value is answered with another read from the callback.
        o.onCall = [&](const HeardCall& h) {
            if (h.what == "i32" && ++answered < 200)
                raw->Read(1, 3, false);
            if (round % 5 == 4 && h.what == "i32" && answered == 20)
                raw->Kill(); // from inside the link's own callback
        };
        ASSERT_EQ(c->Connect(0, "127.0.0.1", dev->Port()), 0);
        ASSERT_TRUE(o.WaitCon(ComClass::CON_CONNECTED, 1, kTestWait));
        for (int i = 0; i < 10; i++)
            c->Read(1, 3, false);
        for (int i = 0; i < 20; i++)
            dev->Push(1, 3);
        ASSERT_TRUE(o.WaitFor([&](auto&) { return answered >= 5; }, kTestWait));
        switch (round % 5) {
        case 0: // straight away
            c.reset();
            break;
        case 1: // stopping, its clean-up still posted
            c->Stop(false);
            c.reset();
            break;
        case 2: // handed over, then both go
            if (other->PickConnection(*c) == 0)
                for (int i = 0; i < 10; i++)
                    other->Read(1, 3, false);
            c.reset();
            other.reset();
            break;
        case 3: // lost under traffic, then gone
            dev->ResetConnections();
            ASSERT_TRUE(o.WaitCon(ComClass::CON_LOST, 1, kTestWait));
            c.reset();
            break;
        case 4: // killed from its own callback, then gone
            ASSERT_TRUE(o.WaitFor([&](auto&) { return answered >= 20; }, kTestWait));
            c.reset();
            break;
        }
        c.reset();
        other.reset();
        const std::size_t heard = o.Calls().size();
        pump.RunPending(); // clean-ups of wrappers that are gone find nothing
        EXPECT_EQ(o.Calls().size(), heard);
    }
    ASSERT_TRUE(WaitUntil([&] { return dev->ConnectionCount() == 0; }));
}
