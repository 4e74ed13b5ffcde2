#pragma once
// Colour texts of GUI description parameters and of the style file.

#include <QColor>

#include <string>

// "r,g,b" (decimal, low 8 bits of each), a colour name in any case, or
// "0xRRGGBB"; any other text gives def, so a caller that passes the colour in
// force keeps it. Never fails.
QColor ParseColor(std::string text, const QColor& def);
