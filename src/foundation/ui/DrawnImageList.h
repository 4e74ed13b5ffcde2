#pragma once
// An image list of the program: a fixed list of names, each image taken from
// "<name>.png" of an installation folder when that file loads, else the
// picture the list draws itself, so a damaged or partial installation still
// shows an icon for every entry. The program's main image list and the device
// view's own list are both made this way.
//
// Filled once, under a lock, on first use; safe to read from any thread.

#include <QImage>
#include <QPen>
#include <QRectF>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

class DrawnImageList {
public:
    // names: the list in index order (string literals); draw: the picture of
    // index i; folder: where the files are looked for on first use.
    DrawnImageList(std::vector<const char*> names, std::function<QImage(int)> draw,
                   std::function<std::filesystem::path()> folder);

    int Count() const { return static_cast<int>(names_.size()); }
    // Name of image i, nullptr outside the list.
    const char* Name(int index) const;
    // Index of a name (case-sensitive, as the file names), -1 when there is none.
    int Find(std::string_view name) const;
    // The image of the list; null only for an index outside it.
    QImage Get(int index);
    // The picture drawn for image i (null outside the list).
    QImage Drawn(int index) const;
    // Takes every image again from folder (else drawn); the count taken from files.
    int LoadFolder(const std::filesystem::path& folder);

private:
    int Fill(const std::filesystem::path& folder);

    std::vector<const char*> names_;
    std::function<QImage(int)> draw_;
    std::function<std::filesystem::path()> folder_;
    std::mutex lock_;
    bool loaded_ = false;
    std::vector<QImage> images_;
};

class QPainter;

// A round-capped pen for the drawn pictograms.
QPen IconStroke(const QColor& c, qreal width);
// A digit of seven strokes in r, so drawn images never depend on an installed font.
void IconDigit(QPainter& p, int d, QRectF r, const QColor& c);
