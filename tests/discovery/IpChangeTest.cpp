// The address-change rules without widgets: the strict address check, the
// access setting, the free-address search, the range choice, the group report,
// and the sending job with its single pause and its confirmation by discovery.
// End to end against emulated devices over loopback: the emulator moves to the
// new address only for its own key, its own dialect and a loopback target.

#include "discovery/IpChange.h"
#include "DiscoveryTestKit.h"
#include "NetworkViewTestKit.h"
#include "discovery/UDPThreadClass.h"
#include "dspemu/DiscoveryResponder.h"
#include "dspemu/Emulator.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace ipchange;

namespace {

NetworkDeviceRow Row(const std::string& ip, const std::string& mac, int role = 0, const std::string& maker = "Corvanta")
{
    NetworkDeviceRow r;
    r.ip = ip;
    r.mac = mac;
    r.maker = maker;
    r.type = "EMU-DSP";
    r.port = 3001;
    r.role = role;
    return r;
}

AdapterListRow Adapter(const std::string& address, const std::string& mask, const std::string& type, bool selected)
{
    AdapterListRow a;
    a.address = address;
    a.mask = mask;
    a.type = type;
    a.scanRange = RangePrefix(address) + "1 : 255";
    a.selected = selected;
    return a;
}

bool TcpConnects(const std::string& address, int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(std::uint16_t(port));
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    return ok;
}

} // namespace

TEST(IpChangeRulesTest, NewAddressesAreCheckedStrictly)
{
    const Networks nets{{Ip(192, 168, 1, 20), Ip(255, 255, 255, 0)}, {Ip(172, 16, 5, 10), Ip(255, 255, 0, 0)}};
    struct Case {
        const char* text;
        bool loopbackScope;
        bool ok;
    } cases[] = {
        {"10.0.0.5", false, true},
        {"192.168.1.7", false, true},
        {"1..2.3.4", false, false},
        {"192.168.1.7a", false, false},
        {"1.2.3", false, false},
        {"1.2.3.4.5", false, false},
        {"256.1.1.1", false, false},
        {"-1.2.3.4", false, false},
        {"+1.2.3.4", false, false},
        {" 1.2.3.4", false, false},
        {"192.168.1.x", false, false},
        {"0010.0.0.5", false, false},
        {"", false, false},
        {"0.0.0.0", false, false},
        {"255.255.255.255", false, false},
        {"224.0.0.1", false, false},
        {"239.255.255.250", false, false},
        {"240.0.0.1", false, false},
        {"192.168.1.0", false, false},   // the adapter network's own address
        {"192.168.1.255", false, false}, // and its broadcast address
        {"172.16.0.0", false, false},
        {"172.16.255.255", false, false},
        {"172.16.1.0", false, true}, // a host inside the /16
        {"127.0.0.10", false, false},
        {"127.0.0.10", true, true},
        {"127.0.0.0", true, false},
        {"127.255.255.255", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAcceptableNewIP(c.text, nets, c.loopbackScope), c.ok) << c.text << " scope " << c.loopbackScope;
}

TEST(IpChangeRulesTest, TheManufacturerIdThatNeedsTheManufacturerLevelIsASetting)
{
    {
        InjectedSettings s("LoopbackOnly=1");
        EXPECT_FALSE(MayChangeIp(29, false));
        EXPECT_TRUE(MayChangeIp(29, true));
        EXPECT_TRUE(MayChangeIp(7, false));
    }
    InjectedSettings s("LoopbackOnly=1\nIpChangeManufacturerId=7");
    EXPECT_TRUE(MayChangeIp(29, false));
    EXPECT_FALSE(MayChangeIp(7, false));
    EXPECT_TRUE(MayChangeIp(7, true));
}

TEST(IpChangeRulesTest, FindFreeIPHandsOutTheLowestFreeHostNumbersOnce)
{
    struct Case {
        const char* name;
        std::vector<std::string> others; // addresses of rows not being changed
        std::vector<std::string> moved;  // addresses of the rows being changed
        int first;
        std::vector<std::string> expected;
    } cases[] = {
        {"two invalid after .1 and .2",
         {"192.168.1.1", "192.168.1.2"},
         {"10.0.0.7", "10.0.0.8"},
         1,
         {"192.168.1.3", "192.168.1.4"}},
        {"a shared address is not kept", {}, {"192.168.1.1", "192.168.1.1"}, 1, {"192.168.1.2", "192.168.1.3"}},
        {"a device's own address is given again", {}, {"192.168.1.1"}, 1, {"192.168.1.1"}},
        {"start 200 with .200 and .201 taken",
         {"192.168.1.200", "192.168.1.201"},
         {"10.0.0.1", "10.0.0.2"},
         200,
         {"192.168.1.202", "192.168.1.203"}},
        {"beyond 254",
         {"192.168.1.253"},
         {"10.0.0.1", "10.0.0.2", "10.0.0.3"},
         252,
         {"192.168.1.252", "192.168.1.254", NO_VALID_IP}},
        {"start 255", {}, {"10.0.0.1"}, 255, {NO_VALID_IP}},
    };
    for (const Case& c : cases) {
        NetworkDeviceTable table;
        int mac = 0;
        auto add = [&](const std::string& ip) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "0011223344%02X", mac++);
            EXPECT_TRUE(table.MT_WriteToTable(Row(ip, buf)));
            return table.Rows().back().id;
        };
        for (const auto& ip : c.others)
            add(ip);
        std::vector<int> ids;
        for (const auto& ip : c.moved)
            ids.push_back(add(ip));
        std::vector<std::string> out;
        const int found = FindFreeIP(table, ids, out, "192.168.1.", c.first, {});
        EXPECT_EQ(out, c.expected) << c.name;
        EXPECT_EQ(found, int(std::count_if(c.expected.begin(), c.expected.end(),
                                           [](const std::string& s) { return s != NO_VALID_IP; })))
            << c.name;
    }
}

