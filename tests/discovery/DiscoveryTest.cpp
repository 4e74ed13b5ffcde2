// The discovery threads and the found-device table against emulated devices
// answering on loopback in both dialects, with the registry of a real device
// system behind them. The clock is scaled: a send period of 40 ms and an aging
// pass every 20 ms, so an entry lives 15 passes, about 300 ms.

#include "discovery/Discovery.h"
#include "../system/SystemFixture.h"
#include "DiscoveryTestKit.h"
#include "dspemu/DiscoveryResponder.h"
#include "dspemu/Emulator.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Records the devices whose notify signal object (60000, 255) changed, in order.
class NotifySpy : public CDispatchObject0, public CDispatchObject<int> {
public:
    NotifySpy() : CDispatchObject<int>(this) {}
    ~NotifySpy() override { StopDispatch(); }
    void OnDispatch(uint32_t devId, ObjectT<int>&, uint32_t) override { seen.push_back(static_cast<int>(devId)); }
    std::vector<int> seen;
};

std::vector<std::uint8_t> MacWords(std::uint8_t last)
{
    // (6,6): two int32 words holding the six MAC bytes 00:1a:2b:3c:4d:<last>.
    const std::uint32_t hi = 0x001a2b3cu, lo = (0x4du << 24) | (std::uint32_t(last) << 16);
    std::vector<std::uint8_t> b;
    for (std::uint32_t w : {hi, lo})
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
    return b;
}

long long MsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

class DiscoveryTest : public SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        port1 = FreeUdpPort();
        do
            port2 = FreeUdpPort();
        while (port2 == port1);
        Configure(disc, port1, port2);
        disc.WhenUdpRequest = [this](UdpRequest req) {
            std::lock_guard<std::mutex> g(seenLock);
            // What the table held when the datagram reached the callback.
            seenTexts.emplace_back(req.text, disc.GetPingCount());
        };
        spy.SetDispatcher(&sys.GetDispatcher());
    }
    void TearDown() override
    {
        disc.Stop();
        responder.Stop();
        spy.StopDispatch();
        SystemTest::TearDown();
    }

    void Configure(Discovery& d, int p1, int p2)
    {
        d.SetDeviceSystem(&sys);
        d.SetManufacturerId(7);
        d.SetPorts(p1, p2);
        d.SetBroadcastTarget("127.255.255.255");
        d.SetPeriods(40, 20);
    }

    // An emulated device answering discovery; macLast: give it the MAC
    // 00:1a:2b:3c:4d:<macLast> (0: its made-up one).
    dspemu::EmuDevice* AddEmu(const std::string& address, int dialect, const std::string& report, int state = 0,
                              int macLast = 0, int manufacturer = 7, const std::string& typeText = {})
    {
        dspemu::EmuDevice* dev = emu.AddDevice(address, 0);
        EXPECT_NE(dev, nullptr) << emu.Error();
        if (!dev)
            return nullptr;
        if (macLast)
            dev->Objects().Define({6, 6, 0x18, 2, MacWords(static_cast<std::uint8_t>(macLast))});
        dev->Objects().SetInts(1, 5, {manufacturer});
        if (!typeText.empty())
            dev->Objects().SetText(9, 7, typeText);
        dspemu::UdpDiscoveryConfig cfg;
        cfg.dialect = dialect;
        cfg.report = report;
        cfg.state = state;
        cfg.port = dialect == 1 ? port1 : port2;
        EXPECT_TRUE(responder.Add(*dev, cfg)) << responder.Error();
        return dev;
    }

    bool Find(const std::string& key, PingListEntry& out)
    {
        std::vector<PingListEntry> all;
        disc.GetPingList(all, false);
        for (const PingListEntry& e : all)
            if (e.key == key) {
                out = e;
                return true;
            }
        return false;
    }
    bool Has(dspemu::EmuDevice* dev)
    {
        PingListEntry e;
        return Find(responder.KeyOf(*dev), e);
    }
    // Whether the device's report has passed the table on to the listener.
    bool Heard(dspemu::EmuDevice* dev)
    {
        const std::string key = responder.KeyOf(*dev);
        for (const auto& [text, count] : Seen())
            if (text.find(key) != std::string::npos)
                return true;
        return false;
    }
    // Waits until two more of the discovery's periodic requests reached the
    // device. They leave through the client its commands leave through, one
    // send after another, and reach the device's one reader in that order, so
    // a command sent before this call has been read by then: the first may
    // already have been on its way, the second left a send period later.
    bool LaterRequestsRead(dspemu::EmuDevice* dev)
    {
        const int n = responder.RequestCount(*dev);
        return WaitFor([&] { return responder.RequestCount(*dev) >= n + 2; });
    }
    std::vector<std::pair<std::string, std::size_t>> Seen()
    {
        std::lock_guard<std::mutex> g(seenLock);
        return seenTexts;
    }

    // A real device of the system with the MAC 00:1a:2b:3c:4d:<last>.
    int AddRealWithMac(int last)
    {
        DeviceInfo info;
        info.Type = 112;
        info.Con.SetEthernet({127, 0, 0, last});
        info.Con.bytes = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, static_cast<uint8_t>(last)};
        EXPECT_EQ(sys.GUI_AddDevice(info, false), 0);
        spy.AddSubscription(static_cast<uint32_t>(info.DevId), ObjectKey::Make(60000, 255));
        return info.DevId;
    }

    InjectedAdapters adapters{{{Ip(127, 0, 0, 1), Ip(255, 0, 0, 0)}}};
    int port1 = 0, port2 = 0;
    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    NotifySpy spy;
    std::mutex seenLock;
    std::vector<std::pair<std::string, std::size_t>> seenTexts;
    Discovery disc;
};

