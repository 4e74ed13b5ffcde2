#include "guiobjects/LogPos.h"

#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

TEST(LogPos, PackedWordsRoundTripAtTheLimitsOfEveryAlignment)
{
    const int values[] = {LOGPOS_MIN, LOGPOS_MIN + 1, -1, 0, 1, 255, LOGPOS_MAX - 1, LOGPOS_MAX};
    for (int align = 0; align < 4; ++align)
        for (int a : values)
            for (int b : values) {
                const uint32_t w = PackPos(align, a, b);
                EXPECT_EQ(UnpackPos(w), (LogPos{align, a, b})) << align << " " << a << " " << b;
                EXPECT_EQ(static_cast<int>(w >> 30), align);
            }
}

TEST(LogPos, WordLayoutAndClampedOutOfRangeNumbers)
{
    EXPECT_EQ(PackPos(ALIGN_RIGHT, 1, 2), (2u << 30) | (1u << 15) | 2u);
    EXPECT_EQ(PackPos(ALIGN_LEFT, -1, 0), (1u << 30) | (0x7FFFu << 15));
    EXPECT_EQ(PackPos(ALIGN_LEFT, 0, 0), LOGPOS_DEFAULT);
    EXPECT_EQ(UnpackPos(LOGPOS_DEFAULT), (LogPos{ALIGN_LEFT, 0, 0}));
    // Wrapping would turn a size of 16384 into -16384.
    EXPECT_EQ(UnpackPos(PackPos(ALIGN_CENTER, 20000, -20000)), (LogPos{ALIGN_CENTER, LOGPOS_MAX, LOGPOS_MIN}));
}

TEST(LogPos, RectangleFollowsTheParentSizeByAlignment)
{
    struct Case {
        uint32_t x, y;
        QRect at200x100, at400x300;
    } cases[] = {
        {PackPos(ALIGN_CENTER, 10, 40), PackPos(ALIGN_CENTER, -5, 20), QRect(90, 35, 40, 20), QRect(190, 135, 40, 20)},
        {PackPos(ALIGN_LEFT, 5, 30), PackPos(ALIGN_TOP, 7, 11), QRect(5, 7, 30, 11), QRect(5, 7, 30, 11)},
        {PackPos(ALIGN_RIGHT, 7, 20), PackPos(ALIGN_BOTTOM, 3, 10), QRect(173, 87, 20, 10), QRect(373, 287, 20, 10)},
        {PackPos(ALIGN_SIZE, 10, 15), PackPos(ALIGN_SIZE, 4, 6), QRect(10, 4, 175, 90), QRect(10, 4, 375, 290)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComputeRect(c.x, c.y, QSize(200, 100)), c.at200x100);
        EXPECT_EQ(ComputeRect(c.x, c.y, QSize(400, 300)), c.at400x300);
    }
    // Fixed edges wider than the parent leave an empty child, never a negative size.
    EXPECT_EQ(ComputeRect(PackPos(ALIGN_SIZE, 60, 60), LOGPOS_DEFAULT, QSize(100, 10)).width(), 0);
}

TEST(LogPos, ChildrenArePlacedAgainWhenTheirParentIsResized)
{
    QWidget parent;
    parent.resize(200, 100);
    // A hidden widget keeps its resize events until it is shown.
    parent.show();
    QWidget centred(&parent), left(&parent), right(&parent), both(&parent);
    SetLogPos(&centred, PackPos(ALIGN_CENTER, 0, 40), PackPos(ALIGN_CENTER, 0, 20));
    SetLogPos(&left, PackPos(ALIGN_LEFT, 5, 30), PackPos(ALIGN_TOP, 5, 10));
    SetLogPos(&right, PackPos(ALIGN_RIGHT, 5, 30), PackPos(ALIGN_BOTTOM, 5, 10));
    SetLogPos(&both, PackPos(ALIGN_SIZE, 10, 20), PackPos(ALIGN_SIZE, 30, 40));
    // A child that gets its words before its parent is placed when it joins one.
    QWidget late;
    SetLogPos(&late, PackPos(ALIGN_RIGHT, 0, 10), PackPos(ALIGN_BOTTOM, 0, 10));
    late.setParent(&parent);

    EXPECT_EQ(centred.geometry(), QRect(80, 40, 40, 20));
    EXPECT_EQ(left.geometry(), QRect(5, 5, 30, 10));
    EXPECT_EQ(right.geometry(), QRect(165, 85, 30, 10));
    EXPECT_EQ(both.geometry(), QRect(10, 30, 170, 30));
    EXPECT_EQ(late.geometry(), QRect(190, 90, 10, 10));

    parent.resize(500, 260);
    EXPECT_EQ(centred.geometry(), QRect(230, 120, 40, 20));
    EXPECT_EQ(left.geometry(), QRect(5, 5, 30, 10));
    EXPECT_EQ(right.geometry(), QRect(465, 245, 30, 10));
    EXPECT_EQ(both.geometry(), QRect(10, 30, 470, 190));
    EXPECT_EQ(late.geometry(), QRect(490, 250, 10, 10));

    uint32_t x = 0, y = 0;
    ASSERT_TRUE(GetLogPos(&both, x, y));
    EXPECT_EQ(UnpackPos(x), (LogPos{ALIGN_SIZE, 10, 20}));
    EXPECT_FALSE(GetLogPos(&parent, x, y));
}

// A widget made where a placed one was (the allocator hands the same place
// out again) starts with no words of its own and stays where it is put.
TEST(LogPos, AWidgetMadeAfterAPlacedOneIsGoneCarriesNoWords)
{
    QWidget parent;
    parent.resize(200, 100);
    parent.show();
    for (int i = 0; i < 20; ++i) {
        auto placed = std::make_unique<QWidget>(&parent);
        SetLogPos(placed.get(), PackPos(ALIGN_RIGHT, 0, 10), PackPos(ALIGN_BOTTOM, 0, 10));
        placed.reset();
        auto fresh = std::make_unique<QWidget>(&parent);
        fresh->setGeometry(1, 2, 3, 4);
        uint32_t x = 0, y = 0;
        EXPECT_FALSE(GetLogPos(fresh.get(), x, y));
        parent.resize(201 + i, 100);
        EXPECT_EQ(fresh->geometry(), QRect(1, 2, 3, 4));
    }
}
