// The network view's sweep with injected ping answers: the addresses of at
// most two prefixes, a bounded number of pings at once and never on the
// caller's thread, the results and the ageing handed on, and the job's
// start, early close and destruction within their budgets (pauses scaled).

#include "discovery/NetworkSweep.h"
#include "DiscoveryTestKit.h"
#include "NetworkViewTestKit.h"
#include "TestWait.h"
#include "discovery/IcmpHelper.h"

#include <gtest/gtest.h>

#include <set>

#include <filesystem>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

SweepTiming Fast()
{
    SweepTiming t;
    t.passPauseMs = 2;
    t.prefixPauseMs = 2;
    t.pollMs = 1;
    // The budget counts polls of 50 ms each; at 1 ms a poll the default
    // would give a pass only 0.2 s to end, too little on a loaded machine.
    // The wait ends as soon as the job does.
    t.earlyCloseBudgetMs = 250000;
    return t;
}

struct SweepOutput {
    std::mutex lock;
    std::vector<std::vector<NetworkDeviceRow>> written;
    std::atomic<int> aged{0};
    std::vector<std::string> prefixes;
    std::function<void(std::vector<NetworkDeviceRow>)> Write()
    {
        return [this](std::vector<NetworkDeviceRow> rows) {
            std::lock_guard<std::mutex> g(lock);
            written.push_back(std::move(rows));
        };
    }
    std::function<void()> Age()
    {
        return [this] { ++aged; };
    }
    std::function<std::vector<std::string>()> Prefixes()
    {
        return [this] {
            std::lock_guard<std::mutex> g(lock);
            return prefixes;
        };
    }
};

} // namespace

TEST(NetworkSweep, APassPingsEveryHostOfAtMostTwoPrefixesBoundedAndOffTheCallersThread)
{
    FakeHosts hosts;
    hosts.pingMs = 2;
    hosts.hosts["127.0.1.7"] = {4, "AABBCCDDEE01", "seven"};
    hosts.hosts["127.0.2.254"] = {9, "AABBCCDDEE02", "---"};
    hosts.hosts["127.0.3.1"] = {1, "AABBCCDDEE03", "never"};
    SweepOutput out;
    out.prefixes = {"127.0.1.", "127.0.2.", "127.0.3."};
    NetworkSweep sweep(hosts.Factory(), out.Prefixes(), out.Write(), out.Age(), Fast(), 8);
    sweep.RunThread = true;
    sweep.SweepThread();
    sweep.RunThread = false;

    const std::vector<std::string> pinged = sweep.PingedAddresses();
    std::set<std::string> expected;
    for (const char* p : {"127.0.1.", "127.0.2."})
        for (int h = 1; h <= 254; ++h)
            expected.insert(p + std::to_string(h));
    EXPECT_EQ(pinged.size(), 508u);
    EXPECT_EQ(std::set<std::string>(pinged.begin(), pinged.end()), expected);
    EXPECT_LE(sweep.MaxInFlight(), 8);
    EXPECT_GT(sweep.MaxInFlight(), 1);
    for (std::thread::id id : sweep.PingThreads()) {
        EXPECT_NE(id, std::this_thread::get_id());
    }

    ASSERT_EQ(out.written.size(), 1u);
    std::vector<NetworkDeviceRow> rows = out.written[0];
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.ip < b.ip; });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ip, "127.0.1.7");
    EXPECT_EQ(rows[0].type, "seven");
    EXPECT_EQ(rows[0].maker, "Non-Corvanta");
    EXPECT_EQ(rows[0].mac, "AABBCCDDEE01");
    EXPECT_EQ(rows[0].time, 4);
    EXPECT_EQ(rows[0].port, 0);
    EXPECT_EQ(rows[1].type, "---");
    EXPECT_EQ(out.aged.load(), 1);
}

TEST(NetworkSweep, PassesPingOnTheSameThreadsAndTheJobsEndTakesThemAlong)
{
    // The system's own thread numbers: unlike a thread's handle, a number is
    // not handed to a new thread as soon as the old one has gone.
    FakeHosts hosts;
    std::mutex lock;
    std::set<pid_t> threads;
    PingerFactory inner = hosts.Factory();
    PingerFactory counting = [&] {
        std::lock_guard<std::mutex> g(lock);
        threads.insert(static_cast<pid_t>(syscall(SYS_gettid)));
        return inner();
    };
    SweepOutput out;
    out.prefixes = {"127.0.1.", "127.0.2."};
    auto sweep = std::make_unique<NetworkSweep>(counting, out.Prefixes(), out.Write(), out.Age(), Fast(), 4);
    sweep->RunThread = true;
    for (int pass = 0; pass < 3; ++pass)
        sweep->SweepThread();
    sweep->RunThread = false;
    EXPECT_EQ(hosts.pings.load(), 3 * 508);
    EXPECT_LE(threads.size(), 4u);
    EXPECT_EQ(threads.count(static_cast<pid_t>(syscall(SYS_gettid))), 0u);
    ASSERT_EQ(out.written.size(), 3u);

    // The job's passes likewise; when it ends no ping thread is left.
    threads.clear();
    sweep->Start();
    ASSERT_TRUE(WaitUntil([&] { return out.aged.load() >= 6; }));
    sweep->EarlyClose(false);
    EXPECT_TRUE(sweep->ThreadDone.load());
    EXPECT_LE(threads.size(), 4u);
    for (pid_t t : threads)
        EXPECT_FALSE(std::filesystem::exists("/proc/self/task/" + std::to_string(t))) << "ping thread " << t << " still runs";
    sweep.reset();
}

