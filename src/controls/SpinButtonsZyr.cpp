#include "controls/SpinButtonsZyr.h"

#include <QToolButton>
#include <QWidget>

#include <algorithm>

SpinButtonsZyr::Geometry SpinButtonsZyr::Layout(const QRect& r, bool visible)
{
    Geometry g;
    g.rest = r;
    if (!visible)
        return g;
    const int height = r.height();
    int w = std::min(r.width() / 2, 10);
    if (0.75 * height > w)
        w = static_cast<int>(0.75 * height);
    if (w <= 0)
        return g;
    const int left = r.left(), right = r.left() + r.width();
    g.dec = QRect(left, r.top(), w, height);
    g.inc = QRect(right - w + 2, r.top(), w, height);
    g.rest.setLeft(left + w - 2);
    g.rest.setRight(right - (w - 2) - 1);
    return g;
}

QSize SpinButtonsZyr::AddSize(const QSize& sz)
{
    return QSize(sz.width() + std::min(sz.width() / 2, 17), sz.height());
}

namespace {
QToolButton* MakeButton(QWidget* field, Qt::ArrowType arrow, const char* name)
{
    auto* b = new QToolButton(field);
    b->setObjectName(name);
    b->setArrowType(arrow);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setCursor(Qt::ArrowCursor);
    return b;
}
} // namespace

SpinButtonsZyr::SpinButtonsZyr(QWidget* field)
{
    dec = MakeButton(field, Qt::DownArrow, "SpinDec");
    inc = MakeButton(field, Qt::UpArrow, "SpinInc");
    QObject::connect(dec, &QToolButton::clicked, dec, [this] { Dec(); });
    QObject::connect(inc, &QToolButton::clicked, inc, [this] { Inc(); });
}

void SpinButtonsZyr::FrameLayout(QRect& r)
{
    const Geometry g = Layout(r, visible_);
    const bool shown = visible_ && !g.dec.isEmpty();
    dec->setVisible(shown);
    inc->setVisible(shown);
    if (shown) {
        dec->setGeometry(g.dec);
        inc->setGeometry(g.inc);
    }
    r = g.rest;
}

void SpinButtonsZyr::Inc() const
{
    if (WhenInc)
        WhenInc();
}

void SpinButtonsZyr::Dec() const
{
    if (WhenDec)
        WhenDec();
}
