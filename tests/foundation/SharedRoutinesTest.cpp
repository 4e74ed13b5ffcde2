#include "foundation/SharedRoutines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(SharedRoutines, ParseIP)
{
    struct Case {
        const char* text;
        bool ok;
        std::vector<int> ip;
    };
    const Case cases[] = {
        {"192.168.1.20", true, {192, 168, 1, 20}},
        {" 10.0.0.1", true, {10, 0, 0, 1}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"192.168.1", false, {}},
        {"1.2.3.4.5", false, {}},
        {"192.168.256.1", false, {192, 168, 0, 0}}, // parts before stay
        {"192.-1.0.1", false, {192, 0, 0, 0}},
        {"+1.2.3.4", false, {0, 0, 0, 0}},
        {"1.2.x.4", false, {1, 2, 0, 0}},
        {"1..3.4", false, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<int> ip;
        EXPECT_EQ(ParseIP(c.text, ip), c.ok) << c.text;
        if (!c.ip.empty()) {
            EXPECT_EQ(ip, c.ip) << c.text;
        }
    }
}

TEST(SharedRoutines, ScanHex64)
{
    EXPECT_EQ(ScanHex64("0011aAbBcCdD"), 0x0011AABBCCDDull);
    EXPECT_EQ(ScanHex64("00A0f1:22"), 0x00A0F1ull);
    EXPECT_EQ(ScanHex64(""), 0u);
    EXPECT_EQ(ScanHex64("g1"), 0u);
}

TEST(SharedRoutines, NamesIntoAndOutOfIntObjects)
{
    EXPECT_EQ(U32ToBytes(0x11223344u), (std::vector<char>{0x44, 0x33, 0x22, 0x11}));

    const std::vector<int> name = StringToInts4B("Amp1");
    ASSERT_EQ(name.size(), 4u);
    EXPECT_EQ(name[0], 'A' | ('m' << 8) | ('p' << 16) | ('1' << 24));
    EXPECT_EQ(name[1], 0);
    EXPECT_EQ(IntsToString(name, 16), std::string("Amp1") + std::string(12, '\0'));
    EXPECT_EQ(IntsToString(name, 0), "Amp1");
    EXPECT_EQ(IntsToString(StringToInts4B("ABCDEFGHIJKLMNOPQRST"), -1), "ABCDEFGHIJKLMNOP"); // cut at 16
    EXPECT_EQ(IntsToString(StringToInts4B("ABCDEFGH"), 3), "ABC");
    EXPECT_EQ(StringToInts4(std::vector<char>{'x', 'y'}), StringToInts4B("xy"));

    const std::vector<char> bytes = {'a', 'b', 0, 'c'};
    EXPECT_EQ(CharsToString(bytes), "ab");
    EXPECT_EQ(CharsToString(bytes, true), std::string("ab\0c", 4));
    EXPECT_EQ(CharsToStringN(bytes, 6), std::string("ab\0\0\0\0", 6));
    EXPECT_EQ(CharsToStringN(bytes, 0), "ab");
}

TEST(SharedRoutines, SplitAndMakeNumberedNames)
{
    struct Case {
        const char* name;
        std::string out;
        int number;
    };
    const Case cases[] = {
        {"Preset12", "Preset", 12}, {"Speaker7", "Speaker", 7},
        {"Plain", "Plain", 0},      {"X", "X", -5}, // too short: number untouched
        {"ab1x", "ab", 1},
    };
    for (const auto& c : cases) {
        int n = -5;
        EXPECT_EQ(SplitNameNumberText(c.name, n), c.out) << c.name;
        EXPECT_EQ(n, c.number) << c.name;
    }
    int n = -1;
    EXPECT_EQ(SplitNameNumber(std::vector<char>{'L', 'i', 'b', '0', '3', 0, 'z'}, n), "Lib");
    EXPECT_EQ(n, 3);
    EXPECT_EQ(SplitNameNumberInts(StringToInts4B("Main speaker 42"), n), "Main speaker ");
    EXPECT_EQ(n, 42);

    EXPECT_EQ(MakeNumberedName("ABCDEFGHIJKLMNOPQR", 7), "ABCDEFGHIJKLMN07");
    EXPECT_EQ(MakeNumberedName("Vocal", 99), "Vocal99");
}

TEST(SharedRoutines, ListFormatters)
{
    EXPECT_EQ(FormatByteList({1, -2, static_cast<char>(200)}), "1,-2,-56,");
    EXPECT_EQ(IntsToList({7, -8}), "7,-8,");
    EXPECT_EQ(FloatsToList({1.0f, 0.5f, 0.1f}), "1,0.5,0.10000000149011612,");
    EXPECT_EQ(IntsToList({}), "");
}

TEST(SharedRoutines, CheckDeviceName)
{
    struct Case {
        const char* text;
        int max;
        const char* out;
    };
    const Case cases[] = {
        {"Stage_L-1  ", 16, "Stage_L-1"},
        {"amp.one", 16, ""},
        {"amp", 101, ""},
        {"amp", -1, ""},
        {"amp!", 16, ""},
        {"amp#", 16, ""},
        {"tab\there", 16, ""},
        {"\xC3\xA4mp", 16, ""},
        {"LongNameCutHere.bad", 15, "LongNameCutHere"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckDeviceName(c.text, c.max), c.out) << c.text;
}

TEST(SharedRoutines, CheckFileExistsAndLoadTextFile)
{
    const auto dir = std::filesystem::path(VELTANO_TEST_TMP) / "sharedroutines";
    std::filesystem::create_directories(dir);
    const std::string full = (dir / "full.txt").string(), empty = (dir / "empty.txt").string();
    std::ofstream(full) << "content";
    std::ofstream(empty).close();

    std::vector<std::string> shown;
    auto show = [&](const std::string& m) { shown.push_back(m); };
    std::string content;
    EXPECT_TRUE(CheckFileExists(full, content, true, show));
    EXPECT_EQ(content, "content");
    EXPECT_FALSE(CheckFileExists("", content, true, show));
    EXPECT_FALSE(CheckFileExists(empty, content, true, show));
    EXPECT_FALSE(CheckFileExists((dir / "missing").string(), content, false, show));
    EXPECT_EQ(shown, (std::vector<std::string>{"Invalid Filename", "File '" + empty + "' not found"}));
    EXPECT_EQ(LoadTextFile((dir / "missing").string()), "");
}

TEST(SharedRoutines, RotatedRectOutline)
{
    const auto same = RectOutlinePoints(0, 0, 10, 4, 5, 2, 0.0f);
    ASSERT_EQ(same.size(), 5u);
    EXPECT_EQ(same[0].x, 10);
    EXPECT_EQ(same[0].y, 4);
    EXPECT_EQ(same[2].x, 0);
    EXPECT_EQ(same[2].y, 0);
    // A quarter turn about the centre (5, 2): (10, 4) -> (3, 7).
    const auto turned = RectOutlinePoints(0, 0, 10, 4, 5, 2, 1.5707964f);
    EXPECT_EQ(turned[0].x, 3);
    EXPECT_EQ(turned[0].y, 7);
    EXPECT_EQ(turned[4].x, turned[0].x);
}

TEST(SharedRoutines, RotatePointsTurnsEveryPointInPlaceToWholePixels)
{
    std::vector<OutlinePoint> none;
    RotatePoints(none, 3, 4, 1.0f);
    EXPECT_TRUE(none.empty());
    const struct {
        float angle;
        std::vector<OutlinePoint> turned; // (10, 4), (5, 2) itself and (0, 0) about (5, 2)
    } cases[] = {
        {0.0f, {{10, 4}, {5, 2}, {0, 0}}},
        {1.5707964f, {{3, 7}, {5, 2}, {7, -3}}},  // a quarter turn lands on whole pixels
        {3.1415927f, {{0, 0}, {5, 2}, {10, 4}}},  // a half turn swaps opposite corners
        {-1.5707964f, {{7, -3}, {5, 2}, {3, 7}}}, // and back the other way
        {0.7853982f, {{7, 7}, {5, 2}, {3, -3}}},  // an eighth turn rounds to the nearest pixel
    };
    for (const auto& c : cases) {
        std::vector<OutlinePoint> pts = {{10, 4}, {5, 2}, {0, 0}};
        RotatePoints(pts, 5, 2, c.angle);
        ASSERT_EQ(pts.size(), 3u);
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_EQ(pts[i].x, c.turned[i].x) << c.angle << " point " << i;
            EXPECT_EQ(pts[i].y, c.turned[i].y) << c.angle << " point " << i;
        }
    }
}

TEST(SharedRoutines, SplitNonEmptyLeavesEmptyPartsOut)
{
    using V = std::vector<std::string>;
    const struct {
        const char* text;
        V parts;
    } cases[] = {{"", {}}, {",,", {}}, {"Bold", {"Bold"}}, {"Bold,,Italic,", {"Bold", "Italic"}}, {",a,b", {"a", "b"}}};
    for (const auto& c : cases)
        EXPECT_EQ(SplitNonEmpty(c.text, ','), c.parts) << c.text;
}
