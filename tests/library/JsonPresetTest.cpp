#include "library/JsonPreset.h"

#include "TestDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

namespace {

std::string Fixture(const std::string& name)
{
    std::string text;
    EXPECT_TRUE(JsonPreset::ReadFile(std::string(VELTANO_DATA_DIR) + "/../tests/library/JsonPreset/" + name, text))
        << name;
    return text;
}

JsonPreset ParseFixture(const std::string& name)
{
    JsonPreset p;
    EXPECT_TRUE(p.Parse(Fixture(name)));
    return p;
}

} // namespace

TEST(JsonPreset, OneBlockWithOneFirRecordAndTheNullsOfMissingKeys)
{
    const JsonPreset p = ParseFixture("one_block.json");
    ASSERT_EQ(p.Blocks.size(), 1u);
    const JsonPresetBlock& b = p.Blocks[0];
    ASSERT_EQ(b.Firs.size(), 1u);
    const JsonFir& f = b.Firs[0];
    EXPECT_TRUE(f.Enable);
    EXPECT_EQ(f.Latency, INT_MIN);
    EXPECT_EQ(f.SampleRate, INT_MIN);
    EXPECT_EQ(f.Gain, 1.0f);
    EXPECT_EQ(f.Coefs, (std::vector<float>{0.5f, 0.25f}));
    EXPECT_FALSE(f.Rejected);
    // Missing block keys do not keep a fresh block's 1.0 and 96000.
    EXPECT_EQ(b.SampleRate, INT_MIN);
    EXPECT_EQ(b.Channel, INT_MIN);
    EXPECT_EQ(b.Gain, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(b.BlockName, "");
    EXPECT_EQ(b.Section, "");
    EXPECT_EQ(p.Title, "");
    EXPECT_EQ(p.ProgramVersion, "");
}

TEST(JsonPreset, TheFirstEnabledFirIsTakenInBlockOrder)
{
    const JsonPreset p = ParseFixture("two_blocks.json");
    EXPECT_EQ(p.DateTime, "2026-03-01 10:15");
    EXPECT_EQ(p.Program, "FIR Designer");
    EXPECT_EQ(p.ProgramVersion, "2.4.1");
    EXPECT_EQ(p.Title, "Stage left");
    ASSERT_EQ(p.Blocks.size(), 3u);
    const JsonPresetBlock& low = p.Blocks[0];
    EXPECT_EQ(low.BlockName, "Low");
    EXPECT_EQ(low.Section, "crossover");
    EXPECT_EQ(low.Channel, 1);
    EXPECT_EQ(low.Gain, -3.5f);
    EXPECT_EQ(low.SampleRate, 48000);
    ASSERT_EQ(low.Firs.size(), 1u);
    EXPECT_FALSE(low.Firs[0].Enable);
    EXPECT_EQ(low.Firs[0].SampleRate, 48000);

    JsonFir out;
    ASSERT_TRUE(p.GetFirstEnabledFir(out));
    EXPECT_TRUE(out.Enable);
    EXPECT_EQ(out.Latency, 2);
    EXPECT_EQ(out.SampleRate, 96000);
    EXPECT_EQ(out.Coefs, (std::vector<float>{1.5e-3f, -0.25f, 1.0f, -0.25f, 1.5e-3f}));
}

TEST(JsonPreset, TextsWithoutAUsableFirRecord)
{
    struct Case {
        const char* file;
        size_t blocks;
    };
    for (const Case& c : {Case{"empty_fir.json", 1}, Case{"not_json.json", 0}}) {
        SCOPED_TRACE(c.file);
        const JsonPreset p = ParseFixture(c.file);
        ASSERT_EQ(p.Blocks.size(), c.blocks);
        if (c.blocks) {
            EXPECT_TRUE(p.Blocks[0].Firs.empty());
        }
        JsonFir out;
        out.Latency = 77;
        EXPECT_FALSE(p.GetFirstEnabledFir(out));
        EXPECT_EQ(out.Latency, 77); // untouched
    }
}

TEST(JsonPreset, ProgramVersionCountsOnlyAtTopLevelAndNumbersReadAsText)
{
    const JsonPreset p = ParseFixture("version_inside.json");
    EXPECT_EQ(p.ProgramVersion, "");
    EXPECT_EQ(p.Program, "12.5");
    EXPECT_EQ(p.Title, "inner version");
    EXPECT_EQ(p.Blocks.size(), 1u);
}

TEST(JsonPreset, IntegerCoefficientsReadAsFloats)
{
    const JsonPreset p = ParseFixture("integer_coefs.json");
    JsonFir out;
    ASSERT_TRUE(p.GetFirstEnabledFir(out));
    EXPECT_EQ(out.Coefs, (std::vector<float>{1.0f, 0.0f, -1.0f}));
    EXPECT_EQ(out.SampleRate, 48000);
    EXPECT_EQ(out.Latency, 3); // a fractional number truncates
}

TEST(JsonPreset, ACoefficientThatIsNoFiniteNumberRejectsItsRecord)
{
    // The first enabled record is broken: no other block's filter is loaded
    // in its place, so the importer reports the file as unreadable.
    const JsonPreset p = ParseFixture("text_coef.json");
    ASSERT_EQ(p.Blocks.size(), 2u);
    ASSERT_EQ(p.Blocks[0].Firs.size(), 1u);
    EXPECT_TRUE(p.Blocks[0].Firs[0].Rejected);
    EXPECT_TRUE(p.Blocks[0].Firs[0].Coefs.empty());
    JsonFir out;
    EXPECT_FALSE(p.GetFirstEnabledFir(out));
    EXPECT_TRUE(out.Coefs.empty());

    for (const char* coef : {"null", "{}", "[1]", "true", "-1e39", "3.5e38", "\"1\""}) {
        SCOPED_TRACE(coef);
        JsonPreset q;
        q.Parse(std::string(R"({"preset": {"processing-blocks": [{"fir": {"enable": true, "coefs": [0.5, )") + coef +
                "]}}]}}");
        ASSERT_EQ(q.Blocks.size(), 1u);
        ASSERT_EQ(q.Blocks[0].Firs.size(), 1u);
        EXPECT_TRUE(q.Blocks[0].Firs[0].Rejected);
        JsonFir f;
        EXPECT_FALSE(q.GetFirstEnabledFir(f));
    }

    // A broken record that is disabled does not hide a later enabled one.
    JsonPreset r;
    r.Parse(R"({"preset": {"processing-blocks": [{"fir": {"enable": false, "coefs": ["x"]}},
                                                 {"fir": {"enable": true, "coefs": [2]}}]}})");
    JsonFir f;
    ASSERT_TRUE(r.GetFirstEnabledFir(f));
    EXPECT_EQ(f.Coefs, (std::vector<float>{2.0f}));
}

