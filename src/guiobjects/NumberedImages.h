#pragma once
// Looks of buttons and spin buttons filled from numbered picture files:
// <path>_1.png to <path>_4.png are the normal, hot, pressed and disabled
// looks; a spin set adds <path>_inc.png and <path>_dec.png drawn over them.
// A file that gives no picture leaves its look as it was. The hot spots are
// kept in each caller's own looks, never on the shared cached picture, so
// two buttons of one file can stretch it differently.

#include "guiobjects/ButtonLook.h"

#include <QPoint>

#include <string>

constexpr int NUMBERED_LOOKS = 4;

// Looks 0..3 from <path>_1.png .. <path>_4.png. Answers how many were found.
int LoadNumberedImages(const std::string& path, ButtonLook (&looks)[NUMBERED_LOOKS], QPoint hot1, QPoint hot2);
// Both halves of a spin button: each state picture found becomes the look of
// that state of the up and of the down half, with the half's arrow picture
// over it, or the built-in arrow when the set has none. Answers how many
// state pictures were found.
int LoadButtonImageSet(const std::string& path, ButtonLook (&up)[NUMBERED_LOOKS], ButtonLook (&down)[NUMBERED_LOOKS],
                       QPoint hot1, QPoint hot2);
// "path,x1,y1,x2,y2": the path and the two spots (a missing or non-numeric
// coordinate is 0). False for a text without a path.
bool ParseImageSetSpec(const std::string& text, std::string& path, QPoint& hot1, QPoint& hot2);
