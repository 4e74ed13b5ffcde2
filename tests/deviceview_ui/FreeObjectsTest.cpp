// The objects of the device view that belong to no device: text labels,
// pictures and racks, as they draw and as their XML elements read and write.
#include "deviceview/ui/BeschriftungCtrl.h"
#include "deviceview/ui/BildCtrl.h"
#include "deviceview/ui/DParentCtrl.h"
#include "deviceview/ui/PictureCodec.h"
#include "deviceview/ui/RackCtrl.h"

#include "deviceview/RackGeometry.h"
#include "system/NewBar_Group.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <memory>

namespace {

// Every test starts and ends at the initial scale: the scale is process-wide.
class FreeObjects : public ::testing::Test {
protected:
    void SetUp() override { SetViewScale(100.0f); }
    void TearDown() override { SetViewScale(100.0f); }

    // The element's first child element, parsed as the system file reader does.
    pugi::xml_node Parse(const std::string& text)
    {
        EXPECT_TRUE(doc.load_string(text.c_str())) << text;
        return doc.first_child();
    }
    pugi::xml_document doc;
};

bool IsColor(QRgb px, const QColor& c, int tolerance = 0)
{
    return std::abs(qRed(px) - c.red()) <= tolerance && std::abs(qGreen(px) - c.green()) <= tolerance &&
           std::abs(qBlue(px) - c.blue()) <= tolerance;
}

QImage Checkerboard(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(200, 30, 10) : qRgb(10, 90, 220));
    return img;
}

// ---- text label ------------------------------------------------------------------------------------

TEST_F(FreeObjects, ANewLabelDrawsItsTextRightAndBottomOnTheFaceColourWithABlackOutline)
{
    BeschriftungCtrl label;
    EXPECT_EQ(label.GetTypeKeyword(), "TextCtrl");
    EXPECT_EQ(label.GetDevId(), -1);
    EXPECT_TRUE(label.movable && label.selectable && label.resizable);
    EXPECT_EQ(label.GetTextSize(), 15);
    EXPECT_EQ(label.LabelFont().pixelSize(), 15);
    EXPECT_EQ(label.GetAlignH(), 3);
    EXPECT_EQ(label.GetAlignV(), 3);
    EXPECT_EQ(label.GetBackColor(), QPalette().color(QPalette::Window));
    label.logicalRect = LogicalRect{0, 1.6f, 0, 0.6f};
    label.UpdateRect();
    ASSERT_EQ(label.size(), QSize(160, 60));
    label.SetName("Wy");
    label.SetTextColor(QColor(255, 0, 0));
    const QImage img = label.grab().toImage();
    EXPECT_TRUE(IsColor(img.pixel(0, 0), Qt::black));
    EXPECT_TRUE(IsColor(img.pixel(159, 59), Qt::black));
    EXPECT_TRUE(IsColor(img.pixel(80, 0), Qt::black));
    EXPECT_FALSE(IsColor(img.pixel(1, 1), Qt::black)) << "the outline is one pixel wide";
    EXPECT_TRUE(IsColor(img.pixel(5, 5), label.GetBackColor()));
    // The text's pixels lie in the right, bottom corner.
    QRect ink;
    for (int y = 1; y < 59; ++y)
        for (int x = 1; x < 159; ++x)
            if (qRed(img.pixel(x, y)) > 150 && qGreen(img.pixel(x, y)) < 100)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "no text drawn";
    EXPECT_GT(ink.left(), 100);
    EXPECT_GT(ink.top(), 30);
    EXPECT_LE(ink.height(), 15 + 2);
}

TEST_F(FreeObjects, TextSizesOutsideSixToNinetyNineAreIgnored)
{
    const std::pair<int, int> cases[] = {{5, 15}, {100, 15}, {99, 99}, {6, 6}, {-1, 15}};
    for (const auto& [given, kept] : cases) {
        BeschriftungCtrl label;
        label.SetTextSize(given);
        EXPECT_EQ(label.GetTextSize(), kept) << given;
    }
}

TEST_F(FreeObjects, TheLabelsFontFollowsTheViewScale)
{
    BeschriftungCtrl label;
    const std::pair<float, int> cases[] = {{100, 15}, {200, 30}, {50, 7}, {250, 37}};
    for (const auto& [scale, px] : cases) {
        SetViewScale(scale);
        EXPECT_EQ(label.LabelFont().pixelSize(), px) << scale;
    }
}

