// The network view's rows and adapter table, headless: insertion and update by
// MAC, what is dropped, the colour pass, ageing, options and filter, the sweep
// ranges, the removal of rows outside them and the address validity.

#include "discovery/NetworkDeviceTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

NetworkDeviceRow Maker(const std::string& ip, const std::string& mac, int role = 0, const std::string& type = "EMU-DSP",
                       int port = 3007, int slaveId = 0)
{
    NetworkDeviceRow r;
    r.ip = ip;
    r.type = type;
    r.maker = NetworkDeviceTable::MAKER;
    r.mac = mac;
    r.port = port;
    r.role = role;
    r.slaveId = slaveId;
    return r;
}

NetworkDeviceRow Other(const std::string& ip, const std::string& mac, int time = 3,
                       const std::string& maker = "Non-Corvanta")
{
    NetworkDeviceRow r;
    r.ip = ip;
    r.type = "host-" + mac;
    r.maker = maker;
    r.mac = mac;
    r.time = time;
    return r;
}

DeviceListRow RowOf(const NetworkDeviceTable& t, const std::string& mac)
{
    for (const DeviceListRow& r : t.Rows())
        if (r.mac == mac)
            return r;
    ADD_FAILURE() << "no row " << mac;
    return {};
}

std::vector<std::string> Macs(const NetworkDeviceTable& t)
{
    std::vector<std::string> out;
    for (const DeviceListRow& r : t.Rows())
        out.push_back(r.mac);
    return out;
}

// 192.168.1.20/24, "dynamic primary IP": selected at start.
const std::vector<std::string> kHomeAdapter = {"3,192.168.1.20,255.255.255.0,dynamic primary IP"};

} // namespace

TEST(NetworkDeviceTable, ARowIsInsertedOnceAndUpdatedByItsMacKeepingIdMaxAndMinTime)
{
    NetworkDeviceTable t;
    t.FillAdapterTable(kHomeAdapter);
    ASSERT_TRUE(t.MT_WriteToTable(Other("192.168.1.7", "A0B0C0D0E0F1", 12)));
    ASSERT_TRUE(t.MT_WriteToTable(Maker("192.168.1.8", "027F00000001", 1, "FARSK-DSP", 3007, 4)));
    const DeviceListRow first = RowOf(t, "A0B0C0D0E0F1");
    EXPECT_EQ(first.timeout, NetworkDeviceTable::NEW_ROW_TIMEOUT);
    EXPECT_EQ(first.time, 12);
    EXPECT_EQ(first.maxTime, 12);
    EXPECT_EQ(first.minTime, 12);
    EXPECT_FALSE(first.makerRow);
    EXPECT_EQ(first.validity, ""); // another maker's address is never judged
    const DeviceListRow dsp = RowOf(t, "027F00000001");
    EXPECT_EQ(dsp.name, "Drevo-D series");
    EXPECT_EQ(dsp.module, "Leader");
    EXPECT_EQ(dsp.slaveId, 4);
    EXPECT_EQ(dsp.port, 3007);
    EXPECT_TRUE(dsp.makerRow);
    EXPECT_GT(dsp.id, first.id);

    NetworkDeviceRow again = Other("192.168.1.9", "A0B0C0D0E0F1", 40);
    again.type = "renamed";
    ASSERT_TRUE(t.MT_WriteToTable(again));
    const DeviceListRow updated = RowOf(t, "A0B0C0D0E0F1");
    EXPECT_EQ(updated.id, first.id);
    EXPECT_EQ(updated.timeout, NetworkDeviceTable::SEEN_ROW_TIMEOUT);
    EXPECT_EQ(updated.time, 40);
    EXPECT_EQ(updated.ip, "192.168.1.9");
    EXPECT_EQ(updated.name, "renamed");
    EXPECT_EQ(updated.maxTime, 12);
    EXPECT_EQ(updated.minTime, 12);
    EXPECT_EQ(t.RowCount(), 2u);

    // A Leader that became a Follower shows its new module role.
    ASSERT_TRUE(t.MT_WriteToTable(Maker("192.168.1.8", "027F00000001", 2)));
    EXPECT_EQ(RowOf(t, "027F00000001").module, "Follower");
    EXPECT_EQ(NetworkDeviceTable::ModuleRoleText(0), "Single");
    EXPECT_EQ(NetworkDeviceTable::ModuleRoleText(7), "");
}

