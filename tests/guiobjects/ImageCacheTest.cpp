#include "guiobjects/ImageCache.h"
#include "TestDir.h"
#include "platform/ProgramDir.h"

#include <QColor>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

namespace {

void WritePng(const std::filesystem::path& path, QColor color, int size = 8)
{
    std::filesystem::create_directories(path.parent_path());
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(QString::fromStdString(path.string()), "PNG"));
}

struct ImageCacheFixture : ::testing::Test {
    std::filesystem::path dir = FreshTestDir("imagecache");
    std::atomic<int> loads{0};
    ImageCache cache{[this](const std::filesystem::path& p) {
                         ++loads;
                         return QImage(QString::fromStdString(p.string()));
                     },
                     [this] { return dir; }};
};

} // namespace

TEST_F(ImageCacheFixture, MissingFileIsTriedAgainAndALoadedOneIsReadOnce)
{
    EXPECT_TRUE(cache.Get("pic.png").isNull());
    EXPECT_TRUE(cache.Get("pic.png").isNull());
    EXPECT_EQ(loads, 2) << "a missing file is not entered";
    EXPECT_EQ(cache.GetCount(), 0);

    WritePng(dir / "pic.png", Qt::red);
    const QImage first = cache.Get("pic.png");
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(loads, 3);

    // Later requests get the cached image even when the file has changed or gone.
    WritePng(dir / "pic.png", Qt::blue);
    std::filesystem::remove(dir / "pic.png");
    const QImage again = cache.Get("pic.png");
    EXPECT_EQ(again.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(again.cacheKey(), first.cacheKey()) << "one shared image";
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(cache.GetCount(), 1);
}

TEST_F(ImageCacheFixture, FindNeverLoads)
{
    WritePng(dir / "there.png", Qt::green);
    EXPECT_TRUE(cache.Find("there.png").isNull());
    EXPECT_EQ(loads, 0);
    ASSERT_FALSE(cache.Get("there.png").isNull());
    EXPECT_EQ(cache.Find("there.png").pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(loads, 1);
}

TEST_F(ImageCacheFixture, BrokenFileAndEmptyNameGiveNone)
{
    std::ofstream(dir / "broken.png") << "not a picture";
    EXPECT_TRUE(cache.Get("broken.png").isNull());
    EXPECT_TRUE(cache.Get("").isNull());
    EXPECT_EQ(cache.GetCount(), 0);
}

TEST_F(ImageCacheFixture, NamesAreKeysAsSpelledAndRelativeOnesLieInTheBaseFolder)
{
    WritePng(dir / "Grafik" / "a.png", Qt::red);
    EXPECT_EQ(cache.Resolve("Grafik/a.png"), dir / "Grafik/a.png");
    EXPECT_EQ(cache.Resolve("Grafik\\a.png"), dir / "Grafik/a.png");
    EXPECT_EQ(cache.Resolve((dir / "x.png").string()), dir / "x.png");
    ASSERT_FALSE(cache.Get("Grafik/a.png").isNull());
    ASSERT_FALSE(cache.Get("Grafik\\a.png").isNull());
    ASSERT_FALSE(cache.Get((dir / "Grafik" / "a.png").string()).isNull());
    EXPECT_EQ(cache.GetCount(), 3) << "three spellings are three entries";
}

TEST_F(ImageCacheFixture, ThreadsAskingForOneFileAtOnceShareOneLoad)
{
    for (int i = 0; i < 4; ++i)
        WritePng(dir / ("p" + std::to_string(i) + ".png"), QColor(i * 40, 0, 0), 64);
    std::vector<std::vector<qint64>> keys(8);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < 50; ++round)
                    for (int i = 0; i < 4; ++i)
                        keys[t].push_back(cache.Get("p" + std::to_string(i) + ".png").cacheKey());
            });
    }
    EXPECT_EQ(loads, 4);
    EXPECT_EQ(cache.GetCount(), 4);
    for (const auto& k : keys) {
        ASSERT_EQ(k.size(), 200u);
        for (size_t n = 0; n < k.size(); ++n)
            EXPECT_EQ(k[n], cache.Find("p" + std::to_string(n % 4) + ".png").cacheKey());
    }
}

TEST(ImageCache, ProcessCacheReadsRelativeNamesFromTheProgramDirectory)
{
    const auto dir = FreshTestDir("progdir");
    WritePng(dir / "Grafik" / "prog.png", Qt::yellow);
    ImageCache fresh;
    ImageCache* previous = ImageCache::Install(&fresh);
    SetProgramDirOverride(dir);
    // The working folder is somewhere else entirely.
    EXPECT_EQ(GetCachedImage("Grafik/prog.png").pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_FALSE(FindCachedImage("Grafik/prog.png").isNull());
    SetProgramDirOverride({});
    ImageCache::Install(previous);
}

TEST(ImageCache, PicturesNamedByDescriptionsStayInsideTheInstallation)
{
    const auto dir = FreshTestDir("installed");
    WritePng(dir / "Grafik" / "ok.png", Qt::blue);
    WritePng(dir.parent_path() / "outside.png", Qt::red);
    ImageCache fresh(nullptr, [&] { return dir; });
    ImageCache* previous = ImageCache::Install(&fresh);

    EXPECT_FALSE(GetInstalledImage("Grafik/ok.png").isNull());
    EXPECT_FALSE(GetInstalledImage("Grafik\\ok.png").isNull());
    EXPECT_FALSE(GetInstalledImage("./Grafik/ok.png").isNull());
    for (const std::string& bad : std::vector<std::string>{
             "../outside.png", "Grafik/../../outside.png", "Grafik\\..\\..\\outside.png",
             (dir.parent_path() / "outside.png").string(), std::string("/etc/passwd"), std::string("\\outside.png"),
             std::string("C:\\outside.png"), std::string("C:outside.png"), std::string(""),
             std::string("Grafik/ok\n.png"), std::string("..")}) {
        EXPECT_FALSE(IsSafeInstalledName(bad)) << bad;
        EXPECT_TRUE(GetInstalledImage(bad).isNull()) << bad;
    }
    EXPECT_TRUE(IsSafeInstalledName("a..b.png")) << "dots inside a name are no parent folder";
    ImageCache::Install(previous);
}
