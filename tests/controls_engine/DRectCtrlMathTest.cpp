#include "controls/engine/DRectCtrlMath.h"

#include <gtest/gtest.h>

using namespace DRectMath;

namespace {

const DRectI kBox{100, 100, 200, 150}; // 100 x 50, centre (150, 125)

} // namespace

TEST(DRectHitTest, HandlesAroundAResizableRectangle)
{
    struct Case {
        int x, y, code;
    } cases[] = {
        {150, 125, CENTRE},   {100, 100, TOPLEFT},     {180, 140, MOVE}, {200, 150, BOTTOMRIGHT},
        {200, 100, TOPRIGHT}, {100, 150, BOTTOMLEFT},  {100, 125, LEFT}, {200, 125, RIGHT},
        {150, 100, TOP},      {150, 150, BOTTOM},      {120, 130, MOVE}, {95, 95, TOPLEFT}, // margin 5
        {93, 100, NONE},      {204, 154, BOTTOMRIGHT}, {205, 150, NONE}, {150, 155, NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitTest(kBox, c.x, c.y, 3, true), c.code) << c.x << "," << c.y;
}

TEST(DRectHitTest, CentreWinsOverOverlappingCornersOfASmallRectangle)
{
    const DRectI small{10, 10, 16, 16};
    EXPECT_EQ(HitTest(small, 13, 13, 3, true), CENTRE);
    // Outside the centre's reach the corners are tested in their order.
    EXPECT_EQ(HitTest(small, 5, 5, 3, true), TOPLEFT);
}

TEST(DRectHitTest, FixedSizeFrameOnlyMovesWithinItsGrabMargin)
{
    for (int x : {95, 100, 150, 204})
        for (int y : {95, 125, 154})
            EXPECT_EQ(HitTest(kBox, x, y, 3, false), MOVE) << x << "," << y;
    EXPECT_EQ(HitTest(kBox, 205, 125, 3, false), NONE);
    EXPECT_EQ(HitTest(kBox, 94, 125, 3, false), NONE);
}

TEST(DRectResize, GridSnapTruncatesTowardZeroAndAltTurnsItOff)
{
    struct Case {
        int dx;
        std::uint32_t keys;
        int right;
    } cases[] = {
        {7, 0, 204}, {7, K_ALT, 207}, {-7, 0, 196}, {-3, 0, 200}, {3, 0, 200}, {8, 0, 208}, {-7, K_ALT, 193},
    };
    for (const auto& c : cases) {
        const DRectI r = Resize(kBox, c.dx, 0, c.keys, RIGHT, 4, 4);
        EXPECT_EQ(r, (DRectI{100, 100, c.right, 150})) << c.dx << " keys " << c.keys;
    }
    // A zero grid does not divide by zero: it does not snap.
    EXPECT_EQ(Resize(kBox, 7, 0, 0, RIGHT, 0, 0).right, 207);
}

TEST(DRectResize, EveryHandleMovesItsEdges)
{
    struct Case {
        int code;
        DRectI want;
    } cases[] = {
        {LEFT, {108, 100, 200, 150}},
        {RIGHT, {100, 100, 208, 150}},
        {TOP, {100, 104, 200, 150}},
        {BOTTOM, {100, 100, 200, 154}},
        {TOPLEFT, {108, 104, 200, 150}},
        {BOTTOMRIGHT, {100, 100, 208, 154}},
        {TOPRIGHT, {100, 104, 208, 150}},
        {BOTTOMLEFT, {108, 100, 200, 154}},
        {MOVE, {108, 104, 208, 154}},
        {CENTRE, {92, 96, 208, 154}},
        {NONE, kBox},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resize(kBox, 8, 4, 0, c.code, 4, 4), c.want) << "code " << c.code;
}

TEST(DRectResize, ShiftMirrorsTheOppositeEdge)
{
    EXPECT_EQ(Resize(kBox, 8, 0, K_SHIFT, RIGHT, 4, 4), (DRectI{92, 100, 208, 150}));
    EXPECT_EQ(Resize(kBox, 0, 4, K_SHIFT, TOP, 4, 4), (DRectI{100, 104, 200, 146}));
    EXPECT_EQ(Resize(kBox, 8, 4, K_SHIFT, BOTTOMLEFT, 4, 4), (DRectI{108, 96, 192, 154}));
    // The centre handle already mirrors; Shift does not double it.
    EXPECT_EQ(Resize(kBox, 8, 4, K_SHIFT, CENTRE, 4, 4), (DRectI{92, 96, 208, 154}));
    // A move with Shift still moves.
    EXPECT_EQ(Resize(kBox, 8, 4, K_SHIFT, MOVE, 4, 4), (DRectI{108, 104, 208, 154}));
}

TEST(DRectResize, CtrlKeepsTheAspectRatio)
{
    struct Case {
        int code, dx, dy;
        DRectI want;
    } cases[] = {
        {BOTTOMRIGHT, 20, 3, {100, 100, 220, 160}}, // (20, 3) becomes (20, 10)
        {CENTRE, 20, 3, {80, 90, 220, 160}},        // counts as the bottom-right corner
        {TOPLEFT, -20, 0, {80, 90, 200, 150}},      {TOPRIGHT, 20, 0, {100, 90, 220, 150}},
        {BOTTOMLEFT, -20, 0, {80, 100, 200, 160}},  {RIGHT, 20, 0, {100, 100, 220, 160}}, // drags the bottom along
        {LEFT, -20, 0, {80, 90, 200, 150}},                                               // drags the top along
        {BOTTOM, 0, 12, {100, 100, 224, 162}},                                            // drags the right along
        {TOP, 0, -12, {76, 88, 200, 150}},                                                // drags the left along
        {MOVE, 8, 4, {108, 104, 208, 154}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resize(kBox, c.dx, c.dy, K_CTRL, c.code, 4, 4), c.want) << "code " << c.code;
}

TEST(DRectResize, CtrlTruncatesTheDerivedDelta)
{
    // 7 * 100 / 3 = 233.33 -> 233; -7 * 100 / 3 -> -233 (toward zero, not floor).
    const DRectI r{0, 0, 100, 3};
    EXPECT_EQ(Resize(r, 0, 7, K_CTRL | K_ALT, BOTTOM, 4, 4).right, 333);
    EXPECT_EQ(Resize(r, 0, -7, K_CTRL | K_ALT, BOTTOM, 4, 4).right, -133);
}

TEST(DRectResize, CtrlOnAFlatRectangleLeavesItAlone)
{
    const DRectI flat{10, 10, 10, 40};
    EXPECT_EQ(Resize(flat, 8, 8, K_CTRL, BOTTOMRIGHT, 4, 4), flat);
    const DRectI thin{10, 10, 40, 10};
    EXPECT_EQ(Resize(thin, 8, 8, K_CTRL, BOTTOM, 4, 4), thin);
}

TEST(DRectResize, NormaliseSwapsCrossedEdges)
{
    const DRectI crossed = Resize(kBox, -120, 0, 0, RIGHT, 4, 4);
    EXPECT_EQ(crossed, (DRectI{100, 100, 80, 150}));
    EXPECT_EQ(Normalize(crossed), (DRectI{80, 100, 100, 150}));
    EXPECT_EQ(Normalize(DRectI{5, 9, 1, 2}), (DRectI{1, 2, 5, 9}));
}

TEST(DRectCursor, NamesPerHandle)
{
    EXPECT_STREQ(CursorName(LEFT, false), "lr");
    EXPECT_STREQ(CursorName(RIGHT, false), "lr");
    EXPECT_STREQ(CursorName(TOP, false), "tb");
    EXPECT_STREQ(CursorName(BOTTOM, false), "tb");
    EXPECT_STREQ(CursorName(TOPLEFT, false), "ltrb");
    EXPECT_STREQ(CursorName(BOTTOMRIGHT, false), "ltrb");
    EXPECT_STREQ(CursorName(TOPRIGHT, false), "rtlb");
    EXPECT_STREQ(CursorName(BOTTOMLEFT, false), "rtlb");
    EXPECT_STREQ(CursorName(CENTRE, false), "fr");
    EXPECT_STREQ(CursorName(MOVE, false), "");
    EXPECT_STREQ(CursorName(MOVE, true), "mv");
    EXPECT_STREQ(CursorName(NONE, true), "");
}

TEST(DRectText, CornersAndSize)
{
    EXPECT_EQ(RectText(kBox), "[100, 100] - [200, 150] : (100, 50)");
    EXPECT_EQ(RectText(DRectI{-5, 0, 5, 2}), "[-5, 0] - [5, 2] : (10, 2)");
}