TEST(NetworkDeviceTable, ShortMacsAndOtherMakersRowsWithTheMakersPrefixAreDropped)
{
    NetworkDeviceTable t;
    t.SetMakerMacPrefix("027F00");
    int checks = 0;
    t.WhenValidityChecked = [&](int) { ++checks; };
    const struct {
        NetworkDeviceRow row;
        bool kept;
    } cases[] = {
        {Other("10.0.0.1", "ABCD"), false},
        {Other("10.0.0.1", ""), false},
        {Other("10.0.0.2", "027F00AABBCC"), false},
        {Other("10.0.0.3", "027f00aabbcd"), false}, // neighbour tables may write lower case
        {Other("10.0.0.4", "027F00AABBCE", 1, "Non-Zyr"), true},
        {Maker("10.0.0.5", "027F00AABBCF"), true},
        {Other("10.0.0.6", "ABCDE"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.MT_WriteToTable(c.row), c.kept) << c.row.mac;
    EXPECT_EQ(Macs(t), (std::vector<std::string>{"027F00AABBCE", "027F00AABBCF", "ABCDE"}));
    EXPECT_EQ(checks, 3); // a dropped row refreshes nothing
}

TEST(NetworkDeviceTable, NetworkTextsArePlainPrintableAndBounded)
{
    NetworkDeviceTable t;
    NetworkDeviceRow r = Other("10.0.0.1", "AABBCC\x01\x1b"
                                           "DDEEFF");
    r.type = "<b>name</b>\r\n\t" + std::string(200, 'x');
    ASSERT_TRUE(t.MT_WriteToTable(r));
    const DeviceListRow row = t.Rows().front();
    EXPECT_EQ(row.mac, "AABBCCDDEEFF");
    EXPECT_EQ(row.name.size(), NetworkDeviceTable::MAX_TEXT);
    EXPECT_EQ(row.name.rfind("<b>name</b>xxx", 0), 0u);
    EXPECT_EQ(row.name.find_first_of("\r\n\t"), std::string::npos);
}

TEST(NetworkDeviceTable, RowsSharingAnAddressShareTheColourOfTheLastMembersTurn)
{
    NetworkDeviceTable t;
    t.MT_WriteToTable(Maker("10.0.0.1", "00000000000A"));
    t.MT_WriteToTable(Maker("10.0.0.2", "00000000000B"));
    t.MT_WriteToTable(Maker("10.0.0.1", "00000000000C"));
    EXPECT_EQ(RowOf(t, "00000000000A").colour, (RowColour{0, 128, 128}));
    EXPECT_EQ(RowOf(t, "00000000000C").colour, (RowColour{0, 128, 128}));
    EXPECT_EQ(RowOf(t, "00000000000B").colour, NetworkDeviceTable::UNIQUE_COLOUR);

    // A second group of three takes turns 2, 3 and 4 and ends in turn 4's colour;
    // the FindRowsWithSameIP view agrees.
    for (const char* mac : {"00000000000D", "00000000000E", "00000000000F"})
        t.MT_WriteToTable(Maker("10.0.0.9", mac));
    EXPECT_EQ(RowOf(t, "00000000000E").colour, (RowColour{205, 92, 92}));
    EXPECT_EQ(t.FindRowsWithSameIP(3), (std::vector<int>{4, 5, 3}));
    EXPECT_TRUE(t.FindRowsWithSameIP(1).empty());
    EXPECT_TRUE(t.FindRowsWithSameIP(99).empty());

    // Once the pair is broken up, its remaining row is unique again.
    t.RemoveRows({RowOf(t, "00000000000A").id});
    EXPECT_EQ(RowOf(t, "00000000000C").colour, NetworkDeviceTable::UNIQUE_COLOUR);
}

TEST(NetworkDeviceTable, TurnsPastTheColourListsWrapRoundAndRandomColoursStayLight)
{
    NetworkDeviceTable t;
    ASSERT_EQ(t.FixedColours().size(), 14u);
    ASSERT_EQ(t.RandomColours().size(), 30u);
    for (const RowColour& c : t.RandomColours())
        for (int v : {c.r, c.g, c.b}) {
            EXPECT_GE(v, 170);
            EXPECT_LE(v, 255);
        }
    EXPECT_EQ(t.TurnColour(13), t.FixedColours()[13]);
    EXPECT_EQ(t.TurnColour(14), t.RandomColours()[14]);
    EXPECT_EQ(t.TurnColour(30), t.RandomColours()[0]);
    EXPECT_EQ(t.TurnColour(59), t.RandomColours()[29]);
    EXPECT_EQ(t.TurnColour(60), t.FixedColours()[0]);
    EXPECT_EQ(t.TurnColour(61), t.FixedColours()[1]);

    // 31 pairs: the last pair ends in turn 61, the colour of turn 1.
    for (int i = 0; i < 31; ++i)
        for (int k = 0; k < 2; ++k) {
            char mac[16];
            std::snprintf(mac, sizeof mac, "0000000%02d%03d", k, i);
            t.MT_WriteToTable(Maker("10.0.1." + std::to_string(i + 1), mac));
        }
    EXPECT_EQ(t.Rows().back().colour, (RowColour{0, 128, 128}));

    // A source of large and negative numbers still gives light colours.
    int n = 0;
    NetworkDeviceTable odd([&n] { return (n++ % 2) ? -2147483647 : 2147483647; });
    for (const RowColour& c : odd.RandomColours())
        EXPECT_TRUE(c.r >= 170 && c.g >= 170 && c.b >= 170);
}

TEST(NetworkDeviceTable, AgeingRemovesExactlyTheExpiredRowsAfterFiveOrFifteenPasses)
{
    NetworkDeviceTable t;
    t.MT_WriteToTable(Other("10.0.0.1", "AAAAAAAAAA01"));
    t.MT_WriteToTable(Other("10.0.0.2", "AAAAAAAAAA02"));
    t.MT_WriteToTable(Other("10.0.0.3", "AAAAAAAAAA03"));
    t.MT_WriteToTable(Other("10.0.0.3", "AAAAAAAAAA03")); // seen again: 15
    for (int pass = 1; pass <= 4; ++pass)
        EXPECT_EQ(t.AgeRows(), 0) << pass;
    // Both new rows expire in the same pass, and no other row goes.
    EXPECT_EQ(t.AgeRows(), 2);
    EXPECT_EQ(Macs(t), (std::vector<std::string>{"AAAAAAAAAA03"}));
    for (int pass = 6; pass <= 14; ++pass)
        EXPECT_EQ(t.AgeRows(), 0) << pass;
    EXPECT_EQ(t.AgeRows(), 1);
    EXPECT_EQ(t.RowCount(), 0u);
}

TEST(NetworkDeviceTable, RemovingRowsByIdTakesExactlyThoseWhateverTheirPositions)
{
    NetworkDeviceTable t;
    for (int i = 1; i <= 6; ++i)
        t.MT_WriteToTable(Other("10.0.0." + std::to_string(i), "AAAAAAAAAA0" + std::to_string(i)));
    const std::vector<int> ids = t.RowIds();
    t.RemoveRows({ids[1], ids[2], ids[5], 999999});
    EXPECT_EQ(t.RowIds(), (std::vector<int>{ids[0], ids[3], ids[4]}));
    // Ids are never reused.
    t.MT_WriteToTable(Other("10.0.0.2", "AAAAAAAAAA02"));
    EXPECT_GT(t.RowIds().back(), ids[5]);
}

TEST(NetworkDeviceTable, FollowersOptionsAreDisabledAndAllOrNoneSetEveryMakersRow)
{
    NetworkDeviceTable t;
    t.MT_WriteToTable(Maker("10.0.0.1", "027F00000001", 0));
    t.MT_WriteToTable(Maker("10.0.0.2", "027F00000002", 1));
    t.MT_WriteToTable(Maker("10.0.0.3", "027F00000003", 2));
    t.MT_WriteToTable(Other("10.0.0.4", "AAAAAAAAAA04"));
    EXPECT_TRUE(RowOf(t, "027F00000001").selectEnabled);
    EXPECT_TRUE(RowOf(t, "027F00000002").selectEnabled);
    EXPECT_FALSE(RowOf(t, "027F00000003").selectEnabled);

    t.SelectAll(true);
    for (const DeviceListRow& r : t.Rows())
        EXPECT_EQ(r.selected, r.makerRow) << r.mac;
    EXPECT_FALSE(RowOf(t, "027F00000003").selectEnabled);
    t.SelectAll(false);
    for (const DeviceListRow& r : t.Rows())
        EXPECT_FALSE(r.selected);

    // One row's option: only a maker's row that is not a Follower.
    EXPECT_TRUE(t.SetSelected(RowOf(t, "027F00000002").id, true));
    EXPECT_FALSE(t.SetSelected(RowOf(t, "027F00000003").id, true));
    EXPECT_FALSE(t.SetSelected(RowOf(t, "AAAAAAAAAA04").id, true));
    EXPECT_TRUE(RowOf(t, "027F00000002").selected);
}

TEST(NetworkDeviceTable, TheOtherMakersFilterHidesTheirRowsAtOnceAndAtEveryRefresh)
{
    NetworkDeviceTable t;
    t.MT_WriteToTable(Other("10.0.0.1", "AAAAAAAAAA01"));
    t.MT_WriteToTable(Other("10.0.0.2", "AAAAAAAAAA02", 1, "Non-Zyr"));
    t.MT_WriteToTable(Maker("10.0.0.3", "027F00000003"));
    t.SetIncludeOtherMakers(false);
    EXPECT_TRUE(RowOf(t, "AAAAAAAAAA01").hidden);
    EXPECT_TRUE(RowOf(t, "AAAAAAAAAA02").hidden);
    EXPECT_FALSE(RowOf(t, "027F00000003").hidden);
    t.MT_WriteToTable(Other("10.0.0.4", "AAAAAAAAAA04"));
    EXPECT_TRUE(RowOf(t, "AAAAAAAAAA04").hidden);
    EXPECT_EQ(t.RowCount(), 4u); // hidden, not removed
    t.SetIncludeOtherMakers(true);
    for (const DeviceListRow& r : t.Rows())
        EXPECT_FALSE(r.hidden);
}

TEST(NetworkDeviceTable, AdapterLinesGiveRangesEditorsAndTheStartSelection)
{
    NetworkDeviceTable t;
    t.FillAdapterTable({"2,10.1.2.3,255.255.0.0,primary IP", "3,192.168.1.20,255.255.255.0,dynamic primary IP",
                        "4,172.20.30.40,255.0.0.0,unkown(3) Primary IP", "broken line"});
    const std::vector<AdapterListRow> a = t.Adapters();
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].line, 1);
    EXPECT_EQ(a[0].index, "2");
    EXPECT_FALSE(a[0].selected);
    EXPECT_FALSE(a[0].setEditor);
    EXPECT_TRUE(a[0].rangeEditor);
    EXPECT_EQ(a[0].octet1, "10.");
    EXPECT_EQ(a[0].octet2, "1.");
    EXPECT_EQ(a[0].scanRange, "10.1.2.1 : 255");
    EXPECT_TRUE(a[1].selected);
    EXPECT_EQ(a[1].scanRange, "192.168.1.1 : 255");
    EXPECT_EQ(a[1].octet3, "1.");
    EXPECT_TRUE(a[2].setEditor && a[2].rangeEditor);
    EXPECT_EQ(a[2].type, "unkown(3) Primary IP");
    EXPECT_EQ(a[3].address, "");
    EXPECT_EQ(a[3].scanRange, "");
    EXPECT_EQ(t.GetSweepPrefixes(), (std::vector<std::string>{"192.168.1."}));

    // The /16's range editor chooses the swept /24; the /8's both editors.
    t.SetAdapterSelected(1, true);
    EXPECT_TRUE(t.OnScanRangeEdited(1, 7, 7));
    EXPECT_FALSE(t.OnScanRangeEdited(1, 6, 7)); // no "Set" editor on a /16
    EXPECT_EQ(t.Adapters()[0].scanRange, "10.1.7.1 : 255");
    EXPECT_EQ(t.GetSweepPrefixes(), (std::vector<std::string>{"10.1.7.", "192.168.1."}));
    EXPECT_TRUE(t.OnScanRangeEdited(3, 6, 300));
    EXPECT_TRUE(t.OnScanRangeEdited(3, 7, 9));
    EXPECT_EQ(t.Adapters()[2].scanRange, "172.255.9.1 : 255");
    EXPECT_FALSE(t.OnScanRangeEdited(9, 7, 1));

    // Only static addresses: the first line is selected.
    NetworkDeviceTable s;
    s.FillAdapterTable({"2,10.1.2.3,255.255.255.0,primary IP", "5,10.9.9.9,255.255.255.0,primary IP"});
    EXPECT_TRUE(s.Adapters()[0].selected);
    EXPECT_FALSE(s.Adapters()[1].selected);
    // A dynamic primary that is not a /24 is not chosen.
    NetworkDeviceTable d;
    d.FillAdapterTable({"2,10.1.2.3,255.255.255.0,primary IP", "5,10.9.9.9,255.255.0.0,dynamic primary IP"});
    EXPECT_TRUE(d.Adapters()[0].selected);
    NetworkDeviceTable none;
    none.FillAdapterTable({});
    EXPECT_TRUE(none.GetSweepPrefixes().empty());
}

