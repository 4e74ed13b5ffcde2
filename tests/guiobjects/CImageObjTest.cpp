// The image object: its placeholder without a picture, one cached picture
// shared by every object naming it, the zoom it follows (or not), names that
// point outside the installation and pictures too large to decode.

#include "guiobjects/CImageObj.h"
#include "ControlFixture.h"
#include "ImageSetFixture.h"
#include "TestDir.h"
#include "guiobjects/ObjectTypeMap.h"

#include <QImage>

namespace {

struct CImageObjTest : ControlFixture {
    InstalledPictures pics;
    CImageObjTest() { pics.files["pic.png"] = InstalledPictures::Framed(101, 51, 1, Qt::blue, Qt::red); }

    static CInit ImageRecord(std::vector<std::pair<std::string, std::string>> params = {})
    {
        CInit r = Record(OT_IMAGE, kInt, "img");
        for (auto& [k, v] : params)
            r.params.Add(k, v);
        return r;
    }
};

} // namespace

TEST_F(CImageObjTest, WithoutPictureItShowsImgNaAndIsTransparent)
{
    for (const char* path : {static_cast<const char*>(nullptr), "", "missing.png"}) {
        CImageObj o;
        Bind(o, path ? ImageRecord({{"Imagepath", path}}) : ImageRecord());
        EXPECT_FALSE(o.HasImage());
        EXPECT_TRUE(o.IsTransparent()) << "the parent shows through";
        EXPECT_EQ(o.GetTypeName(), "IMAGE");
        o.resize(60, 20);
        const QImage shot = o.grab().toImage();
        bool ink = false;
        for (int y = 0; y < 12 && !ink; ++y)
            for (int x = 0; x < 40 && !ink; ++x)
                ink = qGray(shot.pixel(x, y)) < 100;
        EXPECT_TRUE(ink) << "the placeholder text is drawn";
    }
}

TEST_F(CImageObjTest, TwoObjectsShareOneCachedPictureAndTheLossOfOneIsHarmless)
{
    auto a = std::make_unique<CImageObj>();
    CImageObj b;
    Bind(*a, ImageRecord({{"Imagepath", "pic.png"}}));
    Bind(b, ImageRecord({{"Imagepath", "pic.png"}}));
    ASSERT_TRUE(b.HasImage());
    // Beyond a zoomed picture the parent shows through too.
    EXPECT_TRUE(b.IsTransparent());
    EXPECT_EQ(a->Image().cacheKey(), b.Image().cacheKey()) << "one decoded picture";
    EXPECT_EQ(pics.cache.GetCount(), 1);
    a.reset();
    EXPECT_EQ(b.Image().pixelColor(50, 25), QColor(Qt::red));
    EXPECT_FALSE(pics.cache.Find("pic.png").isNull());
}

TEST_F(CImageObjTest, ZoomScalesThePictureUnlessEnableScaleIsZero)
{
    struct Case {
        const char* enable; // null: no "EnableScale"
        float zoom;
        QSize drawn;
    } cases[] = {
        {nullptr, 1.0f, {101, 51}}, {nullptr, 0.5f, {50, 25}}, {"1", 2.0f, {202, 102}},
        {"0", 0.5f, {101, 51}},     {"x", 0.5f, {101, 51}},    {" -3", 0.5f, {50, 25}},
    };
    for (const Case& c : cases) {
        CImageObj o;
        Bind(o, c.enable ? ImageRecord({{"Imagepath", "pic.png"}, {"EnableScale", c.enable}})
                         : ImageRecord({{"Imagepath", "pic.png"}}));
        o.SetZoom(c.zoom);
        EXPECT_EQ(o.DrawSize(), c.drawn) << (c.enable ? c.enable : "-") << " " << c.zoom;
    }
    // What is painted: the 101 x 51 picture at half size, its blue frame at the edge.
    CImageObj o;
    Bind(o, ImageRecord({{"Imagepath", "pic.png"}}));
    o.resize(120, 60);
    o.SetZoom(0.5f);
    const QImage shot = o.grab().toImage();
    EXPECT_EQ(shot.pixelColor(25, 12), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(55, 12), QColor(Qt::red)) << "nothing drawn beyond 50 pixels";
    EXPECT_NE(shot.pixelColor(25, 30), QColor(Qt::red));
}

TEST_F(CImageObjTest, InitKeepsTheScaleAndACloneStartsAtOne)
{
    CImageObj o;
    Bind(o, ImageRecord({{"Imagepath", "pic.png"}}));
    o.SetZoom(0.5f);
    o.Init(kDev, o.init);
    EXPECT_EQ(o.GetScale(), 0.5f);
    std::unique_ptr<CImageObj> c(o.Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetScale(), 1.0f);
    EXPECT_EQ(c->DrawSize(), QSize(101, 51));
    EXPECT_EQ(c->Image().cacheKey(), o.Image().cacheKey());

    // A value published for its element changes nothing.
    const qint64 key = o.Image().cacheKey();
    Publish<int>(kInt, {5});
    EXPECT_EQ(o.Image().cacheKey(), key);
    EXPECT_EQ(o.GetScale(), 0.5f);
}

TEST_F(CImageObjTest, NamesOutsideTheInstallationAreRefused)
{
    pics.files["passwd"] = InstalledPictures::Framed(4, 4, 1, Qt::blue, Qt::red);
    for (const char* path :
         {"/etc/passwd", "../passwd", "Grafik/../../passwd", "Grafik\\..\\..\\passwd", "C:\\passwd"}) {
        CImageObj o;
        Bind(o, ImageRecord({{"Imagepath", path}}));
        EXPECT_FALSE(o.HasImage()) << path;
    }
    EXPECT_TRUE(Logged("picture path refused"));
    EXPECT_EQ(pics.cache.GetCount(), 0);
}

TEST_F(CImageObjTest, APictureLargerThanTheLimitIsNotDecoded)
{
    const std::filesystem::path dir = FreshTestDir("cimageobj");
    ImageCache disk({}, [dir] { return dir; });
    ImageCache* saved = ImageCache::Install(&disk);
    QImage big(CImageObj::MaxImageSide + 1, 2, QImage::Format_Mono);
    big.fill(0);
    ASSERT_TRUE(big.save(QString::fromStdString((dir / "big.png").string()), "PNG"));
    QImage fine(CImageObj::MaxImageSide, 2, QImage::Format_Mono);
    fine.fill(0);
    ASSERT_TRUE(fine.save(QString::fromStdString((dir / "fine.png").string()), "PNG"));
    {
        CImageObj o, p;
        Bind(o, ImageRecord({{"Imagepath", "big.png"}}));
        Bind(p, ImageRecord({{"Imagepath", "fine.png"}}));
        EXPECT_FALSE(o.HasImage());
        EXPECT_TRUE(p.HasImage());
    }
    EXPECT_TRUE(Logged("\"Imagepath\"", "larger than"));
    EXPECT_EQ(disk.GetCount(), 1);
    ImageCache::Install(saved);
}
