#include "guiobjects/ButtonLook.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A 10 x 10 state picture: a red frame 3 pixels wide around a blue middle.
QImage FramedState()
{
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::red);
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 7; ++x)
            img.setPixelColor(x, y, Qt::blue);
    return img;
}

QImage Render(const ButtonLook& look, QSize size)
{
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    look.Paint(p, QRect(QPoint(0, 0), size));
    return out;
}

} // namespace

TEST(ButtonLook, NothingChangesWithoutAStatePicture)
{
    ButtonLook look;
    SetButtonImages(look, QImage(), QImage(), true, {3, 3}, {7, 7});
    EXPECT_TRUE(look.IsEmpty());
    EXPECT_TRUE(look.content.isNull());

    SetButtonImages(look, FramedState(), QImage(), true, {3, 3}, {7, 7});
    const QImage before = look.state;
    SetButtonImages(look, QImage(), QImage(8, 8, QImage::Format_ARGB32), false, {1, 1}, {2, 2});
    EXPECT_EQ(look.state.cacheKey(), before.cacheKey());
    EXPECT_EQ(look.hot1, QPoint(3, 3));
}

TEST(ButtonLook, StatePictureStretchesBetweenUnscaledBordersUnderTheBuiltInArrow)
{
    ButtonLook up, down;
    SetButtonImages(up, FramedState(), QImage(), true, {3, 3}, {7, 7});
    SetButtonImages(down, FramedState(), QImage(), false, {3, 3}, {7, 7});
    ASSERT_FALSE(up.content.isNull());

    const QImage out = Render(up, QSize(60, 30));
    // Borders keep their 3 pixels on every side; the middle is stretched.
    for (QPoint p : {QPoint(0, 0), QPoint(2, 15), QPoint(59, 29), QPoint(57, 15), QPoint(30, 2), QPoint(30, 27)})
        EXPECT_EQ(out.pixelColor(p), QColor(Qt::red)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(3, 3), QPoint(56, 26), QPoint(10, 15), QPoint(50, 10)})
        EXPECT_EQ(out.pixelColor(p), QColor(Qt::blue)) << p.x() << "," << p.y();

    // The arrow sits in the middle: its tip above its base for up, below for down.
    const QImage dn = Render(down, QSize(60, 30));
    EXPECT_EQ(out.pixelColor(30, 16), QColor(Qt::black));
    EXPECT_EQ(dn.pixelColor(30, 14), QColor(Qt::black));
    EXPECT_EQ(out.pixelColor(27, 14), QColor(Qt::blue)) << "up arrow is narrow at its top";
    EXPECT_EQ(dn.pixelColor(27, 16), QColor(Qt::blue)) << "down arrow is narrow at its bottom";
}

TEST(ButtonLook, ContentPictureIsDrawnCentred)
{
    QImage content(4, 4, QImage::Format_ARGB32);
    content.fill(Qt::green);
    ButtonLook look;
    SetButtonImages(look, FramedState(), content, true, {3, 3}, {7, 7});
    const QImage out = Render(look, QSize(40, 20));
    EXPECT_EQ(out.pixelColor(18, 8), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(21, 11), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(17, 8), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(22, 11), QColor(Qt::blue));
}

TEST(ButtonLook, SecondSpotNotBeyondTheFirstMirrorsTheBorders)
{
    ButtonLook look;
    SetButtonImages(look, FramedState(), QImage(1, 1, QImage::Format_ARGB32), true, {3, 3}, {0, 0});
    look.content = QImage();
    const QImage out = Render(look, QSize(30, 30));
    EXPECT_EQ(out.pixelColor(27, 27), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(26, 26), QColor(Qt::blue));
}
