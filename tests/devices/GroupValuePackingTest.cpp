#include "devices/GroupValuePacking.h"

#include "devices/GroupInfoGui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Objects = std::map<std::pair<int, int>, int>;

GroupValuePacking::ReadInt Reader(const Objects& objects)
{
    return [&objects](int cls, int obj) -> std::optional<int> {
        auto it = objects.find({cls, obj});
        if (it == objects.end())
            return std::nullopt;
        return it->second;
    };
}

constexpr int G = GroupValuePacking::GROUP_CLASS;
constexpr int B = GroupValuePacking::BAND_CLASS;

struct MainCase {
    const char* what;
    Objects objects;
    std::uint32_t word0;
    std::uint32_t word1;
};

} // namespace

TEST(GroupValuePacking, MainWordsHoldMuteDelayAndGainWithinTheirLimits)
{
    const MainCase cases[] = {
        {"limits", {{{G, 10}, 250}, {{G, 11}, 1}, {{G, 12}, 3000000}}, 1u | (2000000u << 10), 200u},
        {"low gain", {{{G, 10}, -1500}, {{G, 11}, 0}, {{G, 12}, 0}}, 0u, 0xB50u},
        {"in range", {{{G, 10}, -30}, {{G, 11}, 3}, {{G, 12}, 480}}, 1u | (480u << 10), 0xFE2u},
        {"a negative delay is out of range", {{{G, 12}, -1}}, 2000000u << 10, 0u},
        {"missing objects count as 0", {}, 0u, 0u},
    };
    for (const MainCase& c : cases) {
        std::uint32_t w0 = 7, w1 = 7;
        GroupValuePacking::Pack(Reader(c.objects), w0, w1, nullptr);
        EXPECT_EQ(w0, c.word0) << c.what;
        EXPECT_EQ(w1, c.word1) << c.what;
        // The devices' own readers give the limited values back.
        EXPECT_EQ(GroupTableEntry::Gain(w1), std::clamp(c.objects.count({G, 10}) ? c.objects.at({G, 10}) : 0, -1200, 200))
            << c.what;
    }
}

TEST(GroupValuePacking, BandWordsHoldTypeFrequencyGainAndQuality)
{
    struct Band {
        const char* what;
        std::optional<std::tuple<int, int, int, int>> objects; // type, frequency, gain, quality
        int type, frequency, gain, quality;
    };
    const Band cases[] = {
        {"limits", std::tuple{33, 70000, -1200, 1000}, 1, 60000, -1000, 1000},
        {"in range", std::tuple{4, 250, 35, 707}, 4, 250, 35, 707},
        {"high gain, wide quality", std::tuple{31, 60000, 1500, 0x7FFFF}, 31, 60000, 1000, 0x3FFFF},
        {"a missing band object", std::nullopt, 0, 1000, 0, 1000},
    };
    for (const Band& c : cases) {
        Objects objects;
        // The case sits in band 3; the other bands are missing.
        if (c.objects) {
            const auto [type, frequency, gain, quality] = *c.objects;
            objects[{B, 42}] = type;
            objects[{B, 43}] = frequency;
            objects[{B, 44}] = gain;
            objects[{B, 45}] = quality;
        }
        std::uint32_t bands[10];
        for (std::uint32_t& w : bands)
            w = 0xFFFC0000u; // bits 18-31 belong to the caller
        std::uint32_t w0 = 0, w1 = 0;
        GroupValuePacking::Pack(Reader(objects), w0, w1, bands);
        const std::uint32_t a = bands[6], b = bands[7];
        EXPECT_EQ(GroupTableEntry::P0(a), c.type) << c.what;
        EXPECT_EQ(GroupTableEntry::P1(a), c.frequency) << c.what;
        EXPECT_EQ(GroupTableEntry::P2(a), c.gain) << c.what;
        EXPECT_EQ(GroupTableEntry::P3(b), c.quality) << c.what;
        EXPECT_EQ(b & 0xFFFC0000u, 0xFFFC0000u) << c.what << ": the caller's high bits stay";
        EXPECT_EQ(bands[0], 1000u) << "band 0 is missing: frequency 1000, type and gain 0";
    }
    // The limited band of the first case as one word.
    Objects objects{{{B, 30}, 33}, {{B, 31}, 70000}, {{B, 32}, -1200}, {{B, 33}, 1000}};
    std::uint32_t bands[10] = {};
    std::uint32_t w0 = 0, w1 = 0;
    GroupValuePacking::Pack(Reader(objects), w0, w1, bands);
    EXPECT_EQ(bands[0], 60000u | (1u << 16) | (static_cast<std::uint32_t>(-1000) << 21));
    EXPECT_EQ(bands[1], 1000u);
}