TEST_F(DiscoveryTest, DevicesOfBothDialectsAppearAreRefreshedAndLeaveFifteenPassesAfterFallingSilent)
{
    dspemu::EmuDevice* hashDev = AddEmu("127.0.0.2", 1, "#DEVINFO");
    dspemu::EmuDevice* starDev = AddEmu("127.0.0.3", 2, "*DEVINFO", 5);
    // The main window reads a state number from this kind only for one type.
    dspemu::EmuDevice* follower = AddEmu("127.0.0.4", 1, "#DEVINF3", 120, 0, 0, "farsk-dsp");
    dspemu::EmuDevice* foreign = AddEmu("127.0.0.5", 1, "#DEVINF2", 0, 0, 9);
    ASSERT_TRUE(responder.Start());
    const auto t0 = std::chrono::steady_clock::now();
    disc.Start();
    ASSERT_TRUE(WaitFor([&] { return Has(hashDev) && Has(starDev) && Has(follower); }));
    EXPECT_LT(MsSince(t0), 3000);
    EXPECT_EQ(disc.GetPort1(), port1);
    EXPECT_EQ(disc.GetPort2(), port2);

    PingListEntry e;
    ASSERT_TRUE(Find(responder.KeyOf(*hashDev), e));
    EXPECT_EQ(e.ip, "127.0.0.2");
    EXPECT_EQ(e.port, port1);
    EXPECT_EQ(e.type, "EMU-DSP");
    EXPECT_EQ(e.role, 0);
    ASSERT_TRUE(Find(responder.KeyOf(*starDev), e));
    EXPECT_EQ(e.port, port2);
    EXPECT_EQ(e.role, 1);
    EXPECT_EQ(e.leaderId, 5);
    ASSERT_TRUE(Find(responder.KeyOf(*follower), e));
    EXPECT_EQ(e.type, "FARSK-DSP");
    EXPECT_EQ(e.role, 2);
    EXPECT_EQ(e.followerId, 120);
    EXPECT_TRUE(e.isFollower);
    EXPECT_GT(e.ttl, 0);
    EXPECT_LE(e.ttl, Discovery::ENTRY_TTL_MS);

    // Answering devices stay through twice the passes that end an unrefreshed
    // entry. The passes are counted from the falls of one entry's lifetime
    // between looks (a fall and a refresh between two looks only delay the
    // count), so a slow machine waits longer instead of seeing too few.
    const std::string hashKey = responder.KeyOf(*hashDev);
    int passes = 0, lastTtl = Discovery::ENTRY_TTL_MS;
    bool stayed = true;
    ASSERT_TRUE(WaitFor(
        [&] {
            stayed = stayed && Has(hashDev) && Has(starDev) && Has(follower);
            PingListEntry now;
            if (!stayed || !Find(hashKey, now))
                return true;
            if (now.ttl < lastTtl)
                passes += (lastTtl - now.ttl) / Discovery::AGING_STEP_MS;
            lastTtl = now.ttl;
            return passes >= 2 * Discovery::ENTRY_TTL_MS / Discovery::AGING_STEP_MS;
        },
        30000));
    EXPECT_TRUE(stayed) << "an answering device left after " << passes << " passes";
    // Another maker's device was asked and answered, but is not taken.
    EXPECT_GT(responder.RequestCount(*foreign), 0);
    EXPECT_FALSE(Has(foreign));
    EXPECT_EQ(disc.GetPingCount(), 3u);

    responder.SetSilent(*starDev, true);
    const auto silent = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return !Has(starDev); }));
    // 15 passes of at least 20 ms after its last answer (at most one send
    // period before it fell silent).
    EXPECT_GE(MsSince(silent), 200);
    EXPECT_TRUE(Has(hashDev) && Has(follower));
}

