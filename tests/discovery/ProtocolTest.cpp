// The discovery texts: classification, both parsers' readings of the device
// reports, the acceptance rules, and the command texts.

#include "discovery/UdpProtocol.h"
#include "foundation/DevicePorts.h"

#include <gtest/gtest.h>

namespace {

struct ReportCase {
    const char* text;
    UdpParser parser;
    int installation;
    bool accepted;
    const char* type;
    const char* key;
    int role, leaderId, followerId;
};

} // namespace

TEST(UdpProtocol, DeviceReportsAreReadByEachParsersRules)
{
    const auto MW = UdpParser::MainWindow;
    const auto NV = UdpParser::NetworkView;
    const ReportCase cases[] = {
        // Empty fields are dropped before counting.
        {"*DEVINFO__DSP-A__0011223344AA", MW, 0, true, "DSP-A", "0011223344AA", 0, 0, 0},
        {"#DEVINFO_DSP-A_0011223344AA_abc", MW, 0, true, "DSP-A", "0011223344AA", 0, 0, 0},
        {"#DEVINFO_DSP-A_0011223344AA_-3", MW, 0, true, "DSP-A", "0011223344AA", 1, -3, 0},
        {"#DEVINFO_DSP-A_0011223344AA_100", MW, 0, true, "DSP-A", "0011223344AA", 2, 0, 100},
        {"#DEVINFO_DSP-A_0011223344AA_ 42x", MW, 0, true, "DSP-A", "0011223344AA", 1, 42, 0},
        {"*DEVINFO_DSP-A", MW, 0, false, "", "", 0, 0, 0},
        // Manufacturer rule of the second and third report kinds.
        {"#DEVINF2_DSP-A_0011223344AA_7", MW, 7, true, "DSP-A", "0011223344AA", 0, 0, 0},
        {"#DEVINF2_DSP-A_0011223344AA_7", MW, 5, false, "", "", 0, 0, 0},
        {"#DEVINF2_DSP-A_0011223344AA_0", MW, 5, true, "DSP-A", "0011223344AA", 0, 0, 0},
        {"#DEVINF2_DSP-A_0011223344AA", MW, 0, false, "", "", 0, 0, 0},
        // The special type: four fields mean no state and manufacturer 0 for
        // the main window, manufacturer field 3 for the network view.
        {"#DEVINF2_FARSK-DSP_0011223344AA_9", MW, 3, true, "FARSK-DSP", "0011223344AA", 0, 0, 0},
        {"#DEVINF2_FARSK-DSP_0011223344AA_9", NV, 3, false, "", "", 0, 0, 0},
        {"#DEVINF2_FARSK-DSP_0011223344AA_9", NV, 9, true, "FARSK-DSP", "0011223344AA", 0, 0, 0},
        // Another type with five fields: main window judges by the fifth
        // (here 5), the network view reads state 5 and manufacturer 7.
        {"#DEVINF2_DSP-A_0011223344AA_5_7", MW, 5, true, "DSP-A", "0011223344AA", 0, 0, 0},
        {"#DEVINF2_DSP-A_0011223344AA_5_7", MW, 7, false, "", "", 0, 0, 0},
        {"#DEVINF2_DSP-A_0011223344AA_5_7", NV, 7, true, "DSP-A", "0011223344AA", 1, 5, 0},
        {"#DEVINF2_DSP-A_0011223344AA_5_7", NV, 5, false, "", "", 0, 0, 0},
        // The third kind: ';' separated, type in capitals before comparing.
        {"#DEVINF3;farsk-dsp;0011223344AA;120;0", MW, 4, true, "FARSK-DSP", "0011223344AA", 2, 0, 120},
        {"#DEVINF3;farsk-dsp;0011223344AA;120;0", NV, 4, true, "FARSK-DSP", "0011223344AA", 2, 0, 120},
        {"#DEVINF3;dsp-b;;0011223344AA;;7", MW, 7, true, "DSP-B", "0011223344AA", 0, 0, 0},
        // "#DEVINF2" compares the type as received: small letters are another type.
        {"#DEVINF2_farsk-dsp_0011223344AA_120_0", MW, 4, false, "", "", 0, 0, 0},
        // Ignored texts.
        {"*PING", MW, 0, false, "", "", 0, 0, 0},
        {"#PING", MW, 0, false, "", "", 0, 0, 0},
        {"#", MW, 0, false, "", "", 0, 0, 0},
        {"", MW, 0, false, "", "", 0, 0, 0},
        {"#devinfo_DSP-A_0011223344AA", MW, 0, false, "", "", 0, 0, 0},
        {"!DEVINFO_DSP-A_0011223344AA", MW, 0, false, "", "", 0, 0, 0},
        {"#DEBUG_DSP-A_0011223344AA", MW, 0, false, "", "", 0, 0, 0},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.parser == MW ? " main" : " view") + " id " +
                     std::to_string(c.installation));
        PingListEntry e;
        e.key = "untouched";
        const bool ok = BuildPingListEntry(c.parser, ParseUdpText(c.text), "127.0.0.2", 3007, c.installation, e);
        ASSERT_EQ(ok, c.accepted);
        if (!ok) {
            EXPECT_EQ(e.key, "untouched");
            continue;
        }
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.key, c.key);
        EXPECT_EQ(e.ip, "127.0.0.2");
        EXPECT_EQ(e.port, 3007);
        EXPECT_EQ(e.ttl, 10000);
        EXPECT_EQ(e.role, c.role);
        EXPECT_EQ(e.leaderId, c.leaderId);
        EXPECT_EQ(e.followerId, c.followerId);
        EXPECT_EQ(e.isFollower, c.role == 2);
    }
}

