#include "model/DeviceObjectMap.h"
#include "model/FuncCodeTable.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "model/SpecDataObj.h"
#include "model/ValueConversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ObjectT<int> IntObject(uint16_t id, uint16_t sid, std::vector<int> data, int maxcount = -1, int def = 0)
{
    ObjectT<int> o(id, sid);
    o.data = std::move(data);
    o.SetMaxCount(maxcount);
    o.SetDef(def);
    return o;
}

std::vector<uint32_t> Keys(const ObjectList& l)
{
    std::vector<uint32_t> k;
    for (int i = 0; i < l.GetCount(); ++i)
        k.push_back(l.GetKey(i));
    return k;
}

} // namespace

TEST(ObjectT, ConstructorDefaultsPerElementType)
{
    ObjectT<char> c(1, 2);
    ObjectT<int> i(1, 2);
    ObjectT<float> f(1, 2);
    EXPECT_EQ(c.max(), 127);
    EXPECT_EQ(i.max(), 0x7FFFFFFF);
    EXPECT_EQ(f.max(), 1.0f);
    EXPECT_EQ(c.data, std::vector<char>{0});
    EXPECT_EQ(i.data, std::vector<int>{0});
    EXPECT_EQ(f.data, std::vector<float>{0.0f});
    EXPECT_EQ(i.maxcount(), -1);
    EXPECT_EQ(i.GetFlagWord(), 0u);
    EXPECT_EQ(i.GetKey(), 1u + 2u * 65536u);
    EXPECT_STREQ(c.TypeName(), "char");
    EXPECT_STREQ(i.TypeName(), "int");
    EXPECT_STREQ(f.TypeName(), "float");
    EXPECT_STREQ(ObjectO(1, 2).TypeName(), "void");
}

TEST(ObjectT, SetFollowsFillAndMaxcountRules)
{
    struct Case {
        const char* what;
        std::vector<int> start;
        int maxcount;
        std::vector<int> given;
        bool fill;
        bool ok;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"same count copies", {1, 2, 3, 4}, -1, {5, 6, 7, 8}, false, true, {5, 6, 7, 8}},
        {"fixed, longer with fill keeps count", {1, 2, 3, 4}, -1, {5, 6, 7, 8, 9, 10}, true, true, {5, 6, 7, 8}},
        {"fixed, shorter with fill pads with def", {1, 2, 3, 4}, -1, {5, 6}, true, true, {5, 6, -1, -1}},
        {"fixed, shorter without fill fails", {1, 2, 3, 4}, -1, {5, 6}, false, false, {1, 2, 3, 4}},
        {"variable, above maxcount fails", {1}, 16, std::vector<int>(17, 3), false, false, {1}},
        {"variable, at maxcount grows", {1}, 3, {7, 8, 9}, false, true, {7, 8, 9}},
        {"variable, empty empties", {1, 2}, 16, {}, false, true, {}},
    };
    for (const Case& c : cases) {
        ObjectT<int> o = IntObject(1, 1, c.start, c.maxcount, -1);
        EXPECT_EQ(o.Set(c.given, c.fill), c.ok) << c.what;
        EXPECT_EQ(o.data, c.after) << c.what;
    }
}

TEST(ObjectT, OnlyTheOwnElementTypeIsAccepted)
{
    ObjectT<int> i(1, 1);
    ObjectO& base = i;
    EXPECT_FALSE(base.Set(std::vector<float>{1.0f}, true));
    EXPECT_FALSE(base.Set(std::vector<char>{'a'}, true));
    EXPECT_FALSE(base.SetAt(2.0f, 0));
    EXPECT_FALSE(base.SetAt('x', 0));
    EXPECT_TRUE(base.SetAt(42, 0));
    EXPECT_EQ(i.data, std::vector<int>{42});

    ObjectO plain(1, 1);
    EXPECT_FALSE(plain.SetAt(1, 0));
    EXPECT_FALSE(plain.SetMode(OM_DEF));
    EXPECT_FALSE(plain.CopyValues(i));
}

