// The program's transport and packet builder against the emulator, over
// loopback with free ports.

#include "EmuClient.h"
#include "LinkHarness.h"
#include "LoopbackPort.h"
#include "ManualClock.h"
#include "TestWait.h"
#include "dspemu/Emulator.h"
#include "foundation/ASPFrameParser.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace dspemu;

namespace {

struct LinkTest : ::testing::Test {
    IOCPPool pool{4};
    Emulator emu;
    EmuDevice* dev = nullptr;
    ManualClock clock;

    void SetUp() override
    {
        dev = emu.AddDevice("127.0.0.1", 0);
        ASSERT_NE(dev, nullptr) << emu.Error();
        ASSERT_TRUE(emu.Start());
    }
    std::unique_ptr<LinkHarness> Open(bool keepAlive = false)
    {
        auto link = std::make_unique<LinkHarness>(pool, clock.timer, clock.Tick(), keepAlive);
        EXPECT_EQ(link->Connect(dev->Port()), 0) << link->connector.GetError();
        EXPECT_TRUE(link->WaitConnected(kTestWait));
        return link;
    }
};

// A listener whose backlog is full: a further connect is never answered.
struct DeafListener {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int filler = socket(AF_INET, SOCK_STREAM, 0);
    int port = ListenOnLoopback(fd, 0);
    DeafListener()
    {
        const sockaddr_in sa = LoopbackAddress(port);
        connect(filler, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    }
    ~DeafListener()
    {
        close(filler);
        close(fd);
    }
};

// The objects of every entry in the frames of a byte stream, in order.
std::vector<int> ObjectsIn(const std::vector<std::uint8_t>& bytes)
{
    std::vector<int> objects;
    ASPFrameParser parser;
    parser.Parse(bytes.data(), bytes.size(), [&](const std::uint8_t* frame, int length) {
        ASPFrameParser::ForEachEntry(frame, length, [&](const ASPPacket& e) { objects.push_back(e.GetObject()); });
    });
    return objects;
}

// A plain peer on a free port that accepts the link and keeps its side open,
// reading only when told to, with a small receive buffer so that the
// program's writes soon have to wait for it.
struct SlowPeer {
    int lfd = socket(AF_INET, SOCK_STREAM, 0);
    int fd = -1;
    int port = 0;
    SlowPeer()
    {
        int small = 4096;
        setsockopt(lfd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        port = ListenOnLoopback(lfd, 4);
    }
    ~SlowPeer()
    {
        if (fd >= 0)
            close(fd);
        close(lfd);
    }
    void Accept() { fd = accept(lfd, nullptr, nullptr); }
    // Reads until `entries` entries arrived or the link stays quiet for the
    // wait; then whatever else comes until the link is quiet for quietMs.
    std::vector<std::uint8_t> Read(std::size_t entries, int waitMs, int quietMs = 0)
    {
        std::vector<std::uint8_t> got;
        timeval tv{waitMs / 1000, (waitMs % 1000) * 1000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::uint8_t buf[65536];
        while (ObjectsIn(got).size() < entries) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.insert(got.end(), buf, buf + n);
        }
        tv = {quietMs / 1000, (quietMs % 1000) * 1000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        while (quietMs > 0) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.insert(got.end(), buf, buf + n);
        }
        return got;
    }
};

// A harness linked to the peer, the link accepted by it.
std::unique_ptr<LinkHarness> LinkTo(SlowPeer& peer, IOCPPool& pool, ManualClock& clock)
{
    auto link = std::make_unique<LinkHarness>(pool, clock.timer, clock.Tick());
    EXPECT_EQ(link->Connect(peer.port), 0);
    EXPECT_TRUE(link->WaitConnected(kTestWait));
    peer.Accept();
    return link;
}

// Flushes frames of one 1000-byte entry each (objects from `first` on) until
// `bytes` wait to be written, at most `most` frames. Returns the frames sent.
int FillUntilWaiting(LinkHarness& link, int first, std::size_t bytes, int most = 5000)
{
    SocketConnection* c = link.connector.GetSocketConnection();
    const std::vector<std::uint8_t> block(1000, 0x42);
    int sent = 0;
    while (sent < most && c->BytesPending() < bytes)
        link.builder->AddEntry(ASP_HEAD_WRITE_BYTES, 20, first + sent++, block.data(), int(block.size()), true);
    return sent;
}

} // namespace

TEST(ConnString, MakesAndParses)
{
    std::string host;
    int port = 0;
    EXPECT_EQ(SocketConnector::MakeConnString("10.0.0.5", 2101), "SOCK$TCP,10.0.0.5,2101");
    ASSERT_TRUE(SocketConnector::ParseConnString("SOCK$TCP,10.0.0.5,2101", host, port));
    EXPECT_EQ(host, "10.0.0.5");
    EXPECT_EQ(port, 2101);
    for (const char* bad : {"SOCK$UDP,10.0.0.5,2101", "TCP,10.0.0.5,2101", "SOCK$TCP,10.0.0.5", "SOCK$TCP,h,21x",
                            "SOCK$TCP,h,70000", "SOCK$TCP,,1"})
        EXPECT_FALSE(SocketConnector::ParseConnString(bad, host, port)) << bad;
}

TEST_F(LinkTest, EntriesBatchIntoOneFrameAndAnswersComeBackInOrder)
{
    auto link = Open();
    auto& pb = *link->builder;
    std::int32_t three = 3;
    pb.AddEntry(ASP_HEAD_READ, 1, 3, nullptr, 0, false);
    pb.AddEntry(ASP_HEAD_WRITE_INTS, 5, 10, &three, 4, false);
    pb.AddEntry(ASP_HEAD_READ, 5, 10, nullptr, 0, false);
    pb.AddEntry(ASP_HEAD_READ, 0, 999, nullptr, 0, false);
    clock.Advance(19);
    EXPECT_EQ(dev->Record().Count(), 0u);
    clock.Advance(1);
    ASSERT_TRUE(link->WaitFor([&] { return link->received.size() >= 3; }, kTestWait));
    auto got = link->Received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].cls * 100 + got[0].obj, 103);
    EXPECT_EQ(got[0].Int(), 100234);
    EXPECT_EQ(got[1].Int(), 3);
    EXPECT_EQ(got[2].head, ASP_CMD_ERROR | ASP_TYPE_INT);
    EXPECT_EQ(got[2].obj, 999);
    auto rec = dev->Record().Snapshot();
    ASSERT_EQ(rec.size(), 4u);
    EXPECT_EQ(rec.front().frame, rec.back().frame) << "one frame carried all four";
}

