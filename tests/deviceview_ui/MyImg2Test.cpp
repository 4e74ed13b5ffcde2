// The device view's own image list: its names and numbers, the pictures it
// draws and the files of an installation that replace them.
#include "deviceview/ui/MyImg2.h"

#include "TestDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

bool SamePixels(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

void WriteImage(const fs::path& file, int size, QColor colour)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(QString::fromStdString(file.string()), "PNG"));
}

// The largest difference of one colour channel between two pictures.
int WorstChannel(const QImage& x, const QImage& y)
{
    const QImage a = x.convertToFormat(QImage::Format_ARGB32), b = y.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < a.height(); ++row)
        for (int col = 0; col < a.width(); ++col) {
            const QRgb p = a.pixel(col, row), q = b.pixel(col, row);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

} // namespace

TEST(MyImg2Test, FortyNamesInTheirOrder)
{
    const char* const names[] = {
        "ADD",  "import_system", "collapsed",     "expanded", "unmute",       "off",    "signal",       "on",
        "mute", "Size1",         "Size2",         "Size3",    "Size4",        "Size6",  "Size5",        "windows",
        "dummy", "Rack",         "amp",           "GB",       "GBh",          "GB_yellowback", "GB_yellow", "GB_greenback",
        "GB_green", "GB_redback", "GB_red",       "GB_blueback", "GB_blue",   "GBd",    "B",            "Bh",
        "B_2",  "B_4",           "B_1",           "B_3",      "BOp",          "Bp",     "Bd",           "null",
    };
    ASSERT_EQ(MyImg2::COUNT, 40);
    for (int i = 0; i < MyImg2::COUNT; ++i) {
        EXPECT_STREQ(MyImg2::Name(i), names[i]) << i;
        EXPECT_EQ(MyImg2::Find(names[i]), i) << names[i];
        EXPECT_FALSE(MyImg2::Get(i).isNull()) << names[i];
    }
    // The group buttons' looks are numbered by the objects.
    EXPECT_EQ(MyImg2::GB, 19);
    EXPECT_EQ(MyImg2::GBh, 20);
    EXPECT_EQ(MyImg2::GB_yellow, 22);
    EXPECT_EQ(MyImg2::GB_green, 24);
    EXPECT_EQ(MyImg2::GB_red, 26);
    EXPECT_EQ(MyImg2::GB_blue, 28);
    EXPECT_EQ(MyImg2::GBd, 29);
    for (int outside : {-1, 40})
        EXPECT_EQ(MyImg2::Name(outside), nullptr);
    EXPECT_EQ(MyImg2::Find("gb"), -1);
    EXPECT_TRUE(MyImg2::Get(40).isNull());
    EXPECT_TRUE(MyImg2::Get("nothing").isNull());
    EXPECT_TRUE(MyImg2::Drawn(-1).isNull());
}

TEST(MyImg2Test, PicturesThatMustBeToldApartDiffer)
{
    // The pushed look of each colour differs from the plain look and from
    // the others; the zoom pictures differ from one another.
    const int distinct[] = {MyImg2::GB,    MyImg2::GBh,      MyImg2::GB_yellow, MyImg2::GB_green,
                            MyImg2::GB_red, MyImg2::GB_blue, MyImg2::GBd,       MyImg2::on,
                            MyImg2::off,   MyImg2::mute,     MyImg2::unmute,    MyImg2::Size1,
                            MyImg2::Size2, MyImg2::Size3,    MyImg2::Size4,     MyImg2::Size5,
                            MyImg2::Size6, MyImg2::collapsed, MyImg2::expanded};
    for (int a : distinct)
        for (int b : distinct) {
            if (a >= b)
                continue;
            const QImage x = MyImg2::Drawn(a), y = MyImg2::Drawn(b);
            if (x.size() != y.size())
                continue; // a different size tells them apart already
            EXPECT_GT(WorstChannel(x, y), 40) << MyImg2::Name(a) << " looks like " << MyImg2::Name(b);
        }
    // "null" and "dummy" are empty pictures.
    for (int empty : {MyImg2::null, MyImg2::dummy}) {
        const QImage img = MyImg2::Drawn(empty).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                EXPECT_EQ(qAlpha(img.pixel(x, y)), 0);
    }
}

TEST(MyImg2Test, AnInstalledFileReplacesTheDrawnPictureAndABrokenOneDoesNot)
{
    const fs::path folder = FreshTestDir("myimg2");
    WriteImage(folder / "GB.png", 7, Qt::blue);
    {
        std::FILE* f = std::fopen((folder / "GBh.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    WriteImage(folder / "gb_red.png", 9, Qt::red); // names are case-sensitive
    EXPECT_EQ(MyImg2::LoadFolder(folder), 1);
    EXPECT_EQ(MyImg2::Get("GB").size(), QSize(7, 7));
    EXPECT_TRUE(SamePixels(MyImg2::Get("GBh"), MyImg2::Drawn(MyImg2::GBh)));
    EXPECT_TRUE(SamePixels(MyImg2::Get("GB_red"), MyImg2::Drawn(MyImg2::GB_red)));
    EXPECT_EQ(MyImg2::LoadFolder(folder / "none"), 0);
    EXPECT_TRUE(SamePixels(MyImg2::Get("GB"), MyImg2::Drawn(MyImg2::GB)));

    // The sample installation holds every image as the view draws it (edges
    // may round a little differently).
    const fs::path installed = fs::path(VELTANO_DATA_DIR) / "Grafik" / MyImg2::SubFolder;
    EXPECT_EQ(MyImg2::LoadFolder(installed), MyImg2::COUNT);
    for (int i = 0; i < MyImg2::COUNT; ++i) {
        ASSERT_EQ(MyImg2::Get(i).size(), MyImg2::Drawn(i).size()) << MyImg2::Name(i);
        EXPECT_LE(WorstChannel(MyImg2::Get(i), MyImg2::Drawn(i)), 24)
            << MyImg2::Name(i) << " is not current: run mkicons data/Grafik";
    }
}
