#include "guiobjects/FontScale.h"

#include <QFont>
#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace {
double appFontScale = 1.0;
}

void SetAppFontScale(double scale)
{
    if (scale > 0.0)
        appFontScale = scale;
}

double AppFontScale()
{
    return appFontScale;
}

int UnzoomedPixelSize(const QFont& font)
{
    const int pixels = QFontInfo(font).pixelSize();
    return std::max(1, static_cast<int>(std::lround(pixels / appFontScale)));
}

int ZoomedPixelSize(int unzoomed, float zoom)
{
    return std::max(1, static_cast<int>(static_cast<float>(unzoomed) * zoom));
}
