// Writes the program's image lists (the pictures the program draws itself)
// as "<name>.png" files into an installation's Grafik folder (the device
// view's list into its subfolder) together with the about box's picture
// ("about.png"), or checks that the folder holds them.
//
//   mkicons DIR           writes every image into DIR
//   mkicons --check DIR   exit status 0 when DIR holds every image as drawn
//   mkicons --sheet FILE  one PNG showing every drawn image, three times
//                         enlarged, in index order (13 a row), for review
//
// The check allows small differences of antialiased edges, so a Qt build
// that rounds a little differently still passes.

#include "app/Orvilla2Img.h"
#include "deviceview/ui/MyImg2.h"
#include "foundation/AtomicFile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int Tolerance = 24; // per colour channel, of 255

int Usage()
{
    std::fprintf(stderr, "Usage: mkicons [--check] GRAFIKDIR\n"
                         "  writes the program's image list as <name>.png files into GRAFIKDIR,\n"
                         "  or with --check tells whether GRAFIKDIR holds them\n");
    return 2;
}

bool Same(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            if (std::abs(qRed(p) - qRed(q)) > Tolerance || std::abs(qGreen(p) - qGreen(q)) > Tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > Tolerance || std::abs(qAlpha(p) - qAlpha(q)) > Tolerance)
                return false;
        }
    return true;
}

int Sheet(const std::string& file)
{
    constexpr int cell = 40, scale = 3, perRow = 13;
    const int rows = (Orvilla2Img::COUNT + perRow - 1) / perRow;
    QImage sheet(perRow * cell * scale, rows * cell * scale, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < Orvilla2Img::COUNT; ++i) {
        const QImage img = Orvilla2Img::Drawn(i);
        const QSize size = img.size() * scale;
        const int x = (i % perRow) * cell * scale + (cell * scale - size.width()) / 2;
        const int y = (i / perRow) * cell * scale + (cell * scale - size.height()) / 2;
        p.drawImage(QRect(QPoint(x, y), size), img);
    }
    p.end();
    if (!sheet.save(QString::fromStdString(file), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}

// The about box's picture: a loudspeaker sending its waves over a dusk
// gradient. Shapes only, no text: a drawn font differs between machines and
// would fail the check.
QImage AboutPicture()
{
    QImage img(400, 180, QImage::Format_ARGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0, QColor(24, 40, 72));
    sky.setColorAt(1, QColor(60, 110, 140));
    p.fillRect(img.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 236, 242));
    p.drawRect(QRectF(120, 70, 24, 40));
    const QPointF cone[] = {{144, 70}, {184, 40}, {184, 140}, {144, 110}};
    p.drawPolygon(cone, 4);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(230, 236, 242, 220 - 50 * i), 6, Qt::SolidLine, Qt::RoundCap));
        const qreal r = 30 + 24 * i;
        p.drawArc(QRectF(184 - r, 90 - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    }
    return img;
}

bool WriteOrCheck(const std::filesystem::path& file, const QImage& drawn, bool check)
{
    if (check) {
        QImage found;
        if (!found.load(QString::fromStdString(file.string()), "PNG")) {
            std::fprintf(stderr, "missing or unreadable: %s\n", file.string().c_str());
            return false;
        }
        if (!Same(found, drawn)) {
            std::fprintf(stderr, "differs from the drawn image: %s\n", file.string().c_str());
            return false;
        }
        return true;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    std::string error;
    if (!drawn.save(&buffer, "PNG") ||
        !SaveFileAtomic(file, std::string_view(png.constData(), static_cast<std::size_t>(png.size())), &error)) {
        std::fprintf(stderr, "cannot write %s %s\n", file.string().c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    bool check = false;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sheet" && i + 1 < argc)
            return Sheet(argv[i + 1]);
        if (arg == "--check")
            check = true;
        else if (dir.empty() && !arg.empty() && arg[0] != '-')
            dir = arg;
        else
            return Usage();
    }
    if (dir.empty())
        return Usage();
    const std::filesystem::path folder(dir);
    std::error_code ec;

    int bad = 0;
    int total = 0;
    const struct {
        std::filesystem::path folder;
        int count;
        const char* (*name)(int);
        QImage (*drawn)(int);
    } lists[] = {
        {folder, Orvilla2Img::COUNT, &Orvilla2Img::Name, &Orvilla2Img::Drawn},
        {folder / MyImg2::SubFolder, MyImg2::COUNT, &MyImg2::Name, &MyImg2::Drawn},
    };
    for (const auto& list : lists) {
        if (!check)
            std::filesystem::create_directories(list.folder, ec);
        total += list.count;
        for (int i = 0; i < list.count; ++i)
            bad += WriteOrCheck(list.folder / (std::string(list.name(i)) + ".png"), list.drawn(i), check) ? 0 : 1;
    }
    ++total;
    bad += WriteOrCheck(folder / "about.png", AboutPicture(), check) ? 0 : 1;
    if (check)
        std::printf("%s: %d of %d images %s\n", dir.c_str(), total - bad, total, bad ? "current" : "current, all");
    else
        std::printf("%s: %d images written\n", dir.c_str(), total - bad);
    return bad ? 1 : 0;
}
