// The rules of the "Scan Network" dialogs without a window: address ranges,
// result rows, the devices "Add Selected" hands over, the adapter ranges of
// the fast scan, the connection-text check and the update question's test.

#include "discovery/ScanDialogRules.h"
#include "foundation/SharedRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

using namespace scandialog;

namespace {

std::vector<int> Octets(const std::string& text)
{
    std::vector<int> o;
    EXPECT_TRUE(ParseIP(text, o)) << text;
    return o;
}

DeviceInfo Device(const std::string& ip, int serial, int chainPos = 0, int followers = 0, int maker = 7)
{
    DeviceInfo d;
    std::vector<int> o = Octets(ip);
    d.Con.SetEthernet(o);
    d.Serial = serial;
    d.ChainPos = chainPos;
    d.Followers = followers;
    d.Kennung = maker;
    return d;
}

} // namespace

TEST(ScanDialogRulesTest, RangesAreEnumeratedNumericallyWithoutHost255AndBounded)
{
    struct Case {
        const char* from;
        const char* to;
        std::size_t count;
        const char* first;
        const char* last;
    } cases[] = {
        {"192.168.1.0", "192.168.1.50", 51, "192.168.1.0", "192.168.1.50"},
        {"192.168.1.50", "192.168.1.0", 51, "192.168.1.0", "192.168.1.50"},
        {"10.0.1.250", "10.0.2.5", 11, "10.0.1.250", "10.0.2.5"},
        {"192.168.1.0", "192.168.2.255", 256, "192.168.1.0", "192.168.2.0"},
        {"127.0.0.7", "127.0.0.7", 1, "127.0.0.7", "127.0.0.7"},
        {"10.0.0.0", "10.255.255.255", 256, "10.0.0.0", "10.0.1.0"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> a = EnumerateRange(Octets(c.from), Octets(c.to));
        ASSERT_EQ(a.size(), c.count) << c.from << " - " << c.to;
        EXPECT_EQ(a.front(), c.first) << c.from;
        EXPECT_EQ(a.back(), c.last) << c.from;
        EXPECT_EQ(std::set<std::string>(a.begin(), a.end()).size(), a.size()) << "duplicates in " << c.from;
        for (const std::string& s : a)
            EXPECT_NE(s.substr(s.rfind('.')), ".255") << s;
    }
    // 10.0.1.254 is followed by 10.0.2.0: the .255 host is left out.
    const std::vector<std::string> a = EnumerateRange(Octets("10.0.1.250"), Octets("10.0.2.5"));
    EXPECT_EQ(a[4], "10.0.1.254");
    EXPECT_EQ(a[5], "10.0.2.0");
    EXPECT_TRUE(EnumerateRange({1, 2, 3}, Octets("1.2.3.4")).empty());
}

TEST(ScanDialogRulesTest, CheckIPTextGivesTheNumberOrAnErrorResult)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t value;
        const char* error;
    } cases[] = {
        {"ETHER:192.168.1.20", true, 0xC0A80114u, ""},
        {"ETHER:127.0.0.1", true, 0x7F000001u, ""},
        {"A:B:10.0.0.255", true, 0x0A0000FFu, ""},
        {"ETHER: 1.+2.3a.4", true, 0x01020304u, ""},
        {"192.168.1.20", false, 0, "Invalid IP address format"},
        {"ETHER:1.2.3", false, 0, "Invalid IP address format"},
        {"ETHER:1.2.3.4.5", false, 0, "Invalid IP address format"},
        {"ETHER:1.2.3.256", false, 0, "Invalid IP segment value"},
        {"ETHER:1.2.-3.4", false, 0, "Invalid IP segment value"},
        {"ETHER:1.x.3.4", false, 0, "Invalid IP segment value"},
        {"ETHER:1.99999999999999999999.3.4", false, 0, "Invalid IP segment value"},
    };
    for (const Case& c : cases) {
        const IpValue v = CheckIPText(c.text);
        EXPECT_EQ(v.ok, c.ok) << c.text;
        EXPECT_EQ(v.error, c.error) << c.text;
        if (c.ok) {
            EXPECT_EQ(v.value, c.value) << c.text;
        }
    }
}

