// The manager and its links against the loopback module. Most tests run the
// I/O rounds and ticks by hand, so timers are counted, not waited for.
#include "ModulePeer.h"
#include "TestWait.h"

#include "cfgtool/Asp.h"
#include "cfgtool/ConBase.h"
#include "cfgtool/ConReceiver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Manual {
    ConBase base{ConBase::Options{false, false}};

    // Runs I/O rounds until pred holds (real time bound, generous for a loaded machine).
    bool RoundsUntil(const std::function<bool()>& pred, int timeoutMs = 5000)
    {
        return WaitUntil(
            [&] {
                if (pred())
                    return true;
                base.RunRound(1);
                return pred();
            },
            timeoutMs);
    }

    std::vector<ConEvent> Events()
    {
        std::vector<ConEvent> out;
        ConEvent e;
        while (base.GetEvent(e, 100000) == 0)
            out.push_back(e);
        return out;
    }

    int Count(int kind)
    {
        int n = 0;
        for (auto& e : Events())
            n += e.kind == kind;
        return n;
    }
};

// A port on 127.0.0.1 where nothing listens.
int DeadPort()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(s);
    return ntohs(sa.sin_port);
}

} // namespace

TEST(ConBase, OpenPostsConnectedAndAnswersTravelAsEvents)
{
    ModulePeer peer;
    peer.SetInts(1, 3, {59312345});
    peer.SetInts(4, 4, {1, 2, 3, 4, 5});
    Manual m;
    const int id = m.base.Open("127.0.0.1", peer.Port());
    ASSERT_GT(id, 0);
    EXPECT_TRUE(m.base.IsOpen(id));
    EXPECT_EQ(m.base.Request(id, 1, 3), 12);
    EXPECT_EQ(m.base.Request(id, 4, 4), 12);
    ASSERT_TRUE(m.RoundsUntil([&] { return m.base.HasEvents() >= 3; }))
        << peer.Entries().size() << " " << m.base.HasEvents() << " " << peer.Frames().size();
    auto ev = m.Events();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, CE_CONNECTED);
    EXPECT_EQ(ev[0].device, id);
    EXPECT_EQ(ev[1].kind, CE_VALUE);
    EXPECT_EQ(ev[1].count, 1);
    EXPECT_EQ(ev[1].length, 4);
    EXPECT_EQ(ev[1].Int(), 59312345);
    EXPECT_EQ(ev[2].count, 5);
    EXPECT_EQ(ev[2].length, 20);
    EXPECT_EQ(ev[2].Int(4), 5);
    EXPECT_EQ(peer.Frames().size(), 1u) << "both requests left in one frame";
    EXPECT_EQ(peer.BadFrames(), 0);
}

TEST(ConBase, OpenFailureKeepsNothing)
{
    Manual m;
    EXPECT_EQ(m.base.Open("127.0.0.1", DeadPort()), 0);
    EXPECT_EQ(m.base.Open("not an address", 2000), 0);
    EXPECT_EQ(m.base.HasEvents(), 0);
    EXPECT_EQ(m.base.Request(1, 1, 1), -1);
}

TEST(ConBase, KeepAliveAfterOneSecondOfSilence)
{
    ModulePeer peer;
    Manual m;
    const int id = m.base.Open("127.0.0.1", peer.Port());
    ASSERT_GT(id, 0);
    m.base.AddTicks(Asp::kKeepAliveTicks - 1);
    ASSERT_TRUE(m.RoundsUntil([&] { return m.base.PendingTicks() == 0; }));
    for (int i = 0; i < 20; ++i)
        m.base.RunRound(1);
    EXPECT_TRUE(peer.Entries().empty()) << "nothing is sent before 200 ticks";
    m.base.AddTicks(1);
    ASSERT_TRUE(m.RoundsUntil([&] { return !peer.Entries().empty(); }));
    const auto e = peer.Entries();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].head, 0x18);
    EXPECT_EQ(e[0].cls, 0);
    EXPECT_EQ(e[0].obj, 1);
}

TEST(ConBase, IdleLinkClosesAfterFiveSecondsWithOneClosedEvent)
{
    ModulePeer peer;
    peer.SetSilent(true);
    Manual m;
    const int id = m.base.Open("127.0.0.1", peer.Port());
    ASSERT_GT(id, 0);
    m.base.AddTicks(Asp::kIdleTicks - 1);
    ASSERT_TRUE(m.RoundsUntil([&] { return m.base.PendingTicks() == 0; }));
    EXPECT_TRUE(m.base.IsOpen(id));
    m.base.AddTicks(1);
    ASSERT_TRUE(m.RoundsUntil([&] { return !m.base.IsOpen(id); }));
    for (int i = 0; i < 5; ++i)
        m.base.RunRound(1);
    EXPECT_EQ(m.Count(CE_CLOSED), 1);
    EXPECT_EQ(m.base.Close(id), -2);
    EXPECT_EQ(m.base.Remove(id), 0);
    EXPECT_EQ(m.base.Remove(id), -1);
}

