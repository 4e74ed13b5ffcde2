// The group table entry as devices store it, the set of entries of an
// import, the slot allocation of a device and its group records.

#include "HandlerFixture.h"
#include "devices/CGroupAllocation.h"
#include "devices/CGroupInfo.h"
#include "devices/GroupTableEntry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

DUID Id(int w0, int w1 = 0x11, int w2 = 0x22, int w3 = 0x33, int w4 = 0)
{
    DUID id;
    id.SetWord(0, w0);
    id.SetWord(1, w1);
    id.SetWord(2, w2);
    id.SetWord(3, w3);
    id.SetWord(4, w4);
    return id;
}

struct BandValues {
    int p0, p1, p2, p3;
};

GroupTableEntry MakeEntry(const DUID& id, const std::string& name, int gain, int mute, std::uint32_t delay,
                          const std::vector<BandValues>& bands)
{
    GroupTableEntry e;
    e.id = id;
    e.name = name;
    e.mask = 0x5;
    e.gui = {0x12345678, 3, 0, 0};
    e.SetFormat(1, 5);
    e.V0 = GroupTableEntry::PackV0(mute, delay);
    e.V1 = GroupTableEntry::PackV1(gain);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        e.bands[2 * i] = GroupTableEntry::PackA(bands[i].p0, bands[i].p1, bands[i].p2);
        e.bands[2 * i + 1] = GroupTableEntry::PackB(bands[i].p3);
    }
    return e;
}

} // namespace