TEST(GroupValuePacking, PackedWordsLandInTheTableEntryAsTheDeviceStoresThem)
{
    Objects objects{{{G, 10}, 250}, {{G, 11}, 1}, {{G, 12}, 3000000}, {{B, 30}, 33}, {{B, 31}, 70000},
                    {{B, 32}, -1200}, {{B, 33}, 1000}};
    GroupTableEntry e;
    e.SetFormat(1, 5);
    GroupValuePacking::Pack(Reader(objects), e.V0, e.V1, e.bands.data());
    const std::vector<int> t = e.ToTable();
    EXPECT_EQ(static_cast<std::uint32_t>(t[15]), 1u | (2000000u << 10));
    EXPECT_EQ(t[16], 200);
    EXPECT_EQ(static_cast<std::uint32_t>(t[17]), 60000u | (1u << 16) | (static_cast<std::uint32_t>(-1000) << 21));
    EXPECT_EQ(t[18], 1000);
    for (int i = 19; i <= 26; i += 2)
        EXPECT_EQ(t[static_cast<std::size_t>(i)], 1000) << "missing bands: frequency 1000 (int " << i << ")";
    EXPECT_EQ(t[27], 1000) << "the sixth pair keeps the default";
    EXPECT_EQ(t[28], 1000);
}

TEST(GroupValuePacking, UnpackWritesTheEntryBackIntoTheGroupObjectsInOrder)
{
    Objects objects{{{G, 10}, -1500}, {{G, 11}, 1}, {{G, 12}, 480}, {{B, 34}, 2}, {{B, 35}, 70000},
                    {{B, 36}, -1200}, {{B, 37}, 707}};
    GroupTableEntry e;
    e.SetFormat(1, 5);
    GroupValuePacking::Pack(Reader(objects), e.V0, e.V1, e.bands.data());
    GroupTableEntry read;
    ASSERT_EQ(read.FromTable(e.ToTable()), 0);

    std::vector<std::tuple<int, int, int>> writes;
    GroupValuePacking::Unpack(read, 5, [&](int cls, int obj, int v) { writes.emplace_back(cls, obj, v); });
    ASSERT_EQ(writes.size(), 4u + 5 * 4);
    EXPECT_EQ(writes[0], std::make_tuple(G, 6, 5)) << "the band layout first";
    EXPECT_EQ(writes[1], std::make_tuple(G, 11, 1));
    EXPECT_EQ(writes[2], std::make_tuple(G, 10, -1200));
    EXPECT_EQ(writes[3], std::make_tuple(G, 12, 480));
    EXPECT_EQ(writes[8], std::make_tuple(B, 34, 2));
    EXPECT_EQ(writes[9], std::make_tuple(B, 35, 60000));
    EXPECT_EQ(writes[10], std::make_tuple(B, 36, -1000));
    EXPECT_EQ(writes[11], std::make_tuple(B, 37, 707));
    EXPECT_EQ(writes[5], std::make_tuple(B, 31, 1000)) << "a band that was missing comes back as 1000";

    writes.clear();
    GroupValuePacking::Unpack(read, 2, [&](int cls, int obj, int v) { writes.emplace_back(cls, obj, v); });
    EXPECT_EQ(writes.size(), 4u + 2 * 4) << "only the bands below the biquad count";
}

TEST(GroupValuePacking, AnEntryModeGivesFiveGroupedBiquadsAndAOneChannelEntryOneChannelWithAllGroupings)
{
    struct Case {
        std::uint32_t mode;
        int flag;
        std::uint32_t expected;
    } const cases[] = {
        {0x74, 1, 0x29F1},   // four channels, no EQ -> one channel, all four grouped, 5 biquads
        {0x74, 0, 0x29F4},   // the channel count stays
        {0x2871, 1, 0x29F1}, // a restored group
        {0x7FFF, 2, 0x29FF}, // bits 9, 10, 12, 14 cleared
    };
    for (const Case& c : cases) {
        const std::uint32_t m = GroupValuePacking::EntryMode(c.mode, c.flag);
        EXPECT_EQ(m, c.expected) << std::hex << c.mode << " flag " << c.flag;
        _GroupInfoGui r;
        r.Mode = m;
        EXPECT_EQ(r.BiquadCount(), 5);
    }
}
