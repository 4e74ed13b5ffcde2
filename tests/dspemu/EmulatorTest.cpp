#include "dspemu/Emulator.h"
#include "TestWait.h"
#include "EmuClient.h"
#include "TestDir.h"
#include "dspemu/FirmwareEmu.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace dspemu;

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> b)
{
    std::vector<std::uint8_t> out;
    for (int x : b)
        out.push_back(std::uint8_t(x));
    return out;
}

std::vector<std::uint8_t> Int(std::int32_t v)
{
    std::vector<std::uint8_t> b(4);
    ASPPutU32(b.data(), std::uint32_t(v));
    return b;
}

std::vector<std::uint8_t> Float(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return Int(std::int32_t(u));
}

std::vector<std::uint8_t> ReadFrame(std::initializer_list<std::pair<int, int>> keys)
{
    ASPFrameWriter w;
    for (auto [c, o] : keys)
        w.Add(ASP_HEAD_READ, c, o);
    return w.Finish();
}

EmuEntry Value(int type, int cls, int obj, std::vector<std::uint8_t> p)
{
    return {ASP_CMD_VALUE | type, cls, obj, p};
}
EmuEntry Error(int cls, int obj, std::int32_t code)
{
    return {ASP_CMD_ERROR | ASP_TYPE_INT, cls, obj, Int(code)};
}

struct EmulatorTest : ::testing::Test {
    Emulator emu;
    EmuDevice* dev = nullptr;
    void SetUp() override
    {
        dev = emu.AddDevice("127.0.0.1", 0);
        ASSERT_NE(dev, nullptr) << emu.Error();
        ASSERT_TRUE(emu.Start());
    }
};

} // namespace

TEST_F(EmulatorTest, AnswersInRequestOrderWithTheObjectsOwnTypeAndStoresWrites)
{
    dev->Objects().Define({7, 1, ASP_TYPE_BYTE, 5, {'a', 'b', 'c'}});
    dev->Objects().SetFloats(2, 1, {-6.5f});
    EmuClient c(dev->Port());
    ASSERT_TRUE(c.Connected());
    ASPFrameWriter w;
    w.Add(ASP_HEAD_READ, 1, 3);
    w.Add(ASP_HEAD_READ, 0, 999);
    w.AddInts(ASP_HEAD_WRITE_INTS, 5, 10, {3});
    w.Add(ASP_HEAD_READ, 5, 10);
    w.Add(ASP_HEAD_READ, 2, 1); // float object, read with the int32 head as the program does
    w.Add(ASP_HEAD_READ, 7, 1);
    w.Add(ASP_HEAD_READ, 77, 7); // unknown
    w.Add(ASP_HEAD_READ, 9, 7);
    c.Send(w.Finish());

    std::vector<std::uint8_t> name(16, 0);
    std::memcpy(name.data(), "EMU-DSP", 7);
    std::vector<EmuEntry> want = {
        Value(ASP_TYPE_INT, 1, 3, Int(100234)),
        Error(0, 999, ERR_NO_OBJECT),
        Value(ASP_TYPE_INT, 5, 10, Int(3)),
        Value(ASP_TYPE_FLOAT, 2, 1, Float(-6.5f)),
        Value(ASP_TYPE_BYTE, 7, 1, Bytes({'a', 'b', 'c', 0, 0})),
        Error(77, 7, ERR_NO_OBJECT),
        Value(ASP_TYPE_INT, 9, 7, name),
    };
    EXPECT_EQ(c.ReadEntries(want.size(), kTestWait), want);
    EXPECT_EQ(dev->Objects().GetInts(5, 10), std::vector<std::int32_t>{3});
    EXPECT_EQ(c.frames.size(), 1u) << "answers to one request frame travel in one frame";

    auto rec = dev->Record().Snapshot();
    ASSERT_EQ(rec.size(), 8u);
    EXPECT_EQ(rec[2].head, ASP_HEAD_WRITE_INTS);
    EXPECT_EQ(rec[2].Int(0), 3);
    for (const RecordedEntry& e : rec) {
        EXPECT_EQ(e.frame, 1u);
        EXPECT_EQ(e.connection, 1);
    }
}