TEST(GroupTableEntryTest, ValuesAtTheirLimitsSurviveARoundTrip)
{
    struct Case {
        const char* what;
        int gain, mute;
        std::uint32_t delay;
        BandValues band;
    };
    const Case cases[] = {
        {"negative gains", -1200, 1, 0, {1, 1000, -1000, 1000}},
        {"largest values", 200, 0, 2000000, {31, 60000, 1000, 0x3FFFF}},
        {"small negative band gain", -1, 1, 1, {12, 20, -1, 1}},
        {"zeros", 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GroupTableEntry e =
            MakeEntry(Id(0x100, -5, 7, 9), "Stage Left", c.gain, c.mute, c.delay, {c.band, {2, 500, 30, 707}});
        const std::vector<int> t = e.ToTable();
        ASSERT_EQ(t.size(), 30u);
        GroupTableEntry back;
        ASSERT_EQ(back.FromTable(t), 0);
        EXPECT_EQ(back.id, e.id);
        EXPECT_EQ(back.name, "Stage Left");
        EXPECT_EQ(GroupTableEntry::Gain(back.V1), c.gain);
        EXPECT_EQ(GroupTableEntry::Mute(back.V0), c.mute);
        EXPECT_EQ(static_cast<std::uint32_t>(GroupTableEntry::Delay(back.V0)), c.delay);
        EXPECT_EQ(GroupTableEntry::P0(back.bands[0]), c.band.p0);
        EXPECT_EQ(GroupTableEntry::P1(back.bands[0]), c.band.p1);
        EXPECT_EQ(GroupTableEntry::P2(back.bands[0]), c.band.p2);
        EXPECT_EQ(GroupTableEntry::P3(back.bands[1]), c.band.p3);
        EXPECT_EQ(GroupTableEntry::P2(back.bands[2]), 30);
        EXPECT_EQ(back.mask, 5u);
        EXPECT_EQ(back.gui[0], 0x12345678);
        EXPECT_EQ(back.BandCount(), 5);
        EXPECT_EQ(back.ToTable(), t) << "decoding and encoding again gives the same ints";
    }
}

TEST(GroupTableEntryTest, LayoutOfNameValuesAndChecksum)
{
    GroupTableEntry e = MakeEntry(Id(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF), "ABCDEFGHIJKLMNOPQRST", -2, 1,
                                  2000000, {{3, 60000, -1000, 0x3FFFF}});
    const std::vector<int> t = e.ToTable();
    // Four bytes per int, the first in the lowest byte; at most 16 bytes.
    EXPECT_EQ(static_cast<std::uint32_t>(t[4]), 0x44434241u);
    EXPECT_EQ(static_cast<std::uint32_t>(t[7]), 0x504F4E4Du);
    EXPECT_EQ(t[9], 0);
    EXPECT_EQ(t[14], 0x0501);
    EXPECT_EQ(static_cast<std::uint32_t>(t[15]), (2000000u << 10) | 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(t[16]), 0xFFEu) << "gain in bits 0-11 only";
    EXPECT_EQ(static_cast<std::uint32_t>(t[17]), (static_cast<std::uint32_t>(-1000) << 21) | (3u << 16) | 60000u);
    EXPECT_EQ(t[18], 0x3FFFF);
    // The sum wraps around in 32 bits (these ints overflow a signed sum).
    std::uint64_t sum = 0;
    for (int i = 0; i < 29; ++i)
        sum += static_cast<std::uint32_t>(t[static_cast<std::size_t>(i)]);
    EXPECT_EQ(static_cast<std::uint32_t>(t[29]), static_cast<std::uint32_t>(sum));
    GroupTableEntry back;
    ASSERT_EQ(back.FromTable(t), 0);
    EXPECT_EQ(back.name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(back.readSum, static_cast<std::uint32_t>(t[29]));

    // A short name ends at its first zero byte.
    e.name = "Sub";
    ASSERT_EQ(back.FromTable(e.ToTable()), 0);
    EXPECT_EQ(back.name, "Sub");

    // Without a band count the band words are written 0.
    e.SetFormat(1, 0);
    const std::vector<int> noBands = e.ToTable();
    for (int i = 17; i <= 28; ++i)
        EXPECT_EQ(noBands[static_cast<std::size_t>(i)], 0) << i;
}

TEST(GroupTableEntryTest, ShortDamagedAndEmptyEntries)
{
    const GroupTableEntry e = MakeEntry(Id(0x100), "G", -10, 0, 48, {});
    std::vector<int> t = e.ToTable();

    GroupTableEntry back;
    back.name = "untouched";
    EXPECT_EQ(back.FromTable(std::vector<int>(t.begin(), t.begin() + 29)), -1);
    std::vector<int> bad = t;
    bad[20] += 1;
    EXPECT_EQ(back.FromTable(bad), -2);
    EXPECT_EQ(back.name, "untouched") << "a refused entry changes nothing";
    EXPECT_EQ(back.FromTable(nullptr, 30), -1);

    for (int first : {0, -1}) {
        std::vector<int> empty = t;
        empty[0] = first;
        empty[29] = static_cast<int>(GroupTableEntry::CheckSum(empty.data(), 29));
        ASSERT_EQ(back.FromTable(empty), 0);
        EXPECT_TRUE(back.IsEmpty()) << first;
        EXPECT_EQ(back.id.Word(0), -1);
    }

    GroupTableEntry reset;
    EXPECT_TRUE(reset.IsEmpty());
    EXPECT_EQ(reset.bands[0], 1000u);
    EXPECT_EQ(reset.bands[11], 1000u);
    EXPECT_EQ(reset.V0 | reset.V1 | reset.mask, 0u);
}

TEST(GroupTableEntryTest, TwoDevicesInTheSameGroupWriteIdenticalEntries)
{
    // The entries come from different places (one decoded from a device,
    // one built), and the fifth id word differs: only four words are kept.
    const GroupTableEntry a = MakeEntry(Id(0x100, 1, 2, 3, 77), "Front", -300, 1, 960, {{1, 1000, -30, 700}});
    GroupTableEntry b;
    ASSERT_EQ(b.FromTable(a.ToTable()), 0);
    b.id.SetWord(4, 12345);
    b.devId = 44;
    EXPECT_EQ(a.ToTable(), b.ToTable());
    b.mask = 0x3;
    EXPECT_NE(a.ToTable()[29], b.ToTable()[29]) << "another mask, another sum";
}

TEST(GroupTableSetTest, FirstEntryOfAnIdStaysAndOnlyFourWordsCount)
{
    GroupTableSet set;
    GroupTableEntry e;
    e.id = Id(0xA, 0xB, 0xC, 0xD, 1);
    e.name = "first";
    EXPECT_EQ(set.Add(e), 0);
    e.id.SetWord(4, 2);
    e.name = "second";
    EXPECT_EQ(set.Add(e), -1);
    e.id = Id(0xA, 0xB, 0xC, 0xE);
    EXPECT_EQ(set.Add(e), 1);
    ASSERT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set[0].name, "first");
    EXPECT_EQ(set.Find(Id(0xA, 0xB, 0xC, 0xD, 99)), 0);
    EXPECT_EQ(set.Find(Id(0xA, 0xB, 0xC, 0xF)), -1);
    EXPECT_EQ(GroupTableSet::IdKey(Id(-1, 0, 0xAB, 0)), "FFFFFFFF.0.AB.0");
    set.Clear();
    EXPECT_EQ(set.Find(Id(0xA, 0xB, 0xC, 0xD)), -1);
}

TEST(GroupAllocationTest, SlotObjectsAndAddGroupCodes)
{
    CGroupAllocation a;
    EXPECT_EQ(a.AddGroup(0, Id(1), -1), -3) << "no channels";
    a.Init(2, 5, 10);
    EXPECT_EQ(a.Channel(1).groupSlots[2].idKey, K(101, 3));
    EXPECT_EQ(a.Channel(1).groupSlots[2].valueKeys[0], K(101, 13));
    EXPECT_EQ(a.Channel(1).groupSlots[2].valueKeys[1], K(101, 23));
    EXPECT_EQ(a.Channel(1).groupSlots[2].valueKeys[2], K(101, 33));
    EXPECT_EQ(a.Channel(0).bands[9].keys[0], K(50, 66));
    EXPECT_EQ(a.Channel(0).bands[9].keys[3], K(50, 69));

    EXPECT_EQ(a.AddGroup(0, Id(1), -1), 0);
    EXPECT_EQ(a.AddGroup(0, Id(2), 0), -3) << "explicit slot occupied";
    EXPECT_EQ(a.AddGroup(0, Id(2), 5), -3) << "explicit slot out of range";
    EXPECT_EQ(a.AddGroup(0, Id(2), -7), -3);
    EXPECT_EQ(a.AddGroup(0, Id(1), -1), -2) << "the channel holds the group";
    EXPECT_EQ(a.AddGroup(0, Id(1, 0x11, 0x22, 0x33, 5), 3), -2) << "fifth word not compared";
    EXPECT_EQ(a.AddGroup(2, Id(2), -1), -1);
    EXPECT_EQ(a.AddGroup(-1, Id(2), -1), -1);
    EXPECT_EQ(a.AddGroup(0, Id(2), 3), 3);

    EXPECT_EQ(a.SlotState(0, Id(2)), 3);
    EXPECT_EQ(a.SlotState(0, Id(3)), CGroupAllocation::SLOT_FREE_BUT_NOT_HELD);
    EXPECT_EQ(a.SlotState(2, Id(3)), -2);
    for (int g = 3; g <= 5; ++g)
        EXPECT_GE(a.AddGroup(0, Id(g), -1), 0);
    EXPECT_EQ(a.SlotState(0, Id(9)), -1) << "every slot taken";
    EXPECT_EQ(a.AddGroup(0, Id(9), -1), -1);
    EXPECT_EQ(a.SlotState(0, Id(5)), 4);

    a.Reset();
    EXPECT_EQ(a.SlotState(0, Id(1)), CGroupAllocation::SLOT_FREE_BUT_NOT_HELD);
    EXPECT_TRUE(a.Channel(0).groupSlots[3].IsFree());
}

TEST(GroupAllocationTest, BandSlotsAreReservedInOrderAndRunOut)
{
    CGroupAllocation a;
    a.Init(1, 5, 10);
    std::vector<int> first, second, third;
    EXPECT_EQ(a.ReserveBandSlots(0, Id(1), 5, &first), 0);
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(a.ReserveBandSlots(0, Id(2), 5, &second), 0);
    EXPECT_EQ(second, (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(a.ReserveBandSlots(0, Id(3), 1, &third), -1);
    EXPECT_TRUE(third.empty());
    EXPECT_EQ(a.ReserveBandSlots(0, Id(3), 0, &third), 0);

    a.Release(0, Id(1));
    EXPECT_EQ(a.ReserveBandSlots(0, Id(3), 6, &third), -1) << "five free, six asked";
    EXPECT_EQ(third, (std::vector<int>{0, 1, 2, 3, 4})) << "those marked stay marked";
    EXPECT_TRUE(a.Channel(0).bands[4].id == Id(3));
    EXPECT_EQ(a.ReserveBandSlots(3, Id(3), 1, nullptr), -1);
}

TEST(GroupInfoTest, RemovingAChannelDropsItsEntries)
{
    LogCapture log;
    CGroupInfo g;
    EXPECT_TRUE(g.IsFree());
    EXPECT_EQ(g.flags, 0x2871u);
    EXPECT_EQ(g.BandCount(), 5);
    g.id = Id(1);
    g.channels = {0, 1};
    for (int c = 0; c < 2; ++c)
        for (auto& l : g.lists)
            l.push_back({K(100 + c, 11), c, 0, 5});
    EXPECT_EQ(g.RemoveChannel(0), 0);
    for (auto& l : g.lists) {
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(l[0].channel, 1);
    }
    EXPECT_EQ(g.RemoveChannel(0), -1);
    EXPECT_TRUE(log.Has("CGroupInfo::RemoveChannel: ERROR"));
    g.Reset();
    EXPECT_TRUE(g.IsFree());
    EXPECT_TRUE(g.channels.empty());
}
