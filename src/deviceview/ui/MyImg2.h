#pragma once
// The device view's own image list: 40 images by index and by name, which the
// editor's toolbar and the device objects' group buttons draw from. The
// indices are an interface (objects name images by number), so a name never
// moves to another index.
//
// Each image is "<name>.png" of the installation's folder "Grafik/DeviceView"
// when that file loads, else the picture drawn here (Drawn). The folder is
// the device view's own: its names "signal" and "amp" are also names of the
// main window's list, with other pictures. The files of the sample
// installation are written from Drawn by tools/mkicons.
//
// Filled once, under a lock, on first use; safe to read from any thread.

#include <QImage>

#include <filesystem>
#include <string_view>

// The list in index order, as X(name) items.
// clang-format off
#define MYIMG2_LIST(X) \
    X(ADD) X(import_system) X(collapsed) X(expanded) X(unmute) X(off) X(signal) X(on) X(mute) X(Size1) X(Size2) \
    X(Size3) X(Size4) X(Size6) X(Size5) X(windows) X(dummy) X(Rack) X(amp) X(GB) X(GBh) X(GB_yellowback) \
    X(GB_yellow) X(GB_greenback) X(GB_green) X(GB_redback) X(GB_red) X(GB_blueback) X(GB_blue) X(GBd) X(B) X(Bh) \
    X(B_2) X(B_4) X(B_1) X(B_3) X(BOp) X(Bp) X(Bd) X(null)
// clang-format on

class MyImg2 {
public:
    enum Id : int {
#define MYIMG2_ENUM(name) name,
        MYIMG2_LIST(MYIMG2_ENUM)
#undef MYIMG2_ENUM
            COUNT
    };

    static_assert(COUNT == 40, "the list has 40 images");

    // The folder below the installation's "Grafik" that holds the files.
    static constexpr const char* SubFolder = "DeviceView";

    // Name of image i (0 .. COUNT-1), nullptr outside.
    static const char* Name(int index);
    // Index of a name (case-sensitive, as the file names), -1 when there is none.
    static int Find(std::string_view name);

    // The image of the list; null only for an index or name outside it.
    static QImage Get(int index);
    static QImage Get(std::string_view name);
    // The picture drawn here for image i (null outside the list).
    static QImage Drawn(int index);

    // Takes every image again: "<name>.png" from folder when it loads, else
    // the drawn picture. The count of images taken from files.
    static int LoadFolder(const std::filesystem::path& folder);
};