TEST_F(EmulatorTest, StoreCommandsAnswerAsConfigured)
{
    struct Case {
        StoreAnswer answer;
        std::vector<EmuEntry> want;
    } cases[] = {
        {StoreAnswer::Ack, {{ASP_CMD_ACK | ASP_TYPE_INT, 5, 12, {}}, Error(0, 1000, ERR_NO_OBJECT)}},
        {StoreAnswer::Error, {Error(5, 12, 42), Error(0, 1000, ERR_NO_OBJECT)}},
        {StoreAnswer::Silence, {Error(0, 1000, ERR_NO_OBJECT)}},
    };
    for (const Case& k : cases) {
        dev->SetStoreAnswer(k.answer, 42);
        EmuClient c(dev->Port());
        ASPFrameWriter w;
        w.AddInts(ASP_HEAD_WRITE_INTS, 5, 12, {1});
        w.AddInts(ASP_HEAD_WRITE_INTS, 5, 11, {1}); // an ordinary write: no answer
        w.Add(ASP_HEAD_READ, 0, 1000);
        c.Send(w.Finish());
        // The fence answer comes last, so an extra answer would show up before it.
        EXPECT_EQ(c.ReadEntries(k.want.size(), kTestWait), k.want);
    }
}

TEST_F(EmulatorTest, FaultsChangeTheWireButNotTheAnswers)
{
    const std::vector<EmuEntry> want = {Value(ASP_TYPE_INT, 1, 5, Int(7)), Error(0, 999, ERR_NO_OBJECT),
                                        Value(ASP_TYPE_INT, 5, 10, Int(0))};
    struct Case {
        const char* name;
        Faults faults;
        std::size_t frames;
        long long skipped;
    } cases[] = {
        {"garbage", {Bytes({0x00, 0xDA, 0xFE, 0x05}), false, false, false, 0, false}, 1, 4},
        {"bad checksums", {{}, true, false, false, 0, false}, 1, 0},
        {"one-byte writes", {{}, false, true, false, 0, false}, 1, 0},
        {"several frames per write", {{}, false, false, true, 0, false}, 3, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        dev->SetFaults(k.faults);
        EmuClient c(dev->Port());
        c.Send(ReadFrame({{1, 5}, {0, 999}, {5, 10}}));
        EXPECT_EQ(c.ReadEntries(want.size(), kTestWait), want);
        EXPECT_EQ(c.frames.size(), k.frames);
        EXPECT_EQ(c.parser.GetErrors(), k.skipped);
        if (k.faults.badChecksums) {
            const auto& f = c.frames.at(0);
            EXPECT_NE(ASPGetU16(f.data() + 6), ASPChecksum(f.data() + 2, 4));
            EXPECT_NE(ASPGetU16(f.data() + f.size() - 4), ASPChecksum(f.data() + 8, f.size() - 12));
        }
    }
}

TEST_F(EmulatorTest, DelayedAnswersKeepTheirOrder)
{
    Faults f;
    f.delayMs = 150;
    dev->SetFaults(f);
    EmuClient c(dev->Port());
    auto start = std::chrono::steady_clock::now();
    c.Send(ReadFrame({{0, 1}}));
    c.Send(ReadFrame({{0, 2}}));
    auto got = c.ReadEntries(2, kTestWait);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(got, (std::vector<EmuEntry>{Error(0, 1, ERR_NO_OBJECT), Error(0, 2, ERR_NO_OBJECT)}));
    EXPECT_GE(elapsed, std::chrono::milliseconds(140));
}

TEST_F(EmulatorTest, SilentDeviceRecordsButNeverAnswersAndStaysOpen)
{
    Faults f;
    f.silent = true;
    dev->SetFaults(f);
    EmuClient c(dev->Port());
    c.Send(ReadFrame({{0, 0}}));
    c.Send(ReadFrame({{1, 3}}));
    ASSERT_TRUE(dev->Record().WaitFor([](const auto& r) { return r.size() == 2; }, TestWaitInt(kTestWait)));
    EXPECT_TRUE(c.ReadEntries(1, 200).empty());
    EXPECT_EQ(c.WaitClosed(100), -1);
    EXPECT_EQ(dev->Record().Snapshot()[1].frame, 2u);
}

TEST_F(EmulatorTest, PushAndEmptyEntryReachTheClientUnasked)
{
    EmuClient c(dev->Port());
    ASSERT_TRUE(dev->WaitForConnections(1, TestWaitInt(kTestWait)));
    dev->Objects().SetInts(3, 2, {1});
    dev->Push(3, 2);
    dev->SendEmptyEntry();
    std::vector<EmuEntry> want = {Value(ASP_TYPE_INT, 3, 2, Int(1)), {ASP_CMD_VALUE | ASP_TYPE_INT, 0, 0, {}}};
    EXPECT_EQ(c.ReadEntries(2, kTestWait), want);
}

TEST_F(EmulatorTest, ResetAndOrderlyCloseEndTheLinkDifferently)
{
    EmuClient a(dev->Port());
    ASSERT_TRUE(dev->WaitForConnections(1, TestWaitInt(kTestWait)));
    dev->CloseConnections();
    EXPECT_EQ(a.WaitClosed(kTestWait), 0);

    EmuClient b(dev->Port());
    ASSERT_TRUE(dev->WaitForConnections(1, TestWaitInt(kTestWait)));
    dev->ResetConnections();
    EXPECT_EQ(b.WaitClosed(kTestWait), ECONNRESET);
    EXPECT_TRUE(dev->WaitForConnections(0, TestWaitInt(kTestWait)));
    EXPECT_EQ(dev->AcceptedCount(), 2);
}

TEST(Emulator, SeveralDevicesOnLoopbackOnlyAndARecordFile)
{
    Emulator emu;
    EXPECT_EQ(emu.AddDevice("10.0.0.5", 0), nullptr);
    EXPECT_EQ(emu.AddDevice("example", 0), nullptr);
    EmuDevice* a = emu.AddDevice("127.0.0.1", 0);
    EmuDevice* b = emu.AddDevice("127.0.0.2", 0);
    ASSERT_TRUE(a && b) << emu.Error();
    b->Objects().SetInts(1, 3, {555});
    const std::string path = (FreshTestDir("dspemu") / "record.txt").string();
    ASSERT_TRUE(b->Record().SetFile(path));
    ASSERT_TRUE(emu.Start());

    EmuClient ca(a->Port(), "127.0.0.1"), cb(b->Port(), "127.0.0.2");
    ca.Send(ReadFrame({{1, 3}}));
    cb.Send(ReadFrame({{1, 3}}));
    EXPECT_EQ(ca.ReadEntries(1, kTestWait).at(0).Int(), 100234);
    EXPECT_EQ(cb.ReadEntries(1, kTestWait).at(0).Int(), 555);
    EXPECT_EQ(a->Record().Count(), 1u);
    b->Record().SetFile("");
    std::ifstream in(path);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find("frame=1 conn=1 head=0x18 class=1 object=3 len=0"), std::string::npos) << line;
}

