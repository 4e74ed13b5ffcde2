#pragma once
// Text colours chosen against the fill they are drawn on. A fill that a
// drawing fixes (a tile's state colour) does not follow the skin, so the
// text on it takes whichever of the skin's two text colours (the dark text of
// the faces, the light text of the highlight) reads on that fill; only when
// neither reaches a readable contrast does it fall back to black or white.

#include <QColor>
#include <QPalette>

// The relative-luminance contrast of two colours, 1 (none) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// The least contrast at which small text still reads.
inline constexpr double kReadableContrast = 4.5;

// The skin's text colour that reads on `fill` (see above).
QColor TextColourOn(const QColor& fill, const QPalette& skin);