TEST_F(FreeObjects, ATransparentLabelWithoutFrameLeavesTheSheetVisible)
{
    QWidget sheet;
    sheet.resize(200, 100);
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(0, 200, 0));
    sheet.setPalette(pal);
    sheet.setAutoFillBackground(true);
    auto* label = new BeschriftungCtrl(&sheet);
    label->logicalRect = LogicalRect{0.1f, 1.1f, 0.1f, 0.6f};
    label->UpdateRect();
    label->SetTransparent(true);
    label->SetFrameSize(0);
    const QImage img = sheet.grab().toImage();
    EXPECT_TRUE(IsColor(img.pixel(10, 10), QColor(0, 200, 0))) << "no outline";
    EXPECT_TRUE(IsColor(img.pixel(50, 30), QColor(0, 200, 0))) << "no background";
}

TEST_F(FreeObjects, ALabelWritesAndReadsBackTextColoursFrameAndAlignments)
{
    BeschriftungCtrl label;
    label.SetName("Stage <left> & \"right\"");
    label.SetTextColor(QColor(1, 2, 3));
    label.SetBackColor(QColor(40, 50, 60));
    label.SetFrameColor(QColor(250, 128, 0));
    label.SetFrameSize(4);
    label.SetAlignH(2);
    label.SetAlignV(1);
    label.logicalRect = LogicalRect{1.5f, 2.7f, 0.25f, 0.75f};
    label.locked = true;
    const std::string xml = label.ToXml();
    EXPECT_NE(xml.find("<Name>Stage &lt;left&gt; &amp; &quot;right&quot;</Name>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<textcol r=\"1\" g=\"2\" b=\"3\"/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.rfind("<TextCtrl>\r\n\t<Name>", 0), 0u) << xml;

    BeschriftungCtrl back;
    EXPECT_GT(back.LoadXml(Parse(xml)), 0);
    EXPECT_EQ(back.GetName(), label.GetName());
    EXPECT_EQ(back.GetTextColor(), QColor(1, 2, 3));
    EXPECT_EQ(back.GetBackColor(), QColor(40, 50, 60));
    EXPECT_EQ(back.GetFrameColor(), QColor(250, 128, 0));
    EXPECT_EQ(back.GetFrameSize(), 4);
    EXPECT_EQ(back.GetAlignH(), 2);
    EXPECT_EQ(back.GetAlignV(), 1);
    EXPECT_EQ(back.logicalRect, label.logicalRect);
    EXPECT_TRUE(back.locked);
}

TEST_F(FreeObjects, ColourComponentsKeepTheirLowEightBitsAndUnreadableNumbersKeepTheValue)
{
    BeschriftungCtrl label;
    label.SetFrameSize(3);
    label.LoadXml(Parse("<TextCtrl><textcol r=\"300\" g=\"-1\"/><backcol r=\"x\" g=\"7\" b=\"8\"/>"
                        "<framesize>none</framesize><halign>2</halign><valign></valign></TextCtrl>"));
    EXPECT_EQ(label.GetTextColor(), QColor(44, 255, 0));
    EXPECT_EQ(label.GetBackColor(), QColor(0, 7, 8));
    EXPECT_EQ(label.GetFrameSize(), 3);
    EXPECT_EQ(label.GetAlignH(), 2);
    EXPECT_EQ(label.GetAlignV(), 3);
}

TEST_F(FreeObjects, FreeObjectsReadFromAFileShowNoDevice)
{
    // A label must not pose as device 5: removing it would remove the device.
    const std::string common = "<devid>5</devid><PosV x=\"1\" y=\"1\"/>";
    BeschriftungCtrl label;
    EXPECT_GT(label.LoadXml(Parse("<TextCtrl>" + common + "</TextCtrl>")), 0);
    BildCtrl picture;
    picture.LoadXml(Parse("<BitmapCtrl>" + common + "</BitmapCtrl>"));
    RackCtrl rack(2);
    rack.LoadXml(Parse("<RackCtrl UnitCount=\"2\">" + common + "</RackCtrl>"));
    for (const DCtrl* o : std::initializer_list<const DCtrl*>{&label, &picture, &rack}) {
        EXPECT_EQ(o->GetDevId(), -1) << o->GetTypeKeyword();
        EXPECT_EQ(o->logicalRect.left, 1.0f) << o->GetTypeKeyword();
    }
}

TEST_F(FreeObjects, ACloneOfALabelCopiesItsLook)
{
    BeschriftungCtrl label;
    label.SetName("FOH");
    label.SetBackColor(QColor(9, 9, 9));
    label.SetAlignH(1);
    label.logicalRect = LogicalRect{1, 2, 1, 2};
    NewBar_Group entry;
    std::unique_ptr<DCtrl> copy(label.Clone(entry));
    auto* c = qobject_cast<BeschriftungCtrl*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetName(), "FOH");
    EXPECT_EQ(c->GetBackColor(), QColor(9, 9, 9));
    EXPECT_EQ(c->GetAlignH(), 1);
    EXPECT_EQ(c->logicalRect, label.logicalRect);
}

// ---- picture ---------------------------------------------------------------------------------------

TEST_F(FreeObjects, APictureOfSixHundredFortyByFourHundredEightyPixelsIsSixtyFourByFortyEightCentimetres)
{
    BildCtrl picture(Checkerboard(640, 480));
    EXPECT_FLOAT_EQ(picture.logicalRect.Width(), 0.64f);
    EXPECT_FLOAT_EQ(picture.logicalRect.Height(), 0.48f);
    EXPECT_EQ(picture.size(), QSize(640, 480));
    EXPECT_EQ(picture.GetTypeKeyword(), "BitmapCtrl");
    // Chosen from a file it keeps the picture's size; read from XML it may be resized.
    EXPECT_FALSE(picture.resizable);
    EXPECT_TRUE(BildCtrl().resizable);
}

TEST_F(FreeObjects, APictureWithoutImagePaintsTheGreyPlaceholder)
{
    BildCtrl picture;
    picture.LoadXml(Parse("<BitmapCtrl><Name>Plan</Name><ScreenSizeV cx=\"1\" cy=\"0.5\"/></BitmapCtrl>"));
    picture.UpdateRect();
    ASSERT_EQ(picture.size(), QSize(100, 50));
    const QImage img = picture.grab().toImage();
    EXPECT_TRUE(IsColor(img.pixel(99, 49), QColor(128, 128, 128)));
    int white = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 60; ++x)
            white += IsColor(img.pixel(x, y), Qt::white, 60) ? 1 : 0;
    EXPECT_GT(white, 10) << "\"no image\" is written at the top left";
}

