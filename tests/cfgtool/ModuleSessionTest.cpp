// The window's logic against the loopback module: the I/O thread runs for real,
// ticks are not counted (no keep-alive or idle close during a test) and the
// GUI thread is a manual pump.
#include "ModulePeer.h"

#include "cfgtool/ConBase.h"
#include "cfgtool/ModuleSession.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"
#include "foundation/ManualGuiPump.h"
#include "TestGuiPump.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const std::int32_t kDate = (12 << 24) | (3 << 16) | 2017;

struct SessionFixture : ::testing::Test {
    TestGuiPump pump;
    ModulePeer peer;
    ConBase base{ConBase::Options{true, false}};
    ModuleSession session{base};
    std::vector<std::string> statuses;
    int changes = 0;

    SessionFixture()
    {
        session.WhenStatus = [this](const std::string& t, int) { statuses.push_back(t); };
        session.WhenChanged = [this] { ++changes; };
    }

    void Module(int mode)
    {
        peer.SetInts(1, 2, {1});
        peer.SetInts(1, 3, {59312345});
        peer.SetInts(1, 5, {1});
        peer.SetInts(1, 6, {mode});
        peer.SetInts(1, 12, {0x00020005});
        peer.SetInts(1, 13, {kDate});
        peer.SetName(9, 2, "ModName");
        peer.SetName(9, 7, "OemUser");
        peer.SetName(9, 8, "ABCDEFGHIJKLMNOP");
        peer.SetName(9, 9, "Lib");
    }

    // Opens the link and waits until the identity has been handled (the last
    // name is the last answer), or, for a module that does not answer, a while
    // after it has received the requests.
    void ConnectAndRead(bool answers = true)
    {
        // On the GUI thread the connect runs on its own thread.
        ASSERT_EQ(session.OnConnect("127.0.0.1", peer.Port()), ModuleSession::CONNECT_PENDING);
        ASSERT_TRUE(WaitUntil([&] { return session.LinkOpen(); }));
        if (answers) {
            ASSERT_TRUE(WaitUntil([&] { return session.Name(3) == "Lib"; }));
            return;
        }
        ASSERT_TRUE(peer.WaitFor([&] { return peer.Entries().size() >= 10; }));
        WaitUntil([] { return false; }, 200);
    }

    // Entries the module received after the identity requests.
    std::vector<ModulePeer::Entry> Writes()
    {
        auto e = peer.Entries();
        std::vector<ModulePeer::Entry> out;
        for (auto& x : e)
            if ((x.head & 7) == 1)
                out.push_back(x);
        return out;
    }

    // Waits until the module has received n writes.
    bool WaitWrites(std::size_t n)
    {
        return peer.WaitFor([&] { return Writes().size() >= n; });
    }
};

} // namespace