TEST(NetworkDeviceTable, DeselectingAnAdapterRemovesExactlyTheOtherMakersRowsOfItsNetwork)
{
    NetworkDeviceTable t;
    t.FillAdapterTable({"3,192.168.1.20,255.255.255.0,dynamic primary IP", "4,10.0.0.5,255.255.255.0,primary IP"});
    t.SetAdapterSelected(2, true);
    t.MT_WriteToTable(Other("192.168.1.7", "AAAAAAAAAA01"));
    t.MT_WriteToTable(Other("10.0.0.7", "AAAAAAAAAA02"));
    t.MT_WriteToTable(Other("10.0.0.8", "AAAAAAAAAA03", 1, "Non-Zyr"));
    t.MT_WriteToTable(Maker("10.0.0.9", "027F00000004"));
    // 10.0.0.1 begins with a prefix; 10.0.0.10 would too, 10.0.0 is shorter than it.
    EXPECT_TRUE(t.CollectRowsOutsideSweep().empty());
    EXPECT_TRUE(t.SetAdapterSelected(2, false));
    EXPECT_EQ(Macs(t), (std::vector<std::string>{"AAAAAAAAAA01", "AAAAAAAAAA03", "027F00000004"}));

    // With no adapter selected every such row goes.
    t.SetAdapterSelected(1, false);
    EXPECT_EQ(Macs(t), (std::vector<std::string>{"AAAAAAAAAA03", "027F00000004"}));
    EXPECT_FALSE(t.SetAdapterSelected(7, true));
}