TEST(NetworkSweep, AHostThatAnswersWithoutAMacIsNotLookedUpByName)
{
    // Loopback answers every echo and knows no MAC: a sweep of it asks no
    // name server about 254 addresses.
    FakeHosts hosts;
    hosts.hosts["127.0.1.7"] = {4, "AABBCCDDEE01", "seven"};
    hosts.hosts["127.0.1.8"] = {4, "", "eight"};
    SweepOutput out;
    out.prefixes = {"127.0.1."};
    NetworkSweep sweep(hosts.Factory(), out.Prefixes(), out.Write(), out.Age(), Fast(), 4);
    sweep.RunThread = true;
    sweep.SweepThread();
    sweep.RunThread = false;
    EXPECT_EQ(hosts.nameLookups.load(), 1);
    ASSERT_EQ(out.written.size(), 1u);
    for (const NetworkDeviceRow& r : out.written[0])
        EXPECT_EQ(r.type, r.mac.empty() ? "---" : "seven") << r.ip;
}

TEST(NetworkSweep, WithoutPrefixesNothingIsPingedYetRowsAge)
{
    FakeHosts hosts;
    SweepOutput out;
    NetworkSweep sweep(hosts.Factory(), out.Prefixes(), out.Write(), out.Age(), Fast());
    sweep.RunThread = true;
    sweep.SweepThread();
    sweep.RunThread = false;
    EXPECT_EQ(hosts.pings.load(), 0);
    EXPECT_TRUE(out.written.empty());
    EXPECT_EQ(out.aged.load(), 1);
}

TEST(NetworkSweep, TheJobRunsPassesUntilEarlyCloseWhichWaitsForItsEnd)
{
    CapturedLines log;
    FakeHosts hosts;
    hosts.hosts["127.0.0.9"] = {1, "AABBCCDDEE09"};
    SweepOutput out;
    out.prefixes = {"127.0.0."};
    {
        NetworkSweep sweep(hosts.Factory(), out.Prefixes(), out.Write(), out.Age(), Fast());
        sweep.Start();
        ASSERT_TRUE(WaitUntil([&] { return out.aged.load() >= 3; }));
        EXPECT_FALSE(sweep.ThreadDone.load());
        sweep.EarlyClose(false);
        EXPECT_TRUE(sweep.ThreadDone.load());
        EXPECT_FALSE(sweep.RunThread.load());
        const int passes = out.aged.load();
        LetTimePass(30);
        EXPECT_EQ(out.aged.load(), passes);
    }
    EXPECT_EQ(log.Count("UDPDeviceListC::EarlyClose 1 ThreadDone=1"), 1);
    EXPECT_EQ(log.Count("UDPDeviceListC::~UDPDeviceList: SUCESSFULLY CLOSED"), 1);
    EXPECT_EQ(log.Count("ERROR"), 0);
    // Every lifecycle line starts with the seconds since system start.
    for (const std::string& l : log.Lines()) {
        if (l.find("UDPDeviceListC::") != std::string::npos) {
            EXPECT_EQ(l.front(), '[') << l;
        }
    }
}

TEST(NetworkSweep, ClearingRunThreadStopsAPassBetweenPings)
{
    FakeHosts hosts;
    hosts.pingMs = 5;
    SweepOutput out;
    out.prefixes = {"127.0.1.", "127.0.2."};
    NetworkSweep sweep(hosts.Factory(), out.Prefixes(), out.Write(), out.Age(), Fast(), 2);
    sweep.Start();
    ASSERT_TRUE(WaitUntil([&] { return hosts.pings.load() >= 4; }));
    sweep.EarlyClose(false);
    EXPECT_TRUE(sweep.ThreadDone.load());
    EXPECT_LT(hosts.pings.load(), 100);
}

TEST(NetworkSweep, ClosingWithoutWaitingReturnsAtOnceAndTheDestructorStillWaitsForTheJob)
{
    CapturedLines log;
    FakeHosts hosts;
    hosts.pingMs = 20;
    SweepOutput out;
    out.prefixes = {"127.0.1."};
    auto sweep = std::make_unique<NetworkSweep>(hosts.Factory(), out.Prefixes(), out.Write(), out.Age(), Fast(), 4);
    sweep->Start();
    ASSERT_TRUE(WaitUntil([&] { return hosts.pings.load() >= 1; }));
    sweep->EarlyClose(true);
    EXPECT_EQ(log.Count("EarlyClose 1 ThreadDone=0"), 1);
    sweep.reset();
    EXPECT_EQ(log.Count("SUCESSFULLY CLOSED"), 1);
}