TEST_F(LinkTest, AFrameLongerThanOneReadArrivesWhole)
{
    std::vector<std::uint8_t> name(4000, 'x');
    dev->Objects().Define({7, 1, ASP_TYPE_BYTE, 4000, name});
    Faults f;
    f.garbage = {0xDA, 0xFE, 0x00};
    dev->SetFaults(f);
    auto link = Open();
    link->builder->AddEntry(ASP_HEAD_READ, 7, 1, nullptr, 0, true);
    link->builder->AddEntry(ASP_HEAD_READ, 1, 3, nullptr, 0, true);
    ASSERT_TRUE(link->WaitFor([&] { return link->received.size() >= 2; }, kTestWait));
    auto got = link->Received();
    EXPECT_EQ(got[0].payload, name);
    EXPECT_EQ(got[1].Int(), 100234);
    // Counters settle when the read that delivered the entries has been parsed.
    EXPECT_TRUE(link->WaitFor([&] { return link->reads >= 3 && link->builder->GetParseErrors() == 6; }, kTestWait))
        << "4000 bytes come in reads of at most 1500; reads " << link->reads << ", skipped "
        << link->builder->GetParseErrors();
}

TEST_F(LinkTest, KeepAlivesAreAnsweredUntilTheDeviceFallsSilent)
{
    auto link = Open(true);
    ASSERT_TRUE(dev->Record().WaitFor([](const auto& r) { return r.size() == 1; }, TestWaitInt(kTestWait)));
    for (int i = 2; i <= 10; i++) {
        ASSERT_TRUE(link->WaitFor([&] { return link->received.size() == std::size_t(i - 1); }, kTestWait));
        clock.Advance(1000);
        ASSERT_TRUE(
            dev->Record().WaitFor([&](const auto& r) { return r.size() == std::size_t(i); }, TestWaitInt(kTestWait)));
    }
    EXPECT_FALSE(link->Lost());

    Faults f;
    f.silent = true;
    dev->SetFaults(f);
    ASSERT_TRUE(link->WaitFor([&] { return link->received.size() == 10; }, kTestWait));
    for (int i = 1; i <= 7; i++)
        clock.Advance(1000);
    EXPECT_FALSE(link->Lost());
    clock.Advance(1000); // the eighth unanswered keep-alive
    EXPECT_TRUE(link->Lost());
    EXPECT_TRUE(dev->Record().WaitFor([](const auto& r) { return r.size() == 18; }, TestWaitInt(kTestWait)));
}

