#pragma once
// A picture cache of made-up files installed for one test: name -> picture;
// every other name gives no picture.

#include "guiobjects/ImageCache.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <map>
#include <string>

struct InstalledPictures {
    std::map<std::string, QImage> files;
    ImageCache cache{[this](const std::filesystem::path& p) {
                         const auto it = files.find(p.filename().string());
                         return it == files.end() ? QImage() : it->second;
                     },
                     [] { return std::filesystem::path("/nonexistent-install"); }};
    ImageCache* saved = ImageCache::Install(&cache);
    ~InstalledPictures() { ImageCache::Install(saved); }

    // A w x h picture: a border of `border` pixels in edge colour around a fill.
    static QImage Framed(int w, int h, int border, QColor edge, QColor fill)
    {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(edge);
        QPainter p(&img);
        p.fillRect(border, border, w - 2 * border, h - 2 * border, fill);
        return img;
    }
    // The three-state knob strip and the logo that the skinned and pictured
    // buttons of the emulator screens name.
    void AddKnobsAndLogo()
    {
        files["knob_1.png"] = Framed(24, 24, 4, QColor(40, 40, 40), QColor(200, 200, 200));
        files["knob_2.png"] = Framed(24, 24, 4, QColor(40, 40, 40), QColor(230, 230, 120));
        files["knob_3.png"] = Framed(24, 24, 4, QColor(40, 40, 40), QColor(120, 120, 230));
        files["logo.png"] = Framed(30, 30, 6, Qt::darkGreen, Qt::yellow);
    }
};