TEST(ConBase, ReceivedBytesKeepTheLinkAlive)
{
    ModulePeer peer; // answers every keep-alive with an error entry
    Manual m;
    const int id = m.base.Open("127.0.0.1", peer.Port());
    for (int i = 0; i < 6; ++i) {
        const auto before = peer.Entries().size();
        m.base.AddTicks(Asp::kKeepAliveTicks);
        ASSERT_TRUE(m.RoundsUntil([&] { return m.base.PendingTicks() == 0; }));
        // Wait for the answer so that the idle count restarts.
        ASSERT_TRUE(m.RoundsUntil([&] { return peer.Entries().size() > before && m.base.HasEvents() > i + 1; }));
    }
    EXPECT_TRUE(m.base.IsOpen(id)) << "1200 ticks with answers: still open";
}

TEST(ConBase, PeerCloseAndUserCloseEachPostOneClosedEvent)
{
    ModulePeer peer;
    Manual m;
    int id = m.base.Open("127.0.0.1", peer.Port());
    ASSERT_TRUE(peer.WaitFor([&] { return peer.ClientConnected(); }));
    peer.DropClient();
    ASSERT_TRUE(m.RoundsUntil([&] { return !m.base.IsOpen(id); }));
    EXPECT_EQ(m.Count(CE_CLOSED), 1);

    id = m.base.Open("127.0.0.1", peer.Port());
    m.Events();
    EXPECT_EQ(m.base.Remove(id), -2) << "an open link is not removed";
    EXPECT_EQ(m.base.Close(id), 0);
    EXPECT_EQ(m.base.Close(id), -2);
    for (int i = 0; i < 5; ++i)
        m.base.RunRound(1);
    EXPECT_EQ(m.Count(CE_CLOSED), 1);
    EXPECT_EQ(m.base.Request(id, 1, 2), -2) << "nothing is queued to a closed link";
    EXPECT_EQ(m.base.Remove(id), 0);
}

TEST(ConBase, ReconnectUsesThePortThatWasOpened)
{
    ModulePeer peer;
    Manual m;
    const int id = m.base.Open("127.0.0.1", peer.Port());
    auto link = m.base.Find(id);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Reconnect(), -1) << "an open link is not reopened";
    link->Close();
    EXPECT_EQ(link->Reconnect(), 0);
    EXPECT_TRUE(peer.WaitFor([&] { return peer.Connections() == 2; }));
}

TEST(ConBase, EventQueueHandsOverOldestFirstAndKeepsWhatDoesNotFit)
{
    Manual m;
    ConEvent big;
    big.length = 5000;
    big.payload.assign(5000, 1);
    big.cls = 9;
    ConEvent small;
    small.cls = 1;
    ConEvent rec;
    rec.cls = 42;
    EXPECT_EQ(m.base.GetEvent(rec, 4000), -1);
    EXPECT_EQ(rec.cls, 42) << "an empty queue leaves the record as it was";
    m.base.PostEvent(1, big);
    m.base.PostEvent(1, small);
    EXPECT_EQ(m.base.GetEvent(rec, 4000), 5000);
    EXPECT_EQ(m.base.HasEvents(), 2);
    EXPECT_TRUE(m.base.SkipEvent());
    EXPECT_EQ(m.base.GetEvent(rec, 4000), 0);
    EXPECT_EQ(rec.cls, 1);
    EXPECT_FALSE(m.base.SkipEvent());
}

TEST(ConBase, TicksAreClearedWhileNoLinkIsOpen)
{
    Manual m;
    m.base.AddTicks(50);
    m.base.RunRound(1);
    EXPECT_EQ(m.base.PendingTicks(), 0);
}

namespace {
struct CountingReceiver : Connection_Main {
    using Connection_Main::Connection_Main;
    std::atomic<int> notified{0};
    void OnEvent(int) override { ++notified; }
};
} // namespace

TEST(ConBase, ThreadsDeliverToTheLastReceiverAndJoinAtExit)
{
    ModulePeer peer;
    peer.SetInts(1, 2, {1});
    auto base = std::make_unique<ConBase>();
    {
        CountingReceiver first(*base);
        auto second = std::make_unique<CountingReceiver>(*base);
        const int id = base->Open("127.0.0.1", peer.Port());
        ASSERT_GT(id, 0);
        base->Request(id, 1, 2);
        // An event is queued before its receiver hears of it.
        ASSERT_TRUE(peer.WaitFor([&] { return base->HasEvents() >= 2 && second->notified >= 2; }));
        EXPECT_EQ(first.notified, 0);
        second.reset(); // unregisters: later events reach nobody
        base->Request(id, 1, 2);
        ASSERT_TRUE(peer.WaitFor([&] { return base->HasEvents() >= 3; }));
        EXPECT_EQ(first.notified, 0);
    }
    base.reset(); // joins the I/O and tick threads with a link still open
}
