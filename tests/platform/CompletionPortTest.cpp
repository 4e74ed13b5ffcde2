#include "platform/CompletionPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// Generous: the machine is shared and loaded; a completion that is due comes
// far sooner, one that is not due must not come at all.
constexpr int kWaitMs = 5000;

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

    CompletionStatus s = port.Wait(kWaitMs);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.key, 7u);
    EXPECT_EQ(s.overlapped, &o1);
    EXPECT_EQ(s.bytes, 0u);
    s = port.Wait(kWaitMs);
    EXPECT_EQ(s.key, 8u);
    EXPECT_EQ(s.overlapped, &o2);
    EXPECT_EQ(s.bytes, 12u);
    s = port.Wait(kWaitMs);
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
    CompletionStatus s = port.Wait(kWaitMs);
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
    CompletionStatus s = port.Wait(kWaitMs);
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
    CompletionStatus s = port.Wait(kWaitMs);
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
    CompletionStatus s = port.Wait(kWaitMs);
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
    CompletionStatus s = port.Wait(kWaitMs);
    EXPECT_FALSE(s.ok); // the old socket's read can never finish: failed, not lost
    EXPECT_EQ(s.overlapped, &o);
    EXPECT_EQ(s.error, kOperationAborted);

    ASSERT_EQ(write(second.b, "z", 1), 1);
    ASSERT_EQ(OverlappedRead(first.a, buf, sizeof buf, &o).kind, IoStart::Done);
    s = port.Wait(kWaitMs);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.key, 2u);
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
    CompletionStatus s1 = port.Wait(kWaitMs);
    CompletionStatus s2 = port.Wait(kWaitMs);
    reader.join();
    EXPECT_EQ(s1.overlapped, &o1);
    EXPECT_EQ(s1.bytes, first.size());
    EXPECT_EQ(s2.overlapped, &o2);
    EXPECT_EQ(s2.bytes, second.size());
    ASSERT_EQ(received.size(), first.size() + second.size());
    EXPECT_EQ(received.find('b'), first.size());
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
        CompletionStatus s = port.Wait(kWaitMs);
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
        CompletionStatus s = port.Wait(kWaitMs);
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
        s = port.Wait(kWaitMs);
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.overlapped, &o2);
        EXPECT_EQ(s.bytes, 4u);
        EXPECT_EQ(std::string(buf, 4), "next");
        EXPECT_EQ(port.Wait(0).error, kWaitTimeout);
    }
}
