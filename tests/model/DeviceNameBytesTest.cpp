// Names written into a device's 16-byte name objects.
#include "model/ValueConversions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const std::vector<char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(DeviceNameBytes, ACutFallsOnACharacterBoundaryAndTheRestIsZero)
{
    const struct {
        std::string name;
        std::string kept; // the bytes before the zero padding
    } cases[] = {
        {"Stage left", "Stage left"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},          // 20 letters: the first 16
        {"ABCDEFGHIJKLMNO\xC3\xA4", "ABCDEFGHIJKLMNO"},        // a 2-byte letter across byte 16
        {"ABCDEFGHIJKLMN\xC3\xA4X", "ABCDEFGHIJKLMN\xC3\xA4"}, // a 2-byte letter ending at 16
        {"ABCDEFGHIJKLM\xE2\x82\xAC!", "ABCDEFGHIJKLM\xE2\x82\xAC"},
        {"ABCDEFGHIJKLMN\xE2\x82\xAC", "ABCDEFGHIJKLMN"},           // 3 bytes from byte 15
        {"ABCDEFGHIJKL\xF0\x9F\x94\x8A\xF0\x9F\x94\x8A", "ABCDEFGHIJKL\xF0\x9F\x94\x8A"},
        {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"}, // nine letters of 2 bytes: eight
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<char> bytes = TextToChars(c.name, 16);
        ASSERT_EQ(bytes.size(), 16u);
        const std::string& want = c.kept;
        EXPECT_EQ(Text(bytes).substr(0, want.size()), want);
        EXPECT_EQ(Text(bytes).substr(want.size()), std::string(16 - want.size(), '\0'));
    }
}

TEST(DeviceNameBytes, AByteCutStaysForOtherBytes)
{
    // Plain byte strings keep their cut where it falls.
    EXPECT_EQ(Text(StringToChars("ABCDEFGHIJKLMNO\xC3\xA4", 16)), "ABCDEFGHIJKLMNO\xC3");
    EXPECT_EQ(Text(TextToChars("abc", -1)), "abc");
    EXPECT_EQ(Utf8PrefixLength("abc", 2), 2u);
    EXPECT_EQ(Utf8PrefixLength("\xC3\xA4", 1), 0u);
}

} // namespace
