// The network view's UDP class: its parser on the discovery's receive thread,
// fed by emulated devices in both dialects over loopback, the devices' own
// notify requests while the view is shown, and the address-change command on
// its two clients.

#include "discovery/UDPThreadClass.h"
#include "DiscoveryTestKit.h"
#include "dspemu/DiscoveryResponder.h"
#include "dspemu/Emulator.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <map>

namespace {

UdpRequest From(const std::string& ip, int port, const std::string& text)
{
    UdpRequest r;
    r.from.sin_family = AF_INET;
    r.from.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, ip.c_str(), &r.from.sin_addr);
    r.fromLen = sizeof r.from;
    r.text = text;
    return r;
}

} // namespace

class UDPThreadClassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        disc.SetManufacturerId(7);
        disc.SetBroadcastTarget("127.255.255.255");
        disc.SetPeriods(40, 20);
        disc.RefreshAdapterNetworks();
        view.WhenPing = [this](PingListEntry e) {
            std::lock_guard<std::mutex> g(lock);
            pings[e.key] = e;
        };
        view.WhenNotifyMac = [this](std::string mac) {
            std::lock_guard<std::mutex> g(lock);
            notified.push_back(mac);
        };
    }
    void TearDown() override
    {
        disc.Stop();
        responder.Stop();
    }
    bool Pinged(const std::string& key, PingListEntry* out = nullptr)
    {
        std::lock_guard<std::mutex> g(lock);
        auto it = pings.find(key);
        if (it == pings.end())
            return false;
        if (out)
            *out = it->second;
        return true;
    }
    std::vector<std::string> Notified()
    {
        std::lock_guard<std::mutex> g(lock);
        return notified;
    }
    dspemu::EmuDevice* AddEmu(const std::string& address, int dialect, const std::string& report, int port,
                              int state = 0, int manufacturer = 7)
    {
        dspemu::EmuDevice* dev = emu.AddDevice(address, 0);
        EXPECT_NE(dev, nullptr) << emu.Error();
        if (!dev)
            return nullptr;
        dev->Objects().SetInts(1, 5, {manufacturer});
        dspemu::UdpDiscoveryConfig cfg;
        cfg.dialect = dialect;
        cfg.report = report;
        cfg.state = state;
        cfg.port = port;
        EXPECT_TRUE(responder.Add(*dev, cfg)) << responder.Error();
        return dev;
    }

    InjectedAdapters adapters{{{Ip(127, 0, 0, 1), Ip(255, 0, 0, 0)}}};
    Discovery disc;
    UDPThreadClass view{disc};
    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    std::mutex lock;
    std::map<std::string, PingListEntry> pings;
    std::vector<std::string> notified;
};

TEST_F(UDPThreadClassTest, ReportsOfBothDialectsReachTheViewWithItsTtlAndItsReadingOfTheStateNumber)
{
    const int port1 = FreeUdpPort();
    int port2 = FreeUdpPort();
    while (port2 == port1)
        port2 = FreeUdpPort();
    disc.SetPorts(port1, port2);
    EXPECT_EQ(view.SetPorts(port1, port2), 0);
    EXPECT_TRUE(view.running.load());
    dspemu::EmuDevice* hashDev = AddEmu("127.0.0.2", 1, "#DEVINFO", port1);
    dspemu::EmuDevice* leader = AddEmu("127.0.0.3", 2, "*DEVINFO", port2, 5);
    // The view reads field 3 as the state whatever the type (the main window
    // only for one type).
    dspemu::EmuDevice* follower = AddEmu("127.0.0.4", 1, "#DEVINF2", port1, 120);
    dspemu::EmuDevice* foreign = AddEmu("127.0.0.5", 1, "#DEVINF2", port1, 0, 9);
    ASSERT_TRUE(responder.Start());
    disc.Start();
    ASSERT_TRUE(WaitFor([&] {
        return Pinged(responder.KeyOf(*hashDev)) && Pinged(responder.KeyOf(*leader)) &&
               Pinged(responder.KeyOf(*follower));
    }));
    PingListEntry e;
    ASSERT_TRUE(Pinged(responder.KeyOf(*hashDev), &e));
    EXPECT_EQ(e.ttl, 10000);
    EXPECT_EQ(e.ip, "127.0.0.2");
    EXPECT_EQ(e.port, port1);
    EXPECT_EQ(e.role, 0);
    ASSERT_TRUE(Pinged(responder.KeyOf(*leader), &e));
    EXPECT_EQ(e.role, 1);
    EXPECT_EQ(e.port, port2);
    ASSERT_TRUE(Pinged(responder.KeyOf(*follower), &e));
    EXPECT_EQ(e.type, "EMU-DSP");
    EXPECT_EQ(e.role, 2);
    EXPECT_EQ(e.followerId, 120);
    EXPECT_EQ(e.ttl, 10000);
    EXPECT_GT(responder.RequestCount(*foreign), 0);
    EXPECT_FALSE(Pinged(responder.KeyOf(*foreign)));

    // A device's own notify request reaches the view only while it is shown.
    ASSERT_TRUE(responder.SendNotifyMac(*hashDev));
    // A report the device sends after it is parsed after it, on the one
    // receive thread: once the view lists it, the request has been seen.
    std::string marker = responder.KeyOf(*hashDev);
    marker.back() = marker.back() == '0' ? '1' : '0';
    ASSERT_TRUE(responder.SendText(*hashDev, "#DEVINFO_EMU-DSP_" + marker));
    ASSERT_TRUE(WaitFor([&] { return Pinged(marker); }));
    EXPECT_TRUE(Notified().empty());
    view.notifyEnabled = true;
    ASSERT_TRUE(responder.SendNotifyMac(*hashDev));
    ASSERT_TRUE(WaitFor([&] { return !Notified().empty(); }));
    EXPECT_EQ(Notified().front(), responder.KeyOf(*hashDev));
}