TEST_F(DiscoveryTest, OnlyNewLeavesOutRealDevicesAddressesAndEntryReadsAreBounded)
{
    dspemu::EmuDevice* a = AddEmu("127.0.0.2", 1, "#DEVINFO");
    dspemu::EmuDevice* b = AddEmu("127.0.0.3", 2, "*DEVINFO");
    AddReal(112, 2);
    DeviceInfo virt;
    virt.Type = 112;
    virt.Con.SetEthernet({127, 0, 0, 3});
    ASSERT_EQ(sys.GUI_AddDevice(virt, true), 0);
    responder.Start();
    disc.Start();
    ASSERT_TRUE(WaitFor([&] { return Has(a) && Has(b); }));

    std::vector<PingListEntry> list{PingListEntry{}, PingListEntry{}, PingListEntry{}};
    disc.GetPingList(list, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ip, "127.0.0.3");
    disc.GetPingList(list, false);
    EXPECT_EQ(list.size(), 2u);

    PingListEntry out;
    out.key = "unchanged";
    EXPECT_FALSE(disc.GetPingEntry(static_cast<unsigned>(disc.GetPingCount()), out));
    EXPECT_FALSE(disc.GetPingEntry(~0u, out));
    EXPECT_EQ(out.key, "unchanged");
    ASSERT_TRUE(disc.GetPingEntry(0, out));
    EXPECT_EQ(out.key, list[0].key);
}