TEST(JsonPreset, OddShapesGiveNoBlocksOrNulls)
{
    struct Case {
        const char* text;
        size_t blocks;
        bool fir;
    };
    const Case cases[] = {
        {"", 0, false},
        {R"({"preset": {"processing-blocks": [{"fir": {"coefs": [1e999], "enable": true}}]}})", 0, false},
        {"[]", 0, false},
        {R"({"preset": {}})", 0, false},
        {R"({"preset": []})", 0, false},
        {R"({"preset": "x"})", 0, false},
        {R"({"preset": {"title": "t", "processing-blocks": {"fir": {"enable": true}}}})", 0, false},
        {R"({"preset": {"processing-blocks": [1, "x", null]}})", 3, false},
        {R"({"preset": {"processing-blocks": [{"fir": []}]}})", 1, false},
        {R"({"preset": {"processing-blocks": [{"fir": {"coefs": 5, "enable": true}}]}})", 1, true},
        {R"({"preset": {"processing-blocks": [{"fir": {"latency": 1}}]}} trailing)", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonPreset p;
        EXPECT_TRUE(p.Parse(c.text));
        EXPECT_EQ(p.Blocks.size(), c.blocks);
        JsonFir f;
        EXPECT_EQ(p.GetFirstEnabledFir(f), c.fir);
        EXPECT_TRUE(f.Coefs.empty());
    }
    // A "fir" object without "enable" gives a disabled record.
    JsonPreset p;
    p.Parse(R"({"preset": {"processing-blocks": [{"fir": {"coefs": [1]}}]}})");
    ASSERT_EQ(p.Blocks.size(), 1u);
    ASSERT_EQ(p.Blocks[0].Firs.size(), 1u);
    EXPECT_FALSE(p.Blocks[0].Firs[0].Enable);
}

TEST(JsonPreset, NumbersOutsideTheIntRangeBecomeTheIntNull)
{
    for (const char* v : {"4294967296", "-2147483649", "1e300", "\"5\"", "true"}) {
        SCOPED_TRACE(v);
        JsonPreset p;
        p.Parse(std::string(R"({"preset": {"processing-blocks": [{"channel": )") + v + R"(, "sample-rate": )" + v +
                "}]}}");
        ASSERT_EQ(p.Blocks.size(), 1u);
        EXPECT_EQ(p.Blocks[0].Channel, INT_MIN);
        EXPECT_EQ(p.Blocks[0].SampleRate, INT_MIN);
    }
    JsonPreset p;
    p.Parse(
        R"({"preset": {"processing-blocks": [{"channel": -2147483647, "sample-rate": 2147483647, "gain": 1e300}]}})");
    EXPECT_EQ(p.Blocks[0].Channel, -2147483647);
    EXPECT_EQ(p.Blocks[0].SampleRate, 2147483647);
    EXPECT_EQ(p.Blocks[0].Gain, std::numeric_limits<float>::infinity());
}

TEST(JsonPreset, OversizedOrTooDeepTextsAreNotParsed)
{
    // Nesting beyond the bound, even inside an ignored key.
    std::string deep = R"({"preset": {"x": )" + std::string(100, '[') + std::string(100, ']') +
                       R"(, "processing-blocks": [{"fir": {"coefs": [1], "enable": true}}]}})";
    JsonPreset p;
    EXPECT_TRUE(p.Parse(deep));
    EXPECT_TRUE(p.Blocks.empty());
    // Brackets inside strings do not count as nesting.
    std::string quoted = R"({"preset": {"title": ")" + std::string(100, '[') + R"(\"{{",
                          "processing-blocks": [{"fir": {"coefs": [1], "enable": true}}]}})";
    JsonPreset q;
    q.Parse(quoted);
    EXPECT_EQ(q.Blocks.size(), 1u);
    EXPECT_EQ(q.Title, std::string(100, '[') + "\"{{");

    std::string big(JsonPreset::MaxTextBytes + 1, ' ');
    const std::string body = R"({"preset": {"processing-blocks": [{"fir": {"coefs": [1], "enable": true}}]}})";
    big.replace(0, body.size(), body);
    JsonPreset r;
    EXPECT_TRUE(r.Parse(big));
    EXPECT_TRUE(r.Blocks.empty());
}

