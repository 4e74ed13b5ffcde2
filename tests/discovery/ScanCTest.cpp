// The identification scan against emulated devices on loopback: what every
// answer fills and counts, the failure codes, the time-out clamp, that the
// writes go only to a peer that answered, and that late answers and
// destruction while answers arrive are harmless.

#include "discovery/ScanC.h"
#include "ScanCTestKit.h"
#include "TestWait.h"
#include "foundation/ASPFrameParser.h"
#include "foundation/ASPPacket.h"
#include "foundation/IOCPPool.h"
#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class Lines {
public:
    Lines()
    {
        old_ = LogLevel.load();
        LogLevel = LOG_DEBUG;
        SetLogSink([this](std::string_view l) {
            std::lock_guard<std::mutex> g(lock_);
            lines_.emplace_back(l);
        });
    }
    ~Lines()
    {
        SetLogSink(nullptr);
        LogLevel = old_;
    }
    bool Has(const std::string& text) const
    {
        std::lock_guard<std::mutex> g(lock_);
        return std::find(lines_.begin(), lines_.end(), text) != lines_.end();
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
    int old_;
};

std::vector<std::pair<int, int>> Writes(const std::vector<dspemu::RecordedEntry>& rec, std::vector<int>* values)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& e : rec)
        if (e.cls != 0 && e.Command() == ASP_CMD_WRITE) {
            out.emplace_back(e.cls, e.obj);
            if (values)
                values->push_back(e.Int(0));
        }
    return out;
}

class ScanCTest : public ::testing::Test {
protected:
    void TearDown() override { emu.Stop(); }
    dspemu::EmuDevice* Device(const std::string& address = "127.0.0.1")
    {
        dspemu::EmuDevice* d = emu.AddDevice(address, 0);
        if (d)
            MakeIdentifiable(*d);
        return d;
    }
    IOCPPool pool{2};
    dspemu::Emulator emu;
};

} // namespace

TEST_F(ScanCTest, EachScenarioFillsCountsAndEndsAsTheDeviceAnswers)
{
    struct Case {
        const char* what;
        std::function<void(dspemu::EmuDevice&)> setup;
        int result;
        int answers;
        std::function<void(const DeviceInfo&)> check; // result 0 only
        const char* line;
    } cases[] = {
        {"every request answered", [](dspemu::EmuDevice&) {}, 0, 15,
         [](const DeviceInfo& i) {
             EXPECT_EQ(i.Serial, 100234);
             EXPECT_EQ(i.Kennung, 7);
             EXPECT_EQ(i.HwVersion, 2);
             EXPECT_EQ(i.SwVersion, 14);
             EXPECT_EQ(i.Name, "EMU MODULE");
             EXPECT_EQ(i.DevName, "EMU-DSP");
             EXPECT_EQ(i.UserName, "Emulated device");
             EXPECT_EQ(i.LibName, "EMULIB");
             EXPECT_EQ(i.LibNumber, 1);
             EXPECT_EQ(i.TypeName, "DSP");
             EXPECT_EQ(i.TypeNumber, 24);
             EXPECT_EQ(i.ChainPos, 1);
             EXPECT_EQ(i.Con.GetText(), "ETHER:127.0.0.11");
             EXPECT_EQ(i.Con.bytes, (std::vector<std::uint8_t>{0x00, 0x12, 0xA4, 0xB5, 0xC6, 0xD7}));
         },
         nullptr},
        {"errors on (1,23) (1,24) (15,1) (15,2)",
         [](dspemu::EmuDevice& d) {
             d.SetScenario({false, 0, {{1, 23}, {1, 24}, {15, 1}, {15, 2}}});
         },
         0, 11,
         [](const DeviceInfo& i) {
             EXPECT_EQ(i.ChainPos, 0);
             EXPECT_EQ(i.Serial, 100234);
         },
         nullptr},
        {"and (6,6) too",
         [](dspemu::EmuDevice& d) {
             d.SetScenario({false, 0, {{1, 23}, {1, 24}, {15, 1}, {15, 2}, {6, 6}}});
         },
         -3, 10, nullptr, "ScanC::Scan: Error get not all requests Ip=127.0.0.13 Msgs=10"},
        {"error on (9,8)",
         [](dspemu::EmuDevice& d) {
             d.SetScenario({false, 0, {{9, 8}}});
         },
         -2, 14, nullptr, "ScanC::OnError: 127.0.0.14 Obj(9,8) Errorcode=2"},
        {"(9,8) answered after the answer budget",
         [](dspemu::EmuDevice& d) {
             dspemu::ConnectionScenario s;
             s.holdCls = 9, s.holdObj = 8, s.holdMs = 1900;
             d.SetScenario(s);
         },
         -2, 0, nullptr, nullptr},
        {"error on (9,6) counts with an empty speaker library",
         [](dspemu::EmuDevice& d) {
             d.SetScenario({false, 0, {{9, 6}}});
         },
         0, 15, [](const DeviceInfo& i) { EXPECT_EQ(i.TypeName, ""); }, nullptr},
        {"(6,6) with three values",
         [](dspemu::EmuDevice& d) {
             DefineInts(d, 6, 6, {1, 2, 3});
         },
         0, 15, [](const DeviceInfo& i) { EXPECT_TRUE(i.Con.bytes.empty()); }, nullptr},
        {"served only after an accept delay within the budget",
         [](dspemu::EmuDevice& d) {
             d.SetScenario({false, 400, {}});
         },
         0, 15, nullptr, nullptr},
    };
    std::vector<dspemu::EmuDevice*> devs;
    int n = 10;
    for (const Case& c : cases) {
        dspemu::EmuDevice* d = Device("127.0.0." + std::to_string(++n));
        ASSERT_NE(d, nullptr) << emu.Error();
        c.setup(*d);
        devs.push_back(d);
    }
    ASSERT_TRUE(emu.Start());
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        Lines log;
        ScanC scan(pool);
        DeviceInfo out;
        out.Kennung = -2;
        const int r = scan.Scan(devs[k]->Address(), devs[k]->Port(), out, 3500);
        EXPECT_EQ(r, c.result);
        if (c.answers) {
            EXPECT_EQ(scan.Answers(), c.answers);
        }
        if (r == 0 && c.check)
            c.check(out);
        if (r != 0) {
            EXPECT_EQ(out.Kennung, -2) << "a failed scan leaves the record untouched";
        }
        if (c.line) {
            EXPECT_TRUE(log.Has(c.line)) << c.line;
        }
        // The link stays open for the handler to take over.
        EXPECT_EQ(scan.Link().GetState(), ComClass::ST_CONNECTED);
    }
}