TEST_F(DiscoveryTest, NotifyRequestsOfHalfASecondReachTheHandlersInOneDeliveryInArrivalOrder)
{
    dspemu::EmuDevice* e1 = AddEmu("127.0.0.2", 1, "#DEVINFO", 0, 0x41);
    dspemu::EmuDevice* e2 = AddEmu("127.0.0.3", 1, "#DEVINFO", 0, 0x42);
    dspemu::EmuDevice* e3 = AddEmu("127.0.0.4", 2, "*DEVINFO", 0, 0x43);
    const int a = AddRealWithMac(0x41), b = AddRealWithMac(0x42), c = AddRealWithMac(0x43);
    spy.RegisterAll();
    responder.Start();
    disc.Start();
    ASSERT_TRUE(WaitFor([&] { return Has(e1) && Has(e2) && Has(e3); }));
    for (dspemu::EmuDevice* d : {e3, e1, e2})
        ASSERT_TRUE(responder.SendNotifyMac(*d));
    auto notifies = [&] {
        int n = 0;
        for (const auto& s : Seen())
            n += s.first.rfind("#NOTIFY_MAC=", 0) == 0;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return notifies() == 3; }));
    // The parser has queued all three (the callback runs after it); the
    // queue arms its delivery on the GUI thread.
    pump.RunPending();
    pump.AdvanceTime(DeviceSystem::NOTIFY_DELAY_MS - 1);
    EXPECT_TRUE(spy.seen.empty());
    pump.AdvanceTime(1);
    // Arrival order is the order the parser took them in: the receiving
    // threads may take three datagrams sent back to back in another order
    // than they were sent.
    const std::pair<dspemu::EmuDevice*, int> ids[] = {{e1, a}, {e2, b}, {e3, c}};
    std::vector<int> arrived;
    for (const auto& seen : Seen())
        for (const auto& [dev, id] : ids)
            if (seen.first == "#NOTIFY_MAC=" + responder.KeyOf(*dev))
                arrived.push_back(id);
    ASSERT_EQ(arrived.size(), 3u);
    EXPECT_EQ(spy.seen, arrived);
}

TEST_F(DiscoveryTest, EveryDatagramReachesTheCallbackAfterTheParserAndOnlyWellFormedReportsAreKept)
{
    dspemu::EmuDevice* good = AddEmu("127.0.0.2", 1, "#DEVINFO");
    dspemu::EmuDevice* noisy = AddEmu("127.0.0.3", 1, "#DEVINFO");
    responder.SetSilent(*noisy, true);
    responder.Start();
    disc.Start();
    ASSERT_TRUE(WaitFor([&] { return Has(good); }));
    const std::vector<std::string> bad = {
        "*PING",
        "#DEBUG_hello",
        "#DEVINFO_DSP_0011223344G0",                          // not hex
        "#DEVINFO_DSP_0011223344A",                           // 11 digits
        "#DEVINFO_" + std::string(33, 'T') + "_0011223344A1", // type too long
        "#DEVINFO_DS\x7fP_0011223344A2",                      // not printable
        "#DEVINF2_DSP_0011223344A3_9",                        // another maker
        "#DEVINFO_DSP",                                       // too short
    };
    for (const std::string& text : bad)
        ASSERT_TRUE(responder.SendText(*noisy, text));
    ASSERT_TRUE(responder.SendText(*noisy, "#DEVINFO_" + std::string(256, 'X') + "_0011223344A4"));
    ASSERT_TRUE(responder.SendText(*noisy, "#DEVINFO_LAST_0011223344A5"));
    // The table takes the last report before its callback runs, so waiting on
    // the table alone would read the callback's record too early.
    const std::string last = "#DEVINFO_LAST_0011223344A5";
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& seen : Seen())
            if (seen.first == last)
                return true;
        return false;
    }));
    EXPECT_EQ(disc.GetPingCount(), 2u);

    std::vector<std::string> texts;
    for (const auto& [text, count] : Seen()) {
        if (text == last) {
            EXPECT_EQ(count, 2u) << "the table is filled before the callback runs";
        }
        if (text.rfind("#GET_DEVINFO", 0) != 0 && text.rfind("*GETDEVINFO", 0) != 0 &&
            text != responder.ReportOf(*good))
            texts.push_back(text);
    }
    std::vector<std::string> expected = bad;
    expected.push_back(last); // the oversize one never arrives
    EXPECT_EQ(texts, expected);
    PingListEntry e;
    EXPECT_TRUE(Find("0011223344A5", e));
    EXPECT_EQ(e.ip, "127.0.0.3");
}

