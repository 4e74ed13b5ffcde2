#include "foundation/IOCPPool.h"
#include "foundation/Log.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What a handler saw, read by the test after the worker has finished with it.
struct Seen {
    std::mutex m;
    int calls = 0;
    int operation = -1;
    int bytes = -1;
    bool done = false;
    std::thread::id thread;

    std::function<void(IOCPOV&)> Handler()
    {
        return [this](IOCPOV& ov) {
            std::lock_guard<std::mutex> g(m);
            ++calls;
            operation = ov.operation;
            bytes = ov.bytes;
            done = ov.done;
            thread = std::this_thread::get_id();
        };
    }
    int Calls()
    {
        std::lock_guard<std::mutex> g(m);
        return calls;
    }
};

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
            platform::CloseSocket(a);
        if (b >= 0)
            close(b);
    }
};

} // namespace

TEST(IOCPPool, WithoutThreadsItAcceptsWorkButHandlesNothingUntilGivenThreads)
{
    IOCPPool pool(0);
    SocketPair sp;
    EXPECT_EQ(pool.RegisterHandle(sp.a), 0);
    Seen seen;
    IOCPOV* ov = pool.GetOV();
    ov->socket = sp.a;
    ov->operation = IOCPOV::CONNECTED;
    ov->handler = seen.Handler();
    ASSERT_EQ(pool.PostQueue(*ov), 0);
    EXPECT_EQ(ov->refs.load(), 1);

    LetTimePass(30);
    EXPECT_EQ(seen.Calls(), 0);

    ASSERT_EQ(pool.SetThreadCount(2), 0);
    ASSERT_TRUE(WaitUntil([&] { return seen.Calls() == 1 && ov->refs.load() == 0; }));
    std::lock_guard<std::mutex> g(seen.m);
    EXPECT_EQ(seen.operation, IOCPOV::CONNECTED);
    EXPECT_EQ(seen.bytes, 0);
    EXPECT_TRUE(seen.done);
    EXPECT_NE(seen.thread, std::this_thread::get_id());
}

TEST(IOCPPool, PostedRecordCarriesItsBufferSizeAsByteCount)
{
    IOCPPool pool(1);
    Seen seen;
    IOCPOV* ov = pool.GetOV();
    ov->buffer.resize(10);
    ov->operation = IOCPOV::WRITE;
    ov->handler = seen.Handler();
    ASSERT_EQ(pool.PostQueue(*ov), 0);
    ASSERT_TRUE(WaitUntil([&] { return seen.Calls() == 1; }));
    std::lock_guard<std::mutex> g(seen.m);
    EXPECT_EQ(seen.bytes, 10);
}

TEST(IOCPPool, StartedReadDeliversItsBytesOrFailsAsDisconnect)
{
    IOCPPool pool(2);
    SocketPair sp;
    ASSERT_EQ(pool.RegisterHandle(sp.a), 0);
    Seen seen;
    auto startRead = [&] {
        IOCPOV* ov = pool.GetOV();
        ov->socket = sp.a;
        ov->buffer.resize(1500);
        ov->handler = seen.Handler();
        ov->operation = IOCPOV::READ;
        ov->refs.fetch_add(1);
        EXPECT_NE(platform::OverlappedRead(sp.a, ov->buffer.data(), 1500, ov).kind, platform::IoStart::Failed);
        return ov;
    };

    IOCPOV* ov = startRead();
    ASSERT_EQ(write(sp.b, "12345", 5), 5);
    ASSERT_TRUE(WaitUntil([&] { return seen.Calls() == 1; }));
    {
        std::lock_guard<std::mutex> g(seen.m);
        EXPECT_EQ(seen.operation, IOCPOV::READ);
        EXPECT_EQ(seen.bytes, 5);
    }
    EXPECT_EQ(std::string(ov->buffer.begin(), ov->buffer.begin() + 5), "12345");
    ASSERT_TRUE(WaitUntil([&] { return ov->refs.load() == 0; }));
    pool.ReleaseOV(*ov);

    ov = startRead();
    ASSERT_EQ(platform::CloseSocket(sp.a), 0); // the connection goes away under the read
    sp.a = -1;
    ASSERT_TRUE(WaitUntil([&] { return seen.Calls() == 2 && ov->refs.load() == 0; }));
    std::lock_guard<std::mutex> g(seen.m);
    EXPECT_EQ(seen.operation, IOCPOV::DISCONNECTED);
    EXPECT_EQ(seen.bytes, 0);
}