TEST(ObjectT, SetAtRefusesIndicesOutsideTheElements)
{
    ObjectT<char> o(1, 1);
    o.data = {'a', 'b'};
    EXPECT_FALSE(o.SetAt('z', -1));
    EXPECT_FALSE(o.SetAt('z', 2));
    EXPECT_TRUE(o.SetAt('z', 1));
    EXPECT_EQ(o.data, (std::vector<char>{'a', 'z'}));
}

TEST(ObjectT, SetModeResetsEveryElement)
{
    ObjectT<float> o(1, 1);
    o.data = {0.5f, 0.25f};
    o.SetMin(-1.0f);
    o.SetMax(2.0f);
    o.SetDef(0.75f);
    o.SetInit(0.125f);
    const std::pair<int, float> modes[] = {
        {OM_MIN, -1.0f}, {OM_MAX, 2.0f}, {OM_DEF, 0.75f}, {OM_INIT, 0.125f}, {7, 0.75f}};
    for (auto [mode, expect] : modes) {
        o.data = {0.5f, 0.25f};
        EXPECT_TRUE(o.SetMode(mode));
        EXPECT_EQ(o.data, (std::vector<float>{expect, expect})) << mode;
    }
    o.data = {0.5f, 0.25f};
    EXPECT_TRUE(o.SetMode(OM_KEEP));
    EXPECT_EQ(o.data, (std::vector<float>{0.5f, 0.25f}));
}

TEST(ObjectT, SetMaxAndSetMinStoreTheLimitAndReportElementsOutside)
{
    ObjectT<int> o = IntObject(1, 1, {5, -3});
    EXPECT_FALSE(o.SetMax(4));
    EXPECT_EQ(o.max(), 4);
    EXPECT_TRUE(o.SetMax(5));
    EXPECT_FALSE(o.SetMin(-2));
    EXPECT_EQ(o.min(), -2);
    EXPECT_TRUE(o.SetMin(-3));
    EXPECT_EQ(o.data, (std::vector<int>{5, -3}));

    // Bytes compare signed: 0xF0 is -16, below a minimum of 0.
    ObjectT<char> c(1, 1);
    c.data = {static_cast<char>(0xF0)};
    EXPECT_FALSE(c.SetMin(0));
    EXPECT_TRUE(c.SetMax(0));
}

TEST(ObjectT, CopyValuesNeedsTheExactClassNotTheDtype)
{
    ObjectT<int> gain = IntObject(1, 1, {10, 20});
    gain.SetDtype(DT_GAIN);
    ObjectT<int> plain = IntObject(2, 1, {0, 0});
    EXPECT_TRUE(plain.CopyValues(gain));
    EXPECT_EQ(plain.data, (std::vector<int>{10, 20}));
    EXPECT_EQ(plain.dtype(), DT_PLAIN);

    ObjectT<float> f(3, 1);
    EXPECT_FALSE(plain.CopyValues(f));
    EXPECT_FALSE(f.CopyValues(plain));

    // The copy follows the Set rule without fill: a fixed count must match.
    ObjectT<int> three = IntObject(4, 1, {1, 2, 3});
    EXPECT_FALSE(plain.CopyValues(three));
    EXPECT_EQ(plain.data, (std::vector<int>{10, 20}));
}

TEST(ObjectT, FlagWordJoinsFlagsMarkFunctionChannelAndDirection)
{
    ObjectT<int> o(1, 1);
    o.flags = OF_PRESET | OF_WRITEABLE;
    o.mark = 0x24;
    o.fn = 49;
    o.ch = 5;
    o.in = 1;
    EXPECT_EQ(o.GetFlagWord(), 0x22u | 0x2400u | (49u << 16) | (5u << 24) | (1u << 31));
    EXPECT_TRUE(o.Matches(0x20));
    EXPECT_TRUE(o.Matches(0x2000)); // mark bit 5
    EXPECT_TRUE(o.Matches(0x80000000u));
    EXPECT_FALSE(o.Matches(0x8 | 0x100));
    EXPECT_TRUE(o.Matches(0xFFFFFFFFu));

    ObjectO copy;
    copy.SetFlagWord(o.GetFlagWord());
    EXPECT_EQ(copy.GetFlagWord(), o.GetFlagWord());
}