TEST_F(DiscoveryTest, ABurstOfReportsLargerThanOneTurnReachesTheTableWhole)
{
    dspemu::EmuDevice* sender = AddEmu("127.0.0.4", 1, "#DEVINFO");
    responder.SetSilent(*sender, true);
    responder.Start();
    disc.Start();
    ASSERT_TRUE(WaitFor([&] { return disc.udpClient1.GetPort() != 0; }));
    // Sent back to back, so that many wait on the socket when the thread wakes.
    constexpr int kReports = 150;
    char key[16];
    for (int i = 0; i < kReports; ++i) {
        std::snprintf(key, sizeof key, "00AABBCC%04X", i);
        ASSERT_TRUE(responder.SendText(*sender, std::string("#DEVINFO_DSP_") + key));
    }
    EXPECT_TRUE(WaitFor([&] { return disc.GetPingCount() == std::size_t(kReports); }))
        << disc.GetPingCount() << " of " << kReports;
    PingListEntry e;
    EXPECT_TRUE(Find("00AABBCC0000", e));
    EXPECT_TRUE(Find("00AABBCC0095", e));
}

TEST_F(DiscoveryTest, ReportsFromOutsideTheLocalAdapterNetworksAreDropped)
{
    InjectedAdapters narrow({{Ip(127, 0, 0, 1), Ip(255, 255, 255, 0)}});
    dspemu::EmuDevice* inside = AddEmu("127.0.0.2", 1, "#DEVINFO");
    dspemu::EmuDevice* outside = AddEmu("127.0.1.5", 1, "#DEVINFO");
    responder.Start();
    disc.Start();
    ASSERT_TRUE(WaitFor([&] { return Has(inside); }));
    ASSERT_TRUE(WaitFor([&] { return responder.RequestCount(*outside) >= 3; }));
    // The table is written before the listener hears of a datagram: once the
    // outside device's report reached it, a wrongly taken report is in the table.
    ASSERT_TRUE(WaitFor([&] { return Heard(outside); }));
    EXPECT_FALSE(Has(outside));
}

TEST_F(DiscoveryTest, CommandsReachTheDeviceOnTheirPortInItsDialectAndOnlyOnceTargetsAreSet)
{
    dspemu::EmuDevice* hashDev = AddEmu("127.0.0.2", 1, "#DEVINFO");
    dspemu::EmuDevice* starDev = AddEmu("127.0.0.3", 2, "*DEVINFO");
    responder.Start();

    // Before the send thread set the targets, nothing is sent.
    disc.SendNotify(responder.KeyOf(*hashDev), port1);

    disc.Start();
    ASSERT_TRUE(WaitFor([&] { return Has(hashDev) && Has(starDev); }));
    // A request sent after the start was answered: anything sent before it
    // was read first.
    EXPECT_TRUE(responder.Commands(*hashDev).empty());
    PingListEntry h, s;
    Find(responder.KeyOf(*hashDev), h);
    Find(responder.KeyOf(*starDev), s);
    disc.SendNotify(h.key, h.port);
    disc.SendChangeIP({10, 0, 0, 5}, s.key, s.port);
    disc.SendNotify(s.key, 4); // a port of neither client
    ASSERT_TRUE(
        WaitFor([&] { return !responder.Commands(*starDev).empty() && !responder.Commands(*hashDev).empty(); }));
    ASSERT_TRUE(LaterRequestsRead(hashDev) && LaterRequestsRead(starDev));
    EXPECT_EQ(responder.Commands(*hashDev), std::vector<std::string>{"#NOTIFY=" + h.key});
    EXPECT_EQ(responder.Commands(*starDev), std::vector<std::string>{"*CHANGEIP=010.000.000.005:" + s.key});
}