TEST(ScanDialogRulesTest, RowsShowTheDeviceAndHideFollowerUnitsOfTheChainMaker)
{
    DeviceInfo d = Device("127.0.0.9", 4711);
    d.UserName = std::string("Stage\x01Left", 10);
    d.DevName = "Model X";
    d.Con.bytes = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xfe};
    ScanRow r = MakeScanRow(d, 2, 5);
    EXPECT_EQ(r.number, "3");
    EXPECT_EQ(r.connection, d.Con.GetText());
    EXPECT_EQ(r.name, "StageLeft");
    EXPECT_EQ(r.type, "Model X");
    EXPECT_EQ(r.serial, "4711");
    EXPECT_EQ(r.mac, "00:1a:2b:3c:4d:fe");
    EXPECT_EQ(r.id, 7);
    EXPECT_EQ(r.foundIndex, 5);
    EXPECT_FALSE(r.hidden);
    d.Con.bytes.resize(4);
    EXPECT_EQ(MakeScanRow(d, 0, 0).mac, "");

    struct Case {
        int maker, chainPos;
        bool hidden;
    } cases[] = {{22, 2, true}, {22, 5, true}, {22, 1, false}, {22, 0, false}, {7, 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MakeScanRow(Device("1.2.3.4", 1, c.chainPos, 0, c.maker), 0, 0).hidden, c.hidden)
            << c.maker << "/" << c.chainPos;
}

TEST(ScanDialogRulesTest, AddSelectedKeepsSelectedEntriesByIndexNotBySerial)
{
    // Three devices without serial (-1) and two sharing one: only the rows
    // chosen count.
    const std::vector<DeviceInfo> found = {Device("127.0.0.2", -1), Device("127.0.0.3", -1), Device("127.0.0.4", 9),
                                           Device("127.0.0.5", 9), Device("127.0.0.6", -1)};
    Selection s = SelectForAdd(found, {false, true, false, true, false});
    EXPECT_FALSE(s.noneSelected);
    EXPECT_EQ(s.keep, (std::vector<int>{1, 3}));

    EXPECT_TRUE(SelectForAdd(found, {false, false, false, false, false}).noneSelected);
    EXPECT_TRUE(SelectForAdd({}, {}).noneSelected);
    EXPECT_TRUE(SelectForAdd(found, {}).noneSelected);
}

TEST(ScanDialogRulesTest, FollowerUnitsStayOnlyBehindTheLastSelectedLeader)
{
    // Leader .10 with three units follows at .11 and .12 (unit numbers 2, 3);
    // .20 is a unit numbered 2 too far from the leader; .30 is another leader.
    const std::vector<DeviceInfo> found = {
        Device("127.0.0.10", 1, 1, 2, 22), Device("127.0.0.11", 2, 2, 0, 22), Device("127.0.0.12", 3, 3, 0, 22),
        Device("127.0.0.20", 4, 2, 0, 22), Device("127.0.0.30", 5, 1, 1, 22), Device("127.0.0.31", 6, 2, 0, 22),
    };
    EXPECT_EQ(SelectForAdd(found, {true, false, false, false, false, false}).keep, (std::vector<int>{0, 1, 2}));
    // The later selected leader wins: only its own follower stays.
    EXPECT_EQ(SelectForAdd(found, {true, false, false, false, true, false}).keep, (std::vector<int>{0, 4, 5}));
    // A selected follower without a leader: everything goes, without a message.
    const Selection none = SelectForAdd(found, {false, true, false, false, false, false});
    EXPECT_FALSE(none.noneSelected);
    EXPECT_TRUE(none.keep.empty());
    // A leader whose followers sit below it: none is within range.
    const std::vector<DeviceInfo> below = {Device("127.0.0.5", 1, 2, 0, 22), Device("127.0.0.6", 2, 1, 3, 22)};
    EXPECT_EQ(SelectForAdd(below, {false, true}).keep, (std::vector<int>{1}));
}

