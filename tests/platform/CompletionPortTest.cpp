#include "platform/CompletionPort.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// Generous: the machine is shared and loaded; a completion that is due comes
// far sooner, one that is not due must not come at all.

struct SocketPair {
    int a = -1, b = -1;
    SocketPair()
    {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        a = fds[0];
        b = fds[1];
    }
    ~SocketPair()
    {
        if (a >= 0)
            CloseSocket(a);
        if (b >= 0)
            close(b);
    }
};

} // namespace

TEST(CompletionPort, PostedCompletionsComeBackInOrderWithKeyAndRecord)
{
    CompletionPort port;
    ASSERT_TRUE(port.IsOpen());
    Overlapped o1, o2;
    EXPECT_EQ(port.Post(0, 7, &o1), 0);
    EXPECT_EQ(port.Post(12, 8, &o2), 0);
    EXPECT_EQ(port.Post(0, 0, nullptr), 0);

    CompletionStatus s = port.Wait(kTestWait);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.key, 7u);
    EXPECT_EQ(s.overlapped, &o1);
    EXPECT_EQ(s.bytes, 0u);
    s = port.Wait(kTestWait);
    EXPECT_EQ(s.key, 8u);
    EXPECT_EQ(s.overlapped, &o2);
    EXPECT_EQ(s.bytes, 12u);
    s = port.Wait(kTestWait);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.key, 0u);
    EXPECT_EQ(s.overlapped, nullptr);
}

TEST(CompletionPort, WaitTimesOutAndCloseEndsWaiters)
{
    CompletionPort port;
    CompletionStatus s = port.Wait(0);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.overlapped, nullptr);
    EXPECT_EQ(s.error, kWaitTimeout);

    std::thread waiter([&] { s = port.Wait(kInfinite); });
    port.Close();
    waiter.join();
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.error, kAbandonedWait);
    Overlapped o;
    EXPECT_NE(port.Post(0, 1, &o), 0);
}

TEST(CompletionPort, ReadWaitsForDataThenCompletesWithTheBytes)
{
    CompletionPort port;
    SocketPair sp;
    ASSERT_EQ(port.Associate(sp.a, 5), 0);
    char buf[16] = {};
    Overlapped o;
    IoStart r = OverlappedRead(sp.a, buf, sizeof buf, &o);
    EXPECT_EQ(r.kind, IoStart::Pending);
    EXPECT_EQ(r.error, kIoPending);
    EXPECT_EQ(port.Wait(50).error, kWaitTimeout); // nothing arrived yet

    ASSERT_EQ(write(sp.b, "hello", 5), 5);
    CompletionStatus s = port.Wait(kTestWait);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.key, 5u);
    EXPECT_EQ(s.overlapped, &o);
    EXPECT_EQ(s.bytes, 5u);
    EXPECT_EQ(std::string(buf, 5), "hello");
}

TEST(CompletionPort, ImmediateSuccessStillDeliversOneCompletion)
{
    CompletionPort port;
    SocketPair sp;
    ASSERT_EQ(port.Associate(sp.a, 1), 0);
    ASSERT_EQ(write(sp.b, "abc", 3), 3);
    char buf[8];
    Overlapped o;
    IoStart r = OverlappedRead(sp.a, buf, sizeof buf, &o);
    ASSERT_EQ(r.kind, IoStart::Done);
    EXPECT_EQ(r.bytes, 3u);
    CompletionStatus s = port.Wait(kTestWait);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.bytes, 3u);
    EXPECT_EQ(port.Wait(0).error, kWaitTimeout);
}

TEST(CompletionPort, PeerCloseCompletesAPendingReadWithZeroBytes)
{
    CompletionPort port;
    SocketPair sp;
    ASSERT_EQ(port.Associate(sp.a, 1), 0);
    char buf[8];
    Overlapped o;
    ASSERT_EQ(OverlappedRead(sp.a, buf, sizeof buf, &o).kind, IoStart::Pending);
    close(sp.b);
    sp.b = -1;
    CompletionStatus s = port.Wait(kTestWait);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.overlapped, &o);
    EXPECT_EQ(s.bytes, 0u);
}