TEST(IpChangeRulesTest, FindFreeIPRunsOutAfter254AndSkipsThePCAndHostsThatAnswer)
{
    NetworkDeviceTable table;
    std::vector<int> ids;
    for (int i = 0; i < 300; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "00112233%04X", i);
        ASSERT_TRUE(table.MT_WriteToTable(Row("10.0.0.7", buf)));
        ids.push_back(table.Rows().back().id);
    }
    std::vector<std::string> out;
    EXPECT_EQ(FindFreeIP(table, ids, out, "192.168.1.", 1, {}), 254);
    ASSERT_EQ(out.size(), 300u);
    EXPECT_EQ(out[0], "192.168.1.1");
    EXPECT_EQ(out[253], "192.168.1.254");
    EXPECT_EQ(std::count(out.begin(), out.end(), std::string(NO_VALID_IP)), 46);

    // The PC's own address, a host that answers an echo and one the neighbour
    // table knows are never handed out; a /25 adapter's broadcast neither.
    FakeHosts hosts;
    hosts.hosts["192.168.1.3"] = {};
    hosts.hosts["192.168.1.5"] = {-1, "00AABBCCDDEE", "---"};
    const std::vector<AdapterListRow> adapters{Adapter("192.168.1.2", "255.255.255.0", DYNAMIC_PRIMARY, true),
                                               Adapter("192.168.1.100", "255.255.255.128", "x", false)};
    const AddressInUse inUse = MakeAddressInUse(adapters, [&hosts]() -> std::unique_ptr<Pinger> {
        struct P : Pinger {
            FakeHosts& h;
            explicit P(FakeHosts& hh) : h(hh) {}
            int Ping(const std::string& ip, const platform::StopSignal&) override
            {
                auto it = h.hosts.find(ip);
                return it == h.hosts.end() ? -1 : it->second.time;
            }
            std::string GetMac(const std::string& ip) override
            {
                auto it = h.hosts.find(ip);
                return it == h.hosts.end() ? std::string() : it->second.mac;
            }
            std::string GetHostName(const std::string&) override { return "---"; }
        };
        return std::make_unique<P>(hosts);
    });
    out.clear();
    const std::vector<int> five(ids.begin(), ids.begin() + 5);
    EXPECT_EQ(FindFreeIP(table, five, out, "192.168.1.", 1, inUse), 5);
    EXPECT_EQ(out,
              (std::vector<std::string>{"192.168.1.1", "192.168.1.4", "192.168.1.6", "192.168.1.7", "192.168.1.8"}));
    out.clear();
    FindFreeIP(table, {ids[0]}, out, "192.168.1.", 127, inUse);
    EXPECT_EQ(out, std::vector<std::string>{"192.168.1.128"}) << "the /25 adapter network's broadcast address";
}

