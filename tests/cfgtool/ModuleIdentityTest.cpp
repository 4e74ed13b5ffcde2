#include "cfgtool/ModuleIdentity.h"

#include <gtest/gtest.h>

TEST(ModuleIdentity, ModeWordFromTheWindowsKeys)
{
    struct Case {
        ModeFields f;
        std::uint32_t mode;
    } cases[] = {
        {{6, 15, 15, 3, 3, 7}, 0xFFFF3FF6u}, // the window's defaults
        {{6, 5, 15, 3, 1, 3}, 0xFFED3F56u},
        {{6, 3, 1, 1, 0, 0}, 0xFFE01136u},     // display type 0 still sets bits 21-31
        {{22, 19, 16, 17, 5, 9}, 0xFFE51036u}, // oversize keys stay in their fields
    };
    for (auto& c : cases)
        EXPECT_EQ(ComputeModeWord(c.f), c.mode) << std::hex << c.mode;
}

TEST(ModuleIdentity, SerialNumberByModuleType)
{
    EXPECT_EQ(ComputeDspSerial(1, 12345), 59312345);
    EXPECT_EQ(ComputeDspSerial(0, 32767), 58332767);
    EXPECT_EQ(ComputeDspSerial(3, 12345), -1);
}

TEST(ModuleIdentity, NamesAreCutToSixteenBytesAtACharacterBoundary)
{
    EXPECT_EQ(CutName16("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(CutName16("short"), "short");
    // 15 ASCII bytes and a two-byte character: the character does not fit whole.
    EXPECT_EQ(CutName16("ABCDEFGHIJKLMNO\xC3\xA4xyz"), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(CutName16("ABCDEFGHIJKLMN\xC3\xA4xyz"), "ABCDEFGHIJKLMN\xC3\xA4");
}

TEST(ModuleIdentity, ReportedNamesAndTexts)
{
    const std::uint8_t full[] = "ABCDEFGHIJKLMNOPQRS";
    EXPECT_EQ(DecodeName(full, 16), "ABCDEFGHIJKLMNOP") << "16 characters without a zero";
    const std::uint8_t shortName[16] = {'A', 'm', 'p', 0, 'x'};
    EXPECT_EQ(DecodeName(shortName, 16), "Amp");
    const std::uint8_t control[16] = {'A', '\n', 0x1B, 'B'};
    EXPECT_EQ(DecodeName(control, 16), "AB");
    EXPECT_EQ(SerialText(1234), "00001234");
    EXPECT_EQ(ModeText(-1), "FFFFFFFFh");
    EXPECT_EQ(VersionText(0x00020005), "HWV=2.5");
    EXPECT_EQ(DateText((12 << 24) | (3 << 16) | 2017), "12.3.2017");
    EXPECT_EQ(HexText(-2147483648), "80000000");
}