TEST(CompletionPort, ClosingTheSocketFailsItsPendingOperations)
{
    CompletionPort port;
    SocketPair sp;
    ASSERT_EQ(port.Associate(sp.a, 3), 0);
    char buf[8];
    Overlapped o;
    ASSERT_EQ(OverlappedRead(sp.a, buf, sizeof buf, &o).kind, IoStart::Pending);
    EXPECT_EQ(CloseSocket(sp.a), 0);
    sp.a = -1;
    CompletionStatus s = port.Wait(kTestWait);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.overlapped, &o);
    EXPECT_EQ(s.key, 3u);
    EXPECT_EQ(s.error, kOperationAborted);
    EXPECT_EQ(o.status, kOperationAborted);
}

TEST(CompletionPort, OperationsThatCannotStartReportAndQueueNothing)
{
    CompletionPort port;
    SocketPair sp;
    char buf[8];
    Overlapped o;
    // Not associated with any port.
    IoStart r = OverlappedRead(sp.a, buf, sizeof buf, &o);
    EXPECT_EQ(r.kind, IoStart::Failed);
    EXPECT_EQ(r.error, EBADF);

    ASSERT_EQ(port.Associate(sp.a, 1), 0);
    EXPECT_NE(port.Associate(sp.a, 1), 0); // twice
    close(sp.b);
    sp.b = -1;
    r = OverlappedWrite(sp.a, "x", 1, &o);
    EXPECT_EQ(r.kind, IoStart::Failed);
    EXPECT_EQ(r.error, EPIPE);
    EXPECT_EQ(port.Wait(0).error, kWaitTimeout);
}

TEST(CompletionPort, ANumberReusedAfterAPlainCloseCanBeAssociatedAgain)
{
    CompletionPort port;
    SocketPair first, second;
    ASSERT_EQ(port.Associate(first.a, 1), 0);
    char buf[8];
    Overlapped o;
    ASSERT_EQ(OverlappedRead(first.a, buf, sizeof buf, &o).kind, IoStart::Pending);
    // Closed without CloseSocket, and the number handed to another socket.
    ASSERT_EQ(dup2(second.a, first.a), first.a);
    EXPECT_EQ(port.Associate(first.a, 2), 0);
    CompletionStatus s = port.Wait(kTestWait);
    EXPECT_FALSE(s.ok); // the old socket's read can never finish: failed, not lost
    EXPECT_EQ(s.overlapped, &o);
    EXPECT_EQ(s.error, kOperationAborted);

    ASSERT_EQ(write(second.b, "z", 1), 1);
    ASSERT_EQ(OverlappedRead(first.a, buf, sizeof buf, &o).kind, IoStart::Done);
    s = port.Wait(kTestWait);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.key, 2u);
}

TEST(CompletionPort, AWriteAskedToReturnQueuesNothingWhenItGoesOutAtOnceAndCompletesWhenItWaits)
{
    CompletionPort port;
    SocketPair sp;
    ASSERT_EQ(port.Associate(sp.a, 1), 0);
    Overlapped now;
    IoStart r = OverlappedWrite(sp.a, "abc", 3, &now, WriteDone::Return);
    ASSERT_EQ(r.kind, IoStart::Done);
    EXPECT_EQ(r.bytes, 3u);
    EXPECT_EQ(now.transferred, 3u);
    EXPECT_EQ(port.Wait(0).error, kWaitTimeout);
    char got[4] = {};
    ASSERT_EQ(read(sp.b, got, 3), 3);
    EXPECT_STREQ(got, "abc");

    // One that has to wait for room completes through the port as any other.
    std::vector<char> big(4 << 20, 'a');
    Overlapped later;
    ASSERT_EQ(OverlappedWrite(sp.a, big.data(), uint32_t(big.size()), &later, WriteDone::Return).kind,
              IoStart::Pending);
    std::thread reader([&] {
        char buf[65536];
        for (size_t total = 0; total < big.size();) {
            const ssize_t n = read(sp.b, buf, sizeof buf);
            if (n <= 0)
                break;
            total += size_t(n);
        }
    });
    CompletionStatus s = port.Wait(kTestWait);
    reader.join();
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.overlapped, &later);
    EXPECT_EQ(s.bytes, big.size());
}