TEST(UdpProtocol, KindsAreDecidedByTheFirstMatchingPrefixAndFieldCount)
{
    const std::pair<const char*, UdpKind> cases[] = {
        {"#DEBUG_anything", UdpKind::Debug},
        {"*DEBUG", UdpKind::Debug},
        {"#NOTIFY_MAC=0011223344AA", UdpKind::NotifyMac},
        {"#NOTIFY_MAC=", UdpKind::None},
        {"*NOTIFY_MAC=0011223344AA", UdpKind::None},
        {"#DEVINFOX_T_K", UdpKind::DevInfo},
        {"#GET_DEVINFO", UdpKind::None},
        {"*GETDEVINFO", UdpKind::None},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(ParseUdpText(text).kind, kind) << text;
    EXPECT_EQ(ParseUdpText("#NOTIFY_MAC==0011223344AA").fields,
              (std::vector<std::string>{"#NOTIFY_MAC", "0011223344AA"}));
}

TEST(UdpProtocol, NumbersAreReadAsAtoiWithoutEverThrowing)
{
    const std::pair<const char*, int> cases[] = {
        {"42", 42},
        {"  -7x", -7},
        {"+5", 5},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"99999999999999999999", 2147483647},
        {"-99999999999999999999", -2147483647 - 1},
        {"\t12", 12},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(UdpAtoi(text), value) << text;
}

TEST(UdpProtocol, KeysAndTypesFromTheNetworkAreBounded)
{
    EXPECT_TRUE(IsValidDeviceKey("0011223344aA"));
    for (const char* bad : {"0011223344A", "0011223344AAB", "00112233440G", "00:11:22:33"})
        EXPECT_FALSE(IsValidDeviceKey(bad)) << bad;
    EXPECT_TRUE(IsValidDeviceType(std::string(32, 'T')));
    EXPECT_FALSE(IsValidDeviceType(std::string(33, 'T')));
    EXPECT_FALSE(IsValidDeviceType(""));
    EXPECT_FALSE(IsValidDeviceType("DSP\x01"));
    EXPECT_FALSE(IsValidDeviceType("DSP\xC3\xA4"));
}

TEST(UdpProtocol, CommandTextsPadOctetsAndTakeTheClientsDialect)
{
    EXPECT_EQ(MakeChangeIpText({10, 0, 0, 5}, "0011223344AA"), "*CHANGEIP=010.000.000.005:0011223344AA");
    EXPECT_EQ(WithDialect(MakeChangeIpText({192, 168, 1, 10}, "K"), 1), "#CHANGEIP=192.168.001.010:K");
    EXPECT_EQ(WithDialect(MakeNotifyText("0011223344AA"), 2), "*NOTIFY=0011223344AA");
    EXPECT_EQ(MakeChangeIpText({1, 2, 3}, "K"), "");
    EXPECT_EQ(MakeNotifyText(std::string(200, 'A')).size(), 99u);
    EXPECT_STREQ(DiscoveryRequestText(1), "#GET_DEVINFO");
    EXPECT_STREQ(DiscoveryRequestText(2), "*GETDEVINFO");
}

TEST(UdpProtocol, PortsFollowTheManufacturerId)
{
    const int cases[][3] = {{0, 3000, 3001}, {7, 3007, 3000}, {5, 3005, 3000}, {-3, 3000, 3001}};
    for (const auto& c : cases) {
        const DevicePorts p = DevicePortsFromManufacturerId(c[0]);
        EXPECT_EQ(p.first, c[1]) << c[0];
        EXPECT_EQ(p.second, c[2]) << c[0];
    }
}