TEST_F(ScanCTest, AnAddressTextThatIsNotFourNumbersIdentifiesButLeavesTheConnectionUnset)
{
    dspemu::EmuDevice* d = Device();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(emu.Start());
    Lines log;
    ScanC scan(pool);
    DeviceInfo out;
    ASSERT_EQ(scan.Scan("localhost", d->Port(), out, 3500), 0);
    EXPECT_EQ(out.Con.GetText(), "Con not set");
    EXPECT_EQ(out.Serial, 100234);
    EXPECT_TRUE(log.Has("ConnString::Ethernet: Cant Parse IP"));
}

TEST_F(ScanCTest, TheWritesFollowAllReadsAndOnlyAfterTheLastReadWasAnswered)
{
    dspemu::EmuDevice* d = Device();
    ASSERT_NE(d, nullptr);
    // A device whose outputs are switched off and whose flash is closed.
    d->Objects().Define({10, 9, 0x18, 1, {}});
    d->Objects().Define({10, 15, 0x18, 1, {}});
    ASSERT_TRUE(emu.Start());
    ScanC scan(pool);
    DeviceInfo out;
    ASSERT_EQ(scan.Scan(d->Address(), d->Port(), out, 3500), 0);
    auto& rec = d->Record();
    ASSERT_TRUE(rec.WaitFor([](const auto& r) { return Writes(r, nullptr).size() >= 2; }, 5000));
    const auto entries = rec.Snapshot();
    std::vector<int> values;
    // The enables go back as the device holds them: being found switches nothing.
    EXPECT_EQ(Writes(entries, &values), (std::vector<std::pair<int, int>>{{10, 9}, {10, 15}}));
    EXPECT_EQ(values, (std::vector<int>{0, 0}));
    EXPECT_EQ(d->Objects().GetInts(10, 15), std::vector<std::int32_t>{0});
    // Every read (20 of them, (9,8) last) came in a frame before the writes;
    // the link's own keep-alive reads of class 0 are left aside.
    std::vector<dspemu::RecordedEntry> asked;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(asked), [](const auto& e) { return e.cls != 0; });
    auto firstWrite =
        std::find_if(asked.begin(), asked.end(), [](const auto& e) { return e.Command() == ASP_CMD_WRITE; });
    ASSERT_NE(firstWrite, asked.end());
    EXPECT_EQ(firstWrite - asked.begin(), 20);
    EXPECT_EQ(std::prev(firstWrite)->cls, 9);
    EXPECT_EQ(std::prev(firstWrite)->obj, 8);
    EXPECT_GT(firstWrite->frame, std::prev(firstWrite)->frame);
}