TEST(CompletionPort, LargeWritesCompleteInOrderWhenThePeerDrainsThem)
{
    CompletionPort port;
    SocketPair sp;
    ASSERT_EQ(port.Associate(sp.a, 1), 0);
    // Far more than the socket buffer holds, so both writes must wait.
    std::vector<char> first(4 << 20, 'a'), second(1000, 'b');
    Overlapped o1, o2;
    EXPECT_NE(OverlappedWrite(sp.a, first.data(), uint32_t(first.size()), &o1).kind, IoStart::Failed);
    EXPECT_EQ(OverlappedWrite(sp.a, second.data(), uint32_t(second.size()), &o2).kind, IoStart::Pending);

    std::string received;
    std::thread reader([&] {
        char buf[65536];
        while (received.size() < first.size() + second.size()) {
            ssize_t n = read(sp.b, buf, sizeof buf);
            if (n <= 0)
                break;
            received.append(buf, size_t(n));
        }
    });
    CompletionStatus s1 = port.Wait(kTestWait);
    CompletionStatus s2 = port.Wait(kTestWait);
    reader.join();
    EXPECT_EQ(s1.overlapped, &o1);
    EXPECT_EQ(s1.bytes, first.size());
    EXPECT_EQ(s2.overlapped, &o2);
    EXPECT_EQ(s2.bytes, second.size());
    ASSERT_EQ(received.size(), first.size() + second.size());
    EXPECT_EQ(received.find('b'), first.size());
}

TEST(CompletionPort, AWaitingReadAndAWaitingWriteOnOneSocketEachCompleteWhenTheirSideIsReady)
{
    CompletionPort port;
    SocketPair sp;
    ASSERT_EQ(port.Associate(sp.a, 1), 0);
    // The write fills the socket buffer and waits; the read finds nothing.
    std::vector<char> big(4 << 20, 'w');
    Overlapped w, r;
    ASSERT_EQ(OverlappedWrite(sp.a, big.data(), uint32_t(big.size()), &w).kind, IoStart::Pending);
    char buf[64];
    ASSERT_EQ(OverlappedRead(sp.a, buf, sizeof buf, &r).kind, IoStart::Pending);
    EXPECT_EQ(port.Wait(50).error, kWaitTimeout);

    // Bytes from the peer: the read completes, the write still waits.
    ASSERT_EQ(write(sp.b, "ping", 4), 4);
    CompletionStatus got = port.Wait(kTestWait);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.overlapped, &r);
    EXPECT_EQ(got.bytes, 4u);
    EXPECT_EQ(port.Wait(50).error, kWaitTimeout);

    // A second read waits again while the peer drains the write.
    Overlapped r2;
    ASSERT_EQ(OverlappedRead(sp.a, buf, sizeof buf, &r2).kind, IoStart::Pending);
    std::size_t drained = 0;
    std::thread reader([&] {
        // Bounded: a write that never moves on must fail the test, not hang it.
        std::vector<char> in(65536);
        const auto end = TestDeadline(kTestWait);
        while (drained < big.size() && std::chrono::steady_clock::now() < end) {
            pollfd p{sp.b, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = read(sp.b, in.data(), in.size());
            if (n <= 0)
                break;
            drained += std::size_t(n);
        }
    });
    got = port.Wait(kTestWait);
    reader.join();
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.overlapped, &w);
    EXPECT_EQ(got.bytes, big.size());
    EXPECT_EQ(drained, big.size());

    // And the second read still completes with the next bytes.
    ASSERT_EQ(write(sp.b, "pong!", 5), 5);
    got = port.Wait(kTestWait);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.overlapped, &r2);
    EXPECT_EQ(got.bytes, 5u);
}

TEST(CompletionPort, ConcurrentWritesOnOneSocketNeverInterleave)
{
    CompletionPort port;
    SocketPair sp;
    ASSERT_EQ(port.Associate(sp.a, 1), 0);
    constexpr int kBlock = 10000, kPerThread = 100, kThreads = 2;
    // Each write is one block filled with its own tag; blocks stay alive
    // until every completion has come back.
    std::vector<std::vector<char>> blocks(kThreads * kPerThread);
    std::vector<Overlapped> records(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i].assign(kBlock, char(i)); // fewer than 256 blocks: every tag is unique

    std::string received;
    std::thread reader([&] {
        char buf[4096];
        while (received.size() < blocks.size() * kBlock) {
            ssize_t n = read(sp.b, buf, sizeof buf);
            if (n <= 0)
                break;
            received.append(buf, size_t(n));
        }
    });
    std::atomic<int> failedStarts{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const size_t k = size_t(t * kPerThread + i);
                if (OverlappedWrite(sp.a, blocks[k].data(), kBlock, &records[k]).kind == IoStart::Failed)
                    ++failedStarts;
            }
        });
    for (auto& w : writers)
        w.join();
    int completed = 0;
    for (; completed < int(blocks.size()); ++completed) {
        CompletionStatus s = port.Wait(kTestWait);
        if (!s.ok || s.bytes != kBlock)
            break;
    }
    reader.join();
    EXPECT_EQ(failedStarts.load(), 0);
    EXPECT_EQ(completed, int(blocks.size()));
    ASSERT_EQ(received.size(), blocks.size() * kBlock);
    std::vector<int> seen(blocks.size(), 0);
    for (size_t off = 0; off < received.size(); off += kBlock) {
        const char tag = received[off];
        ASSERT_EQ(received.find_first_not_of(tag, off), off + kBlock < received.size() ? off + kBlock : std::string::npos)
            << "block at " << off << " is mixed with another";
        ++seen[uint8_t(tag)];
    }
    EXPECT_EQ(seen, std::vector<int>(blocks.size(), 1));
}