TEST_F(EmulatorTest, AClientThatReadsNoAnswersIsNoLongerReadOnceItsQueueIsFull)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(std::uint16_t(dev->Port()));
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Reads of an object the device lacks: every answer is larger than its request.
    ASPFrameWriter w;
    while (w.Fits(0))
        w.Add(ASP_HEAD_READ, 0, 1000);
    const std::vector<std::uint8_t> frame = w.Finish();
    std::size_t sent = 0, offset = 0;
    bool stalled = false;
    while (!stalled && sent < (std::size_t(256) << 20)) {
        const ssize_t n = send(fd, frame.data() + offset, frame.size() - offset, MSG_NOSIGNAL);
        if (n > 0) {
            sent += std::size_t(n);
            offset = (offset + std::size_t(n)) % frame.size();
            continue;
        }
        ASSERT_TRUE(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) << std::strerror(errno);
        pollfd p{fd, POLLOUT, 0};
        stalled = poll(&p, 1, 1500) == 0; // the emulator has stopped taking requests
    }
    EXPECT_TRUE(stalled) << sent << " bytes taken";
    // Queue bound, kernel buffers and one read slice: well under what was offered.
    EXPECT_LT(sent, std::size_t(64) << 20);
    // The emulator still serves everybody else.
    EmuClient other(dev->Port());
    ASSERT_TRUE(other.Connected());
    other.Send(ReadFrame({{0, 1000}}));
    auto got = other.ReadEntries(1, kTestWait);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], Error(0, 1000, ERR_NO_OBJECT));
    close(fd);
}

