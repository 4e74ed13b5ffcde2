#include "controls/engine/ValueConverters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

namespace {

std::string Printf(const char* fmt, unsigned v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string BinaryExpansion(std::uint32_t v)
{
    std::string s;
    for (int bit = 31; bit >= 0; --bit)
        if (!s.empty() || (v >> bit) & 1u)
            s += ((v >> bit) & 1u) ? '1' : '0';
    return s;
}

struct HexScanCase {
    const char* text;
    std::optional<int> value;
};

} // namespace

TEST(ConvertHexTest, FormatsUpperCaseWithoutPrefixAndNegativesAsSignedMagnitude)
{
    EXPECT_EQ(ConvertHex::Format(255), "FF");
    EXPECT_EQ(ConvertHex::Format(0), "0");
    EXPECT_EQ(ConvertHex::Format(0x7FFFFFFF), "7FFFFFFF");
    EXPECT_EQ(ConvertHex::Format(-255), "-FF");
    EXPECT_EQ(ConvertHex::Format(-1), "-1");
    EXPECT_EQ(ConvertHex::Format(ValueConvert::IntNull), "");
    std::mt19937 rng(7);
    for (int i = 0; i < 1000; ++i) {
        int v = static_cast<int>(rng() & 0x7FFFFFFF);
        EXPECT_EQ(ConvertHex::Format(v), Printf("%X", static_cast<unsigned>(v)));
    }
}

TEST(ConvertHexTest, ScanReadsEitherCaseAndRefusesWhatIsNotHexadecimal)
{
    const HexScanCase cases[] = {
        {"FF", 255},
        {"ff", 255},
        {"fF", 255},
        {"", 0},
        {"0", 0},
        {"  1a  ", 26},
        {"-FF", -255},
        {"FFFFFFFF", -1},
        {"7FFFFFFF", 0x7FFFFFFF},
        {"000000001", 1},
        {"1G", std::nullopt},
        {"0x10", std::nullopt},
        {"12 34", std::nullopt},
        {"-", std::nullopt},
        {"100000000", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertHex::Scan(c.text), c.value) << '"' << c.text << '"';
}

TEST(ConvertHexTest, EveryFormattedValueScansBack)
{
    std::mt19937 rng(11);
    for (int i = 0; i < 1000; ++i) {
        int v = static_cast<int>(rng());
        if (v == ValueConvert::IntNull)
            continue;
        EXPECT_EQ(ConvertHex::Scan(ConvertHex::Format(v)), v);
    }
}

TEST(ConvertHexTest, FilterPassesDigitsAndUpperCasesLetters)
{
    for (int c = 1; c < 128; ++c) {
        char ch = static_cast<char>(c);
        char expect = 0;
        if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'))
            expect = ch;
        else if (ch >= 'a' && ch <= 'f')
            expect = static_cast<char>(ch - 32);
        EXPECT_EQ(ConvertHex::Filter(ch), expect) << c;
    }
}

TEST(ConvertIPTest, FormatsMostSignificantByteFirst)
{
    EXPECT_EQ(ConvertIP::Format((192 << 24) | (168 << 16) | (10 << 8) | 20), "192.168.10.20");
    EXPECT_EQ(ConvertIP::Format(0), "0.0.0.0");
    EXPECT_EQ(ConvertIP::Format(-1), "255.255.255.255");
    EXPECT_EQ(ConvertIP::Format(0x7F000001), "127.0.0.1");
}

TEST(ConvertIPTest, ScanTakesFourPartsAndRefusesAnyOtherAddress)
{
    const int addr = static_cast<int>(0xC0A80A14u);
    const HexScanCase cases[] = {
        {"192.168.10.20", addr},
        {"192.168..10.20", addr}, // a doubled dot still leaves four parts
        {" 192.168.10.20 ", addr},
        {"255.255.255.255", -1},
        {"0.0.0.0", 0},
        {"", 0},
        {"192.168.10", std::nullopt}, // three parts
        {"1.2.3.4.5", std::nullopt},
        {"300.1.1.1", std::nullopt}, // would wrap to 44
        {"1.2.3.256", std::nullopt},
        {"1.2.3.4a", std::nullopt},
        {"1.2.-3.4", std::nullopt},
        {"...", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertIP::Scan(c.text), c.value) << '"' << c.text << '"';
}

TEST(ConvertIPTest, FilterPassesDigitsAndDotsOnly)
{
    for (int c = 1; c < 128; ++c) {
        char ch = static_cast<char>(c);
        bool pass = (ch >= '0' && ch <= '9') || ch == '.';
        EXPECT_EQ(ConvertIP::Filter(ch), pass ? ch : 0) << c;
    }
}

TEST(ConvertdBfTest, FormatShowsAtMostTwoDecimalsOfTheClampedLevel)
{
    struct Case {
        double x;
        const char* text;
    } cases[] = {
        {1.0, "0 dB"},     {0.0, "-140 dB"}, {-5.0, "-140 dB"},  {1e9, "140 dB"}, {10.0, "20 dB"},
        {0.5, "-6.02 dB"}, {2.0, "6.02 dB"}, {0.999999, "0 dB"}, {0.1, "-20 dB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertdBf::Format(c.x), c.text) << c.x;
    EXPECT_EQ(ConvertdBf::Format(ValueConvert::DoubleNull), "");
    EXPECT_EQ(ConvertdBf::Format(std::nan("")), "");
}

TEST(ConvertdBfTest, ScanComputesTheFactorInSinglePrecisionAndRefusesUnreadableText)
{
    EXPECT_EQ(ConvertdBf::Scan("200"), 1e7);
    EXPECT_EQ(ConvertdBf::Scan("-200"), static_cast<double>(std::pow(10.0f, -7.0f)));
    EXPECT_EQ(ConvertdBf::Scan("0"), 1.0);
    EXPECT_EQ(ConvertdBf::Scan("-6"), static_cast<double>(std::pow(10.0f, -6.0f / 20.0f)));
    EXPECT_EQ(ConvertdBf::Scan(" +6 dB "), static_cast<double>(std::pow(10.0f, 6.0f / 20.0f)));
    EXPECT_EQ(ConvertdBf::Scan("-6.02 DB"), static_cast<double>(std::pow(10.0f, -6.02f / 20.0f)));
    for (const char* bad : {"", "   ", "dB", "abc", "6 volts", "inf", "nan", "6 6", "--6"})
        EXPECT_EQ(ConvertdBf::Scan(bad), std::nullopt) << '"' << bad << '"';
}

TEST(ConvertdBfTest, FormattedTextScansBackToTheLevelItShows)
{
    for (double x : {1e-7, 0.001, 0.5, 1.0, 3.3, 1000.0, 1e7}) {
        std::optional<double> back = ConvertdBf::Scan(ConvertdBf::Format(x));
        ASSERT_TRUE(back) << x;
        EXPECT_NEAR(20 * std::log10(*back), 20 * std::log10(x), 0.006) << x;
    }
}

TEST(ConvertdBsTest, TheSignIsDroppedAndBothEndsAreClamped)
{
    struct Case {
        double rate;
        const char* text;
        double value;
    } cases[] = {
        {48000, "6", (std::pow(10.0, 0.3) - 1) / 48000},
        {48000, "-6", (std::pow(10.0, 0.3) - 1) / 48000},
        {96000, "6", (std::pow(10.0, 0.3) - 1) / 96000},
        {48000, "0", 1e-7},  // 0 dB/s would be no release at all
        {48000, "200", 1.0}, // 140 dB/s gives more than 1 per sample
        {96000, "-200", 1.0},
        {48000, "40 dB/s", (std::pow(10.0, 2.0) - 1) / 48000},
    };
    for (const auto& c : cases) {
        std::optional<double> v = ConvertdBs::Scan(c.text, c.rate);
        ASSERT_TRUE(v) << c.text;
        EXPECT_NEAR(*v, c.value, c.value * 1e-9) << c.text << " at " << c.rate;
    }
    EXPECT_EQ(ConvertdBs_48k::Scan("-6"), ConvertdBs_48k::Scan("6"));
    for (const char* bad : {"", "fast", "6 dB/min", "nan"})
        EXPECT_EQ(ConvertdBs_96k::Scan(bad), std::nullopt) << bad;
}

TEST(ConvertdBsTest, FormatClampsTheCoefficientFirst)
{
    EXPECT_EQ(ConvertdBs_48k::Format(0.0), ConvertdBs_48k::Format(1e-7));
    EXPECT_EQ(ConvertdBs_48k::Format(0.0), "0.04 dB/s"); // 20 log10(1.0048)
    EXPECT_EQ(ConvertdBs_48k::Format(5.0), ConvertdBs_48k::Format(1.0));
    EXPECT_EQ(ConvertdBs_96k::Format(1.0), "99.65 dB/s");
    double coef = (std::pow(10.0, 2.0) - 1) / 48000; // 40 dB/s
    EXPECT_EQ(ConvertdBs_48k::Format(coef), "40 dB/s");
    EXPECT_EQ(ConvertdBs_48k::Scan(ConvertdBs_48k::Format(coef)).value_or(0) / coef, 1.0);
}

TEST(ConvertBinTest, FormatIsTheBinaryExpansionOfTheLow32Bits)
{
    EXPECT_EQ(ConvertBin::Format(0), "");
    EXPECT_EQ(ConvertBin::Format(10), "1010");
    EXPECT_EQ(ConvertBin::Format(-1), std::string(32, '1'));
    EXPECT_EQ(ConvertBin::Format(0x100000005LL), "101");
    std::mt19937 rng(3);
    for (int i = 0; i < 1000; ++i) {
        std::uint32_t v = rng();
        EXPECT_EQ(ConvertBin::Format(v), BinaryExpansion(v));
        EXPECT_EQ(ConvertBin::Scan(ConvertBin::Format(v)), static_cast<std::int64_t>(v));
    }
}

TEST(ConvertBinTest, ScanSkipsOtherCharactersAndFilterPassesOnlyBits)
{
    EXPECT_EQ(ConvertBin::Scan("1a1"), 3);
    EXPECT_EQ(ConvertBin::Scan(""), 0);
    EXPECT_EQ(ConvertBin::Scan("0001 0000"), 16);
    EXPECT_EQ(ConvertBin::Filter('0'), '0');
    EXPECT_EQ(ConvertBin::Filter('1'), '1');
    for (char c : {'2', 'a', 'A', ' ', '-', '.'})
        EXPECT_EQ(ConvertBin::Filter(c), 0) << c;
}

TEST(ConvertDezTest, FormatIsPrintfUnsignedOfTheLow32Bits)
{
    EXPECT_EQ(ConvertDez::Format(10), "10");
    EXPECT_EQ(ConvertDez::Format(-1), "4294967295");
    EXPECT_EQ(ConvertDez::Format(0), "0");
    std::mt19937 rng(5);
    for (int i = 0; i < 1000; ++i) {
        std::int64_t v = static_cast<std::int64_t>((static_cast<std::uint64_t>(rng()) << 32) | rng());
        EXPECT_EQ(ConvertDez::Format(v), Printf("%u", static_cast<unsigned>(v)));
    }
}

TEST(ConvertDezTest, ScanReadsDigitsAndRefusesAnythingElse)
{
    EXPECT_EQ(ConvertDez::Scan("4294967295"), 4294967295LL);
    EXPECT_EQ(ConvertDez::Scan(" 12 "), 12);
    EXPECT_EQ(ConvertDez::Scan(""), 0);
    for (const char* bad : {"1a", "-1", "1 2", "99999999999999999999"})
        EXPECT_EQ(ConvertDez::Scan(bad), std::nullopt) << bad;
    EXPECT_EQ(ConvertDez::Filter('7'), '7');
    EXPECT_EQ(ConvertDez::Filter('a'), 0);
    EXPECT_EQ(ConvertDez::Filter('-'), 0);
}