TEST(IpChangeRulesTest, TheAutomaticRangeAndTheRowsItMoves)
{
    struct Case {
        std::vector<AdapterListRow> adapters;
        std::string range;
    } cases[] = {
        {{Adapter("192.168.1.20", MASK_24, DYNAMIC_PRIMARY, true), Adapter("10.1.2.3", "255.0.0.0", "x", true)},
         "192.168.1.1 : 255"},
        {{Adapter("10.1.2.3", "255.0.0.0", "x", true), Adapter("172.16.5.10", "255.255.0.0", "y", true)},
         "172.16.5.1 : 255"},
        {{Adapter("192.168.1.20", MASK_24, DYNAMIC_PRIMARY, false)}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseAutoRange(c.adapters), c.range);
    EXPECT_EQ(RangePrefix("192.168.1.1 : 255"), "192.168.1.");
    EXPECT_EQ(RangePrefix("1..2"), "");

    NetworkDeviceTable table;
    table.FillAdapterTable({"1,127.0.0.50,255.255.255.0,dynamic primary IP"});
    ASSERT_TRUE(table.MT_WriteToTable(Row("127.0.0.7", "001122334401")));    // valid
    ASSERT_TRUE(table.MT_WriteToTable(Row("127.0.1.7", "001122334402")));    // invalid Single
    ASSERT_TRUE(table.MT_WriteToTable(Row("127.0.1.8", "001122334403", 2))); // invalid Follower
    ASSERT_TRUE(table.MT_WriteToTable(Row("127.0.1.9", "001122334404", 1))); // invalid Leader
    const std::vector<DeviceListRow> rows = table.Rows();
    const GroupRows g = CollectInvalidRows(table);
    EXPECT_EQ(g.ids, (std::vector<int>{rows[1].id, rows[3].id}));
    EXPECT_EQ(g.followers, 1);
    table.SetSelected(rows[0].id, true);
    table.SetSelected(rows[3].id, true);
    EXPECT_EQ(CollectSelectedRows(table).ids, (std::vector<int>{rows[0].id, rows[3].id}));
}

TEST(IpChangeRulesTest, TheGroupReportCountsConfirmedChanges)
{
    struct Case {
        int total, followers, changed;
        const char* mode;
        bool information;
        const char* text;
    } cases[] = {
        {3, 0, 3, "Auto", true, "IP is changed on 3 devices successfuly. \n"},
        {300, 0, 254, "Auto", true,
         "IP is changed on 254 devices successfuly. \nIP change was unsuccessful on 46 devices due to limited "
         "available valid IP."},
        {2, 0, 0, "Expert", true, "IP change was unsuccessful on 2 devices due to limited available valid IP."},
        {0, 0, 0, "Expert", false, "No device is selected"},
        {0, 0, 0, "Auto", false, "There is No device (Leader or Single) with invalid IP."},
        {0, 1, 0, "Auto", false,
         "There is No device (Leader or Single) with invalid IP. There is 1 Follower device with invalid IP, try "
         "changing single IP for Leader device"},
    };
    for (const Case& c : cases) {
        const Report r = GroupIPChangeText(c.total, c.followers, c.changed, c.mode);
        EXPECT_EQ(r.title, "Group IP Change");
        EXPECT_EQ(r.information, c.information) << c.text;
        EXPECT_EQ(r.text, c.text);
    }
}

TEST(IpChangeSenderTest, AGroupPausesOnceAndReportsOnlyConfirmedChanges)
{
    Confirmations conf;
    std::mutex lock;
    std::vector<std::string> sent;
    Sender s(conf, [&](const std::vector<int>& o, const std::string& key, int port) {
        std::lock_guard<std::mutex> g(lock);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d.%d.%d.%d:%s:%d", o[0], o[1], o[2], o[3], key.c_str(), port);
        sent.push_back(buf);
    });
    std::vector<Request> group;
    for (int i = 0; i < 100; ++i)
        group.push_back({i + 1, "KEY" + std::to_string(i), 3001, "127.0.2." + std::to_string(i + 1)});
    group.push_back({200, "BAD", 3001, "1..2.3.4"});
    // Every device but the last answers from its new address, some during
    // the pause and some after it.
    std::thread answers([&] {
        for (int i = 0; i < 99; ++i) {
            if (i == 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            WaitFor([&] {
                std::lock_guard<std::mutex> g(lock);
                return int(sent.size()) > i;
            });
            conf.Feed("key" + std::to_string(i), "127.0.2." + std::to_string(i + 1));
        }
        conf.Feed("KEY99", "127.0.2.1"); // the right key from another address confirms nothing
    });
    Timing t;
    t.pauseMs = 100;
    t.confirmMs = 300;
    t.requestMs = 50;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<bool> result = s.Run(group, t);
    const auto took = std::chrono::steady_clock::now() - start;
    answers.join();
    ASSERT_EQ(result.size(), group.size());
    EXPECT_EQ(std::count(result.begin(), result.end(), true), 99);
    EXPECT_FALSE(result[99]);
    EXPECT_FALSE(result[100]);
    EXPECT_EQ(sent.size(), 100u) << "the malformed address is not sent";
    EXPECT_EQ(sent[0], "127.0.2.1:KEY0:3001");
    // One pause plus the wait for the group, never one pause per device.
    EXPECT_GE(took, std::chrono::milliseconds(100 + 300));
    EXPECT_LT(took, std::chrono::milliseconds(100 * 100));

    // Refused access sends nothing and confirms nothing.
    sent.clear();
    s.allowed = [] { return false; };
    const std::vector<bool> refused = s.Run({group[0]}, t);
    EXPECT_EQ(refused, std::vector<bool>{false});
    EXPECT_TRUE(sent.empty());
}

class IpChangeEmulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port1 = FreeUdpPort();
        do
            port2 = FreeUdpPort();
        while (port2 == port1);
        disc.SetManufacturerId(7);
        disc.SetBroadcastTarget("127.255.255.255");
        disc.SetPeriods(40, 20);
        disc.SetPorts(port1, port2);
        disc.RefreshAdapterNetworks();
        view.SetPorts(port1, port2);
        responder.WhenAddressChanged = [this](dspemu::EmuDevice& d, const std::string& to) {
            moved += emu.MoveListener(d, to) ? 1 : 0;
        };
    }
    void TearDown() override
    {
        disc.Stop();
        responder.Stop();
        emu.Stop();
    }
    dspemu::EmuDevice* Add(const std::string& address, int dialect)
    {
        dspemu::EmuDevice* dev = emu.AddDevice(address, 0);
        EXPECT_NE(dev, nullptr) << emu.Error();
        dev->Objects().SetInts(1, 5, {7});
        dspemu::UdpDiscoveryConfig cfg;
        cfg.dialect = dialect;
        cfg.report = dialect == 1 ? "#DEVINFO" : "*DEVINFO";
        cfg.port = dialect == 1 ? port1 : port2;
        EXPECT_TRUE(responder.Add(*dev, cfg)) << responder.Error();
        return dev;
    }
    Timing Fast() const
    {
        Timing t;
        t.pauseMs = 100;
        t.confirmMs = 3000;
        t.requestMs = 100;
        return t;
    }

    InjectedAdapters adapters{{{Ip(127, 0, 0, 1), Ip(255, 0, 0, 0)}}};
    int port1 = 0, port2 = 0;
    Discovery disc;
    UDPThreadClass view{disc};
    dspemu::Emulator emu;
    dspemu::DiscoveryResponder responder;
    std::atomic<int> moved{0};
};

