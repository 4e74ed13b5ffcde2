#include "foundation/ConnString.h"
#include "foundation/DeviceInfo.h"

#include <gtest/gtest.h>

TEST(ConnString, NewRecordIsNotSet)
{
    const ConnString c;
    EXPECT_EQ(c.kind, ConnString::NOT_SET);
    EXPECT_EQ(c.GetText(), "Con not set");
    EXPECT_EQ(c.GetIP(), "Con not set");
    EXPECT_EQ(c.FormatIP(), "0.0.0.0");
    EXPECT_TRUE(c.bytes.empty());
}

TEST(ConnString, EthernetAndSerial)
{
    ConnString c;
    ASSERT_EQ(c.SetEthernet({192, 168, 1, 20}), 0);
    EXPECT_EQ(c.GetText(), "ETHER:192.168.1.20");
    EXPECT_EQ(c.ip, 0xC0A80114u);
    EXPECT_EQ(c.kind, ConnString::ETHERNET);
    EXPECT_EQ(c.GetIP(), "192.168.1.20");

    c.Com(3, 1);
    EXPECT_EQ(c.GetText(), "COM:3_1");
    EXPECT_EQ(c.kind, ConnString::SERIAL);
    EXPECT_EQ(c.word2, 3u);
    EXPECT_EQ(c.GetIP(), "COM:3_1");
    EXPECT_EQ(c.FormatIP(), "192.168.1.20"); // the address word stays
}

TEST(ConnString, SetEthernetRefusesWrongCountsAndOutOfRangeNumbers)
{
    const std::vector<std::vector<int>> bad = {{192, 168, 1}, {1, 2, 3, 4, 5}, {}, {256, 0, 0, 1}, {10, -1, 0, 1}};
    for (const auto& v : bad) {
        ConnString c;
        c.SetEthernet({10, 0, 0, 7});
        EXPECT_EQ(c.SetEthernet(v), -1) << v.size();
        EXPECT_EQ(c.GetText(), "ETHER:10.0.0.7");
        EXPECT_EQ(c.ip, 0x0A000007u);
        EXPECT_EQ(c.kind, ConnString::ETHERNET);
    }
}

TEST(ConnString, MacFromTheTwoReportedValues)
{
    ConnString c;
    // The second value carries the last two bytes in its high half.
    c.SetMacFromWords(0x0011A2B3u, 0xC4D5FFFFu);
    EXPECT_EQ(c.bytes, (std::vector<std::uint8_t>{0x00, 0x11, 0xA2, 0xB3, 0xC4, 0xD5}));
}

TEST(DeviceInfo, DefaultsAndIndependentCopies)
{
    DeviceInfo a;
    EXPECT_EQ(a.Serial, -1);
    EXPECT_EQ(a.DevId, -1);
    EXPECT_EQ(a.Con.GetText(), "Con not set");

    a.UserName = "Stage left";
    a.Serial = 1234;
    a.Errors = 3;
    a.Followers = 2;
    a.Value1_24 = 9;
    a.Con.SetEthernet({10, 0, 0, 9});
    a.Con.SetMacFromWords(1, 2);

    DeviceInfo b(a);
    EXPECT_EQ(b.UserName, "Stage left");
    EXPECT_EQ(b.Serial, 1234);
    EXPECT_EQ(b.Errors, 3);
    EXPECT_EQ(b.Followers, 2);
    EXPECT_EQ(b.Value1_24, 9);
    EXPECT_EQ(b.Con.GetIP(), "10.0.0.9");
    b.UserName = "changed";
    b.Con.bytes[0] = 0x77;
    b.Con.SetEthernet({10, 0, 0, 10});
    EXPECT_EQ(a.UserName, "Stage left");
    EXPECT_EQ(a.Con.bytes[0], 0);
    EXPECT_EQ(a.Con.GetIP(), "10.0.0.9");

    DeviceInfo c;
    c = a;
    EXPECT_EQ(c.Con.bytes, a.Con.bytes);
    EXPECT_EQ(DeviceInfo::MakeDate(24, 12, 2026), (24 << 24) | (12 << 16) | 2026);
}
