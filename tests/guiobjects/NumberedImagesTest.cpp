// Looks from numbered picture sets: each file found fills its own look, a
// missing one leaves its look, and a spin set without arrow pictures draws
// the built-in arrows.

#include "ImageSetFixture.h"

#include "guiobjects/NumberedImages.h"

#include <gtest/gtest.h>

TEST(NumberedImagesTest, OnlyTheFilesFoundFillTheirLooks)
{
    InstalledPictures pictures;
    pictures.files["set_2.png"] = InstalledPictures::Framed(6, 6, 1, Qt::black, Qt::green);
    ButtonLook looks[NUMBERED_LOOKS];
    looks[0].state = InstalledPictures::Framed(4, 4, 1, Qt::red, Qt::red);
    EXPECT_EQ(LoadNumberedImages("set", looks, QPoint(1, 1), QPoint(5, 5)), 1);
    EXPECT_EQ(looks[0].state.pixelColor(0, 0), QColor(Qt::red)) << "a missing file leaves its look";
    EXPECT_FALSE(looks[1].IsEmpty());
    EXPECT_EQ(looks[1].hot1, QPoint(1, 1));
    EXPECT_EQ(looks[1].hot2, QPoint(5, 5));
    EXPECT_TRUE(looks[2].IsEmpty());
    EXPECT_TRUE(looks[3].IsEmpty());
    EXPECT_EQ(LoadNumberedImages("../outside", looks, QPoint(), QPoint()), 0);
}

TEST(NumberedImagesTest, ASpinSetWithoutArrowPicturesDrawsTheStandardArrows)
{
    InstalledPictures pictures;
    pictures.files["spin_1.png"] = InstalledPictures::Framed(10, 10, 2, Qt::gray, Qt::white);
    pictures.files["spin_2.png"] = InstalledPictures::Framed(10, 10, 2, Qt::gray, Qt::yellow);
    pictures.files["spin_dec.png"] = InstalledPictures::Framed(3, 3, 1, Qt::blue, Qt::blue);
    ButtonLook up[NUMBERED_LOOKS], down[NUMBERED_LOOKS];
    EXPECT_EQ(LoadButtonImageSet("spin", up, down, QPoint(2, 2), QPoint(8, 8)), 2);
    EXPECT_EQ(up[0].content, SpinArrowImage(true)) << "no _inc.png: the built-in arrow";
    EXPECT_EQ(down[1].content.pixelColor(1, 1), QColor(Qt::blue)) << "_dec.png over the state picture";
    EXPECT_EQ(up[1].state.pixelColor(5, 5), QColor(Qt::yellow));
    EXPECT_TRUE(up[2].IsEmpty());
    EXPECT_TRUE(down[3].IsEmpty());
}

TEST(NumberedImagesTest, ASpecTextGivesThePathAndTwoSpots)
{
    struct Case {
        const char* text;
        bool ok;
        const char* path;
        QPoint hot1, hot2;
    };
    const Case cases[] = {
        {"knob", true, "knob", {0, 0}, {0, 0}},
        {"knob,4,4,4,4", true, "knob", {4, 4}, {4, 4}},
        {"knob,1,,2", true, "knob", {1, 2}, {0, 0}},
        {"knob,a,3", true, "knob", {0, 3}, {0, 0}},
        {",,", false, "", {}, {}},
        {"", false, "", {}, {}},
    };
    for (const Case& c : cases) {
        std::string path;
        QPoint h1(9, 9), h2(9, 9);
        ASSERT_EQ(ParseImageSetSpec(c.text, path, h1, h2), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(path, c.path) << c.text;
        EXPECT_EQ(h1, c.hot1) << c.text;
        EXPECT_EQ(h2, c.hot2) << c.text;
    }
}
