// Reading FIR coefficient files: sizes, counts, refused values and the names
// the filters get.

#include "app/core/FirImport.h"
#include "model/ObjectKey.h"

#include "TestDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace {

std::string Doubles(const std::vector<double>& v)
{
    std::string b(v.size() * 8, '\0');
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::uint64_t u;
        std::memcpy(&u, &v[i], 8);
        for (int k = 0; k < 8; ++k)
            b[i * 8 + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
    }
    return b;
}

std::string Floats(const std::vector<float>& v)
{
    std::string b(v.size() * 4, '\0');
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::uint32_t u;
        std::memcpy(&u, &v[i], 4);
        for (int k = 0; k < 4; ++k)
            b[i * 4 + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
    }
    return b;
}

std::string Json(const std::string& coefs, bool enable = true)
{
    return R"({"preset":{"processing-blocks":[{"name":"B1","fir":{"enable":)" + std::string(enable ? "true" : "false") +
           R"(,"coefs":[)" + coefs + "]}}]}}";
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ParseCase {
    const char* what;
    FirFileKind kind;
    std::string bytes;
    int limit;
    FirReadStatus status;
    std::vector<float> values; // with Ok
};

class FirImportParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FirImportParseTest, ReadsOrRefusesTheBytes)
{
    const ParseCase& c = GetParam();
    std::vector<float> out = {42.0f};
    EXPECT_EQ(ParseFirBytes(c.kind, c.bytes, c.limit, out), c.status);
    if (c.status == FirReadStatus::Ok)
        EXPECT_EQ(out, c.values);
    else
        EXPECT_EQ(out, std::vector<float>{42.0f}) << "nothing is handed out on an error";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirImportParseTest,
    ::testing::Values(
        ParseCase{"doubles 24 bytes", FirFileKind::Doubles, Doubles({1, 2, 3}), 512, FirReadStatus::ReadError, {}},
        ParseCase{"doubles 32 bytes",
                  FirFileKind::Doubles,
                  Doubles({1, -0.5, 0.25, 0}),
                  512,
                  FirReadStatus::Ok,
                  {1, -0.5f, 0.25f, 0}},
        ParseCase{
            "doubles 33 bytes", FirFileKind::Doubles, Doubles({1, 2, 3, 4}) + "x", 512, FirReadStatus::ReadError, {}},
        ParseCase{"doubles NaN", FirFileKind::Doubles, Doubles({1, kNaN, 0, 0}), 512, FirReadStatus::ReadError, {}},
        ParseCase{
            "doubles infinity", FirFileKind::Doubles, Doubles({1, 0, -kInf, 0}), 512, FirReadStatus::ReadError, {}},
        ParseCase{
            "double beyond float", FirFileKind::Doubles, Doubles({1e300, 0, 0, 0}), 512, FirReadStatus::ReadError, {}},
        ParseCase{"doubles at the limit",
                  FirFileKind::Doubles,
                  Doubles({1, 2, 3, 4, 5}),
                  5,
                  FirReadStatus::Ok,
                  {1, 2, 3, 4, 5}},
        ParseCase{
            "doubles one above", FirFileKind::Doubles, Doubles({1, 2, 3, 4, 5, 6}), 5, FirReadStatus::TooManyTaps, {}},
        ParseCase{
            "floats 1026 bytes", FirFileKind::Floats, std::string(1026, '\0'), 1024, FirReadStatus::ReadError, {}},
        ParseCase{"floats 12 bytes", FirFileKind::Floats, Floats({1, 2, 3}), 1024, FirReadStatus::ReadError, {}},
        ParseCase{"floats 16 bytes",
                  FirFileKind::Floats,
                  Floats({0.5f, 0, 0, -1}),
                  1024,
                  FirReadStatus::Ok,
                  {0.5f, 0, 0, -1}},
        ParseCase{
            "floats NaN", FirFileKind::Floats, Floats({0, 0, std::nanf(""), 0}), 1024, FirReadStatus::ReadError, {}},
        ParseCase{"floats one above", FirFileKind::Floats, Floats({1, 2, 3, 4, 5}), 4, FirReadStatus::TooManyTaps, {}},
        ParseCase{
            "text", FirFileKind::Text, " 0.5\n-1e-2\t+3 .25\r\n", 512, FirReadStatus::Ok, {0.5f, -0.01f, 3.0f, 0.25f}},
        ParseCase{"text token no number", FirFileKind::Text, "0.5 abc 0.25", 512, FirReadStatus::ReadError, {}},
        ParseCase{"text number with trailing text", FirFileKind::Text, "0.5 1.5x", 512, FirReadStatus::ReadError, {}},
        ParseCase{"text nan", FirFileKind::Text, "0.5 nan", 512, FirReadStatus::ReadError, {}},
        ParseCase{"text inf", FirFileKind::Text, "-inf 0.5", 512, FirReadStatus::ReadError, {}},
        ParseCase{"text beyond float", FirFileKind::Text, "1e39", 512, FirReadStatus::ReadError, {}},
        ParseCase{"text double sign", FirFileKind::Text, "+-1", 512, FirReadStatus::ReadError, {}},
        ParseCase{"text empty", FirFileKind::Text, " \n\t ", 512, FirReadStatus::ReadError, {}},
        ParseCase{"text token of 81 characters",
                  FirFileKind::Text,
                  "0." + std::string(79, '1'),
                  512,
                  FirReadStatus::ReadError,
                  {}},
        ParseCase{"text token of 80 characters",
                  FirFileKind::Text,
                  "0." + std::string(78, '0'),
                  512,
                  FirReadStatus::Ok,
                  {0.0f}},
        ParseCase{"text at the limit", FirFileKind::Text, "1 2 3", 3, FirReadStatus::Ok, {1, 2, 3}},
        ParseCase{"text one above", FirFileKind::Text, "1 2 3 4", 3, FirReadStatus::TooManyTaps, {}},
        ParseCase{"json", FirFileKind::Json, Json("0.5,-0.25,0.125"), 512, FirReadStatus::Ok, {0.5f, -0.25f, 0.125f}},
        ParseCase{"json one above", FirFileKind::Json, Json("1,2,3"), 2, FirReadStatus::TooManyTaps, {}},
        ParseCase{"json without enabled fir", FirFileKind::Json, Json("1,2", false), 512, FirReadStatus::ReadError, {}},
        ParseCase{
            "json with a text coefficient", FirFileKind::Json, Json("1,\"x\""), 512, FirReadStatus::ReadError, {}},
        ParseCase{"json no json", FirFileKind::Json, "not json", 512, FirReadStatus::ReadError, {}},
        ParseCase{"json empty", FirFileKind::Json, "", 512, FirReadStatus::ReadError, {}},
        ParseCase{
            "limit 0 refuses any value", FirFileKind::Floats, Floats({1, 0, 0, 0}), 0, FirReadStatus::TooManyTaps, {}}),
    [](const ::testing::TestParamInfo<ParseCase>& i) {
        std::string n = i.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(FirImportFileTest, ReadsAFileByTheChosenKindAndRefusesMissingOnes)
{
    const auto dir = FreshTestDir("firimport");
    const auto path = dir / "taps.json"; // the extension does not decide the reading
    {
        std::ofstream out(path, std::ios::binary);
        out << "0.5 0.25\n";
    }
    std::vector<float> v;
    ASSERT_EQ(ReadFirFile(FirFileKind::Text, path, 512, v), FirReadStatus::Ok);
    EXPECT_EQ(v, (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(ReadFirFile(FirFileKind::Json, path, 512, v), FirReadStatus::ReadError);
    EXPECT_EQ(ReadFirFile(FirFileKind::Text, dir / "absent.fit", 512, v), FirReadStatus::ReadError);
    EXPECT_EQ(ReadFirFile(FirFileKind::Text, dir, 512, v), FirReadStatus::ReadError) << "a folder";
    // A file of doubles beyond the size any filter holds is judged by its count, unread.
    std::ofstream(dir / "huge.fir", std::ios::binary).close();
    std::filesystem::resize_file(dir / "huge.fir", MaxFirFileBytes + 8);
    EXPECT_EQ(ReadFirFile(FirFileKind::Doubles, dir / "huge.fir", 1024, v), FirReadStatus::TooManyTaps);
    EXPECT_EQ(ReadFirFile(FirFileKind::Text, dir / "huge.fir", 1024, v), FirReadStatus::ReadError);
    std::ofstream(dir / "empty.fir", std::ios::binary).close();
    EXPECT_EQ(ReadFirFile(FirFileKind::Doubles, dir / "empty.fir", 512, v), FirReadStatus::ReadError);
}

TEST(FirImportNameTest, TakesTheFileNameCutAtItsFirstDot)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\filters\\lowpass.fir", "lowpass"},
        {"C:\\filters\\my.long.name.fir", "my"},
        {"/data/a.b/x.fir", "x"},
        {"C:\\a.b\\x.fir", "x"},
        {"mixed/dir\\y.f32", "y"},
        {"plain", "plain"},
        {"/dir/.hidden", ".hidden"},
        {"/dir/", ""},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(FirFilterName(path), name) << path;
}

TEST(FirImportNameTest, TheNameObjectIsSixteenBytesCutOrZeroPadded)
{
    EXPECT_EQ(FirNameObject("bypass"), (std::vector<char>{'b', 'y', 'p', 'a', 's', 's', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const std::vector<char> cut = FirNameObject("abcdefghijklmnopqrstu");
    EXPECT_EQ(std::string(cut.begin(), cut.end()), "abcdefghijklmnop");
}

TEST(FirImportKeysTest, KeysLimitsAndBypassOfBothBanks)
{
    EXPECT_EQ(FirCoefficientKey(true, 0), ObjectKey::Make(40, 100));
    EXPECT_EQ(FirCoefficientKey(true, 7), ObjectKey::Make(47, 100));
    EXPECT_EQ(FirCoefficientKey(false, 3), ObjectKey::Make(73, 100));
    EXPECT_EQ(FirNameKey(true, 2), ObjectKey::Make(9, 202));
    EXPECT_EQ(FirNameKey(false, 7), ObjectKey::Make(9, 217));
    EXPECT_EQ(FirTapLimit(true, -1), 512);
    EXPECT_EQ(FirTapLimit(false, -1), 1024);
    EXPECT_EQ(FirTapLimit(true, 0), 0);
    EXPECT_EQ(FirTapLimit(false, 2048), 2048);
    EXPECT_EQ(FirBypassCoefficients(0), std::vector<float>{});
    EXPECT_EQ(FirBypassCoefficients(3), (std::vector<float>{1, 0, 0}));
}

TEST(FirImportKeysTest, TheSelectorTypesDecideTheReading)
{
    const auto& t = FirFileTypes();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_STREQ(t[0].label, "FIR coeffs 64bit");
    EXPECT_EQ(t[0].kind, FirFileKind::Doubles);
    EXPECT_EQ(t[1].kind, FirFileKind::Floats);
    EXPECT_EQ(t[2].kind, FirFileKind::Text);
    EXPECT_EQ(t[3].kind, FirFileKind::Json);
    EXPECT_STREQ(t[4].label, "All files");
    EXPECT_EQ(t[4].kind, FirFileKind::Json);
}

struct KindCase {
    const char* what;
    std::string bytes;
    const char* path;
    FirFileKind chosen;
    FirFileKind held;
};

TEST(FirImportKindTest, TheBytesSayWhatAFileHoldsAndTheNameOrTheChoiceOnlyTheWidthOfBinaryValues)
{
    const std::vector<KindCase> cases = {
        {"json after white space", " \n" + Json("1"), "a.fit", FirFileKind::Doubles, FirFileKind::Json},
        {"numbers", "0.5 -1e-3\n", "a.json", FirFileKind::Json, FirFileKind::Text},
        {"numbers with a comment in UTF-8", "0.5 \xc3\xa4", "a", FirFileKind::Floats, FirFileKind::Text},
        {"binary named f32", Floats({1, 2, 3, 4}), "dir.fir/a.F32", FirFileKind::Json, FirFileKind::Floats},
        {"binary named fir", Floats({1, 2, 3, 4}), "a.fir", FirFileKind::Floats, FirFileKind::Doubles},
        {"binary, floats chosen", Doubles({1, 2, 3, 4}), "a.bin", FirFileKind::Floats, FirFileKind::Floats},
        {"binary, all files", Doubles({1, 2, 3, 4}), "a.bin", FirFileKind::Json, FirFileKind::Doubles},
        {"binary of 20 bytes, all files", Floats({1, 2, 3, 4, 5}), "a", FirFileKind::Json, FirFileKind::Floats},
        {"empty", "", "a.fir", FirFileKind::Doubles, FirFileKind::Text},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(FirKindOfFile(c.bytes, c.path, c.chosen), c.held) << c.what;
}

TEST(FirImportKindTest, ARefusalNamesItsLineAndReasonAfterTheCommonText)
{
    FirReadProblem why;
    std::vector<float> v;
    ASSERT_EQ(ParseFirBytes(FirFileKind::Text, "0.5\r\n0.25\r\n0,125", 512, v, false, &why), FirReadStatus::ReadError);
    EXPECT_EQ(FirReadMessage(FirReadStatus::ReadError, why),
              "Error on reading file\nline 3: \"0,125\" is no number: the file must write decimals with a point");
    ASSERT_EQ(ParseFirBytes(FirFileKind::Json, "{\"preset\":\n{\"processing-blocks\": [,]}}", 512, v, false, &why),
              FirReadStatus::ReadError);
    EXPECT_EQ(FirReadMessage(FirReadStatus::ReadError, why),
              "Error on reading file\nline 2: the text is no JSON from there on");
    ASSERT_EQ(ParseFirBytes(FirFileKind::Json, Json("1", false), 512, v, false, &why), FirReadStatus::ReadError);
    EXPECT_EQ(why.reason, "the preset holds no enabled FIR filter with coefficients");
    EXPECT_EQ(FirReadMessage(FirReadStatus::TooManyTaps, why), "Error on number of FIR-taps");
}

} // namespace