TEST_F(LinkTest, ADeviceThatHangsWithTcpOpenIsNoticedWhileTheProgramSends)
{
    auto link = Open(true);
    // The first keep-alive's answer is the last frame the device sends.
    ASSERT_TRUE(link->WaitFor([&] { return link->received.size() == 1; }, kTestWait));
    Faults f;
    f.silent = true;
    dev->SetFaults(f);
    int sent = 0;
    while (!link->Lost() && sent < 100) {
        std::int32_t v = sent++;
        link->builder->AddEntry(ASP_HEAD_WRITE_INTS, 5, 10, &v, 4, true);
        clock.Advance(200);
    }
    // Eight keep-alive periods after that answer, within one step.
    EXPECT_TRUE(link->Lost());
    EXPECT_GE(sent, 40);
    EXPECT_LE(sent, 41);
}

TEST_F(LinkTest, ConnectToAnAddressThatNeverAnswersIsBoundedAndBlocksNoOtherLink)
{
    DeafListener deaf;
    auto link = Open();
    std::atomic<bool> connectDone{false};
    int rc = 0;
    auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration took{};
    SocketConnector hanging(pool);
    std::atomic<int> notified{0};
    hanging.WhenConnect = [&](Connection&) { notified++; };
    std::thread t([&] {
        rc = hanging.Connect(SocketConnector::MakeConnString("127.0.0.1", deaf.port));
        took = std::chrono::steady_clock::now() - start;
        connectDone = true;
    });
    // Meanwhile the other link keeps talking.
    link->builder->AddEntry(ASP_HEAD_READ, 1, 3, nullptr, 0, true);
    EXPECT_TRUE(link->WaitFor([&] { return !link->received.empty(); }, kTestWait));
    EXPECT_FALSE(connectDone.load()) << "the answer came while the other connect was still waiting";
    // The connect gives up by itself: awaited with a bound far above its time
    // limit, so only a connect that never ends fails here, and not before
    // its limit (the clock only runs late, never early).
    const bool ended = WaitUntil([&] { return connectDone.load(); }, 20 * SocketConnector::CONNECT_TIMEOUT_MS);
    t.join();
    ASSERT_TRUE(ended) << "the connect to a deaf address did not end";
    EXPECT_EQ(rc, -1);
    EXPECT_GE(took, std::chrono::milliseconds(SocketConnector::CONNECT_TIMEOUT_MS));
    EXPECT_NE(hanging.GetError().find("connecting to host timed out"), std::string::npos) << hanging.GetError();
    EXPECT_FALSE(hanging.IsConnected());
    // A notification would come through the completion workers: once another
    // answer has passed through them, none is on its way.
    const std::size_t answers = link->Received().size();
    link->builder->AddEntry(ASP_HEAD_READ, 1, 3, nullptr, 0, true);
    EXPECT_TRUE(link->WaitFor([&] { return link->received.size() > answers; }, kTestWait));
    EXPECT_EQ(notified.load(), 0);
}

