#include "library/FwImage.h"

#include <gtest/gtest.h>

TEST(FwImage, MirrorReversesBitOrder)
{
    EXPECT_EQ(MirrorByte(0x01), 0x80);
    EXPECT_EQ(MirrorByte(0x80), 0x01);
    EXPECT_EQ(MirrorByte(0x0F), 0xF0);
    EXPECT_EQ(MirrorWord(0x00000001u), 0x80000000u);
    EXPECT_EQ(MirrorWord(0x12345678u), 0x1E6A2C48u);
}

TEST(FwImage, WordsAreLittleEndianBitReversedAndTheLastPartialWordIsPadded)
{
    struct Case {
        std::string bytes;
        std::vector<std::uint32_t> words;
    } cases[] = {
        {std::string("\x01\x00\x00\x00", 4), {0x80000000u}},
        {std::string("\x00\x00\x00\x80", 4), {0x00000001u}},
        {std::string("\x01\x02\x03\x04\x05", 5), {MirrorWord(0x04030201u), 0xA0000000u}},
        {std::string("\xFF\xFF", 2), {0xFFFF0000u}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<int> w;
        ImageToWords(c.bytes, w);
        ASSERT_EQ(w.size(), c.words.size()) << c.bytes.size();
        for (std::size_t i = 0; i < w.size(); ++i)
            EXPECT_EQ(std::uint32_t(w[i]), c.words[i]) << c.bytes.size() << " word " << i;
    }
}

TEST(FwImage, NameIsSixteenBytesLowByteFirst)
{
    EXPECT_EQ(PackName16("ABC"), (std::vector<int>{0x00434241, 0, 0, 0}));
    const std::vector<int> cut = PackName16("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(cut, PackName16("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(std::uint32_t(cut[3]), 0x504F4E4Du);
}

TEST(FwImage, PagesMapToClassAndObject)
{
    const int table[][3] = {{0, 2, 10},  {245, 2, 255}, {246, 3, 0},
                            {501, 3, 255}, {502, 4, 0}, {600, 4, 98}, {FW_MAX_PAGES - 1, 4, 65535}};
    for (const auto& t : table) {
        int cls = 0, obj = 0;
        FwPageAddress(t[0], cls, obj);
        EXPECT_EQ(cls, t[1]) << "page " << t[0];
        EXPECT_EQ(obj, t[2]) << "page " << t[0];
    }
}

TEST(FwImage, AnImageFitsWhileEveryPageHasItsOwnAddress)
{
    EXPECT_TRUE(FwImageFits(std::string(FW_MAX_IMAGE_BYTES, '\0')));
    // One byte more starts a page that a 16-bit object number cannot carry.
    EXPECT_FALSE(FwImageFits(std::string(FW_MAX_IMAGE_BYTES + 1, '\0')));
}

TEST(FwImage, DateWordIsDayMonthYearInUtc)
{
    // 2017-03-12 23:30 UTC.
    EXPECT_EQ(FwDateWord(1489361400), (12 << 24) | (3 << 16) | 2017);
}