TEST(ObjectT, ClonesAreDeepAndKeepTheDynamicType)
{
    ObjectT<char> o(9, 220);
    o.SetName("Name");
    o.data = {'A', 'B'};
    o.flags = OF_READABLE;
    std::unique_ptr<ObjectO> c = o.Clone();
    auto* typed = dynamic_cast<ObjectT<char>*>(c.get());
    ASSERT_NE(typed, nullptr);
    typed->data[0] = 'Z';
    typed->SetName("Other");
    EXPECT_EQ(o.data[0], 'A');
    EXPECT_EQ(o.name(), "Name");
    EXPECT_TRUE(o.Equals(*o.Copy()));
    EXPECT_TRUE(o.Differs(*c));

    ObjectO bare = o.BareObject(ObjectT<int>(77, 5));
    EXPECT_EQ(bare.id, 77);
    EXPECT_EQ(bare.sid, 1);
    EXPECT_EQ(bare.GetFlagWord(), 0u);
    EXPECT_EQ(o.AsObjectO().name(), "Name");
}

TEST(ObjectT, AMoveTakesTheDescriptionAndLeavesTheSourceWhole)
{
    ObjectT<int> o(3, 4);
    o.SetName("Gain");
    o.SetDtype(DT_GAIN);
    o.SetRange(-100, 60);
    o.data = {1, 2, 3};
    o.flags = OF_PRESET;
    const ObjectT<int> copy(o);
    ObjectT<int> moved(std::move(o));
    EXPECT_TRUE(moved.SharesDescription(copy)) << "the description itself moves";
    EXPECT_EQ(moved.GetKey(), copy.GetKey());
    EXPECT_EQ(moved.flags, OF_PRESET);
    EXPECT_EQ(moved.Dump(), copy.Dump());
    // The source is left a plain object of its type that every call can use.
    EXPECT_FALSE(o.SharesDescription(moved));
    EXPECT_EQ(o.name(), "");
    EXPECT_EQ(o.max(), ObjectDefaults<int>::max);
    o.SetName("Again");
    EXPECT_EQ(moved.name(), "Gain");
}

TEST(ObjectList, KeepsInsertionOrderAndUniqueKeys)
{
    ObjectList l;
    EXPECT_EQ(l.GetType(), -1);
    for (uint16_t id : {30, 10, 20})
        l.AddObject(ObjectKey::Make(id, 1), std::make_unique<ObjectT<int>>(id, 1));
    l.AddObject(ObjectKey::Make(10, 1), std::make_unique<ObjectT<float>>(10, 1));
    EXPECT_EQ(Keys(l), (std::vector<uint32_t>{ObjectKey::Make(30, 1), ObjectKey::Make(10, 1), ObjectKey::Make(20, 1)}));
    EXPECT_NE(l.FindT<float>(ObjectKey::Make(10, 1)), nullptr);
    EXPECT_EQ(l.FindT<int>(ObjectKey::Make(10, 1)), nullptr);
    EXPECT_EQ(l.AddObject(5, nullptr), nullptr);
    EXPECT_TRUE(l.RemoveObject(ObjectKey::Make(30, 1)));
    EXPECT_FALSE(l.RemoveObject(ObjectKey::Make(30, 1)));
    EXPECT_EQ(l.FindIndex(ObjectKey::Make(20, 1)), 1);
}