TEST_F(SessionFixture, ConnectReadsAndShowsTheIdentity)
{
    Module(-1);
    ConnectAndRead();
    EXPECT_TRUE(session.LinkOpen());
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(SerialText(session.Serial()), "59312345");
    EXPECT_EQ(session.Identifier(), 1);
    EXPECT_EQ(ModeText(session.ModeWord()), "FFFFFFFFh");
    EXPECT_EQ(VersionText(session.VersionWord()), "HWV=2.5");
    EXPECT_EQ(DateText(session.DateWord()), "12.3.2017");
    EXPECT_EQ(session.Name(0), "ModName");
    EXPECT_EQ(session.Name(1), "OemUser");
    EXPECT_EQ(session.Name(2), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(session.Name(3), "Lib");
    const int pairs[][2] = {{1, 2}, {1, 3}, {1, 5}, {1, 6}, {1, 12}, {1, 13}, {9, 2}, {9, 7}, {9, 8}, {9, 9}};
    const auto e = peer.Entries();
    ASSERT_EQ(e.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(e[i].head, 0x18);
        EXPECT_EQ(e[i].cls, pairs[i][0]);
        EXPECT_EQ(e[i].obj, pairs[i][1]);
    }
    EXPECT_EQ(peer.Frames().size(), 1u) << "the ten requests leave in one frame of 132 bytes";
    EXPECT_EQ(peer.Frames()[0].size(), 132u);
}

TEST_F(SessionFixture, PersonalisesTheModuleInOrder)
{
    Module(-1);
    ConnectAndRead();
    EXPECT_TRUE(session.OnInitDsp(ModeFields{6, 5, 15, 3, 1, 3}));
    EXPECT_EQ(statuses.back(), "Modul personalisiert");
    pump.AdvanceTime(ModuleSession::kModePauseMs);
    EXPECT_TRUE(session.OnInitSerial(ComputeDspSerial(1, 12345)));
    EXPECT_FALSE(session.OnSetOem(17)) << "refused while the module stores the serial number";
    pump.AdvanceTime(ModuleSession::kSerialPauseMs);
    EXPECT_TRUE(session.OnSetOem(17));
    pump.AdvanceTime(ModuleSession::kOemPauseMs);
    EXPECT_TRUE(session.OnSetOemDeviceName("Stage Left Amp 1234"));
    ASSERT_TRUE(WaitWrites(5));
    const auto w = Writes();
    ASSERT_EQ(w.size(), 5u);
    const int heads[] = {0x99, 0x99, 0x99, 0x89, 0x99};
    const int pairs[][2] = {{2, 3}, {2, 2}, {2, 1}, {9, 7}, {5, 12}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w[i].head, heads[i]) << i;
        EXPECT_EQ(w[i].cls, pairs[i][0]) << i;
        EXPECT_EQ(w[i].obj, pairs[i][1]) << i;
    }
    EXPECT_EQ(peer.Ints(2, 3), (std::vector<std::int32_t>{-1, static_cast<std::int32_t>(0xFFED3F56)}));
    EXPECT_EQ(peer.Ints(2, 2), (std::vector<std::int32_t>{-1, 59312345}));
    EXPECT_EQ(peer.Ints(2, 1), (std::vector<std::int32_t>{17}));
    EXPECT_EQ(peer.Bytes(9, 7), std::string("Stage Left Amp 1"));
    EXPECT_EQ(peer.Ints(5, 12), (std::vector<std::int32_t>{0}));
}

TEST_F(SessionFixture, GuardsSendNothing)
{
    Module(0x12345);
    ConnectAndRead();
    EXPECT_FALSE(session.OnInitDsp(ModeFields{}));
    EXPECT_EQ(statuses.back(), "Module already initialised");
    EXPECT_FALSE(session.OnInitSerial(ComputeDspSerial(3, 5))) << "serial -1";
    EXPECT_FALSE(session.OnInitSerial(0));
    EXPECT_FALSE(session.OnSetOem(0));
    EXPECT_FALSE(session.OnSetOem(-1));
    // A request afterwards proves the guarded commands queued nothing before it.
    session.RequestDeviceInfo();
    ASSERT_TRUE(peer.WaitFor([&] { return peer.Entries().size() >= 20; }));
    EXPECT_TRUE(Writes().empty());
}

TEST_F(SessionFixture, AModuleThatNeverAnswersIsNotPersonalised)
{
    // No (1,2): the module answers the request with an error entry.
    peer.SetInts(1, 6, {-1});
    ConnectAndRead(false);
    EXPECT_TRUE(session.LinkOpen());
    EXPECT_FALSE(session.Connected());
    EXPECT_FALSE(session.OnInitDsp(ModeFields{}));
    EXPECT_EQ(statuses.back(), "No connection");
    EXPECT_FALSE(session.OnInitSerial(59300001));
    EXPECT_FALSE(session.OnSetOem(16));
}

TEST_F(SessionFixture, WithoutALinkNothingIsWrittenAndInitDspSaysSo)
{
    EXPECT_FALSE(session.OnInitDsp(ModeFields{}));
    EXPECT_EQ(statuses.back(), "No connection");
    EXPECT_FALSE(session.OnSetOemDeviceName("x"));
    EXPECT_FALSE(session.LinkOpen());
}

