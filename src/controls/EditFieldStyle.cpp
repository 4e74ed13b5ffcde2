#include "controls/EditFieldStyle.h"

#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QStyle>

#include <algorithm>

void ApplyEditFieldStyle(QLineEdit& field, const EditFieldStyle& style, bool invalid)
{
    QPalette pal = field.style() ? field.style()->standardPalette() : QPalette();
    if (style.text.isValid()) {
        pal.setColor(QPalette::Active, QPalette::Text, style.text);
        pal.setColor(QPalette::Inactive, QPalette::Text, style.text);
    }
    QColor paper = style.paper;
    if (invalid && style.invalidPaper.isValid())
        paper = style.invalidPaper;
    else if (field.hasFocus() && style.focusPaper.isValid())
        paper = style.focusPaper;
    if (paper.isValid()) {
        pal.setColor(QPalette::Active, QPalette::Base, paper);
        pal.setColor(QPalette::Inactive, QPalette::Base, paper);
    }
    if (style.disabledPaper.isValid())
        pal.setColor(QPalette::Disabled, QPalette::Base, style.disabledPaper);
    field.setPalette(pal);
}

void PaintEditFieldEdge(QPainter& p, const QRect& r, const EditFieldStyle& style, int state)
{
    const QImage& img = (state >= 0 && state < 4 && !style.edge[state].isNull()) ? style.edge[state] : style.edge[0];
    if (img.isNull() || r.isEmpty())
        return;
    const int iw = img.width(), ih = img.height();
    const int mx = std::max(1, iw / 3), my = std::max(1, ih / 3);
    const int dx = std::min(mx, r.width() / 2), dy = std::min(my, r.height() / 2);
    const int x0 = r.left(), y0 = r.top(), x1 = r.left() + r.width(), y1 = r.top() + r.height();
    const int cw = iw - 2 * mx, ch = ih - 2 * my;
    auto part = [&](int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
        if (w > 0 && h > 0 && sw > 0 && sh > 0)
            p.drawImage(QRect(x, y, w, h), img, QRect(sx, sy, sw, sh));
    };
    // corners
    part(x0, y0, dx, dy, 0, 0, mx, my);
    part(x1 - dx, y0, dx, dy, iw - mx, 0, mx, my);
    part(x0, y1 - dy, dx, dy, 0, ih - my, mx, my);
    part(x1 - dx, y1 - dy, dx, dy, iw - mx, ih - my, mx, my);
    // sides
    part(x0 + dx, y0, r.width() - 2 * dx, dy, mx, 0, cw, my);
    part(x0 + dx, y1 - dy, r.width() - 2 * dx, dy, mx, ih - my, cw, my);
    part(x0, y0 + dy, dx, r.height() - 2 * dy, 0, my, mx, ch);
    part(x1 - dx, y0 + dy, dx, r.height() - 2 * dy, iw - mx, my, mx, ch);
}
