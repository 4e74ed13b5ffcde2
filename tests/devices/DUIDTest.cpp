#include "devices/DUID.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// 2024-12-31 23:59:59 UTC, from the POSIX conversion rather than a literal.
std::int64_t NewYearsEveLastSecond()
{
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 31;
    tm.tm_hour = 23;
    tm.tm_min = 59;
    tm.tm_sec = 59;
    return static_cast<std::int64_t>(timegm(&tm));
}

struct DuidMake : ::testing::Test {
    std::uint32_t ticks = 0x12345678;
    std::int64_t seconds = NewYearsEveLastSecond();
    std::vector<std::string> macs{"00:00:00:00:00:00", "02:42:ac:11:00:02"};
    int sleeps = 0;
    int macReads = 0;

    DuidMake()
    {
        DuidSources s;
        s.ticks = [this] { return ticks; };
        s.utcSeconds = [this] { return seconds; };
        // The pause lets the tick count move on, as a real one does.
        s.sleep = [this](int ms) {
            ++sleeps;
            ticks += static_cast<std::uint32_t>(ms);
        };
        s.adapterMacs = [this] {
            ++macReads;
            return macs;
        };
        SetDuidSources(std::move(s));
    }
    ~DuidMake() override { SetDuidSources({}); }
};

std::uint32_t U32(const DUID& id, int word)
{
    return static_cast<std::uint32_t>(id.Word(word));
}

} // namespace

TEST_F(DuidMake, IdentifierIsBuiltByteForByte)
{
    DUID id;
    ASSERT_EQ(DUID::Make(&id, "G1CH"), 0);
    const std::uint32_t time = 59 | (59u << 6) | (23u << 12) | (31u << 17) | (12u << 23);
    const std::array<std::uint8_t, 20> expected{0x00,
                                                0x01,
                                                0x78,
                                                0x56,
                                                'G',
                                                '1',
                                                'C',
                                                'H',
                                                std::uint8_t(time),
                                                std::uint8_t(time >> 8),
                                                std::uint8_t(time >> 16),
                                                std::uint8_t(time >> 24),
                                                7,
                                                0,
                                                0,
                                                0,
                                                0x02,
                                                0x00,
                                                0x11,
                                                0xac}; // host 0xac110002: MAC bytes 2..5, little-endian
    EXPECT_EQ(id.bytes, expected);
    EXPECT_TRUE(id.IsValid());

    // The fields read back as the calendar says.
    EXPECT_EQ(U32(id, 2) & 63, 59u);
    EXPECT_EQ((U32(id, 2) >> 6) & 63, 59u);
    EXPECT_EQ((U32(id, 2) >> 12) & 31, 23u);
    EXPECT_EQ((U32(id, 2) >> 17) & 63, 31u);
    EXPECT_EQ((U32(id, 2) >> 23) & 31, 12u);
    EXPECT_EQ(U32(id, 3), (2024u - 1) % 32);
}