TEST_F(SessionFixture, ClosingResetsTheLinkAndIdentityOnce)
{
    std::mutex m;
    int closedLines = 0;
    const int saved = LogLevel;
    LogLevel = LOG_INFO;
    SetLogSink([&](std::string_view l) {
        std::lock_guard<std::mutex> g(m);
        closedLines += l == "KavroConfig::MsgCallback: CLOSED";
    });
    Module(-1);
    ConnectAndRead();
    const int id = session.Device();
    EXPECT_EQ(session.OnConnect("127.0.0.1", peer.Port()), ModuleSession::CONNECT_CLOSED);
    EXPECT_FALSE(session.LinkOpen()) << "button shows Connect at once";
    ASSERT_TRUE(WaitUntil([&] { return session.Device() == 0; }));
    WaitUntil([] { return false; }, 50);
    EXPECT_FALSE(session.Connected());
    EXPECT_FALSE(session.Has(ModuleSession::F_SERIAL));
    EXPECT_EQ(session.ModeWord(), -1);
    EXPECT_TRUE(session.Name(0).empty());
    EXPECT_EQ(base.Remove(id), -1) << "the closed link was removed";

    // The module side closes the second link.
    ConnectAndRead();
    ASSERT_TRUE(session.Connected());
    peer.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return session.Device() == 0; }));
    WaitUntil([] { return false; }, 50);
    EXPECT_FALSE(session.Connected());
    EXPECT_EQ(session.ModeWord(), -1);
    SetLogSink(nullptr);
    LogLevel = saved;
    EXPECT_EQ(closedLines, 2);
}

TEST_F(SessionFixture, OneCallbackHandlesEveryQueuedEventAndDropsOversizeOnes)
{
    Module(-1);
    ConnectAndRead();
    const int dev = session.Device();
    auto value = [dev](int cls, int obj, std::vector<std::int32_t> words) {
        ConEvent e;
        e.device = dev;
        e.kind = CE_VALUE;
        e.type = CT_I32;
        e.cls = static_cast<std::uint16_t>(cls);
        e.obj = static_cast<std::uint16_t>(obj);
        e.count = static_cast<int>(words.size());
        const std::string p = ModulePeer::IntsPayload(words);
        e.payload.assign(p.begin(), p.end());
        e.length = static_cast<int>(p.size());
        return e;
    };
    pump.RunPending();
    changes = 0;
    base.PostEvent(dev, value(1, 3, {111}));
    base.PostEvent(dev, value(1, 5, std::vector<std::int32_t>(1001, 7))); // 4004 bytes: more than the window takes
    base.PostEvent(dev, value(1, 6, {0x55}));
    EXPECT_EQ(pump.RunPending(), 1) << "one posted callback for three events";
    EXPECT_EQ(session.Serial(), 111);
    EXPECT_EQ(session.Identifier(), 1) << "the oversize event was dropped";
    EXPECT_EQ(session.ModeWord(), 0x55);
    EXPECT_EQ(base.HasEvents(), 0);
    EXPECT_EQ(changes, 1);
}

TEST(ModuleSession, ACallbackPostedBeforeDestructionDoesNothing)
{
    TestGuiPump pump;
    ConBase base{ConBase::Options{false, false}};
    {
        ModuleSession session(base);
        ConEvent e;
        e.kind = CE_ACK;
        base.PostEvent(1, e);
    }
    EXPECT_EQ(pump.RunPending(), 1);
    EXPECT_EQ(base.HasEvents(), 1) << "nobody took the event";
}

TEST(ModuleSession, AConnectToAnAddressThatNeverAnswersLeavesTheGuiThreadFree)
{
    // A listener whose backlog is full: a further connect is never answered.
    int lfd = socket(AF_INET, SOCK_STREAM, 0);
    int filler = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ASSERT_EQ(bind(lfd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    listen(lfd, 0);
    getsockname(lfd, reinterpret_cast<sockaddr*>(&sa), &len);
    connect(filler, reinterpret_cast<sockaddr*>(&sa), sizeof sa);

    TestGuiPump pump;
    ConBase base{ConBase::Options{true, false}};
    ModuleSession session(base);
    int changes = 0;
    session.WhenChanged = [&] { changes++; };
    ASSERT_EQ(session.OnConnect("127.0.0.1", ntohs(sa.sin_port)), ModuleSession::CONNECT_PENDING);
    EXPECT_TRUE(session.Connecting());
    // Another press while it is pending changes nothing.
    EXPECT_EQ(session.OnConnect("127.0.0.1", ntohs(sa.sin_port)), ModuleSession::CONNECT_PENDING);
    // The event loop keeps running while the connect waits for its time-out.
    int served = 0;
    for (int i = 0; i < 5 && session.Connecting(); i++) {
        PostToGui([&] { served++; });
        pump.RunPending();
    }
    EXPECT_EQ(served, 5);
    ASSERT_TRUE(WaitUntil([&] { return !session.Connecting(); }));
    EXPECT_FALSE(session.LinkOpen());
    EXPECT_EQ(session.Device(), 0);
    EXPECT_GE(changes, 1) << "the window hears that the connect failed";
    close(filler);
    close(lfd);
}