TEST_F(LinkTest, ConnectingTwiceIsRefusedAndDisconnectTwiceIsHarmless)
{
    auto link = Open();
    EXPECT_EQ(link->Connect(dev->Port()), -1);
    EXPECT_TRUE(link->connector.IsConnected());
    EXPECT_EQ(link->connector.Disconnect(), 0);
    ASSERT_TRUE(link->WaitFor([&] { return link->disconnects >= 1; }, kTestWait));
    ASSERT_TRUE(link->WaitFor([&] { return link->connector.IsStopped(); }, kTestWait));
    const int after = link->Disconnects();
    EXPECT_LE(after, 2) << "the posted disconnect and the aborted read";
    EXPECT_EQ(link->connector.Disconnect(), 0);
    LetTimePass(50);
    EXPECT_EQ(link->Disconnects(), after);
    EXPECT_FALSE(link->connector.IsConnected());
}

TEST_F(LinkTest, ReconnectOpensTheSameConnectionAgain)
{
    auto link = Open();
    Connection* first = link->connector.GetConnection();
    ASSERT_TRUE(dev->WaitForConnections(1, TestWaitInt(kTestWait)));
    EXPECT_EQ(link->connector.Reconnect(), 0);
    ASSERT_TRUE(link->WaitFor([&] { return link->connects == 2; }, kTestWait));
    EXPECT_EQ(link->connector.GetConnection(), first);
    EXPECT_GE(link->Disconnects(), 1);
    link->builder->AddEntry(ASP_HEAD_READ, 1, 5, nullptr, 0, true);
    ASSERT_TRUE(link->WaitFor([&] { return !link->received.empty(); }, kTestWait));
    EXPECT_EQ(link->Received()[0].Int(), 7);
    EXPECT_EQ(dev->AcceptedCount(), 2) << "answered on a new TCP connection";
}

TEST_F(LinkTest, PeerCloseOrResetIsADisconnectWithoutSpinning)
{
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "orderly close");
        auto link = Open();
        ASSERT_TRUE(dev->WaitForConnections(1, TestWaitInt(kTestWait)));
        if (reset)
            dev->ResetConnections();
        else
            dev->CloseConnections();
        ASSERT_TRUE(link->WaitFor([&] { return link->disconnects >= 1; }, kTestWait));
        LetTimePass(100);
        EXPECT_EQ(link->Disconnects(), 1) << "an empty read is not started again";
        EXPECT_EQ(link->reads, 0);
        link.reset();
        ASSERT_TRUE(dev->WaitForConnections(0, TestWaitInt(kTestWait)));
    }
}

TEST_F(LinkTest, OrderlyDisconnectDeliversEverythingAlreadySent)
{
    auto link = Open();
    // Far more than the 4000-byte send buffer: writes are still pending when
    // the disconnect starts.
    std::vector<std::uint8_t> block(1000, 0x42);
    constexpr int kEntries = 300;
    for (int i = 0; i < kEntries; i++)
        link->builder->AddEntry(ASP_HEAD_WRITE_BYTES, 20, i, block.data(), int(block.size()), false);
    link->builder->AddEntry(ASP_HEAD_READ, 0, 1000, nullptr, 0, false); // still in the 20 ms batch
    // A graceful stop: the waiting batch first, then the orderly close.
    link->builder->Flush();
    EXPECT_EQ(link->connector.Disconnect(), 0);
    EXPECT_TRUE(dev->Record().WaitFor([&](const auto& r) { return r.size() == kEntries + 1; }, TestWaitInt(kTestWait)))
        << dev->Record().Count();
    auto rec = dev->Record().Snapshot();
    EXPECT_EQ(rec.back().obj, 1000);
}