TEST(JsonPreset, BlocksBeyondTheBoundAreNotRead)
{
    std::string text = R"({"preset": {"processing-blocks": [)";
    for (size_t i = 0; i < JsonPreset::MaxBlocks + 10; ++i)
        text += i ? ",{}" : "{}";
    text += "]}}";
    JsonPreset p;
    p.Parse(text);
    EXPECT_EQ(p.Blocks.size(), JsonPreset::MaxBlocks);
}

TEST(JsonPreset, ReadFileRefusesMissingAndOversizedFiles)
{
    const auto dir = FreshTestDir("jsonpreset");
    std::string text = "kept";
    EXPECT_FALSE(JsonPreset::ReadFile((dir / "missing.json").string(), text));
    EXPECT_FALSE(JsonPreset::ReadFile(dir.string(), text));
    {
        std::ofstream big(dir / "big.json", std::ios::binary);
        big.seekp(static_cast<std::streamoff>(JsonPreset::MaxTextBytes));
        big.put(' ');
    }
    EXPECT_FALSE(JsonPreset::ReadFile((dir / "big.json").string(), text));
    EXPECT_EQ(text, "kept");
    {
        std::ofstream ok(dir / "ok.json", std::ios::binary);
        ok << "{}";
    }
    EXPECT_TRUE(JsonPreset::ReadFile((dir / "ok.json").string(), text));
    EXPECT_EQ(text, "{}");
}