TEST_F(EmulatorTest, UnaskedTrafficForAClientThatDoesNotReadIsDroppedNotQueued)
{
    auto open = [this](int rcvbuf) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (rcvbuf > 0)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(std::uint16_t(dev->Port()));
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        return fd;
    };
    // One client reads nothing, the other everything it is sent.
    const int idle = open(4096);
    const int reader = open(0);
    ASSERT_TRUE(dev->WaitForConnections(2, TestWaitInt(kTestWait)));
    std::atomic<std::size_t> got{0};
    std::atomic<bool> stop{false};
    std::thread read([&] {
        std::vector<char> buf(1 << 16);
        while (!stop.load()) {
            pollfd p{reader, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = recv(reader, buf.data(), buf.size(), 0);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
    });
    // 32 MB in batches the reader takes before the next: its own queue
    // never comes near the bound, the idle client's passes it.
    const std::vector<std::uint8_t> chunk(std::size_t(64) << 10, 0x55);
    constexpr int kBatches = 32, kPerBatch = 16;
    std::size_t offered = 0;
    bool kept = true;
    for (int b = 0; b < kBatches && kept; ++b) {
        for (int i = 0; i < kPerBatch; ++i)
            dev->SendRaw(chunk);
        offered += kPerBatch * chunk.size();
        WaitUntil([&] { return got.load() >= offered; }, kTestWaitLong);
        kept = got.load() == offered;
    }
    stop = true;
    read.join();
    EXPECT_TRUE(kept) << "the reading client got " << got.load() << " of " << offered << " bytes";
    const std::uint64_t dropped = dev->DroppedPushes();
    EXPECT_GT(dropped, 0u);
    // What the idle client was given: the queue's bound, one chunk across it
    // and the kernel's buffers, well under what was offered.
    const std::size_t taken = (std::size_t(kBatches * kPerBatch) - dropped) * chunk.size();
    EXPECT_LT(taken, std::size_t(14) << 20) << dropped << " chunks dropped";
    close(idle);
    close(reader);
}

TEST(Recorder, KeepsABoundedWindowOfTheLatestEntries)
{
    Recorder r;
    const std::size_t total = Recorder::MAX_ENTRIES + 1000;
    for (std::size_t i = 0; i < total; i++)
        r.Add(RecordedEntry{{}, i + 1, 1, 0, 1, int(i % 60000), {}});
    EXPECT_LE(r.Count(), Recorder::MAX_ENTRIES);
    EXPECT_EQ(r.Count() + r.Dropped(), total);
    EXPECT_EQ(r.Snapshot().back().frame, total);

    // Large payloads are bounded by their bytes long before the entry count.
    Recorder big;
    for (int i = 0; i < 10000; i++)
        big.Add(RecordedEntry{{}, std::uint64_t(i + 1), 1, 0, 1, 1, std::vector<std::uint8_t>(4096)});
    EXPECT_LE(big.Count() * 4096, Recorder::MAX_BYTES);
    EXPECT_GT(big.Dropped(), 0u);
}

namespace {

int ThreadCount()
{
    return int(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

} // namespace

// Hundreds of devices, each with its flash loader, on addresses of their own:
// every one answers with its own values, and the process gains one server
// thread, not one per device.
TEST(Emulator, ServesHundredsOfDevicesFromOneThread)
{
    constexpr int kDevices = 300;
    // A thread started and ended first: a sanitizer's runtime adds its own
    // helper thread with the process's first one, which is not the server's.
    std::thread([] {}).join();
    const int before = ThreadCount();
    Emulator emu;
    std::vector<std::unique_ptr<FirmwareEmu>> loaders;
    std::vector<EmuDevice*> devs;
    for (int i = 0; i < kDevices; i++) {
        const std::string address = "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250);
        EmuDevice* d = emu.AddDevice(address, 0);
        ASSERT_NE(d, nullptr) << emu.Error();
        d->Objects().SetInts(1, 3, {7000 + i});
        loaders.push_back(std::make_unique<FirmwareEmu>(*d));
        devs.push_back(d);
    }
    ASSERT_TRUE(emu.Start());
    EXPECT_LE(ThreadCount(), before + 1);

    std::vector<std::unique_ptr<EmuClient>> clients;
    for (EmuDevice* d : devs) {
        clients.push_back(std::make_unique<EmuClient>(d->Port(), d->Address().c_str()));
        ASSERT_TRUE(clients.back()->Connected()) << d->Address();
    }
    // All requests first, then all answers: the server interleaves the links.
    for (auto& c : clients)
        c->Send(ReadFrame({{1, 3}, {0, 0}}));
    for (int i = 0; i < kDevices; i++) {
        auto got = clients[std::size_t(i)]->ReadEntries(2, kTestWait);
        ASSERT_EQ(got.size(), 2u) << i;
        EXPECT_EQ(got[0].Int(), 7000 + i);
        EXPECT_EQ(got[1], Error(0, 0, ERR_NO_OBJECT));
    }
    // A pushed value reaches only its own device's client.
    devs[5]->Push(1, 3);
    auto pushed = clients[5]->ReadEntries(1, kTestWait);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].Int(), 7005);
    clients[6]->Send(ReadFrame({{1, 3}}));
    auto next = clients[6]->ReadEntries(1, kTestWait);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].Int(), 7006);
}