TEST(ObjectList, LookupsInAnyOrderFindEveryKeyWhereItIs)
{
    // Runs in list order take a short way; any other order, and lists whose
    // keys changed between lookups, must give the same answers.
    ObjectList l;
    for (uint16_t i = 0; i < 300; ++i)
        l.AddObject(ObjectKey::Make(200 + i / 100, i % 100), std::make_unique<ObjectT<int>>(200 + i / 100, i % 100));
    const auto check = [](const ObjectList& list, const std::vector<int>& order) {
        for (int p : order) {
            const uint32_t key = list.GetKey(p);
            ASSERT_EQ(list.FindIndex(key), p) << p;
            ASSERT_EQ(list.Find(key), &list[p]) << p;
            ASSERT_EQ(list.FindIndex(key + 1000), -1) << "absent after " << p;
        }
    };
    std::vector<int> forward(300), backward(300), strided, repeated;
    for (int i = 0; i < 300; ++i) {
        forward[size_t(i)] = i;
        backward[size_t(i)] = 299 - i;
        strided.push_back(i * 7 % 300);
        repeated.push_back(i / 2);
    }
    for (const auto* order : {&forward, &backward, &strided, &repeated})
        check(l, *order);

    // Removing and replacing shift what follows the last object found.
    check(l, {10, 11});
    ASSERT_TRUE(l.RemoveObject(l.GetKey(12)));
    check(l, {11, 12, 13});
    EXPECT_EQ(l.FindIndex(ObjectKey::Make(200, 12)), -1);
    l.AddObject(ObjectKey::Make(200, 12), std::make_unique<ObjectT<float>>(200, 12));
    EXPECT_EQ(l.FindIndex(ObjectKey::Make(200, 12)), 299);
    EXPECT_NE(l.FindT<float>(ObjectKey::Make(200, 12)), nullptr);
    // One key fewer before it: the first of the next hundred is now the last kept.
    EXPECT_EQ(l.FindIndex(ObjectKey::Make(201, 0)), 99);
    l.TruncateObjects(100);
    EXPECT_EQ(l.FindIndex(ObjectKey::Make(201, 0)), 99);
    EXPECT_EQ(l.FindIndex(ObjectKey::Make(201, 1)), -1);
    ObjectList copy(l);
    check(copy, std::vector<int>(forward.begin(), forward.begin() + 100));
    l.Clear();
    EXPECT_EQ(l.FindIndex(ObjectKey::Make(200, 0)), -1);
}