TEST_F(LinkTest, AFrameThatGoesOutAtOnceIsFinishedWhenItsFlushReturns)
{
    // No worker is woken to finish a write the kernel took whole: the link
    // is free for the next frame as soon as the flush returns.
    SlowPeer peer;
    auto link = LinkTo(peer, pool, clock);
    SocketConnection* c = link->connector.GetSocketConnection();
    for (int i = 0; i < 3; i++) {
        link->builder->AddEntry(ASP_HEAD_READ, 1, i, nullptr, 0, true);
        EXPECT_EQ(c->WritesPending(), 0) << "frame " << i;
        EXPECT_EQ(c->BytesPending(), 0u) << "frame " << i;
    }
    EXPECT_EQ(ObjectsIn(peer.Read(3, kTestWait)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(link->Disconnects(), 0);
}

TEST_F(LinkTest, FramesFlushedWhileAWriteWaitsLeaveAfterItAsOneWriteInOrder)
{
    SlowPeer peer;
    auto link = LinkTo(peer, pool, clock);
    SocketConnection* c = link->connector.GetSocketConnection();
    // Until the peer's full buffers hold a write back.
    const int waiting = FillUntilWaiting(*link, 0, std::size_t(64) << 10);
    ASSERT_LT(waiting, 5000) << "the peer's buffers never filled";
    const int sent = waiting + FillUntilWaiting(*link, waiting, SocketConnection::MAX_PENDING_BYTES, 100);
    // A hundred more frames wait behind the one write that waits, not as a
    // write each. (A completion being handled counts its successor for a
    // moment: hence two at most.)
    EXPECT_LE(c->WritesPending(), 2) << "after " << waiting << " frames";

    const std::vector<int> objects = ObjectsIn(peer.Read(std::size_t(sent), kTestWait));
    ASSERT_EQ(objects.size(), std::size_t(sent));
    for (int i = 0; i < sent; i++)
        ASSERT_EQ(objects[std::size_t(i)], i) << "entry " << i;
    EXPECT_TRUE(WaitUntil([&] { return c->WritesPending() == 0 && c->BytesPending() == 0; }));
    EXPECT_EQ(link->Disconnects(), 0);
}

TEST_F(LinkTest, BytesHeldForALostSocketNeverReachTheNextOne)
{
    SlowPeer first, second;
    auto link = LinkTo(first, pool, clock);
    SocketConnection* c = link->connector.GetSocketConnection();
    ASSERT_LT(FillUntilWaiting(*link, 1000, std::size_t(64) << 10), 5000) << "the peer's buffers never filled";

    // The first link goes with a write waiting and bytes held behind it; the
    // next one starts with none, whenever that write's failure is handled.
    link->connector.Abort();
    ASSERT_EQ(link->Connect(second.port), 0);
    ASSERT_TRUE(link->WaitFor([&] { return link->connects == 2; }, kTestWait));
    second.Accept();
    link->builder->AddEntry(ASP_HEAD_READ, 1, 7, nullptr, 0, true);
    const std::vector<std::uint8_t> got = second.Read(1, kTestWait, 100);
    EXPECT_EQ(ObjectsIn(got), std::vector<int>{7});
    EXPECT_EQ(got.size(), std::size_t(ASP_MIN_FRAME + ASP_ENTRY_HEAD)) << "nothing of the first link followed";
    EXPECT_TRUE(WaitUntil([&] { return c->BytesPending() == 0; })) << c->BytesPending();
}

TEST_F(LinkTest, AWriteThatCannotStartEndsTheLink)
{
    SlowPeer peer;
    auto link = LinkTo(peer, pool, clock);
    // The socket can no longer send: the next write fails as it starts.
    shutdown(link->connector.GetSocketConnection()->GetSocket(), SHUT_WR);
    EXPECT_EQ(link->Disconnects(), 0);
    link->builder->AddEntry(ASP_HEAD_READ, 1, 3, nullptr, 0, true);
    EXPECT_TRUE(link->WaitFor([&] { return link->disconnects >= 1; }, kTestWait));
    link->connector.Abort();
}

TEST_F(LinkTest, AReadWithoutADestinationStreamIsAnErrorLineAndNoFurtherRead)
{
    std::mutex m;
    std::vector<std::string> lines;
    SetLogSink([&](std::string_view l) {
        std::lock_guard<std::mutex> g(m);
        lines.emplace_back(l);
    });
    SocketConnector connector(pool);
    std::atomic<bool> up{false};
    connector.WhenConnect = [&](Connection& c) {
        c.StartRead(); // no destination stream given
        up = true;
    };
    ASSERT_EQ(connector.Connect(SocketConnector::MakeConnString("127.0.0.1", dev->Port())), 0);
    ASSERT_TRUE(dev->WaitForConnections(1, TestWaitInt(kTestWait)));
    WaitUntil([&] { return up.load(); });
    dev->Push(1, 3);
    EXPECT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> g(m);
        for (const std::string& l : lines)
            if (l.find("Connection::OnReadComplete") != std::string::npos &&
                l.find("No destination stream") != std::string::npos)
                return true;
        return false;
    }));
    EXPECT_TRUE(WaitUntil([&] { return !connector.GetSocketConnection()->HasPendingIO(); }))
        << "no read was started again";
    connector.Disconnect();
    connector.Shutdown();
    SetLogSink(nullptr);
}

