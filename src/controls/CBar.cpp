#include "controls/CBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

CBar::CBar(QWidget* parent) : QWidget(parent), fontname(QApplication::font().family())
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    ApplyFont();
}

CBar::~CBar() = default;

void CBar::ApplyFont()
{
    font = QApplication::font();
    font.setFamily(fontname);
    font.setPixelSize(fontheight);
}

int CBar::SetElements(const std::vector<Element>& list)
{
    elements = list;
    // The text column never shrinks, so a control surface does not jump when
    // a shorter list replaces a longer one.
    for (const Element& e : elements)
        maxtextlen = std::max(maxtextlen, static_cast<int>(e.text.toUtf8().size()));
    return 0;
}

int CBar::SetBackground(bool on, QColor c)
{
    background = on;
    backcolor = c;
    return 0;
}

int CBar::SetSpacing(int x, int y, int s)
{
    segwidth = x;
    segheight = y;
    space = s;
    return 0;
}

int CBar::SetFontName(const QString& face)
{
    fontname = face;
    ApplyFont();
    return 0;
}

int CBar::SetFontHeight(int h)
{
    if (h >= 1 && h <= 1000)
        fontheight = h;
    ApplyFont();
    return 0;
}

int CBar::SetFrameSize(unsigned n)
{
    if (n > 10)
        return -1;
    framesize = static_cast<int>(n);
    return 0;
}

void CBar::SetData(double v)
{
    const float f = static_cast<float>(v);
    if (f == value && !std::isnan(f))
        return;
    value = f;
    if (autorefresh) {
        Update();
        update();
    }
}

void CBar::paintEvent(QPaintEvent*)
{
    const int n = static_cast<int>(elements.size());
    if (n == 0)
        return;
    const int cx = width();
    const int cy = height();
    const int f = (framesize != 0 && n >= 2) ? framesize : 0;
    const int h = (cy - 2 * (n - 1) * space - f) / n;
    segheight = h;
    const QFontMetrics fm(font);
    // The text column takes its widest text as drawn ("-24" is wider than
    // three digit widths in most faces), so no text runs under the segments.
    int tw = 0;
    if (align != 0) {
        tw = fm.horizontalAdvance(QLatin1Char('0')) * maxtextlen;
        for (const Element& e : elements)
            if (!e.text.isEmpty())
                tw = std::max(tw, fm.horizontalAdvance(e.text) + 2);
    }
    segwidth = cx - tw;
    const int innerW = segwidth - 2 * framesize;
    const int innerH = h - framesize;
    const int inset = std::min(innerW, innerH) < 1 ? 0 : framesize;

    QPainter p(this);
    if (background)
        p.fillRect(0, 0, cx, cy, backcolor);
    const int x0 = align == 2 ? 0 : cx - segwidth;
    p.setFont(font);
    for (int k = 0; k < n; ++k) {
        const Element& e = elements[static_cast<size_t>(k)];
        const int y = k * (h + space);
        if (align != 0 && !e.text.isEmpty()) {
            p.setPen(textcolor);
            const int tx = align == 1 ? 1 : segwidth + 1;
            const int ty = y + innerH / 2 - fontheight / 2;
            p.drawText(QPoint(tx, ty + fm.ascent()), e.text);
        }
        const QColor c = IsLit(e) ? e.oncolor : e.offcolor;
        if (inset > 0) {
            p.fillRect(x0, y, segwidth, h, framecolor);
            p.fillRect(x0 + inset, y + inset, innerW, innerH, c);
        } else {
            p.fillRect(x0, y, segwidth, h, c);
        }
    }
}