TEST_F(DiscoveryTest, ACommandGoesOutInBothDialectsWhenBothClientsShareThePort)
{
    dspemu::EmuDevice* dev = AddEmu("127.0.0.2", 1, "#DEVINFO");
    responder.Start();
    Discovery shared;
    Configure(shared, port1, port1);
    shared.Start();
    ASSERT_TRUE(WaitFor([&] { return shared.udpClient1.GetPort() != 0 && shared.udpClient2.GetPort() != 0; }));
    const std::string key = responder.KeyOf(*dev);
    shared.SendNotify(key, port1);
    ASSERT_TRUE(WaitFor([&] { return responder.Commands(*dev).size() == 2; }));
    EXPECT_EQ(responder.Commands(*dev), (std::vector<std::string>{"#NOTIFY=" + key, "*NOTIFY=" + key}));
}

TEST_F(DiscoveryTest, ClearingTheRunFlagStopsBothThreadsPromptly)
{
    // As the main window sets it up, with the program's own periods.
    Discovery real;
    real.SetDeviceSystem(&sys);
    Configure(real, port1, port2);
    real.SetPeriods(3000, 1000);
    real.Start();
    EXPECT_EQ(real.GetUdpThreadCount(), 2);
    EXPECT_EQ(real.udpRun.load(), 1);
    ASSERT_TRUE(WaitFor([&] { return real.udpClient2.GetPort() != 0; }));
    // An owner that clears the flag alone, then waits for the count.
    const auto t0 = std::chrono::steady_clock::now();
    real.udpRun = 0;
    ASSERT_TRUE(WaitFor([&] { return real.udpThreadCount.load() == 0; }));
    EXPECT_LT(MsSince(t0), 1000);
    real.Stop();
    EXPECT_EQ(real.udpThreadCount.load(), 0);

    // As the main window does: the request wakes both threads from their waits.
    Discovery again;
    again.SetDeviceSystem(&sys);
    Configure(again, port1, port2);
    again.SetPeriods(3000, 1000);
    again.Start();
    ASSERT_TRUE(WaitFor([&] { return again.udpClient2.GetPort() != 0; }));
    const auto t1 = std::chrono::steady_clock::now();
    again.RequestStop();
    EXPECT_EQ(again.udpRun.load(), 0);
    ASSERT_TRUE(WaitFor([&] { return again.udpThreadCount.load() == 0; }));
    EXPECT_LT(MsSince(t1), 1000);
    again.Stop();
}

TEST(FoundDeviceTable, ARefreshKeepsPortAndRoleAgingRemovesAfterFifteenPassesAndTheTableIsCapped)
{
    Discovery d;
    PingListEntry first;
    first.key = "0011223344AA";
    first.ip = "127.0.0.2";
    first.type = "A";
    first.port = 3000;
    d.UpdatePingList(first);
    PingListEntry later = first;
    later.ip = "127.0.0.9";
    later.type = "B";
    later.port = 3001;
    SetModuleFields(later, 3);
    for (int i = 0; i < 5; ++i)
        d.AgePingList();
    d.UpdatePingList(later);
    PingListEntry e;
    ASSERT_TRUE(d.GetPingEntry(0, e));
    EXPECT_EQ(e.ip, "127.0.0.9");
    EXPECT_EQ(e.type, "B");
    EXPECT_EQ(e.port, 3000);
    EXPECT_EQ(e.role, 0);
    EXPECT_EQ(e.ttl, Discovery::ENTRY_TTL_MS);
    for (int i = 0; i < 14; ++i)
        d.AgePingList();
    EXPECT_EQ(d.GetPingCount(), 1u);
    d.AgePingList();
    EXPECT_EQ(d.GetPingCount(), 0u);

    PingListEntry empty;
    d.UpdatePingList(empty);
    EXPECT_EQ(d.GetPingCount(), 0u);
    for (std::size_t i = 0; i < Discovery::MAX_PING_ENTRIES + 10; ++i) {
        PingListEntry x;
        char key[16];
        std::snprintf(key, sizeof key, "%012zX", i);
        x.key = key;
        d.UpdatePingList(x);
    }
    EXPECT_EQ(d.GetPingCount(), Discovery::MAX_PING_ENTRIES);
}