TEST(IOCPPool, ReleasedRecordIsHandedOutAgainReset)
{
    IOCPPool pool(0);
    IOCPOV* a = pool.GetOV();
    const int count = IOCPOV::Count.load();
    EXPECT_EQ(a->operation, IOCPOV::TAKEN);
    a->socket = 9;
    a->buffer.assign(5, 1);
    a->handler = [](IOCPOV&) {};
    a->retry = 2;
    IOCPOVList list;
    pool.LinkOV(list, *a);
    EXPECT_FALSE(list.IsEmpty());

    pool.ReleaseOV(*a);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(a->operation, IOCPOV::FREE);
    IOCPOV* b = pool.GetOV();
    EXPECT_EQ(b, a);
    EXPECT_EQ(IOCPOV::Count.load(), count);
    EXPECT_EQ(b->operation, IOCPOV::TAKEN);
    EXPECT_EQ(b->socket, -1);
    EXPECT_TRUE(b->buffer.empty());
    EXPECT_FALSE(b->handler);
    EXPECT_EQ(b->retry, 0);
    EXPECT_EQ(b->refs.load(), 0);
    EXPECT_NE(pool.GetOV(), a); // a taken record is not handed out twice
}

TEST(IOCPPool, RecordReleasedByItsHandlerIsNotReusedWhileTheWorkerStillHoldsIt)
{
    IOCPPool pool(1);
    std::atomic<bool> released{false}, letGo{false};
    IOCPOV* ov = pool.GetOV();
    ov->operation = IOCPOV::CONNECTED;
    ov->handler = [&](IOCPOV& r) {
        pool.ReleaseOV(r);
        released = true;
        WaitUntil([&] { return letGo.load(); }, kTestWait, WaitServing::Nothing);
    };
    ASSERT_EQ(pool.PostQueue(*ov), 0);
    ASSERT_TRUE(WaitUntil([&] { return released.load(); }));
    IOCPOV* other = pool.GetOV();
    EXPECT_NE(other, ov);
    letGo = true;
    ASSERT_TRUE(WaitUntil([&] { return ov->refs.load() == 0; }));
    pool.ReleaseOV(*other);
    EXPECT_EQ(pool.GetOV(), other);
}

TEST(IOCPPool, PendingCountSumsTheReferencesOfAConnectionsRecords)
{
    IOCPPool pool(0);
    IOCPOVList list;
    IOCPOV* a = pool.GetOV();
    IOCPOV* b = pool.GetOV();
    pool.LinkOV(list, *a);
    pool.LinkOV(list, *b);
    EXPECT_EQ(pool.PostQueue(*a), 0);
    EXPECT_EQ(pool.PostQueue(*b), 0);
    EXPECT_EQ(pool.PendingCount(list), 2);
    // Handing the records back when the connection goes does not disturb the
    // completions still queued: their records stay valid until the pool ends.
    pool.ReleaseAll(list);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(pool.PendingCount(list), 0);
}