TEST(ObjectList, CopyValuesFromReplacesInPlaceAndKeepsOwnObjects)
{
    ObjectList target, source;
    for (uint16_t id : {1, 2, 3})
        target.AddObject(id, std::make_unique<ObjectT<int>>(IntObject(id, 0, {id})));
    for (uint16_t id : {4, 2})
        source.AddObject(id, std::make_unique<ObjectT<int>>(IntObject(id, 0, {100 + id})));
    target.CopyValuesFrom(source);
    EXPECT_EQ(Keys(target), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(target.FindT<int>(2)->data, std::vector<int>{102});
    EXPECT_EQ(target.FindT<int>(1)->data, std::vector<int>{1});
    // The merge copied: changing the source leaves the target alone.
    source.FindT<int>(2)->data[0] = 0;
    EXPECT_EQ(target.FindT<int>(2)->data, std::vector<int>{102});
}

TEST(ObjectList, SelectObjectsAndSetDirtyTestTheWholeFlagWord)
{
    ObjectList l;
    auto add = [&](uint16_t id, uint8_t flags, uint8_t mark, uint8_t in) {
        auto o = std::make_unique<ObjectT<int>>(id, 0);
        o->flags = flags;
        o->mark = mark;
        o->in = in;
        l.AddObject(id, std::move(o));
    };
    add(1, OF_PRESET, 0, 1);
    add(2, OF_PRESET | OF_CLEAN, 0x20, 0);
    add(3, OF_SYSPARAM, 0x20, 1);
    add(4, OF_READABLE, 0, 0);

    auto ids = [](const std::vector<ObjectO>& v) {
        std::vector<int> out;
        for (const auto& o : v)
            out.push_back(o.id);
        return out;
    };
    EXPECT_EQ(ids(l.SelectObjects(0x20, 0, 0)), (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(l.SelectObjects(0x2000, 0, 0)), (std::vector<int>{2, 3}));
    EXPECT_EQ(ids(l.SelectObjects(0xFFFFFFFFu, 0x80000000u, 0x80000000u)), (std::vector<int>{1, 3}));
    EXPECT_EQ(ids(l.SelectObjects(0x28, 0x80, 0x80)), (std::vector<int>{2}));

    l.SetDirty(0x2000, true);
    EXPECT_TRUE(l.Find(3)->IsClean());
    EXPECT_FALSE(l.Find(1)->IsClean());
    l.SetDirty(0xFFFFFFFFu, false);
    for (int i = 0; i < l.GetCount(); ++i)
        EXPECT_FALSE(l[i].IsClean());
    EXPECT_EQ(l.Find(2)->flags, OF_PRESET);
}

TEST(ObjectList, CopiesShareNothingAndMovesEmptyTheSource)
{
    ObjectList l;
    l.type = 7;
    l.name = "dev";
    l.AddObject(1, std::make_unique<ObjectT<int>>(IntObject(1, 0, {5})));
    ObjectList copy(l);
    copy.FindT<int>(1)->data[0] = 6;
    EXPECT_EQ(l.FindT<int>(1)->data[0], 5);
    EXPECT_EQ(copy.type, 7);

    ObjectList moved;
    moved = std::move(copy);
    EXPECT_EQ(moved.GetCount(), 1);
    EXPECT_EQ(copy.GetCount(), 0); // NOLINT(bugprone-use-after-move): the source is left empty on purpose

    DeviceObjectMap m;
    m.title = "t";
    m.Add(7, std::make_unique<ObjectList>(l));
    m.Add(7, std::make_unique<ObjectList>(moved));
    DeviceObjectMap mc(m, 1);
    mc[0].FindT<int>(1)->data[0] = 9;
    EXPECT_EQ(m[0].FindT<int>(1)->data[0], 5);
    EXPECT_EQ(mc.title, "t");
    EXPECT_EQ(mc.GetCount(), 2);
    EXPECT_EQ(m.Find(7), &m[0]);
    EXPECT_EQ(m.RemoveKey(7), 2);
    EXPECT_EQ(m.GetCount(), 0);
}

TEST(FuncCodeTable, NamesAndCodesBothWays)
{
    const FuncCodeTable& t = FuncCodeTable::Get();
    EXPECT_EQ(t.GetCount(), 50);
    EXPECT_EQ(t.FindName("firelm"), 49 << 16);
    EXPECT_EQ(t.FindName("firmode"), 49 << 16);
    EXPECT_EQ(t.NameOf(49), "firelm");
    EXPECT_EQ(t.FindName("grpnameiir"), 138 << 16);
    EXPECT_EQ(t.NameOf(0), "none");
    EXPECT_EQ(t.FindName("Gain"), -1);
    EXPECT_EQ(t.NameOf(9), "");
    EXPECT_EQ(t.GetName(19), "xovquali");
    EXPECT_EQ(t.GetName(36), "siggenmux");
}

TEST(ValueConversions, NamesAsSixteenBytes)
{
    EXPECT_EQ(StringToChars("ABCDEFGHIJKLMNOPQRST", 16), StringToChars("ABCDEFGHIJKLMNOP", -1));
    std::vector<char> ab(16, '\0');
    ab[0] = 'A';
    ab[1] = 'B';
    EXPECT_EQ(StringToChars("AB", 16), ab);
    EXPECT_EQ(StringToChars("AB", -1).size(), 2u);
    EXPECT_EQ(ObjectCharsToString(ab), "AB");
    EXPECT_EQ(ObjectCharsToString({'x', 'y'}), "xy");
}

TEST(SpecDataObj, TaggedTypesAreIntObjectsOfTheirDtype)
{
    static_assert(std::is_same_v<ObjectFor<spec_dataobj::gain>, ObjectT<int>>);
    static_assert(std::is_same_v<ObjectFor<float>, ObjectT<float>>);
    static_assert(ObjectValueTraits<spec_dataobj::voltage>::scale == 100);
    static_assert(ObjectValueTraits<spec_dataobj::temp>::dtype == DT_TEMP);
    EXPECT_EQ(FormatTagged(DT_GAIN, -5), "-0.5");
    EXPECT_EQ(FormatTagged(DT_QUALI, 1), "0.001");
    EXPECT_EQ(FormatTagged(DT_VOLTAGE, 2350), "23.50");
    EXPECT_EQ(FormatTagged(DT_PLAIN, 12), "12");
}
