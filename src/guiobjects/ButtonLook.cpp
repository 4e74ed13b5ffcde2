#include "guiobjects/ButtonLook.h"

#include <QPainter>
#include <QPolygon>
#include <QRect>

#include <algorithm>

QImage SpinArrowImage(bool up)
{
    QImage img(7, 4, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QPolygon tri = up ? QPolygon({QPoint(0, 4), QPoint(7, 4), QPoint(3, 0), QPoint(4, 0)})
                            : QPolygon({QPoint(0, 0), QPoint(7, 0), QPoint(4, 4), QPoint(3, 4)});
    p.drawPolygon(tri);
    return img;
}

void SetButtonImages(ButtonLook& look, const QImage& state, const QImage& content, bool up, QPoint hot1, QPoint hot2)
{
    if (state.isNull())
        return;
    look.state = state;
    look.hot1 = hot1;
    look.hot2 = hot2;
    look.content = content.isNull() ? SpinArrowImage(up) : content;
}

void ButtonLook::Paint(QPainter& p, const QRect& r) const
{
    if (state.isNull() || r.isEmpty())
        return;
    const int w = state.width(), h = state.height();
    const int left = std::clamp(hot1.x(), 0, w), top = std::clamp(hot1.y(), 0, h);
    int right = hot2.x() > hot1.x() ? w - hot2.x() : left;
    int bottom = hot2.y() > hot1.y() ? h - hot2.y() : top;
    right = std::clamp(right, 0, w - left);
    bottom = std::clamp(bottom, 0, h - top);
    // Borders that do not fit the target share it, so a tiny button still
    // shows both edges.
    const int l = std::min(left, r.width() / 2), rr = std::min(right, r.width() - l);
    const int t = std::min(top, r.height() / 2), bb = std::min(bottom, r.height() - t);

    const int sx[4] = {0, left, w - right, w};
    const int sy[4] = {0, top, h - bottom, h};
    const int dx[4] = {r.left(), r.left() + l, r.left() + r.width() - rr, r.left() + r.width()};
    const int dy[4] = {r.top(), r.top() + t, r.top() + r.height() - bb, r.top() + r.height()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const QRect src(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]);
            const QRect dst(dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]);
            if (!src.isEmpty() && !dst.isEmpty())
                p.drawImage(dst, state, src);
        }
    if (!content.isNull()) {
        const QPoint at = r.topLeft() + QPoint((r.width() - content.width()) / 2, (r.height() - content.height()) / 2);
        p.drawImage(at, content);
    }
}
