#include "foundation/ui/DrawnImageList.h"

#include <QPainter>
#include <QString>

DrawnImageList::DrawnImageList(std::vector<const char*> names, std::function<QImage(int)> draw,
                               std::function<std::filesystem::path()> folder)
    : names_(std::move(names)), draw_(std::move(draw)), folder_(std::move(folder))
{
}

const char* DrawnImageList::Name(int index) const
{
    return index >= 0 && index < Count() ? names_[static_cast<std::size_t>(index)] : nullptr;
}

int DrawnImageList::Find(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i)
        if (name == names_[static_cast<std::size_t>(i)])
            return i;
    return -1;
}

int DrawnImageList::Fill(const std::filesystem::path& folder)
{
    int fromFiles = 0;
    images_.assign(names_.size(), QImage());
    for (int i = 0; i < Count(); ++i) {
        const std::filesystem::path file = folder / (std::string(names_[static_cast<std::size_t>(i)]) + ".png");
        QImage img;
        if (img.load(QString::fromStdString(file.string()), "PNG") && !img.isNull()) {
            images_[static_cast<std::size_t>(i)] = img;
            ++fromFiles;
        } else {
            images_[static_cast<std::size_t>(i)] = draw_(i);
        }
    }
    loaded_ = true;
    return fromFiles;
}

QImage DrawnImageList::Get(int index)
{
    if (index < 0 || index >= Count())
        return {};
    std::lock_guard<std::mutex> guard(lock_);
    if (!loaded_)
        Fill(folder_());
    return images_[static_cast<std::size_t>(index)];
}

QImage DrawnImageList::Drawn(int index) const
{
    return index >= 0 && index < Count() ? draw_(index) : QImage();
}

int DrawnImageList::LoadFolder(const std::filesystem::path& folder)
{
    std::lock_guard<std::mutex> guard(lock_);
    return Fill(folder);
}

QPen IconStroke(const QColor& c, qreal width)
{
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void IconDigit(QPainter& p, int d, QRectF r, const QColor& c)
{
    static const unsigned char kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    const unsigned char s = kSegments[((d % 10) + 10) % 10];
    const qreal l = r.left(), t = r.top(), w = r.width(), h = r.height(), m = t + h / 2;
    const QLineF seg[7] = {{l, t, l + w, t}, {l + w, t, l + w, m}, {l + w, m, l + w, t + h}, {l, t + h, l + w, t + h},
                           {l, m, l, t + h}, {l, t, l, m},         {l, m, l + w, m}};
    p.setPen(IconStroke(c, w * 0.32));
    for (int k = 0; k < 7; ++k)
        if (s & (1 << k))
            p.drawLine(seg[k]);
}
