#include "foundation/ui/ReadableText.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel)
{
    // sRGB channels are gamma-encoded; contrast is judged on light, not code values.
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor TextColourOn(const QColor& fill, const QPalette& skin)
{
    const QColor dark = skin.color(QPalette::Active, QPalette::WindowText);
    const QColor light = skin.color(QPalette::Active, QPalette::HighlightedText);
    const QColor best = ContrastRatio(dark, fill) >= ContrastRatio(light, fill) ? dark : light;
    if (ContrastRatio(best, fill) >= kReadableContrast)
        return best;
    // A skin whose text colours are both mid-tones: black or white always reaches 4.5.
    const QColor black(0, 0, 0), white(255, 255, 255);
    return ContrastRatio(black, fill) >= ContrastRatio(white, fill) ? black : white;
}