TEST(Recorder, ASmallerWindowKeepsTheLatestEntries)
{
    struct Case {
        std::size_t window, added;
    };
    // Within the window, beyond it by one (a quarter goes), far beyond, and a
    // window of nothing (one entry is always kept).
    const Case cases[] = {{100, 50}, {100, 101}, {100, 1000}, {0, 3}};
    for (const Case& c : cases) {
        Recorder r;
        r.SetWindow(c.window);
        for (std::size_t i = 0; i < c.added; i++)
            r.Add(RecordedEntry{{}, i + 1, 1, 0, 1, 1, {}});
        const std::size_t window = std::max<std::size_t>(c.window, 1);
        SCOPED_TRACE(testing::Message() << c.window << " " << c.added);
        if (c.added <= window) {
            EXPECT_EQ(r.Count(), c.added);
        }
        EXPECT_LE(r.Count(), window);
        EXPECT_GE(r.Count(), std::min(c.added, window * 3 / 4));
        EXPECT_EQ(r.Count() + r.Dropped(), c.added);
        EXPECT_EQ(r.Snapshot().back().frame, c.added);
    }
}

// A test that waits for a write in the record and then reads the object must
// find the written value: an entry is recorded only once it was applied.
TEST_F(EmulatorTest, AWriteIsRecordedOnlyOnceTheObjectHoldsIt)
{
    std::vector<std::pair<std::size_t, std::vector<std::int32_t>>> seen; // record size, stored value at the hook
    dev->SetWriteHook([this, &seen](int cls, int obj, const std::uint8_t*, int) {
        seen.emplace_back(dev->Record().Count(), dev->Objects().GetInts(cls, obj));
        return false; // stored and answered by the device as usual
    });
    EmuClient c(dev->Port());
    ASPFrameWriter w;
    w.AddInts(ASP_HEAD_WRITE_INTS, 5, 10, {41});
    w.AddInts(ASP_HEAD_WRITE_INTS, 5, 10, {42});
    w.Add(ASP_HEAD_READ, 5, 10);
    c.Send(w.Finish());
    auto got = c.ReadEntries(1, kTestWait);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Int(), 42);
    // At each write the record holds only the entries before it, each applied.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, 0u);
    EXPECT_EQ(seen[1].first, 1u);
    EXPECT_EQ(seen[1].second, std::vector<std::int32_t>{41});
    const auto rec = dev->Record().Snapshot();
    ASSERT_EQ(rec.size(), 3u);
    EXPECT_EQ(rec[1].Int(0), 42);
}

