#include "guiobjects/CImageObj.h"

#include "foundation/Log.h"
#include "guiobjects/ImageCache.h"
#include "guiobjects/ObjectParams.h"

#include <QImageReader>
#include <QPainter>

namespace {
// Leading blanks and a sign, digits up to the first other character; no digits give 0.
long LeadingInt(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10 + (s[i] - '0') > 1000000000 ? 1000000000 : v * 10 + (s[i] - '0');
    return negative ? -v : v;
}
} // namespace

CImageObj::CImageObj()
{
    setAutoFillBackground(false);
}

QImage CImageObj::Load() const
{
    if (imagePath.empty())
        return {};
    // A name from the description picks no file outside the installation
    // (refused with a log line).
    if (!IsSafeInstalledName(imagePath))
        return GetInstalledImage(imagePath);
    // Already decoded for another object: that copy is shared.
    if (QImage cached = FindCachedImage(imagePath); !cached.isNull())
        return cached;
    // The header tells the size before anything is decoded: a huge picture
    // named by a description must not take the program's memory.
    QImageReader reader(QString::fromStdString(ImageCache::Global().Resolve(imagePath).string()));
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxImageSide || size.height() > MaxImageSide)) {
        LogParamIgnored(init, "Imagepath",
                        std::to_string(size.width()) + " x " + std::to_string(size.height()) + " is larger than " +
                            std::to_string(MaxImageSide) + " pixels a side: not shown");
        return {};
    }
    return GetInstalledImage(imagePath);
}

bool CImageObj::Init(uint32_t deviceId, const CInit& record)
{
    CBase::Init(deviceId, record);
    if (init.params.Has("Imagepath"))
        imagePath = init.params.Get("Imagepath");
    if (init.params.Has("EnableScale"))
        scaleEnabled = LeadingInt(init.params.Get("EnableScale")) != 0;
    image = Load();
    // The parent shows through around the placeholder, and around a picture
    // smaller than the rectangle (a zoomed one): the control never claims to
    // paint every pixel, or what lies beyond the picture would show garbage.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
    return true;
}

CImageObj* CImageObj::Clone()
{
    auto* o = new CImageObj;
    if (o->CopyFrom(*this) < 0) {
        delete o;
        return nullptr;
    }
    return o;
}

QSize CImageObj::DrawSize() const
{
    if (image.isNull())
        return {};
    if (scale != 1.0f && scaleEnabled)
        return QSize(static_cast<int>(static_cast<float>(image.width()) * scale),
                     static_cast<int>(static_cast<float>(image.height()) * scale));
    return image.size();
}

void CImageObj::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter p(this);
    if (!image.isNull()) {
        p.drawImage(QRect(QPoint(0, 0), DrawSize()), image);
        return;
    }
    QFont f("Sans Serif");
    f.setItalic(true);
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignTop, "img n/a");
}