TEST(NetworkSweep, AViewThatNeverStartedItsJobWaitsItsBudgetAndLogsTheError)
{
    CapturedLines log;
    FakeHosts hosts;
    SweepOutput out;
    SweepTiming t = Fast();
    t.destructorBudgetMs = 500; // 11 polls of 1 ms
    const auto start = std::chrono::steady_clock::now();
    {
        NetworkSweep sweep(hosts.Factory(), out.Prefixes(), out.Write(), out.Age(), t);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(log.Count("UDPDeviceListC::~UDPDeviceList: ERROR RunThread=0 ThreadDone=0"), 1);
}

TEST(NetworkSweep, ADestructorWithoutEarlyCloseStopsTheJobInsteadOfHanging)
{
    CapturedLines log;
    FakeHosts hosts;
    SweepOutput out;
    SweepTiming t = Fast();
    t.destructorBudgetMs = 250000; // 5 s of 1 ms polls, cut short by the job's end
    {
        NetworkSweep sweep(hosts.Factory(), out.Prefixes(), out.Write(), out.Age(), t);
        sweep.Start();
        ASSERT_TRUE(WaitUntil([&] { return out.aged.load() >= 1; }));
    }
    EXPECT_EQ(log.Count("ERROR RunThread=1 ThreadDone=1"), 1);
}

TEST(NetworkSweep, APassWhoseEveryPingTheGuardRefusesStopsThePingsAndSaysSoOnce)
{
    CapturedLines log;
    SweepOutput out;
    // Networks of an adapter outside loopback: the guard of the test run
    // refuses each ping before anything is sent.
    out.prefixes = {"192.0.2.", "198.51.100."};
    NetworkSweep sweep([] { return std::make_unique<IcmpHelper>(); }, out.Prefixes(), out.Write(), out.Age(), Fast(),
                       16);
    sweep.RunThread = true;
    sweep.SweepThread();
    EXPECT_EQ(sweep.PingedAddresses().size(), 508u);
    EXPECT_EQ(log.Count("NetworkGuard: ping to"), 508);
    EXPECT_EQ(sweep.RefusedPrefixes(), out.prefixes);
    const char* said = "the network guard refused every address of 192.0.2.* 198.51.100.*: the sweep pings no more";
    EXPECT_EQ(log.Count(said), 1);

    for (int pass = 0; pass < 3; ++pass)
        sweep.SweepThread();
    EXPECT_TRUE(sweep.PingedAddresses().empty());
    EXPECT_EQ(log.Count("NetworkGuard: ping to"), 508) << "no ping tried again";
    EXPECT_EQ(log.Count(said), 1) << "said once";
    EXPECT_EQ(out.aged.load(), 4) << "the rows still age every pass";

    // Other adapters: their network is pinged again.
    {
        std::lock_guard<std::mutex> g(out.lock);
        out.prefixes = {"127.0.5."};
    }
    sweep.SweepThread();
    EXPECT_EQ(sweep.PingedAddresses().size(), 254u);
    EXPECT_EQ(log.Count("NetworkGuard: ping to"), 508);
    sweep.RunThread = false;
}

TEST(NetworkSweep, APassWithAnswersOrSilenceBesideRefusalsGoesOn)
{
    FakeHosts hosts;
    SweepOutput out;
    out.prefixes = {"127.0.1."};
    NetworkSweep sweep(hosts.Factory(), out.Prefixes(), out.Write(), out.Age(), Fast(), 8);
    sweep.RunThread = true;
    for (int pass = 0; pass < 2; ++pass)
        sweep.SweepThread();
    sweep.RunThread = false;
    EXPECT_EQ(hosts.pings.load(), 2 * 254) << "hosts that do not answer are asked again next pass";
    EXPECT_TRUE(sweep.RefusedPrefixes().empty());
}

TEST(NetworkSweep, ClosingCutsPingsThatWouldNeverAnswerAndThePassEnds)
{
    // Every host takes an hour to answer: only the stop can end the pass.
    FakeHosts hosts;
    hosts.pingMs = 3600 * 1000;
    SweepOutput out;
    out.prefixes = {"127.0.1.", "127.0.2."};
    NetworkSweep sweep(hosts.Factory(), out.Prefixes(), out.Write(), out.Age(), SweepTiming{}, 8);
    sweep.Start();
    ASSERT_TRUE(WaitUntil([&] { return hosts.pings.load() >= 8; }));
    sweep.EarlyClose(false);
    EXPECT_TRUE(sweep.ThreadDone.load());
    // The pings in flight were stopped, not answered: nothing is listed, and
    // no further address was tried after the stop.
    EXPECT_EQ(hosts.pings.load(), 8);
    std::lock_guard<std::mutex> g(out.lock);
    for (const auto& rows : out.written)
        EXPECT_TRUE(rows.empty());
}
