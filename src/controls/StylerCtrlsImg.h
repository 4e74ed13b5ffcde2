#pragma once
// The program's control images: one list of 118 names (the control images of
// buttons, check boxes, option buttons, scroll bars, spin arrows, tabs, ...)
// registered as "StylerCtrlsImg". A designer supplies the pixels later, as PNG
// files named after the images (LoadFolder); until then the list holds a small
// set drawn here for the buttons, check boxes, option buttons, scroll bars and
// spin arrows, and the other names stay empty (the standard look draws those).
//
// Name suffixes: "h" hot (under the mouse), "p" pushed, "d" disabled; tabs use
// "s" for selected.
//
// Built once, under a lock, on first use; safe to read from any thread.

#include <QImage>
#include <QString>

#include <string_view>

class StylerCtrlsImg {
public:
    static constexpr int COUNT = 118;
    static constexpr const char* LIST_NAME = "StylerCtrlsImg";

    // Name of image i (0 .. COUNT-1), nullptr outside.
    static const char* Name(int index);
    // Index of a name, -1 when the list has no such image.
    static int Find(std::string_view name);

    // The image; null when the list holds none for the name.
    static QImage Get(int index);
    static QImage Get(std::string_view name);
    // Replaces an image (a null image empties it); false for a name not in the list.
    static bool Set(std::string_view name, const QImage& image);
    // Loads "<name>.png" from the folder for every name that has such a file;
    // returns how many were loaded. Only the list's own names are looked up.
    static int LoadFolder(const QString& folder);
    // Back to the images drawn here.
    static void ResetToBuiltIn();
};