TEST_F(LinkTest, APeerThatReadsNothingEndsTheLinkOnceTheWaitingWritesReachTheBound)
{
    SlowPeer peer;
    auto link = LinkTo(peer, pool, clock);

    SocketConnection* c = link->connector.GetSocketConnection();
    std::vector<std::uint8_t> block(1000, 0x42);
    std::size_t written = 0, mostPending = 0;
    // Far more than the bound and the kernel's buffers together.
    for (int i = 0; i < 40000 && link->Disconnects() == 0; i++) {
        link->builder->AddEntry(ASP_HEAD_WRITE_BYTES, 20, i % 200, block.data(), int(block.size()), true);
        written += block.size();
        mostPending = std::max(mostPending, c->BytesPending());
    }
    EXPECT_TRUE(link->WaitFor([&] { return link->disconnects >= 1; }, kTestWait)) << written << " bytes written";
    EXPECT_LE(mostPending, SocketConnection::MAX_PENDING_BYTES);
    EXPECT_LT(written, std::size_t(20) << 20);
    // The failed writes gave their memory back.
    EXPECT_TRUE(link->WaitFor([&] { return c->BytesPending() == 0; }, kTestWait)) << c->BytesPending();
}

TEST_F(LinkTest, AnOrderlyDisconnectOnTheGuiThreadDoesNotHoldIt)
{
    // A peer that reads nothing: the writes stay pending, and the drain lasts
    // its whole time limit.
    SlowPeer peer;
    TestGuiPump pump; // this thread is the GUI thread from here on
    auto link = LinkTo(peer, pool, clock);
    SocketConnection* c = link->connector.GetSocketConnection();
    // Enough that the kernel's buffers are full and writes stay waiting.
    FillUntilWaiting(*link, 1, std::size_t(256) << 10, 20000);
    ASSERT_GT(c->WritesPending(), 0);

    // Returns with the writes still waiting; the GUI thread goes on serving
    // its events while the drain runs, and the link ends after the drain's limit.
    EXPECT_EQ(link->connector.Disconnect(), 0);
    EXPECT_TRUE(link->connector.IsConnected());
    bool served = false;
    PostToGui([&] { served = true; });
    pump.RunPending();
    EXPECT_TRUE(served);
    EXPECT_TRUE(WaitUntil([&] {
        pump.AdvanceTime(5);
        return !link->connector.IsConnected();
    }));
    EXPECT_TRUE(link->WaitFor([&] { return link->disconnects >= 1; }, kTestWait));
}