TEST_F(ScanCTest, APeerThatAnswersNothingGetsNoWrite)
{
    dspemu::EmuDevice* d = Device();
    ASSERT_NE(d, nullptr);
    dspemu::Faults f;
    f.silent = true;
    d->SetFaults(f);
    ASSERT_TRUE(emu.Start());
    {
        ScanC scan(pool, {10, 300});
        DeviceInfo out;
        EXPECT_EQ(scan.Scan(d->Address(), d->Port(), out, 3500), -2);
        ASSERT_TRUE(d->Record().WaitFor([](const auto& r) { return r.size() >= 18; }, TestWaitInt(5000)));
    }
    // The device reads all a link sent before it sees the link close.
    ASSERT_TRUE(d->WaitForConnections(0, TestWaitInt(5000))) << "the scan closed its link";
    EXPECT_TRUE(Writes(d->Record().Snapshot(), nullptr).empty());
}

TEST_F(ScanCTest, AListenerThatSendsGarbageGetsNoWrite)
{
    const int srv = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(srv, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(listen(srv, 1), 0);
    socklen_t len = sizeof sa;
    getsockname(srv, reinterpret_cast<sockaddr*>(&sa), &len);
    std::vector<std::uint8_t> received;
    std::thread peer([&] {
        const int c = accept(srv, nullptr, nullptr);
        if (c < 0)
            return;
        timeval tv{0, 100000};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        const auto end = Clock::now() + std::chrono::milliseconds(1500);
        std::uint8_t buf[4096];
        std::uint8_t junk[64];
        for (int i = 0; i < 64; ++i)
            junk[i] = std::uint8_t(i * 37 + 11);
        while (Clock::now() < end) {
            send(c, junk, sizeof junk, MSG_NOSIGNAL);
            const ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n == 0)
                break;
            if (n > 0)
                received.insert(received.end(), buf, buf + n);
        }
        close(c);
    });
    {
        ScanC scan(pool, {10, 500});
        DeviceInfo out;
        EXPECT_EQ(scan.Scan("127.0.0.1", ntohs(sa.sin_port), out, 3500), -2);
        peer.join();
    }
    close(srv);
    int reads = 0, writes = 0;
    ASPFrameParser parser;
    parser.Parse(received.data(), received.size(), [&](const std::uint8_t* frame, int n) {
        ASPFrameParser::ForEachEntry(frame, n, [&](const ASPPacket& e) {
            if (e.GetClass() != 0) // the link's keep-alive
                (e.GetCommand() == ASP_CMD_WRITE ? writes : reads)++;
        });
    });
    EXPECT_EQ(reads, 20);
    EXPECT_EQ(writes, 0);
}

TEST_F(ScanCTest, TheConnectTimeOutIsClampedAndARefusedAddressFailsAfterIt)
{
    const std::pair<int, int> clamp[] = {{0, 500},     {200, 500},     {500, 500},
                                         {3500, 3500}, {10000, 10000}, {60000, 10000}};
    for (auto [in, want] : clamp)
        EXPECT_EQ(ScanC::ClampTimeout(in), want) << in;

    dspemu::EmuDevice* d = Device();
    ASSERT_NE(d, nullptr);
    d->SetScenario({true, 0, {}});
    ASSERT_TRUE(emu.Start());
    ScanC scan(pool);
    DeviceInfo out;
    const auto start = Clock::now();
    EXPECT_EQ(scan.Scan(d->Address(), d->Port(), out, 0), -1);
    // A refusal is known at once: no reason to wait out the time-out.
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(took, 9000);
    EXPECT_EQ(d->AcceptedCount(), 0);
    // Listening again: the same port answers.
    d->SetScenario({});
    ScanC again(pool);
    EXPECT_EQ(again.Scan(d->Address(), d->Port(), out, 3500), 0);
}

TEST_F(ScanCTest, LateAnswersAreIgnoredAndDestructionWhileTheyArriveIsSafe)
{
    dspemu::EmuDevice* d = Device();
    ASSERT_NE(d, nullptr);
    dspemu::ConnectionScenario s;
    s.holdCls = 9, s.holdObj = 8, s.holdMs = 250;
    d->SetScenario(s);
    ASSERT_TRUE(emu.Start());
    {
        ScanC scan(pool, {10, 100});
        DeviceInfo out;
        EXPECT_EQ(scan.Scan(d->Address(), d->Port(), out, 3500), -2);
        LetTimePass(600);
        EXPECT_EQ(scan.Answers(), 0) << "answers after the end are not taken";
    }
    // Destroyed at different moments around the arrival of the held answers.
    for (int wait = 100; wait <= 300; wait += 25) {
        auto scan = std::make_unique<ScanC>(pool, ScanTiming{10, 100});
        DeviceInfo out;
        scan->Scan(d->Address(), d->Port(), out, 3500);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait - 100));
        scan.reset();
    }
    EXPECT_TRUE(d->WaitForConnections(0, TestWaitInt(5000))) << "every destroyed scan closed its link";
}