TEST(NetworkDeviceTable, ValidityTakesTheAdaptersRealMasksAndRefusesNetworkBroadcastAndShared)
{
    NetworkDeviceTable t;
    t.FillAdapterTable({"3,192.168.1.20,255.255.255.0,dynamic primary IP", "4,172.16.3.4,255.255.0.0,primary IP",
                        "5,10.0.0.5,255.255.255.252,primary IP"});
    t.SetAdapterSelected(2, true);
    const struct {
        const char* ip;
        bool inside;
    } cases[] = {
        {"192.168.1.50", true},  {"192.168.1.0", false},   {"192.168.1.255", false},  {"192.168.2.50", false},
        {"172.16.200.9", true},  {"172.16.0.0", false},    {"172.16.255.255", false}, {"172.17.3.9", false},
        {"172.16.3.0", true},    {"10.0.0.5", false},      {"10.0.0.6", false},       {"bad", false},
        {"192.168.1.050", true}, {"192.168.1.1.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.IsInAdapterNetwork(c.ip), c.inside) << c.ip;
    // The /30 counts once selected: only its two host addresses are inside.
    t.SetAdapterSelected(3, true);
    EXPECT_TRUE(t.IsInAdapterNetwork("10.0.0.5"));
    EXPECT_TRUE(t.IsInAdapterNetwork("10.0.0.6"));
    EXPECT_FALSE(t.IsInAdapterNetwork("10.0.0.7"));
    EXPECT_FALSE(t.IsInAdapterNetwork("10.0.0.4"));
}

TEST(NetworkDeviceTable, MakersRowsAreMarkedAndCountedAndTheCountIsReported)
{
    NetworkDeviceTable t;
    t.FillAdapterTable(kHomeAdapter);
    std::vector<int> reported;
    t.WhenValidityChecked = [&](int n) { reported.push_back(n); };
    t.MT_WriteToTable(Maker("192.168.1.30", "027F00000001"));
    t.MT_WriteToTable(Maker("10.0.0.7", "027F00000002"));
    t.MT_WriteToTable(Other("10.0.0.8", "AAAAAAAAAA03"));
    EXPECT_EQ(RowOf(t, "027F00000001").validity, "Valid");
    EXPECT_EQ(RowOf(t, "027F00000002").validity, "Invalid");
    EXPECT_EQ(RowOf(t, "AAAAAAAAAA03").validity, "");
    EXPECT_EQ(t.InvalidIpCount(), 1);

    // Two of the maker's devices on one address are both invalid.
    t.MT_WriteToTable(Maker("192.168.1.30", "027F00000004"));
    EXPECT_EQ(RowOf(t, "027F00000001").validity, "Invalid");
    EXPECT_EQ(RowOf(t, "027F00000004").validity, "Invalid");
    EXPECT_EQ(t.InvalidIpCount(), 3);

    // A second adapter 10.0.0.5/24 selected: the 10.0.0.7 device is valid at the next refresh.
    t.FillAdapterTable({kHomeAdapter[0], "4,10.0.0.5,255.255.255.0,primary IP"});
    t.SetAdapterSelected(2, true);
    EXPECT_EQ(RowOf(t, "027F00000002").validity, "Valid");
    EXPECT_EQ(t.InvalidIpCount(), 2);
    EXPECT_EQ(reported.back(), 2);

    // Without any adapter, every maker's row is invalid.
    t.FillAdapterTable({});
    t.RefreshRows();
    EXPECT_EQ(t.InvalidIpCount(), 3);
}

TEST(NetworkDeviceTable, AddressLookupsFindTheFirstRowAndItsMakerKind)
{
    NetworkDeviceTable t;
    t.MT_WriteToTable(Other("10.0.0.1", "AAAAAAAAAA01"));
    t.MT_WriteToTable(Maker("10.0.0.2", "027F00000002"));
    t.MT_WriteToTable(Maker("10.0.0.1", "027F00000003"));
    t.MT_WriteToTable(Other("10.0.0.4", "AAAAAAAAAA04", 1, "Non-Zyr"));
    const struct {
        const char* ip;
        int listed, kind, count;
    } cases[] = {
        {"10.0.0.1", 0, 1, 2},   {"10.0.0.2", 1, 0, 1},  {"10.0.0.4", 3, 1, 1},
        {"10.0.0.3", -1, -1, 0}, {"10.0.0.", -1, -1, 0}, {"", -1, -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.IsIPListed(c.ip), c.listed) << c.ip;
        EXPECT_EQ(t.GetIPMakerKind(c.ip), c.kind) << c.ip;
        EXPECT_EQ(t.CountRowsWithIP(c.ip), c.count) << c.ip;
    }
    EXPECT_EQ(t.FindRowByMac("027F00000003"), 2);
    EXPECT_EQ(t.FindRowByMac("027F0000000"), -1);
    const int id = t.RowIds()[1];
    EXPECT_TRUE(t.SetStatus(id, "Changed"));
    DeviceListRow r;
    ASSERT_TRUE(t.GetRow(id, r));
    EXPECT_EQ(r.status, "Changed");
    EXPECT_FALSE(t.SetStatus(-5, "x"));
}

TEST(NetworkDeviceTable, TheSweepsResultsAreWrittenAndRowsOutsideItDropped)
{
    NetworkDeviceTable t;
    t.FillAdapterTable(kHomeAdapter);
    t.MT_WriteToTable(Other("10.9.9.9", "AAAAAAAAAA09"));
    t.WriteTable(
        {Other("192.168.1.7", "AAAAAAAAAA01"), Other("192.168.1.8", "AA"), Other("192.168.1.9", "AAAAAAAAAA02")});
    EXPECT_EQ(Macs(t), (std::vector<std::string>{"AAAAAAAAAA01", "AAAAAAAAAA02"}));
}

TEST(NetworkDeviceTable, TheTableIsCapped)
{
    NetworkDeviceTable t;
    std::vector<NetworkDeviceRow> rows;
    for (std::size_t i = 0; i < NetworkDeviceTable::MAX_ROWS + 10; ++i) {
        char mac[16];
        std::snprintf(mac, sizeof mac, "027F%08zX", i);
        rows.push_back(Maker("10.0.0.1", mac));
    }
    t.WriteTable(rows);
    EXPECT_EQ(t.RowCount(), NetworkDeviceTable::MAX_ROWS);
    EXPECT_FALSE(t.MT_WriteToTable(Maker("10.0.0.2", "BBBBBBBBBBBB")));
    // A listed row is still updated.
    EXPECT_TRUE(t.MT_WriteToTable(Maker("10.0.0.3", "027F00000000")));
}
