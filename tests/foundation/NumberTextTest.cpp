#include "foundation/NumberText.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string CPrintf(const char* pattern, double v)
{
    const std::string was = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    char buf[512];
    std::snprintf(buf, sizeof buf, pattern, v);
    std::setlocale(LC_ALL, was.c_str());
    return buf;
}

} // namespace

TEST(NumberText, FormatWritesWhatPrintfWritesInTheCLocaleWhateverTheProcessLocale)
{
    const char* patterns[] = {"%g",      "%.1f",     "%.2f dB", "%8.3f", "%-8.2f|", "%+.1f", "% g",   "%08.2f",
                              "%e",      "%.3E",     "%G",      "%.0f",  "%#.0f",   "%.10g", "%.17g", "%5.1lf",
                              "%.3g Hz", "%-+9.2e|", "%.0e",    "%#.0e", "%.1g",    "%.7g"};
    const double values[] = {0.0,         -0.0,  1.0,      -4.5,   0.1,   2.5,  3.14159265358979, 1e-5, 123456789.0,
                             -0.00012345, 1e300, 999999.5, 0.0001, 99.95, 1e21, -1e-300};
    CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << CommaLocale::Missing;
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the switched locale writes the comma, so the comparison below means something";
    for (const char* p : patterns)
        for (double v : values)
            EXPECT_EQ(NumberText::Format(p, {v}), CPrintf(p, v)) << p << " with " << v;
    // '#' keeps the zeros of %g; the C library is left out of this comparison
    // because some versions drop them when rounding carries into a new power
    // of ten.
    EXPECT_EQ(NumberText::Format("%#g|%#g", {2.0, 999999.5}), "2.00000|1.00000e+06");
}

TEST(NumberText, FormatTakesEachValueInTurnAndWritesWhatIsNoConversionAsItStands)
{
    struct Case {
        const char* pattern;
        std::vector<double> values;
        std::string text;
    };
    const Case cases[] = {
        {"Mouse [%.2f : %.2f]=%.2fdB", {5.0, 7.111, 103.449}, "Mouse [5.00 : 7.11]=103.45dB"},
        {"100%% at %g", {2.0}, "100% at 2"},
        {"%d %s %n %g", {1.5}, "%d %s %n 1.5"},
        {"%g and %g", {1.0}, "1 and %g"},
        {"trailing %", {1.0}, "trailing %"},
        {"%99999999.2f", {1.0}, std::string(995, ' ') + "1.00"},
        {"%*g", {1.0}, "%*g"},
    };
    CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << CommaLocale::Missing;
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::Format(c.pattern, c.values.data(), c.values.size()), c.text) << c.pattern;
}

TEST(NumberText, ScanReadsTheDotFormOnlyWhateverTheProcessLocale)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"-4.5", -4.5},
        {"  2.25 ", 2.25},
        {"+3", 3.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"-2.5E-2", -0.025},
        {"1e-400", 0.0},
        {"1e400", std::nullopt},
        {"-4,5", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1.2.3", std::nullopt},
        {"2e", std::nullopt},
        {"12 dB", std::nullopt},
    };
    CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << CommaLocale::Missing;
    for (const auto& c : cases) {
        const auto v = NumberText::Scan(c.text);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
    EXPECT_FALSE(NumberText::ScanFloat("1e39").has_value());
    EXPECT_FLOAT_EQ(*NumberText::ScanFloat("0.1"), 0.1f);
}

TEST(NumberText, ScanPrefixSaysHowMuchOfTheTextWasTheNumber)
{
    struct Case {
        const char* text;
        double value;
        std::size_t used;
    };
    const Case cases[] = {
        {"2e", 2.0, 1}, {"2e3dB", 2000.0, 3}, {"-4.5 dB", -4.5, 4}, {"12,5", 12.0, 2}, {"0.1;0.2", 0.1, 3},
    };
    for (const auto& c : cases) {
        const auto s = NumberText::ScanPrefix(c.text);
        ASSERT_TRUE(s) << c.text;
        EXPECT_DOUBLE_EQ(s->value, c.value) << c.text;
        EXPECT_EQ(s->used, c.used) << c.text;
    }
    EXPECT_FALSE(NumberText::ScanPrefix(" 1"));
}

TEST(NumberText, ShortestAndFixedReadBackUnderACommaLocale)
{
    CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << CommaLocale::Missing;
    for (double v : {0.1, -45.0, 1.0 / 3.0, 1e-7, 6.02214076e23}) {
        EXPECT_EQ(NumberText::Scan(NumberText::Shortest(v)), v) << v;
        EXPECT_EQ(NumberText::ScanFloat(NumberText::Shortest(static_cast<float>(v))), static_cast<float>(v)) << v;
    }
    EXPECT_EQ(NumberText::Fixed(-4.5, 1), "-4.5");
    EXPECT_EQ(NumberText::Fixed(2.0, 0), "2");
    EXPECT_EQ(NumberText::General(0.5), "0.5");
    EXPECT_EQ(NumberText::General(1234567.0), "1.23457e+06");
}
