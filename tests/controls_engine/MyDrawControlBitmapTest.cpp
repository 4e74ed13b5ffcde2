#include "controls/engine/MyDrawControlBitmap.h"

#include <gtest/gtest.h>

#include <string>

TEST(MonoBitmap, ColumnsMapOntoBitsByteByByteFromTheTop)
{
    struct Case {
        int column;
        std::uint32_t bit;
    } cases[] = {
        {0, 1u << 24},  {7, 1u << 31}, {8, 1u << 16}, {15, 1u << 23}, {16, 1u << 8},
        {23, 1u << 15}, {24, 1u << 0}, {31, 1u << 7}, {32, 1u << 24}, {45, 1u << 21},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonoBitmap::BitOf(c.column), c.bit) << "column " << c.column;
}

TEST(MonoBitmap, Width33UsesTwoWordsPerRowAndColumn32StartsTheSecond)
{
    MonoBitmap b;
    ASSERT_TRUE(b.Resize(33, 2));
    EXPECT_EQ(b.RowWords(), 2);
    ASSERT_EQ(b.Words().size(), 4u);
    EXPECT_TRUE(b.Set(32, 1, true));
    EXPECT_EQ(b.Words(), (std::vector<std::uint32_t>{0, 0, 0, 0x01000000}));
    EXPECT_TRUE(b.Get(32, 1));
    EXPECT_FALSE(b.Get(31, 1));
    EXPECT_TRUE(b.Set(0, 0, true));
    EXPECT_EQ(b.Words()[0], 0x01000000u);
    EXPECT_FALSE(b.Set(0, 0, true));  // no change
    EXPECT_FALSE(b.Set(33, 0, true)); // outside the picture
    EXPECT_FALSE(b.Set(-1, 0, true));
    EXPECT_EQ(b.Save(), (std::vector<std::uint32_t>{0x4D302102, 0x01000000, 0, 0, 0x01000000}));
}

TEST(MonoBitmap, HeaderOfTheDefaultPicture)
{
    MonoBitmap b;
    EXPECT_EQ(b.Width(), 128);
    EXPECT_EQ(b.Height(), 64);
    EXPECT_EQ(b.Save().size(), 1u + 4 * 64);
    EXPECT_EQ(b.Save()[0], 0x4D308040u);
}

TEST(MonoBitmap, SizesOutsideTheHeaderFieldsAreRefused)
{
    MonoBitmap b;
    ASSERT_TRUE(b.Resize(8, 2));
    for (auto [w, h] : {std::pair{300, 10}, {256, 10}, {10, 256}, {0, 5}, {5, 0}, {-1, 5}}) {
        EXPECT_FALSE(b.Resize(w, h)) << w << "x" << h;
        EXPECT_EQ(b.Width(), 8);
        EXPECT_EQ(b.Height(), 2);
    }
    EXPECT_TRUE(b.Resize(255, 255));
    EXPECT_EQ(b.Save()[0], 0x4D30FFFFu);
}

TEST(MonoBitmap, LoadReturnCodesLeaveThePictureAlone)
{
    MonoBitmap b;
    ASSERT_TRUE(b.Resize(8, 1));
    b.Set(3, 0, true);
    const auto before = b.Save();
    struct Case {
        std::vector<std::uint32_t> data;
        int rc;
    } cases[] = {
        {{}, MonoBitmap::Empty},
        {{0x12300802, 0xFF000000, 0}, MonoBitmap::BadHeader},
        {{0x4D300802, 0xFF000000}, MonoBitmap::TooFewWords},
        {{0x4D302101, 0xFF000000}, MonoBitmap::TooFewWords},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(b.Load(c.data), c.rc);
        EXPECT_EQ(b.Save(), before);
    }
    EXPECT_EQ(b.Load({0x4D300802, 0xFF000000, 0x00000000, 0xDEAD}), MonoBitmap::Ok);
    EXPECT_EQ(b.Width(), 8);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.Save(), (std::vector<std::uint32_t>{0x4D300802, 0xFF000000, 0}));
    for (int x = 0; x < 8; ++x)
        EXPECT_TRUE(b.Get(x, 0));
}

TEST(MonoBitmap, ClearAndInvertTouchWholeWords)
{
    MonoBitmap b;
    ASSERT_TRUE(b.Resize(8, 1));
    b.Set(0, 0, true);
    b.Invert();
    EXPECT_EQ(b.Words()[0], 0xFEFFFFFFu); // unused columns are inverted too
    EXPECT_FALSE(b.Get(0, 0));
    EXPECT_TRUE(b.Get(1, 0));
    b.Clear();
    EXPECT_EQ(b.Words()[0], 0u);
}

TEST(MonoBitmap, MiconTextForm)
{
    MonoBitmap b;
    ASSERT_TRUE(b.Resize(8, 2));
    for (int x = 0; x < 8; ++x)
        b.Set(x, 0, true);
    EXPECT_EQ(b.ToMicon(), "0x4D300802, 0xFF000000, 0x00000000");

    b.Set(1, 1, true);
    MonoBitmap back;
    ASSERT_EQ(back.FromMicon(b.ToMicon()), MonoBitmap::Ok);
    EXPECT_EQ(back.Save(), b.Save());
}

TEST(MonoBitmap, MiconReaderAcceptsLooseFormsAndRefusesDamage)
{
    struct Case {
        const char* text;
        int rc;
    } cases[] = {
        {"0x4D300802, 0xFF000000, 0x00000000", MonoBitmap::Ok},
        {"4d300802,ff000000,,0\r\n", MonoBitmap::Ok},                  // no prefix, empty piece, line end
        {" 0x4D300802 ,\t0XFF000000 , 0x0, 0x1, 0x2", MonoBitmap::Ok}, // extra words are ignored
        {"", MonoBitmap::Empty},
        {" , ,", MonoBitmap::Empty},
        {"0x12300802, 0xFF000000, 0", MonoBitmap::BadHeader},
        {"0x4D300802, 0xFF000000", MonoBitmap::TooFewWords},
        {"0x4D300802, 0xFFZZ0000, 0", MonoBitmap::BadHeader},  // not a number
        {"0x4D300802, 0x1FF000000, 0", MonoBitmap::BadHeader}, // wider than 32 bits
        {"0x, 0xFF000000, 0", MonoBitmap::BadHeader},
        {"0x4D300802 0xFF000000, 0", MonoBitmap::BadHeader}, // missing comma
    };
    for (const auto& c : cases) {
        MonoBitmap b;
        ASSERT_TRUE(b.Resize(3, 3));
        EXPECT_EQ(b.FromMicon(c.text), c.rc) << c.text;
        if (c.rc == MonoBitmap::Ok) {
            EXPECT_EQ(b.Width(), 8);
            EXPECT_EQ(b.Save()[1], 0xFF000000u);
        } else {
            EXPECT_EQ(b.Width(), 3) << c.text;
        }
    }
}

TEST(MonoBitmap, MiconReaderKeepsOnlyTheWordsTheHeaderAsksFor)
{
    std::string text = "0x4D300101, 0x01000000";
    for (int i = 0; i < 10000; ++i)
        text += ", 0xFFFFFFFF";
    MonoBitmap b;
    ASSERT_EQ(b.FromMicon(text), MonoBitmap::Ok);
    EXPECT_EQ(b.Words().size(), 1u);
    EXPECT_TRUE(b.Get(0, 0));
}