TEST(ScanDialogRulesTest, AdapterRangesSkipTheOwnAddressOtherMakersAndStopAbove1000)
{
    std::vector<Adapter> one = ParseAdapters({"3,192.168.1.20,255.255.255.0,primary IP"});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].index, "3");
    EXPECT_EQ(one[0].netmask, "255.255.255.0");
    EXPECT_EQ(one[0].type, "primary IP");
    bool stopped = true;
    std::vector<std::string> a = AdapterAddresses(one, nullptr, stopped);
    EXPECT_FALSE(stopped);
    ASSERT_EQ(a.size(), 254u);
    EXPECT_EQ(a.front(), "192.168.1.0");
    EXPECT_EQ(a.back(), "192.168.1.254");
    EXPECT_EQ(std::count(a.begin(), a.end(), "192.168.1.20"), 0);

    a = AdapterAddresses(
        one, [](const std::string& ip) { return ip == "192.168.1.7"   ? 1
                                                : ip == "192.168.1.8" ? 0
                                                                      : -1; }, stopped);
    EXPECT_EQ(a.size(), 253u);
    EXPECT_EQ(std::count(a.begin(), a.end(), "192.168.1.7"), 0);
    EXPECT_EQ(std::count(a.begin(), a.end(), "192.168.1.8"), 1);

    const std::vector<Adapter> five =
        ParseAdapters({"1,10.0.1.1,255.255.255.0,x", "2,10.0.2.1,255.255.255.0,x", "3,10.0.3.1,255.255.255.0,x",
                       "4,10.0.4.1,255.255.255.0,x", "5,10.0.5.1,255.255.255.0,x"});
    a = AdapterAddresses(five, nullptr, stopped);
    EXPECT_TRUE(stopped);
    ASSERT_EQ(a.size(), 1001u);
    EXPECT_EQ(std::count_if(a.begin(), a.end(), [](const std::string& s) { return s.rfind("10.0.4.", 0) == 0; }), 239);
    EXPECT_EQ(std::count_if(a.begin(), a.end(), [](const std::string& s) { return s.rfind("10.0.5.", 0) == 0; }), 0);

    // Short entries keep a row with empty fields and give no addresses.
    one = ParseAdapters({"7,,", ""});
    ASSERT_EQ(one.size(), 2u);
    EXPECT_TRUE(one[0].ip.empty());
    EXPECT_TRUE(AdapterAddresses(one, nullptr, stopped).empty());
}

namespace {
struct FakeVersions : VersionCheck {
    std::map<int, std::array<int, 3>> states;
    int asked = 0;
    void CheckVersion(const DeviceInfo& info, int s[3]) override
    {
        ++asked;
        auto it = states.find(info.Serial);
        for (int i = 0; i < 3; ++i)
            s[i] = it == states.end() ? 0 : it->second[std::size_t(i)];
    }
};
} // namespace

TEST(ScanDialogRulesTest, NeedsUpdateWhenAnyStateOfAnyDeviceIsTwo)
{
    FakeVersions v;
    EXPECT_FALSE(NeedsUpdate({}, v));
    v.states[2] = {0, 1, 0};
    v.states[3] = {0, 0, 2};
    EXPECT_FALSE(NeedsUpdate({Device("1.1.1.1", 1), Device("1.1.1.2", 2)}, v));
    v.asked = 0;
    EXPECT_TRUE(NeedsUpdate({Device("1.1.1.3", 3), Device("1.1.1.1", 1), Device("1.1.1.2", 2)}, v));
    EXPECT_EQ(v.asked, 3); // every device is examined
}
