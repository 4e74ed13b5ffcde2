#include "devices/DeviceWindowRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace {

ConnString Ethernet(int a, int b, int c, int d)
{
    ConnString con;
    con.SetEthernet({a, b, c, d});
    return con;
}

ConnString Com(int port, int address)
{
    ConnString con;
    con.Com(port, address);
    con.ip = static_cast<std::uint32_t>(address);
    return con;
}

} // namespace

TEST(DeviceWindowRulesTest, ConnectionIsShownByItsKind)
{
    struct Case {
        ConnString con;
        int conType, port;
        const char* address;
        bool portVisible;
    } cases[] = {
        {Ethernet(192, 168, 1, 10), CONTYPE_ETHERNET, 1, "192.168.1.10", false},
        {Com(3, 12), CONTYPE_COM, 3, "12", true},
        {ConnString(), CONTYPE_NONE, -1, "----", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const ConnectionView v = ShowConnection(c.con);
        EXPECT_EQ(v.conType, c.conType);
        EXPECT_EQ(v.port, c.port);
        EXPECT_EQ(v.address, c.address);
        EXPECT_EQ(v.portVisible, c.portVisible);
    }
}

TEST(DeviceWindowRulesTest, ChoosingAKindSetsTheAddressAndThePortsVisibility)
{
    struct Case {
        int conType;
        const char* address;
        bool portVisible;
    } cases[] = {
        {CONTYPE_COM, "1", true},
        {CONTYPE_ETHERNET, "192.168.1.0", false},
        {CONTYPE_NONE, "", false},
        {7, "", false},
    };
    for (const Case& c : cases) {
        const ConnectionView v = ChooseConnectionKind(c.conType);
        EXPECT_EQ(v.address, c.address) << c.conType;
        EXPECT_EQ(v.portVisible, c.portVisible) << c.conType;
        EXPECT_EQ(v.port, -1) << "the port list keeps its choice";
    }
}

TEST(DeviceWindowRulesTest, TypedConnectionIsAppliedOrRefusedWithoutAChange)
{
    struct Case {
        int conType, port;
        const char* address;
        bool applied;
        const char* text; // the connection text afterwards
        std::uint32_t ip, word2;
    } cases[] = {
        {CONTYPE_COM, 3, "12", true, "COM:3_12", 12, 3},
        {CONTYPE_COM, 30, "7abc", true, "COM:30_7", 7, 30},
        {CONTYPE_COM, 1, "", true, "COM:1_0", 0, 1},
        {CONTYPE_ETHERNET, 1, "10.0.0.9", true, "ETHER:10.0.0.9", (10u << 24) | 9u, 0},
        {CONTYPE_ETHERNET, 1, "10.0.0", false, "ETHER:127.0.0.1", (127u << 24) | 1u, 0},
        {CONTYPE_ETHERNET, 1, "10.0.0.300", false, "ETHER:127.0.0.1", (127u << 24) | 1u, 0},
        {CONTYPE_ETHERNET, 1, "a.b.c.d", false, "ETHER:127.0.0.1", (127u << 24) | 1u, 0},
        {CONTYPE_NONE, 1, "10.0.0.9", false, "ETHER:127.0.0.1", (127u << 24) | 1u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.conType) + " " + c.address);
        ConnString con = Ethernet(127, 0, 0, 1);
        EXPECT_EQ(ApplyConnectionEntry(c.conType, c.port, c.address, con), c.applied);
        EXPECT_EQ(con.GetText(), c.text);
        EXPECT_EQ(con.ip, c.ip);
        if (c.conType == CONTYPE_COM) {
            EXPECT_EQ(con.kind, ConnString::SERIAL);
            EXPECT_EQ(con.word2, c.word2);
        }
        // The window refuses exactly the Ethernet entries that cannot be applied.
        EXPECT_EQ(IsConnectionEntryValid(c.conType, c.address), c.applied || c.conType != CONTYPE_ETHERNET);
    }
}

TEST(DeviceWindowRulesTest, EditNamesAreCheckedAndCut)
{
    const std::map<std::string, std::string> cases = {
        {"Bass_Left-2", "Bass_Left-2"},
        {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOP"},
        {"bad!name", ""},
        {"", ""},
    };
    for (const auto& [typed, checked] : cases)
        EXPECT_EQ(CheckedEditName(typed), checked) << typed;
}

TEST(DeviceWindowRulesTest, InformationFieldsUseTheirFormats)
{
    DeviceInfo info;
    info.Name = "DSP-CORE-2";
    info.UserName = "Stage-Left";
    info.DevName = "Vorn24-SP";
    info.LibName = "FACTORY";
    info.Kennung = 7;
    info.Serial = INT_MIN;
    info.Date = DeviceInfo::MakeDate(30, 12, 2024);
    info.HwVersion = 1 | (2 << 16);
    info.SwVersion = 9;
    info.Type = 114;
    info.DevId = 41;
    info.Con.SetEthernet({192, 168, 1, 20});
    std::map<std::string, std::string> shown;
    std::vector<std::string> order;
    for (const auto& [field, text] : DeviceInfoFields(info)) {
        shown[field] = text;
        order.push_back(field);
    }
    const std::map<std::string, std::string> want = {
        {"zyrname", "DSP-CORE-2"},
        {"username", "Stage-Left"},
        {"devtypename", "Vorn24-SP"},
        {"libname", "FACTORY"},
        {"kennung", "7"},
        {"serial", ""},
        {"date", "30.12.2024"},
        {"hwversion", "1.2"},
        {"swversion", std::to_string(1 | (2 << 16)) + ".9"},
        {"type", "114"},
        {"devid", "41"},
        {"conname", "ETHER:192.168.1.20"},
        {"address", std::to_string(std::int32_t((192u << 24) | (168u << 16) | (1u << 8) | 20u))},
        {"spklib", ""},
        {"errors", ""},
        {"actgrouplevel", ""},
        {"maxgrouplevel", ""},
    };
    EXPECT_EQ(shown, want);
    EXPECT_EQ(order.size(), want.size()) << "each field once";
}

TEST(DeviceWindowRulesTest, NumberDateAndVersionTexts)
{
    EXPECT_EQ(InfoNumber(INT_MIN), "");
    EXPECT_EQ(InfoNumber(-1), "-1");
    EXPECT_EQ(InfoDate(DeviceInfo::MakeDate(1, 2, 65535)), "1.2.65535");
    EXPECT_EQ(InfoDate(0), "0.0.0");
    EXPECT_EQ(InfoDate(static_cast<int>(0xFF0C07E8u)), "255.12.2024") << "the day byte is read unsigned";
    EXPECT_EQ(InfoHwVersion(static_cast<int>(0xFFFF0003u)), "3.65535");
}

TEST(DeviceWindowRulesTest, AssociatedDevicesAreKeyedByIndexAndUnknownIdsSkipped)
{
    const DeviceLookup find = [](int id, std::string& name, std::string& con) {
        if (id == 5)
            return false;
        name = "Dev" + std::to_string(id);
        con = "ETHER:127.0.0." + std::to_string(id);
        return true;
    };
    const std::vector<std::pair<int, std::string>> want = {{0, "Dev41: ETHER:127.0.0.41"},
                                                           {2, "Dev77: ETHER:127.0.0.77"}};
    EXPECT_EQ(AssociatedDeviceEntries({41, 5, 77}, find), want);
    EXPECT_TRUE(AssociatedDeviceEntries({}, find).empty());
    EXPECT_TRUE(AssociatedDeviceEntries({41}, DeviceLookup()).empty());
}
