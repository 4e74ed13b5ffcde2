#pragma once
// A window's size where its design gives one. The given size is the least
// the window opens at; a window whose contents need more room at the user's
// font (longer texts, a larger font, another style) opens larger, so that
// its layout never squeezes a text below its own width.

#include <QSize>

class QMessageBox;
class QWidget;

// Sets window's least size to the larger of least and what its layout needs
// and grows the window to it. Run after the layout is filled.
void KeepLeastSize(QWidget& window, QSize least);

// The width a window needs so that a window system's title bar shows its
// whole title beside the bar's icon and buttons (the program's name when the
// window has no title of its own).
int TitleBarWidth(const QWidget& window);

// A box whose text is short would be narrower than its title, which the
// title bar then cuts: the box keeps room for the title. Run once the title
// is set.
void KeepRoomForTitle(QMessageBox& box);
