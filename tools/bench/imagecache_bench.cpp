// The picture cache against reading the files each time: 10,000 requests over
// 20 picture files, as the controls of many screens ask for the same pictures.

#include "guiobjects/ImageCache.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace imagecache_bench {

namespace {

constexpr int kFiles = 20;
constexpr int kRequests = 10000;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int Main(int, char**)
{
    const auto dir = std::filesystem::temp_directory_path() / ("imagecache_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Grafik");
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        // Pictures of the size controls use: 64 x 64 with some structure so that PNG has work to do.
        QImage img(64, 64, QImage::Format_ARGB32);
        img.fill(QColor(i * 12, 80, 200 - i * 5));
        QPainter p(&img);
        for (int k = 0; k < 16; ++k)
            p.fillRect(k * 4, (k * 7 + i) % 60, 4, 4, QColor(255 - k * 10, k * 15, i * 10));
        p.end();
        names.push_back("Grafik/pic" + std::to_string(i) + ".png");
        img.save(QString::fromStdString((dir / names.back()).string()), "PNG");
    }

    ImageCache cache(nullptr, [&] { return dir; });
    long long checksum = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < kRequests; ++n)
        checksum += cache.Get(names[n % kFiles]).width();
    const double cached = Seconds(std::chrono::steady_clock::now() - t0);

    t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < kRequests; ++n)
        checksum += QImage(QString::fromStdString((dir / names[n % kFiles]).string())).width();
    const double disk = Seconds(std::chrono::steady_clock::now() - t0);

    std::printf("imagecache_bench: %d requests over %d PNG files (64x64)\n", kRequests, kFiles);
    std::printf("  GetCachedImage:          %8.2f ms total, %7.3f us per request (%d files decoded)\n", cached * 1e3,
                cached * 1e6 / kRequests, cache.GetCount());
    std::printf("  load from disk each time: %8.2f ms total, %7.3f us per request\n", disk * 1e3,
                disk * 1e6 / kRequests);
    std::printf("  speed-up: %.0fx   (checksum %lld)\n", disk / cached, checksum);
    std::filesystem::remove_all(dir);
    return 0;
}

} // namespace imagecache_bench