// ---- Firmware update sessions ---------------------------------------------------

namespace {

std::vector<std::uint8_t> WriteInt(int cls, int obj, int value)
{
    ASPFrameWriter w;
    w.AddInts(ASP_HEAD_WRITE_INTS, cls, obj, {value});
    return w.Finish();
}

bool WaitSessions(const Emulator& emu, int n)
{
    return WaitUntil([&] { return emu.UpdateSessions() == n; });
}

} // namespace

TEST(EmulatorUpdateSessions, CountsLoadersInUseAcrossDevicesUntilTheFinishOrTheLinkEnds)
{
    Emulator emu;
    std::vector<std::unique_ptr<FirmwareEmu>> loaders;
    std::vector<EmuDevice*> devs;
    for (int i = 0; i < 3; i++) {
        EmuDevice* d = emu.AddDevice("127.0.0.1", 0);
        ASSERT_NE(d, nullptr) << emu.Error();
        loaders.push_back(std::make_unique<FirmwareEmu>(*d));
        devs.push_back(d);
    }
    ASSERT_TRUE(emu.Start());
    auto a = std::make_unique<EmuClient>(devs[0]->Port());
    auto b = std::make_unique<EmuClient>(devs[1]->Port());
    ASSERT_TRUE(a->Connected() && b->Connected());
    // An ordinary link is no update session.
    a->Send(ReadFrame({{1, 12}}));
    ASSERT_EQ(a->ReadEntries(1, kTestWait).size(), 1u);
    EXPECT_EQ(emu.UpdateSessions(), 0);

    // The switch alone is written outside updates too: no session yet.
    a->Send(WriteInt(10, 9, 1));
    b->Send(WriteInt(10, 9, 1));
    a->Send(ReadFrame({{0, 0}}));
    b->Send(ReadFrame({{0, 0}}));
    ASSERT_EQ(a->ReadEntries(1, kTestWait).size(), 1u);
    ASSERT_EQ(b->ReadEntries(1, kTestWait).size(), 1u);
    EXPECT_EQ(emu.UpdateSessions(), 0);
    // The loader's first writes begin them.
    a->Send(WriteInt(2, 6, 7));
    b->Send(WriteInt(2, 7, 2));
    ASSERT_TRUE(WaitSessions(emu, 2));
    EXPECT_TRUE(devs[0]->InUpdateSession() && devs[1]->InUpdateSession());
    // More loader writes are still one session each.
    a->Send(WriteInt(2, 8, 14));
    a->Send(ReadFrame({{0, 0}}));
    ASSERT_EQ(a->ReadEntries(3, kTestWait).size(), 3u);
    EXPECT_EQ(emu.UpdateSessions(), 2);

    // The finish ends one, a dropped link the other.
    a->Send(WriteInt(2, 5, 1));
    ASSERT_TRUE(WaitSessions(emu, 1));
    b.reset();
    ASSERT_TRUE(WaitSessions(emu, 0));
    EXPECT_EQ(emu.PeakUpdateSessions(), 2);

    auto c = std::make_unique<EmuClient>(devs[2]->Port());
    c->Send(WriteInt(10, 9, 1));
    c->Send(WriteInt(2, 6, 7));
    ASSERT_TRUE(WaitSessions(emu, 1));
    EXPECT_EQ(emu.PeakUpdateSessions(), 2) << "the peak is the most at once, not the count";
    emu.ResetPeakUpdateSessions();
    EXPECT_EQ(emu.PeakUpdateSessions(), 1);
    // The loader switched off ends it too.
    c->Send(WriteInt(10, 9, 0));
    ASSERT_TRUE(WaitSessions(emu, 0));
}