TEST_F(FreeObjects, APictureWritesAndReadsBackItsImageNameAndFile)
{
    BildCtrl picture(Checkerboard(32, 24));
    picture.SetName("Logo & Co");
    picture.filename = "/home/user/logo.png";
    const std::string xml = picture.ToXml();
    EXPECT_NE(xml.find("<Bild>iVBORw0KGgo"), std::string::npos) << "PNG, base64";

    BildCtrl back;
    back.LoadXml(Parse(xml));
    EXPECT_EQ(back.GetName(), "Logo & Co");
    EXPECT_EQ(back.GetFilename(), "/home/user/logo.png");
    EXPECT_EQ(back.picture.convertToFormat(QImage::Format_RGB32),
              picture.picture.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(back.logicalRect, picture.logicalRect);
    EXPECT_TRUE(back.PictureError().isEmpty());
}

TEST_F(FreeObjects, AChangedPictureIsWrittenAnewAndAReadOneIsWrittenBackAsRead)
{
    BildCtrl picture(Checkerboard(16, 16));
    const std::string first = picture.ToXml();
    EXPECT_EQ(picture.ToXml(), first);
    picture.picture.setPixel(3, 3, qRgb(1, 2, 3));
    const std::string second = picture.ToXml();
    EXPECT_NE(second, first);
    BildCtrl back;
    back.LoadXml(Parse(second));
    EXPECT_EQ(back.picture.pixel(3, 3), qRgb(1, 2, 3));
    EXPECT_EQ(back.ToXml(), second);
    // A new file is a new picture.
    QTemporaryDir dir;
    ASSERT_TRUE(Checkerboard(8, 8).save(dir.filePath("p.png")));
    back.SetFilename(dir.filePath("p.png"));
    BildCtrl third;
    third.LoadXml(Parse(back.ToXml()));
    EXPECT_EQ(third.picture.size(), QSize(8, 8));
}

TEST_F(FreeObjects, ASecondFileReplacesTheFirstAndKeepsTheSize)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.png");
    const QString second = dir.filePath("second.jpg");
    const QString notAPicture = dir.filePath("notes.png");
    ASSERT_TRUE(Checkerboard(50, 40).save(first));
    ASSERT_TRUE(Checkerboard(300, 100).save(second));
    QFile f(notAPicture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just text");
    f.close();

    BildCtrl picture(Checkerboard(200, 100));
    const LogicalRect size = picture.logicalRect;
    picture.SetFilename(first);
    EXPECT_EQ(picture.GetFilename(), first);
    EXPECT_EQ(picture.picture.size(), QSize(50, 40));
    picture.SetFilename(second);
    EXPECT_EQ(picture.GetFilename(), second) << "replaced, not appended";
    EXPECT_EQ(picture.picture.size(), QSize(300, 100));
    picture.SetFilename(notAPicture);
    EXPECT_EQ(picture.GetFilename(), second) << "a file no reader takes changes nothing";
    EXPECT_EQ(picture.picture.size(), QSize(300, 100));
    EXPECT_EQ(picture.logicalRect, size);
}

TEST_F(FreeObjects, ACloneOfAPictureIsNamedWithAStar)
{
    BildCtrl picture(Checkerboard(20, 10));
    picture.SetName("Stage");
    picture.filename = "stage.png";
    picture.SetShowName(false);
    NewBar_Group entry;
    std::unique_ptr<DCtrl> copy(picture.Clone(entry));
    auto* c = qobject_cast<BildCtrl*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetName(), "Stage*");
    EXPECT_EQ(c->Caption().GetName(), "Stage*");
    EXPECT_EQ(c->GetFilename(), "stage.png");
    EXPECT_FALSE(c->IsShowName());
    EXPECT_EQ(c->picture, picture.picture);
}