TEST_F(UDPThreadClassTest, TheParserDropsWhatItDoesNotAccept)
{
    view.notifyEnabled = true;
    const struct {
        UdpRequest req;
        bool pinged;
    } cases[] = {
        {From("127.0.0.2", 3007, "#DEVINFO_EMU-DSP_001A2B3C4D01"), true},
        {From("127.0.0.2", 3007, "#DEVINF2_EMU-DSP_001A2B3C4D02_120_0"), true},
        {From("127.0.0.2", 3007, "#DEVINF3;X;001A2B3C4D03;7"), true},
        {From("127.0.0.2", 3007, "#DEVINF2_EMU-DSP_001A2B3C4D04_120_9"), false},
        {From("127.0.0.2", 3007, "#DEVINFO_EMU-DSP_001A2B3C4D0"), false},
        {From("127.0.0.2", 3007,
              "#DEVINFO_EMU\x01"
              "DSP_001A2B3C4D06"),
         false},
        {From("127.0.0.2", 3007, "#DEVINFO_" + std::string(40, 'T') + "_001A2B3C4D07"), false},
        // From outside every adapter network: listed, the view marks it "Invalid".
        {From("10.1.2.3", 3007, "#DEVINFO_EMU-DSP_001A2B3C4D08"), true},
        {From("127.0.0.2", 3007, "#DEBUG_001A2B3C4D09"), false},
        {From("127.0.0.2", 3007, "*PING"), false},
    };
    for (const auto& c : cases)
        view.ParseRequest(c.req);
    for (int i = 1; i <= 9; ++i) {
        const std::string key = "001A2B3C4D0" + std::to_string(i);
        EXPECT_EQ(Pinged(key), cases[i - 1].pinged) << key;
    }
    view.ParseRequest(From("127.0.0.2", 3007, "#NOTIFY_MAC=001A2B3C4D01"));
    view.ParseRequest(From("127.0.0.2", 3007, "#NOTIFY_MAC"));
    view.ParseRequest(From("127.0.0.2", 3007, "#NOTIFY_MAC=<b>x</b>"));
    view.ParseRequest(From("10.0.0.1", 3007, "#NOTIFY_MAC=001A2B3C4D02"));
    EXPECT_EQ(Notified(), (std::vector<std::string>{"001A2B3C4D01"}));
}

TEST_F(UDPThreadClassTest, BeforeSetPortsAChangeGoesOutOnBothClientsOnceInEachDialect)
{
    // The default discovery port of both clients; the emulated device answers there.
    dspemu::EmuDevice* dev = AddEmu("127.0.0.2", 1, "#DEVINFO", UDPThreadClass::DEFAULT_PORT);
    ASSERT_TRUE(responder.Start());
    const std::string key = responder.KeyOf(*dev);
    EXPECT_EQ(view.client1.GetPort(), 3001);
    EXPECT_EQ(view.client2.GetPort(), 3001);
    view.ChangeIP({127, 0, 0, 9}, key, 3001);
    ASSERT_TRUE(WaitFor([&] { return responder.Commands(*dev).size() >= 2; }));
    std::vector<std::string> got = responder.Commands(*dev);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"#CHANGEIP=127.000.000.009:" + key, "*CHANGEIP=127.000.000.009:" + key}));

    // With the ports set, only the client of the device's port sends; a port
    // of neither client sends nothing, nor does a malformed address.
    const int p1 = FreeUdpPort();
    view.SetPorts(p1, UDPThreadClass::DEFAULT_PORT);
    view.ChangeIP({127, 0, 0, 10}, key, 3001);
    view.ChangeIP({127, 0, 0, 11}, key, 4999);
    view.ChangeIP({127, 0, 0}, key, 3001);
    // A last change through the device's client is read after anything the
    // three above sent: once it arrived, nothing else will.
    view.ChangeIP({127, 0, 0, 12}, key, 3001);
    ASSERT_TRUE(WaitFor([&] { return responder.Commands(*dev).size() >= 4; }));
    got = responder.Commands(*dev);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2], "*CHANGEIP=127.000.000.010:" + key);
    EXPECT_EQ(got[3], "*CHANGEIP=127.000.000.012:" + key);
}

TEST_F(UDPThreadClassTest, TheParserIsHookedOnConstructionAndUnhookedWhenTheClassGoes)
{
    Discovery other;
    other.SetManufacturerId(7);
    other.RefreshAdapterNetworks();
    int seen = 0;
    {
        UDPThreadClass v(other);
        v.WhenPing = [&](PingListEntry) { ++seen; };
        ASSERT_TRUE(other.WhenUdpRequest);
        other.WhenUdpRequest(From("127.0.0.2", 3007, "#DEVINFO_EMU-DSP_001A2B3C4D01"));
        EXPECT_EQ(seen, 1);
    }
    EXPECT_FALSE(other.WhenUdpRequest);
}

TEST(NetworkViewInstallation, TheSampleInstallationsMakerMacPrefixIsTheEmulatorsOwn)
{
    const std::string prefix = SecretSettings::LoadFrom(std::string(VELTANO_DATA_DIR) + "/veltano.ini").MakerMacPrefix();
    ASSERT_EQ(prefix.size(), 6u);
    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    for (const char* address : {"127.0.0.2", "127.0.1.5"}) {
        dspemu::EmuDevice* dev = emu.AddDevice(address, 0);
        ASSERT_NE(dev, nullptr);
        ASSERT_TRUE(responder.Add(*dev, {}));
        EXPECT_EQ(responder.KeyOf(*dev).substr(0, 6), prefix) << address;
    }
}