// A read started after the previous one emptied the socket: the data that
// is already there or comes later completes it all the same, once.
TEST(CompletionPort, AReadAfterADrainingReadCompletesWithTheNextBytes)
{
    for (const bool dataFirst : {true, false}) {
        SCOPED_TRACE(dataFirst ? "data before the read" : "data after the read");
        CompletionPort port;
        SocketPair sp;
        ASSERT_EQ(port.Associate(sp.a, 3), 0);
        char buf[16] = {};
        Overlapped o1, o2;
        ASSERT_EQ(OverlappedRead(sp.a, buf, sizeof buf, &o1).kind, IoStart::Pending);
        ASSERT_EQ(write(sp.b, "first", 5), 5);
        CompletionStatus s = port.Wait(kTestWait);
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.overlapped, &o1);
        EXPECT_EQ(s.bytes, 5u);

        if (dataFirst) {
            ASSERT_EQ(write(sp.b, "next", 4), 4);
        }
        const IoStart r = OverlappedRead(sp.a, buf, sizeof buf, &o2);
        ASSERT_NE(r.kind, IoStart::Failed);
        if (!dataFirst) {
            ASSERT_EQ(write(sp.b, "next", 4), 4);
        }
        s = port.Wait(kTestWait);
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.overlapped, &o2);
        EXPECT_EQ(s.bytes, 4u);
        EXPECT_EQ(std::string(buf, 4), "next");
        EXPECT_EQ(port.Wait(0).error, kWaitTimeout);
    }
}

namespace {

// Threads that wait on a port and count what they dequeue until told to stop
// with a posted completion of key 0 each.
struct Waiters {
    CompletionPort& port;
    std::vector<std::thread> threads;
    std::function<void(const CompletionStatus&)> onCompletion;

    Waiters(CompletionPort& p, int n, std::function<void(const CompletionStatus&)> f) : port(p), onCompletion(std::move(f))
    {
        for (int i = 0; i < n; ++i)
            threads.emplace_back([this] {
                for (;;) {
                    const CompletionStatus s = port.Wait(kInfinite);
                    if ((s.ok && s.key == 0) || (!s.ok && !s.overlapped))
                        return;
                    onCompletion(s);
                }
            });
    }
    void Stop()
    {
        for (size_t i = 0; i < threads.size(); ++i)
            port.Post(0, 0, nullptr);
        for (auto& t : threads)
            t.join();
        threads.clear();
    }
    ~Waiters()
    {
        if (!threads.empty())
            Stop();
    }
};

} // namespace

