#include "controls/engine/DelayUnits.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DelayUnits;

namespace {

struct Conversion {
    double rate;
    int unit;
    double shown;   // the value in the unit
    double samples; // the same delay in samples, before truncation
};

// 1 m, 1 ft, 2.5 ms and 96 samples at the three device rates.
const Conversion kConversions[] = {
    {48000.0, M, 1.0, 48000.0 / 343.0},
    {96000.0, M, 1.0, 279.883381924198},
    {192000.0, M, 1.0, 192000.0 / 343.0},
    {48000.0, FT, 1.0, 0.3048000037670135 * 48000.0 / 343.0},
    {96000.0, FT, 1.0, 85.308455864820118},
    {192000.0, FT, 1.0, 0.3048000037670135 * 192000.0 / 343.0},
    {48000.0, MS, 2.5, 120.0},
    {96000.0, MS, 2.5, 240.0},
    {192000.0, MS, 2.5, 480.0},
    {48000.0, FS, 96.0, 96.0},
    {96000.0, FS, 96.0, 96.0},
    {192000.0, FS, 96.0, 96.0},
};

} // namespace

TEST(DelayUnits, ConvertsEveryUnitAtEveryRateBothWays)
{
    for (const Conversion& c : kConversions) {
        SCOPED_TRACE(std::to_string(c.rate) + " " + Name(c.unit));
        EXPECT_NEAR(UnitToSamples(c.shown, c.unit, c.rate), c.samples, 1e-6);
        EXPECT_NEAR(SamplesToUnit(c.samples, c.unit, c.rate), c.shown, 1e-9);
    }
}

TEST(DelayUnits, ShowsNinetySixSamplesAtNinetySixKilohertz)
{
    EXPECT_DOUBLE_EQ(SamplesToUnit(96, MS, 96000.0), 1.0);
    EXPECT_DOUBLE_EQ(SamplesToUnit(96, M, 96000.0), 0.343);
    EXPECT_NEAR(SamplesToUnit(96, FT, 96000.0), 1.12533, 1e-5);
    EXPECT_DOUBLE_EQ(SamplesToUnit(96, MS, 48000.0), 2.0);
    // Truncation toward zero happens in the caller; these are the sums it sees.
    EXPECT_EQ(static_cast<int>(UnitToSamples(1.0, M, 96000.0)), 279);
    EXPECT_EQ(static_cast<int>(UnitToSamples(1.0, FT, 96000.0)), 85);
    EXPECT_EQ(static_cast<int>(UnitToSamples(-1.0, FT, 96000.0)), -85);
    EXPECT_EQ(static_cast<int>(UnitToSamples(0.0099, MS, 96000.0)), 0);
}

TEST(DelayUnits, AnUnknownUnitGivesMinusOne)
{
    for (int unit : {-1, 4, 7}) {
        EXPECT_EQ(SamplesToUnit(96, unit, 96000.0), -1.0);
        EXPECT_EQ(UnitToSamples(1.0, unit, 96000.0), -1.0);
        EXPECT_EQ(Name(unit), nullptr);
    }
}

TEST(DelayUnits, NamesAreMatchedExactly)
{
    const struct {
        const char* text;
        int unit;
    } cases[] = {{"m", M},   {"ft", FT}, {"ms", MS}, {"FS", FS}, {"MS", -1},
                 {"Ft", -1}, {"fs", -1}, {"", -1},   {"m ", -1}, {"samples", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FromName(c.text), c.unit) << c.text;
}

TEST(DelayUnits, RateWindowsAreNineHundredNinetyNineWide)
{
    const struct {
        long long value;
        std::optional<double> rate;
    } cases[] = {
        {48000, 48000.0},      {47001, 48000.0},       {48999, 48000.0},   {47000, std::nullopt},
        {49000, std::nullopt}, {96500, 96000.0},       {95001, 96000.0},   {96999, 96000.0},
        {97000, std::nullopt}, {95000, std::nullopt},  {192000, 192000.0}, {191001, 192000.0},
        {192999, 192000.0},    {193000, std::nullopt}, {0, std::nullopt},  {-96000, std::nullopt},
        {44100, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RateOf(c.value), c.rate) << c.value;
}

TEST(ChooseEditUnit, OneTableOfUnitTexts)
{
    using K = EditUnitChoice;
    const struct {
        const char* text;
        K::Kind kind;
        const char* pattern;
        bool length;
    } cases[] = {
        {"DB", K::Pattern, "%.1f DB", false},
        {"Db", K::Pattern, "%.1f Db", false},
        {"db", K::Pattern, "%.1f db", false},
        {"dB", K::Pattern, "%.1f dB", false},
        {"dbf", K::dBf, "", false},
        {"dBF", K::dBf, "", false},
        {"dbs_48k", K::dBs48k, "", false},
        {"DBS_96K", K::dBs96k, "", false},
        {"hex", K::Hex, "", false},
        {"HEX", K::Hex, "", false},
        {"ip", K::IP, "", false},
        {"IP", K::IP, "", false},
        {"delay", K::Keep, "", false},
        {"Delay", K::Keep, "", false},
        {"m", K::Pattern, "%.2f m", true},
        {"ft", K::Pattern, "%.2f ft", true},
        {"M", K::Pattern, "%.2f M", false},
        {"FT", K::Pattern, "%.2f FT", false},
        {"Hz", K::Pattern, "%.2f Hz", false},
        {"", K::Pattern, "%.2f ", false},
        {"%", K::Pattern, "%.2f %%", false},
        {"ms", K::Pattern, "%.2f ms", false},
    };
    for (const auto& c : cases) {
        const EditUnitChoice u = ChooseEditUnit(c.text);
        EXPECT_EQ(u.kind, c.kind) << c.text;
        EXPECT_EQ(u.pattern, c.pattern) << c.text;
        EXPECT_EQ(u.lengthMode, c.length) << c.text;
    }
}