TEST_F(DuidMake, PrefixKeepsAtMostFourCharactersAndMissingArgumentsFail)
{
    struct Case {
        const char* prefix;
        std::array<std::uint8_t, 4> bytes;
    } cases[] = {
        {"G4", {'G', '4', 0, 0}},
        {"G4CHXY", {'G', '4', 'C', 'H'}},
        {"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        DUID id;
        ASSERT_EQ(DUID::Make(&id, c.prefix), 0);
        EXPECT_EQ((std::array<std::uint8_t, 4>{id.bytes[4], id.bytes[5], id.bytes[6], id.bytes[7]}), c.bytes)
            << c.prefix;
    }
    DUID untouched;
    EXPECT_EQ(DUID::Make(&untouched, nullptr), -1);
    EXPECT_EQ(untouched.Word(0), -1);
    EXPECT_EQ(DUID::Make(nullptr, "G1CH"), -1);
}

TEST_F(DuidMake, TwoIdentifiersInARowDifferAfterAPauseWhenTickAndSecondStandStill)
{
    DUID a, b;
    ASSERT_EQ(DUID::Make(&a, "G1CH"), 0);
    EXPECT_EQ(sleeps, 0);
    ASSERT_EQ(DUID::Make(&b, "G1CH"), 0);
    EXPECT_GE(sleeps, 1);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(b.Word(0) - a.Word(0), 1 << 16) << "only the tick count moved";

    // When the second moves on, no pause is needed.
    sleeps = 0;
    ++seconds;
    DUID c;
    ASSERT_EQ(DUID::Make(&c, "G1CH"), 0);
    EXPECT_EQ(sleeps, 0);
    EXPECT_FALSE(b == c);

    // Build alone makes no uniqueness check.
    DUID d, e;
    d.Build("G1CH");
    e.Build("G1CH");
    EXPECT_TRUE(d == e);
}

TEST_F(DuidMake, IdentifiersOfAlternatingPrefixesNeverRepeatOneAnother)
{
    // One- and four-channel groups made in turn while tick and second stand
    // still: each waits for the clock, so no two are the same group.
    std::vector<DUID> made;
    for (const char* prefix : {"G1CH", "G4CH", "G1CH", "G4CH", "G1CH"}) {
        DUID id;
        ASSERT_EQ(DUID::Make(&id, prefix), 0) << prefix;
        for (const DUID& before : made)
            EXPECT_FALSE(before == id) << prefix << " repeats an earlier identifier";
        made.push_back(id);
    }
    EXPECT_EQ(sleeps, 4);
}

TEST_F(DuidMake, AClockThatNeverMovesFailsInsteadOfHanging)
{
    DuidSources s;
    s.ticks = [] { return 5u; };
    s.utcSeconds = [this] { return seconds; };
    s.sleep = [this](int) { ++sleeps; };
    s.adapterMacs = [] { return std::vector<std::string>{}; };
    SetDuidSources(std::move(s));
    DUID a, b;
    ASSERT_EQ(DUID::Make(&a, "G1CH"), 0);
    EXPECT_EQ(DUID::Make(&b, "G1CH"), -1);
    EXPECT_EQ(b.Word(0), -1) << "left unset";
}

TEST_F(DuidMake, HostValueComesFromTheFirstAdapterThatGivesOne)
{
    struct Case {
        std::vector<std::string> macs;
        std::uint32_t host;
    } cases[] = {
        {{"00:00:00:00:00:00"}, 0},
        {{}, 0},
        {{"00:11:22:33:44:55", "aa:bb:cc:dd:ee:ff"}, 0x22334455},
        {{"11:22:00:00:00:00", "aa:bb:cc:dd:ee:ff"}, 0xccddeeff}, // the first gives 0
        {{"11:22:33:44:55", "1:2:3:4:5:6"}, 0x03040506},          // five parts do not count
        {{"::aa::bb:cc:dd:ee:ff::"}, 0xccddeeff},                 // empty parts dropped
        {{"aa:bb:cc:dd:ee:zz", "aa:bb:00:00:00:01"}, 1},
    };
    for (const Case& c : cases) {
        macs = c.macs;
        EXPECT_EQ(DUID::HostValue(), c.host) << ::testing::PrintToString(c.macs);
    }
}

TEST_F(DuidMake, AZeroHostValueIsLookedUpAgainButAFoundOneIsKept)
{
    macs = {"00:00:00:00:00:00"};
    DUID a;
    ASSERT_EQ(DUID::Make(&a, "G1CH"), 0);
    EXPECT_EQ(a.Word(4), 0);
    macs = {"00:00:01:02:03:04"};
    ++seconds;
    DUID b;
    ASSERT_EQ(DUID::Make(&b, "G1CH"), 0);
    EXPECT_EQ(U32(b, 4), 0x01020304u);
    const int reads = macReads;
    macs = {"00:00:09:09:09:09"};
    ++seconds;
    DUID c;
    ASSERT_EQ(DUID::Make(&c, "G1CH"), 0);
    EXPECT_EQ(U32(c, 4), 0x01020304u);
    EXPECT_EQ(macReads, reads);
}

TEST(DuidSystemSources, MacsOfThisMachineAreReadAsText)
{
    const std::vector<std::string> macs = SystemAdapterMacs();
    for (const std::string& mac : macs) {
        ASSERT_EQ(mac.size(), 17u) << mac;
        for (int i = 2; i < 17; i += 3)
            EXPECT_EQ(mac[i], ':') << mac;
    }
    // The real sources build a valid identifier.
    DUID id;
    ASSERT_EQ(DUID::Make(&id, "G4CH"), 0);
    EXPECT_TRUE(id.IsValid());
    EXPECT_EQ(id.bytes[4], 'G');
}

TEST(DuidText, TextFormRoundTripsAndIgnoresTheHostValue)
{
    DUID id;
    id.SetWord(0, 0x12340100);
    id.SetWord(1, 0x48433147);
    id.SetWord(2, -5);
    id.SetWord(3, 7);
    id.SetWord(4, 0x55667788);
    EXPECT_EQ(id.ToText(), "[305398016, 1212363079, -5, 7]");
    DUID back;
    ASSERT_TRUE(back.FromText(id.ToText()));
    EXPECT_TRUE(back == id);
    EXPECT_EQ(back.Word(4), 0) << "the host value is not in the text";

    std::vector<int> words;
    id.AppendTo(words);
    EXPECT_EQ(words, (std::vector<int>{0x12340100, 0x48433147, -5, 7}));
}

TEST(DuidText, FromTextAcceptsOnlyFourNumbersAndOtherwiseChangesNothing)
{
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"[1, 2, 3, 4]", true},
        {"1,2,3,4", true},
        {"[ 1,,2, 3 ,4]", true},
        {"[4294967295, 0, 0, 1]", true},
        {"[1, 2, 3]", false},
        {"[1, 2, 3, 4, 5]", false},
        {"[1, x, 3, 4]", false},
        {"[1, 2, 3, 4x]", false},
        {"", false},
        {"[]", false},
        {"[1, 2, 3, 99999999999]", false},
    };
    for (const Case& c : cases) {
        DUID id;
        id.SetWord(0, 256);
        id.SetWord(3, 99);
        EXPECT_EQ(id.FromText(c.text), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(id.Word(0), 256) << c.text;
            EXPECT_EQ(id.Word(3), 99) << c.text;
        }
    }
    DUID id;
    ASSERT_TRUE(id.FromText("[4294967295, 0, 0, 1]"));
    EXPECT_EQ(id.Word(0), -1);
}

TEST(DuidIdentity, BytesZeroToFifteenDecideAndTheDefaultIsNotValid)
{
    DUID a;
    EXPECT_EQ(a.Word(0), -1);
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(DUID::IsValid(a));
    a.bytes[0] = 0;
    a.bytes[1] = 1;
    EXPECT_TRUE(a.IsValid());
    DUID b = a;
    b.SetWord(4, 1234);
    EXPECT_TRUE(a == b);
    b.bytes[15] = 1;
    EXPECT_FALSE(a == b);
}

TEST(DuidUtc, ConversionLimitsAndCalendar)
{
    const DuidUtcTime t = DuidUtcFromSeconds(NewYearsEveLastSecond());
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 31);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 59);
    const DuidUtcTime leap = DuidUtcFromSeconds(951782400); // 2000-02-29 00:00:00
    EXPECT_EQ(leap.month, 2);
    EXPECT_EQ(leap.day, 29);
}