// Many sockets, several waiting threads, reads restarted by the completion
// and posts in between: every byte arrives once and in order, every started
// read and every post yields exactly one completion.
TEST(CompletionPort, ManySocketsAndWaitersLoseAndDoubleNothing)
{
    constexpr int kPairs = 16, kMessages = 300, kPosts = 2000;
    for (const int waiters : {1, 4}) {
        SCOPED_TRACE(waiters);
        CompletionPort port;
        std::vector<SocketPair> pairs(kPairs);
        struct Reader {
            Overlapped o;
            char buf[64];
            std::string got;
            int started = 0, completed = 0;
        };
        std::vector<Reader> readers(kPairs);
        std::vector<Overlapped> posted(kPosts);
        std::vector<std::atomic<int>> postSeen(kPosts);
        std::atomic<int> done{0}, strays{0};
        const auto expected = [](int pair) {
            std::string s;
            for (int m = 0; m < kMessages; ++m)
                s += "<" + std::to_string(pair) + ":" + std::to_string(m) + ">";
            return s;
        };
        Waiters w(port, waiters, [&](const CompletionStatus& s) {
            if (s.key >= 1000) {
                ++postSeen[s.key - 1000];
                return;
            }
            if (!s.ok || s.key < 1 || s.key > kPairs) {
                ++strays;
                return;
            }
            Reader& r = readers[s.key - 1];
            ++r.completed;
            r.got.append(r.buf, s.bytes);
            if (s.bytes == 0) {
                ++done; // the writer closed its end after the last message
                return;
            }
            ++r.started;
            if (OverlappedRead(pairs[s.key - 1].a, r.buf, sizeof r.buf, &r.o).kind == IoStart::Failed)
                ++strays;
        });
        for (int i = 0; i < kPairs; ++i) {
            ASSERT_EQ(port.Associate(pairs[size_t(i)].a, uintptr_t(i + 1)), 0);
            readers[size_t(i)].started = 1;
            ASSERT_NE(OverlappedRead(pairs[size_t(i)].a, readers[size_t(i)].buf, sizeof readers[size_t(i)].buf,
                                     &readers[size_t(i)].o)
                          .kind,
                      IoStart::Failed);
        }
        std::thread poster([&] {
            for (int i = 0; i < kPosts; ++i)
                port.Post(0, uintptr_t(1000 + i), &posted[size_t(i)]);
        });
        std::vector<std::thread> writers;
        for (int i = 0; i < kPairs; ++i)
            writers.emplace_back([&, i] {
                const std::string all = expected(i);
                // Messages of varying size, so reads are full, short or span several.
                for (size_t off = 0, step = 1; off < all.size(); off += step, step = step % 97 + 13)
                    if (write(pairs[size_t(i)].b, all.data() + off, std::min(step, all.size() - off)) < 0)
                        return;
                close(pairs[size_t(i)].b);
                pairs[size_t(i)].b = -1;
            });
        for (auto& t : writers)
            t.join();
        poster.join();
        WaitUntil([&] { return done.load() >= kPairs; });
        // Posts are taken by then or soon after: stop the waiters after them.
        w.Stop();
        EXPECT_EQ(done.load(), kPairs);
        EXPECT_EQ(strays.load(), 0);
        for (int i = 0; i < kPairs; ++i) {
            EXPECT_EQ(readers[size_t(i)].got, expected(i)) << "pair " << i;
            EXPECT_EQ(readers[size_t(i)].completed, readers[size_t(i)].started) << "pair " << i;
        }
        int postsOnce = 0;
        for (auto& p : postSeen)
            postsOnce += p.load() == 1;
        EXPECT_EQ(postsOnce, kPosts);
        EXPECT_EQ(port.QueuedCount(), 0u);
    }
}

// A socket closed while another thread may be moving its bytes: its read
// completes exactly once, with the bytes or as aborted, never both or
// neither.
TEST(CompletionPort, ASocketClosedWhileItsReadinessIsHandledCompletesItsReadOnce)
{
    constexpr int kRounds = 300;
    CompletionPort port;
    std::vector<std::atomic<int>> seen(kRounds);
    std::atomic<int> aborted{0}, withBytes{0}, wrong{0};
    std::vector<Overlapped> records(kRounds);
    std::vector<std::array<char, 8>> buffers(kRounds);
    Waiters w(port, 3, [&](const CompletionStatus& s) {
        if (s.key < 1 || s.key > kRounds || s.overlapped != &records[s.key - 1]) {
            ++wrong;
            return;
        }
        ++seen[s.key - 1];
        if (s.ok && s.bytes == 1)
            ++withBytes;
        else if (!s.ok && s.error == kOperationAborted)
            ++aborted;
        else
            ++wrong;
    });
    for (int i = 0; i < kRounds; ++i) {
        SocketPair sp;
        ASSERT_EQ(port.Associate(sp.a, uintptr_t(i + 1)), 0); // key 0 stops a waiter
        ASSERT_EQ(OverlappedRead(sp.a, buffers[size_t(i)].data(), 8, &records[size_t(i)]).kind, IoStart::Pending);
        // The byte makes the socket ready for a waiting thread while this
        // one closes it: either may win.
        ASSERT_EQ(write(sp.b, "x", 1), 1);
        if (i % 2)
            std::this_thread::yield();
        EXPECT_EQ(CloseSocket(sp.a), 0);
        sp.a = -1;
    }
    WaitUntil([&] { return aborted + withBytes + wrong >= kRounds; });
    w.Stop();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(aborted + withBytes, kRounds);
    for (int i = 0; i < kRounds; ++i)
        EXPECT_EQ(seen[size_t(i)].load(), 1) << "round " << i;
}

