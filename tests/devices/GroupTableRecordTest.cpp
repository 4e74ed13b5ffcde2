#include "devices/GroupTable.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct FakeGroupObject : GroupTableObject {
    std::vector<int> params{0x00C8012C, 3};
    std::uint32_t w0 = 0, w1 = 0;
    std::uint32_t* seenBands = nullptr;
    int seenCount = -1;
    std::vector<int> GetGuiParams() override { return params; }
    void GetValues(std::uint32_t& word0, std::uint32_t& word1, std::uint32_t* bands, int count) override
    {
        word0 = w0;
        word1 = w1;
        seenBands = bands;
        seenCount = count;
        if (bands)
            for (int i = 0; i < 10; ++i)
                bands[i] = 100 + i;
    }
};

_GroupInfoGui Record(const char* name, int word1)
{
    _GroupInfoGui r;
    r.Name = name;
    r.uid.SetWord(0, 256);
    r.uid.SetWord(1, word1);
    return r;
}

} // namespace

TEST(GroupTable, WithoutGroupObjectsHandlersGetAnEmptyListAndTwoZeroWords)
{
    GroupTable table;
    const DUID uid = Record("a", 1).uid;
    EXPECT_EQ(table.FindUid(uid), -1);
    EXPECT_TRUE(table.GetGuiParams(uid).empty());
    std::uint32_t bands[10];
    std::fill(std::begin(bands), std::end(bands), 7u);
    const GroupValues v = table.GetValues(uid, bands, 5);
    EXPECT_EQ(v.V0, 0u);
    EXPECT_EQ(v.V1, 0u);
    for (std::uint32_t b : bands)
        EXPECT_EQ(b, 7u) << "no pair written";
}

TEST(GroupTable, ObjectsAreFoundByIdentifierFirstEntryFirst)
{
    GroupTable table;
    FakeGroupObject a, b;
    a.w0 = 1 | (2000u << 10);
    a.w1 = 0xB50;
    ASSERT_EQ(table.Add(&a, Record("A", 1)), 0);
    ASSERT_EQ(table.Add(&b, Record("B", 2)), 0);
    _GroupInfoGui sameAsA = Record("A2", 1);
    sameAsA.uid.SetWord(4, 999); // the host value does not count
    ASSERT_EQ(table.Add(&b, sameAsA), 0);
    EXPECT_EQ(table.GetCount(), 3);

    EXPECT_EQ(table.FindUid(sameAsA.uid), 0);
    EXPECT_EQ(table.FindUid(Record("B", 2).uid), 1);
    EXPECT_EQ(table.GetGuiParams(Record("x", 1).uid), a.params);

    std::uint32_t bands[10] = {};
    const GroupValues v = table.GetValues(Record("x", 1).uid, bands, 3);
    EXPECT_EQ(v.V0, a.w0);
    EXPECT_EQ(v.V1, a.w1);
    EXPECT_EQ(a.seenBands, bands);
    EXPECT_EQ(a.seenCount, 3);
    EXPECT_EQ(bands[9], 109u);
    table.GetValues(Record("x", 1).uid, nullptr, 0);
    EXPECT_EQ(a.seenBands, nullptr);

    ASSERT_EQ(table.Remove(&a), 0);
    EXPECT_EQ(table.FindUid(sameAsA.uid), 1) << "the later entry of b now answers";
    EXPECT_EQ(table.Remove(&a), -1);
}

TEST(GroupTable, RecordsOfListedObjectsChangeAndUnlistedOnesGiveDefaults)
{
    GroupTable table;
    FakeGroupObject a, stranger;
    table.Add(&a, Record("A", 1));
    EXPECT_EQ(table.SetMode(&a, 0x74), 0);
    table.SetName(&a, "Renamed");
    const _GroupInfoGui r = table.Get(&a);
    EXPECT_EQ(r.Mode, 0x74u);
    EXPECT_EQ(r.Name, "Renamed");
    EXPECT_TRUE(r.Enable);

    EXPECT_EQ(table.SetMode(&stranger, 1), -1);
    table.SetName(&stranger, "nobody");
    const _GroupInfoGui none = table.Get(&stranger);
    EXPECT_FALSE(none.Enable);
    EXPECT_EQ(none.Name, "");
    EXPECT_EQ(none.uid.Word(0), -1);
}

TEST(GroupTable, OneProcessWideTableOutlivesTheObjectsThatLeaveItOnDestruction)
{
    EXPECT_EQ(&GetGroupRegistry(), &GetGroupRegistry());
    // A group object destroyed at program exit still reaches the table.
    struct LeavesOnExit : FakeGroupObject {
        ~LeavesOnExit() override { EXPECT_EQ(GetGroupRegistry().Remove(this), 0); }
    };
    static LeavesOnExit atExit;
    const int before = GetGroupRegistry().GetCount();
    GetGroupRegistry().Add(&atExit, Record("exit", 42));
    EXPECT_EQ(GetGroupRegistry().GetCount(), before + 1);
    EXPECT_GE(GetGroupRegistry().FindUid(Record("x", 42).uid), 0);
}

TEST(CommonGroupSlots, ChannelsEverySelectedDeviceCanUse)
{
    using S = std::vector<_GROUPSTATE>;
    const _GROUPSTATE N = GROUPSTATE_CANNOT_JOIN, C = GROUPSTATE_CAN_JOIN, M = GROUPSTATE_MEMBER;
    std::map<int, S> devices{{1, {C, M, N, C}}, {2, {C, M, C}}, {3, {M, M, C, C}}, {4, {}}};
    std::vector<int> asked;
    auto check = [&](int dev, const _GroupInfoGui& rec, S& out) {
        EXPECT_EQ(rec.Name, "G");
        asked.push_back(dev);
        out = devices[dev];
        return out.empty() ? -2 : 0;
    };
    struct Case {
        std::vector<int> devs;
        std::vector<int> slots;
        S states;
    } cases[] = {
        {{1}, {0, 1, 3}, {C, M, N, C}},    {{1, 2}, {0, 1}, {C, M, N, N}}, // device 2 lacks channel 3
        {{1, 3}, {0, 1, 3}, {N, M, N, C}}, {{1, 2, 3}, {0, 1}, {N, M, N, N}}, {{4, 1}, {}, {}}, {{}, {}, {}},
    };
    _GroupInfoGui rec;
    rec.Name = "G";
    for (const Case& c : cases) {
        asked.clear();
        S states{C, C};
        EXPECT_EQ(CommonGroupSlots(c.devs, rec, &states, check), c.slots) << ::testing::PrintToString(c.devs);
        if (!c.devs.empty()) {
            EXPECT_EQ(states, c.states) << ::testing::PrintToString(c.devs);
            EXPECT_EQ(asked, c.devs);
        }
    }
    EXPECT_TRUE(CommonGroupSlots({1}, rec, nullptr, check).empty());
}