std::uint32_t Crc32(const QByteArray& data)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : data) {
        c ^= static_cast<std::uint8_t>(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A valid PNG whose header claims the given size.
QByteArray PngClaiming(int w, int h)
{
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    Checkerboard(4, 4).save(&b, "png");
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, static_cast<std::uint32_t>(w));
    put32(20, static_cast<std::uint32_t>(h));
    put32(29, Crc32(png.mid(12, 17))); // the chunk type and data of IHDR
    return png;
}

TEST_F(FreeObjects, PictureTextFromAFileIsCheckedBeforeItIsDecoded)
{
    QByteArray bmp;
    {
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        Checkerboard(8, 8).save(&b, "bmp");
    }
    const struct {
        const char* what;
        std::string bild;
    } cases[] = {
        {"too long", std::string(PictureCodec::MaxEncodedLength + 4, 'A')},
        {"not base64", "iVBOR*#!"},
        {"not a PNG", bmp.toBase64().toStdString()},
        {"claims 100000 x 100000 pixels", PngClaiming(100000, 100000).toBase64().toStdString()},
        {"claims 5000 x 5000, beyond the cap", PngClaiming(5000, 5000).toBase64().toStdString()},
        {"cut short", PictureCodec::Encode(Checkerboard(64, 64)).substr(0, 80)},
    };
    for (const auto& c : cases) {
        BildCtrl picture(Checkerboard(10, 10));
        picture.LoadXml(Parse("<BitmapCtrl><Bild>" + c.bild + "</Bild><ScreenSizeV cx=\"1\" cy=\"1\"/></BitmapCtrl>"));
        EXPECT_TRUE(picture.picture.isNull()) << c.what;
        EXPECT_FALSE(picture.PictureError().isEmpty()) << c.what;
        picture.UpdateRect();
        EXPECT_TRUE(IsColor(picture.grab().toImage().pixel(90, 90), QColor(128, 128, 128))) << c.what;
    }
    // Within the cap, a header that lies about the size is caught as well.
    EXPECT_FALSE(PictureCodec::Decode(PngClaiming(64, 64).toBase64().toStdString()).has_value());
    EXPECT_TRUE(PictureCodec::Decode(PictureCodec::Encode(Checkerboard(64, 64))).has_value());
}

// ---- rack ------------------------------------------------------------------------------------------

// The run of dark pixels at column x, upwards from the bottom row's first dark pixel.
int DarkRunUp(const QImage& img, int x, int fromY)
{
    int y = fromY;
    while (y >= 0 && qGray(img.pixel(x, y)) > 60)
        --y;
    int run = 0;
    while (y >= 0 && qGray(img.pixel(x, y)) <= 60) {
        ++run;
        --y;
    }
    return run;
}

TEST_F(FreeObjects, ATwoUnitRackAtScaleHundredDrawsOpeningRailsAndSmallCastors)
{
    RackCtrl rack(2);
    rack.logicalRect = LogicalRect{0, 0.6f, 0, 0.3f};
    rack.UpdateRect();
    ASSERT_EQ(rack.size(), QSize(60, 30));
    const QImage img = rack.grab().toImage();
    const QColor grey(128, 128, 128), light(192, 192, 192), black(0, 0, 0);
    // The opening (3, 3) - (51, 11) between the rails.
    EXPECT_TRUE(IsColor(img.pixel(5, 3), black));
    EXPECT_TRUE(IsColor(img.pixel(48, 10), black));
    EXPECT_TRUE(IsColor(img.pixel(2, 5), grey)) << "cabinet left of the opening";
    EXPECT_TRUE(IsColor(img.pixel(20, 11), grey)) << "cabinet below the opening";
    // The left rail is x 3 to 4, the right one x 49 to 51.
    EXPECT_TRUE(IsColor(img.pixel(3, 9), light));
    EXPECT_TRUE(IsColor(img.pixel(4, 9), black));
    EXPECT_TRUE(IsColor(img.pixel(50, 9), light));
    EXPECT_TRUE(IsColor(img.pixel(51, 9), grey));
    // Castor squares of 10 pixels at the bottom corners, outlined 1 pixel wide.
    EXPECT_EQ(RackCtrl::CastorOutlineWidth(QRect(0, 20, 10, 10)), 1);
    EXPECT_TRUE(IsColor(img.pixel(5, 27), QColor(240, 240, 240)) || IsColor(img.pixel(4, 27), QColor(240, 240, 240)));
    EXPECT_EQ(DarkRunUp(img, 4, 29), 1);
    EXPECT_TRUE(IsColor(img.pixel(30, 25), grey) == false) << "the castor strip is not cabinet";
}

TEST_F(FreeObjects, AtScaleTwoHundredTheCastorsAreTwentyPixelsWithThickOutlines)
{
    SetViewScale(200.0f);
    RackCtrl rack(2);
    rack.logicalRect = LogicalRect{0, 0.6f, 0, 0.3f};
    rack.UpdateRect();
    ASSERT_EQ(rack.size(), QSize(120, 60));
    const QImage img = rack.grab().toImage();
    EXPECT_EQ(RackCtrl::CastorOutlineWidth(QRect(0, 40, 20, 20)), 3);
    EXPECT_TRUE(IsColor(img.pixel(10, 8), QColor(0, 0, 0))) << "the opening starts at 6 px";
    // The tyre's bottom edge, at both castors.
    EXPECT_GE(DarkRunUp(img, 9, 59), 3);
    EXPECT_GE(DarkRunUp(img, 120 - 11, 59), 3);
}

TEST_F(FreeObjects, ARacksNameIsReplacedShownAboveItAndStored)
{
    DParentCtrl canvas;
    canvas.resize(1000, 1000);
    auto* rack = new RackCtrl(4);
    rack->logicalRect = LogicalRect{2, 2.6f, 3, 4};
    rack->UpdateRect();
    canvas.Add(*rack);
    rack->SetName("Stage");
    rack->SetName("Stage");
    EXPECT_EQ(rack->GetName(), "Stage");
    EXPECT_EQ(rack->Caption().GetName(), "Stage");
    EXPECT_EQ(rack->toolTip(), "Stage");
    // The caption has a size and sits on the rack's top edge.
    EXPECT_EQ(rack->Caption().parentWidget(), &canvas);
    EXPECT_EQ(rack->Caption().geometry(), QRect(200, 290, 100, 10));
    EXPECT_TRUE(rack->Caption().follower);

    const std::string xml = rack->ToXml();
    EXPECT_EQ(xml.rfind("<RackCtrl UnitCount=\"4\">\r\n\t<UnitCount>4</UnitCount>", 0), 0u) << xml;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    RackCtrl back(4);
    back.LoadXml(doc.first_child());
    EXPECT_EQ(back.GetName(), "Stage");
    EXPECT_EQ(back.logicalRect, rack->logicalRect);

    NewBar_Group entry;
    EXPECT_EQ(rack->Clone(entry), nullptr) << "a paste makes no rack";
    delete rack;
}

} // namespace