// The peer's end that comes right behind its last bytes is reported to the
// next read, however the two reach the socket: the bytes are read with a
// short read first, and nothing else would announce the end again.
TEST(CompletionPort, TheEndBehindTheLastBytesReachesTheNextRead)
{
    struct Case {
        const char* name;
        bool readFirst; // a read is waiting when the bytes and the end come
        bool reset;     // a reset (TCP) instead of an orderly close
    };
    const Case cases[] = {
        {"bytes and close, then reads", false, false},
        {"read waiting, bytes and close", true, false},
        {"bytes and reset, then reads", false, true},
        {"read waiting, bytes and reset", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompletionPort port;
        int a = -1, b = -1;
        if (c.reset) {
            const int listener = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t len = sizeof addr;
            ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ASSERT_EQ(listen(listener, 1), 0);
            ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
            a = socket(AF_INET, SOCK_STREAM, 0);
            ASSERT_EQ(connect(a, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            b = accept(listener, nullptr, nullptr);
            close(listener);
            ASSERT_GE(b, 0);
        } else {
            int fds[2];
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
            a = fds[0];
            b = fds[1];
        }
        ASSERT_EQ(port.Associate(a, 9), 0);
        char buf[64] = {};
        Overlapped o1, o2;
        if (c.readFirst) {
            ASSERT_EQ(OverlappedRead(a, buf, sizeof buf, &o1).kind, IoStart::Pending);
        }
        ASSERT_EQ(write(b, "last", 4), 4);
        if (c.reset) {
            const linger hard{1, 0};
            ASSERT_EQ(setsockopt(b, SOL_SOCKET, SO_LINGER, &hard, sizeof hard), 0);
        }
        close(b);
        if (!c.readFirst) {
            // Both are there before the read starts (loopback delivers at once).
            for (int spins = 0; spins < kTestWait; ++spins) {
                pollfd p{a, POLLIN | POLLRDHUP, 0};
                if (poll(&p, 1, 1) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)))
                    break;
            }
            ASSERT_NE(OverlappedRead(a, buf, sizeof buf, &o1).kind, IoStart::Failed);
        }
        CompletionStatus s = port.Wait(kTestWait);
        ASSERT_EQ(s.overlapped, &o1);
        // A reset may discard the bytes; an orderly close never does.
        if (s.ok && s.bytes > 0) {
            EXPECT_EQ(std::string(buf, s.bytes), "last");
            const IoStart r = OverlappedRead(a, buf, sizeof buf, &o2);
            if (r.kind != IoStart::Failed) {
                s = port.Wait(kTestWait);
                ASSERT_EQ(s.overlapped, &o2);
            } else {
                s = CompletionStatus{};
                s.error = r.error;
            }
        } else {
            EXPECT_TRUE(c.reset);
        }
        if (c.reset)
            EXPECT_TRUE(!s.ok && s.error == ECONNRESET) << s.ok << " " << s.error;
        else
            EXPECT_TRUE(s.ok && s.bytes == 0) << s.ok << " " << s.bytes << " " << s.error;
        EXPECT_EQ(port.Wait(0).error, kWaitTimeout);
        CloseSocket(a);
    }
}

// Close ends the waits of every thread waiting on the port at once, and
// every wait that comes after.
TEST(CompletionPort, CloseEndsTheWaitsOfEveryWaitingThread)
{
    for (const int n : {1, 4}) {
        SCOPED_TRACE(n);
        CompletionPort port;
        std::vector<CompletionStatus> results(static_cast<size_t>(n));
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&, i] { results[size_t(i)] = port.Wait(kInfinite); });
        port.Close();
        for (auto& t : threads)
            t.join();
        for (const CompletionStatus& s : results) {
            EXPECT_FALSE(s.ok);
            EXPECT_EQ(s.error, kAbandonedWait);
        }
        EXPECT_EQ(port.Wait(kInfinite).error, kAbandonedWait);
    }
}