TEST_F(IpChangeEmulatorTest, DevicesMoveInBothDialectsAndAnIgnoringOneIsNotConfirmed)
{
    dspemu::EmuDevice* hashA = Add("127.0.3.4", 1);
    dspemu::EmuDevice* starB = Add("127.0.3.4", 2);
    dspemu::EmuDevice* stays = Add("127.0.4.5", 1);
    responder.SetIgnoreChangeIp(*stays, true);
    ASSERT_TRUE(emu.Start());
    ASSERT_TRUE(responder.Start());
    disc.Start();

    Sender s(view.confirmations,
             [this](const std::vector<int>& o, const std::string& key, int port) { view.ChangeIP(o, key, port); });
    const std::vector<Request> group{{1, responder.KeyOf(*hashA), port1, "127.0.3.10"},
                                     {2, responder.KeyOf(*starB), port2, "127.0.3.11"},
                                     {3, responder.KeyOf(*stays), port1, "127.0.3.12"}};
    const std::vector<bool> result = s.Run(group, Fast());
    EXPECT_EQ(result, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(responder.Commands(*hashA), std::vector<std::string>{"#CHANGEIP=127.000.003.010:" + group[0].key});
    EXPECT_EQ(responder.Commands(*starB), std::vector<std::string>{"*CHANGEIP=127.000.003.011:" + group[1].key});
    EXPECT_EQ(responder.Commands(*stays), std::vector<std::string>{"#CHANGEIP=127.000.003.012:" + group[2].key});
    EXPECT_EQ(responder.AddressOf(*hashA), "127.0.3.10");
    EXPECT_EQ(responder.AddressOf(*starB), "127.0.3.11");
    EXPECT_EQ(responder.AddressOf(*stays), "127.0.4.5");
    // The TCP listener followed: the new address takes connections, the old one none.
    EXPECT_EQ(moved.load(), 2);
    EXPECT_TRUE(TcpConnects("127.0.3.10", hashA->Port()));
    EXPECT_FALSE(TcpConnects("127.0.3.4", hashA->Port()));
    EXPECT_TRUE(TcpConnects("127.0.4.5", stays->Port()));
}

TEST_F(IpChangeEmulatorTest, TheEmulatorIgnoresOtherKeysOtherDialectsAndTargetsOutsideLoopback)
{
    dspemu::EmuDevice* dev = Add("127.0.5.4", 1);
    ASSERT_TRUE(responder.Start());
    const std::string key = responder.KeyOf(*dev);
    // Sent straight to the device's port on the loopback broadcast address.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(std::uint16_t(port1));
    inet_pton(AF_INET, "127.255.255.255", &to.sin_addr);
    const std::vector<std::string> texts{
        "#CHANGEIP=127.000.005.020:001122334455", // another key: not even recorded
        "*CHANGEIP=127.000.005.021:" + key,       // the other dialect
        "#CHANGEIP=010.000.000.005:" + key,       // outside loopback
        "#CHANGEIP=127.255.255.255:" + key,       // the loopback broadcast
        "#CHANGEIP=127.0.0.5x:" + key,            // malformed
        "#CHANGEIP=127.000.005.022:" + key,       // applied
    };
    for (const std::string& t : texts)
        sendto(fd, t.data(), t.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(fd);
    ASSERT_TRUE(WaitFor([&] { return responder.Commands(*dev).size() >= 5; }));
    EXPECT_EQ(responder.Commands(*dev).size(), 5u);
    EXPECT_EQ(responder.ChangeCount(*dev), 1);
    EXPECT_EQ(responder.AddressOf(*dev), "127.0.5.22");
    struct Case {
        const char* text;
        const char* target;
    } cases[] = {
        {"#CHANGEIP=127.000.000.010:K", "127.0.0.10"},
        {"*CHANGEIP=127.1.2.3:K", "127.1.2.3"},
        {"#CHANGEIP=127.000.000.000:K", ""},
        {"#CHANGEIP=192.168.001.010:K", ""},
        {"#CHANGEIP=127.0.0.1000:K", ""},
        {"#CHANGEIP=127.0.0:K", ""},
        {"#NOTIFY=K", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dspemu::DiscoveryResponder::LoopbackChangeTarget(c.text), c.target) << c.text;
}

TEST(IpChangeRulesTest, TheExpertAdapterTableKeepsOneAdapterAndItsPrefix)
{
    ExpertAdapters e;
    e.Fill({"1,172.16.5.10,255.255.0.0,static", "2,10.1.2.3,255.0.0.0,static"});
    ASSERT_EQ(e.Rows().size(), 2u);
    EXPECT_TRUE(e.Rows()[0].selected) << "no /24 dynamic primary adapter: the first one";
    EXPECT_EQ(e.StartIP(), "172.16.5.");
    EXPECT_EQ(e.Rows()[0].octet2, "16.");
    EXPECT_TRUE(e.Rows()[0].rangeEditor);
    EXPECT_EQ(e.Rows()[0].scanRange, "172.16.5.1 : 255");
    EXPECT_TRUE(e.Edit(0, 7, 9));
    EXPECT_EQ(e.Rows()[0].scanRange, "172.16.9.1 : 255");
    EXPECT_EQ(e.StartIP(), "172.16.9.");
    EXPECT_FALSE(e.Edit(0, 6, 3)) << "the /16's second octet has no editor";
    // Both editors of a /8 enter the range; an unselected row leaves the prefix alone.
    EXPECT_TRUE(e.Edit(1, 6, 7));
    EXPECT_TRUE(e.Edit(1, 7, 300));
    EXPECT_EQ(e.Rows()[1].scanRange, "10.7.255.1 : 255");
    EXPECT_EQ(e.StartIP(), "172.16.9.");
    e.Select(1, true);
    EXPECT_FALSE(e.Rows()[0].selected);
    EXPECT_EQ(e.StartIP(), "10.7.255.");
    e.Select(1, false);
    EXPECT_EQ(e.StartIP(), NO_ADAPTOR) << "no dynamic primary adapter to fall back to";

    ExpertAdapters two;
    two.Fill({"1,192.168.1.20,255.255.255.0,dynamic primary IP", "2,192.168.7.20,255.255.255.0,dynamic primary IP"});
    EXPECT_TRUE(two.Rows()[0].selected);
    EXPECT_TRUE(two.Rows()[1].selected);
    EXPECT_EQ(two.StartIP(), "192.168.7.");
    two.Select(0, true);
    EXPECT_FALSE(two.Rows()[1].selected);
    EXPECT_EQ(two.StartIP(), "192.168.1.");
    two.Select(0, false);
    EXPECT_TRUE(two.Rows()[1].selected) << "falls back to the last dynamic primary adapter";
    EXPECT_EQ(two.StartIP(), "192.168.7.");

    ExpertAdapters none;
    none.Fill({});
    EXPECT_EQ(none.StartIP(), NO_ADAPTOR);
    EXPECT_FALSE(none.HasAdaptor());
}
