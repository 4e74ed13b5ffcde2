#include "guiobjects/NumberedImages.h"

#include "guiobjects/ImageCache.h"
#include "guiobjects/ValueType.h"

#include <vector>

namespace {

QImage Numbered(const std::string& path, const std::string& suffix)
{
    return GetInstalledImage(path + "_" + suffix + ".png");
}

} // namespace

int LoadNumberedImages(const std::string& path, ButtonLook (&looks)[NUMBERED_LOOKS], QPoint hot1, QPoint hot2)
{
    int found = 0;
    for (int n = 1; n <= NUMBERED_LOOKS; ++n) {
        const QImage img = Numbered(path, std::to_string(n));
        if (img.isNull() || img.size().isEmpty())
            continue;
        ButtonLook& look = looks[n - 1];
        look.state = img;
        look.hot1 = hot1;
        look.hot2 = hot2;
        look.content = QImage();
        ++found;
    }
    return found;
}

int LoadButtonImageSet(const std::string& path, ButtonLook (&up)[NUMBERED_LOOKS], ButtonLook (&down)[NUMBERED_LOOKS],
                       QPoint hot1, QPoint hot2)
{
    const QImage inc = Numbered(path, "inc");
    const QImage dec = Numbered(path, "dec");
    int found = 0;
    for (int n = 1; n <= NUMBERED_LOOKS; ++n) {
        const QImage img = Numbered(path, std::to_string(n));
        if (img.isNull() || img.size().isEmpty())
            continue;
        SetButtonImages(up[n - 1], img, inc, true, hot1, hot2);
        SetButtonImages(down[n - 1], img, dec, false, hot1, hot2);
        ++found;
    }
    return found;
}

bool ParseImageSetSpec(const std::string& text, std::string& path, QPoint& hot1, QPoint& hot2)
{
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t comma = text.find(',', at);
        const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!part.empty())
            parts.push_back(part);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    if (parts.empty())
        return false;
    path = parts[0];
    int v[4] = {0, 0, 0, 0};
    for (size_t i = 1; i < parts.size() && i <= 4; ++i)
        if (const auto n = ScanInt(parts[i]))
            v[i - 1] = SaturateInt32(*n);
    hot1 = QPoint(v[0], v[1]);
    hot2 = QPoint(v[2], v[3]);
    return true;
}
