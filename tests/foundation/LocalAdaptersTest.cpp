#include "foundation/LocalAdapters.h"
#include "foundation/SecretSettings.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

struct InjectedTable {
    explicit InjectedTable(std::vector<AdapterRow> rows, bool ok = true)
    {
        SetAdapterTableSource([rows, ok](std::vector<AdapterRow>& out) {
            out = rows;
            return ok;
        });
    }
    ~InjectedTable() { SetAdapterTableSource(nullptr); }
};

} // namespace

TEST(LocalAdapters, TypeTexts)
{
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1, "primary IP"},
        {4, "dynamic IP"},
        {5, "dynamic primary IP"},
        {8, "disconnected IF"},
        {64, "address deleted"},
        {128, "transcient address"},
        {0, "unkown(0)"},
        {9, "unkown(9) Primary IP Disconnected"},
        {3, "unkown(3) Primary IP"},
        {12, "unkown(12) Disconnected"},
    };
    for (const auto& [type, text] : cases)
        EXPECT_EQ(AdapterTypeText(type), text) << type;
}

TEST(LocalAdapters, LinesFromTheTableWithSpecialAddressesSkipped)
{
    InjectedTable table({{1, 0x7f000001u, 0xff000000u, 1},
                         {2, 0xC0A80114u, 0xffffff00u, 1},
                         {-3, 0x0A000001u, 0xff000000u, 1}, // negative index: no line
                         {2, 0x0A000002u, 0xff000000u, 0},
                         {4, 0, 0, 8},
                         {5, 0xffffffffu, 0xffffffffu, 1}});
    EXPECT_EQ(GetLocalIPAddresses(),
              (std::vector<std::string>{"2,192.168.1.20,255.255.255.0,primary IP", "2,10.0.0.2,255.0.0.0,unkown(0)"}));
    const auto all = GetLocalIPAddressInfo();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all.front(), "1,127.0.0.1,255.0.0.0,primary IP");
    EXPECT_EQ(all[3], "4,0.0.0.0,0.0.0.0,disconnected IF");
}

TEST(LocalAdapters, UnreadableTableGivesNoLines)
{
    InjectedTable table({{2, 0xC0A80114u, 0xffffff00u, 1}}, false);
    EXPECT_TRUE(GetLocalIPAddressInfo().empty());
}

TEST(LocalAdapters, SystemTableHoldsTheLoopbackAddress)
{
    // Only reads the machine's table; sends nothing.
    std::vector<AdapterRow> rows;
    ASSERT_TRUE(ReadSystemAdapterTable(rows));
    bool loopback = false;
    for (const auto& r : rows)
        if (r.addr == 0x7f000001u) {
            loopback = true;
            EXPECT_GT(r.index, 0);
            EXPECT_EQ(r.mask, 0xff000000u);
            EXPECT_EQ(r.type & 1, 1u);
        }
    EXPECT_TRUE(loopback);
    for (const auto& line : GetLocalIPAddresses())
        EXPECT_EQ(line.find(",127.0.0.1,"), std::string::npos);
}

TEST(LocalAdapters, UnderTheNetworkGuardTheLoopbackAddressesAloneAreReachable)
{
    InjectedTable table({{1, 0x7f000001u, 0xff000000u, 1},
                         {2, 0xC0A80114u, 0xffffff00u, 1},
                         {3, 0x7f004801u, 0xffffff00u, 1},
                         {4, 0x0A000002u, 0xff000000u, 8}});
    const std::shared_ptr<const SecretSettings> previous = SecretSettings::Current();
    struct Case {
        const char* settings;
        std::vector<std::string> lines;
    } cases[] = {
        {"LoopbackOnly=0",
         {"2,192.168.1.20,255.255.255.0,primary IP", "3,127.0.72.1,255.255.255.0,primary IP",
          "4,10.0.0.2,255.0.0.0,disconnected IF"}},
        {"LoopbackOnly=1", {"1,127.0.0.1,255.0.0.0,primary IP", "3,127.0.72.1,255.255.255.0,primary IP"}},
    };
    for (const Case& c : cases) {
        SecretSettings::Install(std::make_shared<SecretSettings>(SecretSettings::Parse(c.settings)));
        EXPECT_EQ(GetReachableIPAddresses(), c.lines) << c.settings;
    }
    SecretSettings::Install(previous);
}