TEST(IOCPPool, ThreadCountAndStopping)
{
    std::vector<std::string> lines;
    std::mutex m;
    SetLogSink([&](std::string_view l) {
        std::lock_guard<std::mutex> g(m);
        lines.emplace_back(l);
    });
    {
        IOCPPool pool(4);
        EXPECT_EQ(pool.RunningThreads(), 4);
        EXPECT_EQ(pool.SetThreadCount(-1), -1);
        EXPECT_EQ(pool.RunningThreads(), 4);

        // A completion of a free record ends the loop that takes it.
        IOCPOV* idle = pool.GetOV();
        pool.ReleaseOV(*idle);
        ASSERT_EQ(pool.PostQueue(*idle), 0);
        ASSERT_TRUE(WaitUntil([&] { return pool.RunningThreads() == 3; }));
        EXPECT_EQ(idle->refs.load(), 0);

        ASSERT_EQ(pool.SetThreadCount(5), 0);
        EXPECT_EQ(pool.RunningThreads(), 5);
        // The destructor ends the remaining loops with one stop each and
        // joins every thread; a hang or a leftover thread fails here or
        // under the sanitizers.
    }
    SetLogSink(nullptr);
    // The pool's mask is 0: it never writes error lines.
    EXPECT_TRUE(lines.empty());
}

namespace {

// Runs in a child process: no descriptor is left for the port.
[[noreturn]] void PoolWithoutPort()
{
    rlimit lim{3, 3};
    setrlimit(RLIMIT_NOFILE, &lim);
    IOCPPool pool(4);
    IOCPOV ov;
    const bool ok = !pool.HasPort() && pool.RegisterHandle(0) == -1 && pool.PostQueue(ov) == -1 &&
                    ov.refs.load() == 0 && pool.RunningThreads() == 0;
    std::_Exit(ok ? 0 : 1);
}

} // namespace

TEST(IOCPPool, WithoutAPortRegistrationAndPostsFail)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PoolWithoutPort(), testing::ExitedWithCode(0), "");
}

TEST(IOCPLogMask, ErrorLineIsWrittenByteForByte)
{
    EXPECT_EQ(IOCPLogMask::FormatErrorLine(7, "IOCPPool::PostQueue", "src/foundation/IOCPPool.cpp", 42,
                                           "Posting to IOCP Queue failed, err 9"),
              "     7 -[ERR]            IOCPPool::PostQueue: [src/foundation/IOCPPool.cpp:42:]: \n\t\t\t"
              "Posting to IOCP Queue failed, err 9\n\r\n");
    // A method name longer than the column is not cut.
    EXPECT_EQ(IOCPLogMask::FormatErrorLine(123456, "AVeryLongClassName::AVeryLongMethodName", "f.cpp", 1, "x"),
              "123456 -[ERR] AVeryLongClassName::AVeryLongMethodName: [f.cpp:1:]: \n\t\t\tx\n\r\n");
}

TEST(IOCPLogMask, OnlyObjectsWhoseMasksAllowItWriteAndNumbersAreUnique)
{
    std::vector<std::string> lines;
    std::mutex m;
    SetLogSink([&](std::string_view l) {
        std::lock_guard<std::mutex> g(m);
        lines.emplace_back(l);
    });
    const IOCPLogMask connection; // 246
    const IOCPLogMask pool(0);
    struct Case {
        uint32_t object, global;
        bool writes;
    } cases[] = {{246, 0xFFFFFFFF, true}, {0, 0xFFFFFFFF, false}, {0x20, 0x20, true},
                 {246, ~0x20u, false},    {0xD6, 0xFFFFFFFF, false}};
    for (const Case& c : cases) {
        IOCPLogMask::Global = c.global;
        EXPECT_EQ(IOCPLogMask(c.object).WritesErrors(), c.writes) << c.object << " " << c.global;
    }
    IOCPLogMask::Global = 0xFFFFFFFF;
    pool.Error("IOCPPool::PostQueue", "No queue to post to");
    EXPECT_TRUE(lines.empty());

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                connection.Error("Connection::OnError", "could not complete a retried IO");
        });
    for (auto& t : threads)
        t.join();
    SetLogSink(nullptr);
    ASSERT_EQ(lines.size(), 200u);
    std::set<int> numbers;
    for (const std::string& l : lines) {
        numbers.insert(std::stoi(l.substr(0, 6)));
        EXPECT_NE(l.find("Connection::OnError: [" __FILE__ ":"), std::string::npos) << l;
        EXPECT_TRUE(l.ends_with("\n\t\t\tcould not complete a retried IO\n\r\n")) << l;
    }
    EXPECT_EQ(numbers.size(), 200u);
}
