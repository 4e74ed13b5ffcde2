#include "controls/DRectCtrl.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPolygon>

#include <cstring>

namespace {

std::uint32_t RectKeyFlags(const QMouseEvent* e)
{
    std::uint32_t k = 0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier)
        k |= DRectMath::K_SHIFT;
    if (m & Qt::ControlModifier)
        k |= DRectMath::K_CTRL;
    if (m & Qt::AltModifier)
        k |= DRectMath::K_ALT;
    if (e->buttons() & Qt::LeftButton)
        k |= DRectMath::K_MOUSELEFT;
    if (e->buttons() & Qt::RightButton)
        k |= DRectMath::K_MOUSERIGHT;
    return k;
}

// The handle cursors come from Qt's own set, which follows the platform's look.
Qt::CursorShape ShapeFor(const char* name)
{
    if (!std::strcmp(name, "lr"))
        return Qt::SizeHorCursor;
    if (!std::strcmp(name, "tb"))
        return Qt::SizeVerCursor;
    if (!std::strcmp(name, "ltrb"))
        return Qt::SizeFDiagCursor;
    if (!std::strcmp(name, "rtlb"))
        return Qt::SizeBDiagCursor;
    if (!std::strcmp(name, "fr"))
        return Qt::CrossCursor;
    if (!std::strcmp(name, "mv"))
        return Qt::SizeAllCursor;
    return Qt::ArrowCursor;
}

QRect ToQRect(const DRectI& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

const DRectCtrl::Style& DRectCtrl::StyleDefault()
{
    static const Style s = [] {
        const QPalette pal = QApplication::palette();
        Style d;
        d.fill = QColor(0, 128, 128);
        d.handlecolor = pal.color(QPalette::Highlight);
        d.handlesize = 3;
        d.linecolor = pal.color(QPalette::Highlight);
        d.linewidth = 1;
        d.textcolor = pal.color(QPalette::Base);
        return d;
    }();
    return s;
}

DRectCtrl::DRectCtrl(QWidget* parent) : QWidget(parent), style(&StyleDefault())
{
    // Transparent: the parent's content shows around and (without fill) inside the frame.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

DRectCtrl::~DRectCtrl() = default;

void DRectCtrl::SetData(const QVariant& value)
{
    if (!value.isValid() || !value.canConvert<QRect>()) {
        SetRect(std::nullopt);
        return;
    }
    const QRect q = value.toRect();
    SetRect(DRectI{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()});
}

QVariant DRectCtrl::GetData() const
{
    if (!rect)
        return QVariant();
    return QVariant(ToQRect(*rect));
}

void DRectCtrl::SetRect(std::optional<DRectI> r)
{
    rect = r;
    update();
}

void DRectCtrl::SetCursorFor(int code)
{
    cursorName = DRectMath::CursorName(code, buttondown);
    setCursor(ShapeFor(cursorName));
}

void DRectCtrl::UpdateActionRefresh()
{
    update();
    if (WhenAction)
        WhenAction();
}

void DRectCtrl::mousePressEvent(QMouseEvent* event)
{
    const std::uint32_t keys = RectKeyFlags(event);
    if (event->button() == Qt::LeftButton)
        LeftDown(event->position().toPoint(), keys);
    else if (event->button() == Qt::RightButton)
        RightDown(event->position().toPoint(), keys);
    event->accept();
}

void DRectCtrl::mouseMoveEvent(QMouseEvent* event)
{
    MouseMove(event->position().toPoint(), RectKeyFlags(event));
    event->accept();
}

void DRectCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        LeftUp();
    event->accept();
}

// The press's implicit grab is the capture: moves reach the frame until the
// buttons are released, wherever the pointer goes.
void DRectCtrl::LeftDown(QPoint p, std::uint32_t keys)
{
    if (!Active())
        return;
    setFocus(Qt::MouseFocusReason);
    moving = false;
    buttondown = (keys & DRectMath::K_MOUSELEFT) != 0;
    dragstart = p;
    startrect = rect;
    hit = rect ? DRectMath::HitTest(*rect, p.x(), p.y(), style->handlesize, resizable) : 0;
    SetCursorFor(hit);
    if (hit == 0 && WhenPressOutside)
        WhenPressOutside(p, keys);
    update();
}

void DRectCtrl::MouseMove(QPoint p, std::uint32_t keys)
{
    if (!Active())
        return;
    moving = true;
    buttondown = (keys & DRectMath::K_MOUSELEFT) != 0;
    if (buttondown && hit != 0 && startrect && dragstart) {
        const QPoint d = p - *dragstart;
        rect =
            DRectMath::Normalize(DRectMath::Resize(*startrect, d.x(), d.y(), keys, hit, grid.width(), grid.height()));
        UpdateActionRefresh();
        return;
    }
    const int code = rect ? DRectMath::HitTest(*rect, p.x(), p.y(), style->handlesize, resizable) : 0;
    if (code != hit) {
        hit = code;
        SetCursorFor(hit);
    }
    if (buttondown) {
        dragstart = p;
        startrect = rect;
    }
}

void DRectCtrl::LeftUp()
{
    buttondown = false;
    moving = false;
    startrect.reset();
    dragstart.reset();
    hit = 0;
    if (Active()) {
        SetCursorFor(0);
        update();
    }
}

void DRectCtrl::RightDown(QPoint p, std::uint32_t keys)
{
    const int wasHit = hit;
    hit = 0;
    if (!Active())
        return;
    SetCursorFor(0);
    if (keys & DRectMath::K_MOUSELEFT) {
        if (wasHit != 0 && startrect) {
            rect = startrect;
            UpdateActionRefresh();
        }
    } else {
        buttondown = false;
        moving = false;
        startrect.reset();
        dragstart.reset();
        update();
    }
    if (WhenRightPress)
        WhenRightPress(p);
}

QString DRectCtrl::ShownText() const
{
    if (!buttondown || !rect)
        return QString();
    return QString::fromStdString(DRectMath::RectText(*rect));
}

void DRectCtrl::paintEvent(QPaintEvent*)
{
    if (!rect)
        return;
    const DRectI& r = *rect;
    QPainter p(this);
    if (isEnabled() && style->fill.isValid())
        p.fillRect(ToQRect(r), style->fill);
    if (style->linecolor.isValid() && style->linewidth > 0) {
        QPen pen(style->linecolor, style->linewidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QPolygon outline({QPoint(r.left, r.top), QPoint(r.right - 1, r.top), QPoint(r.right - 1, r.bottom - 1),
                                QPoint(r.left, r.bottom - 1), QPoint(r.left, r.top)});
        p.drawPolyline(outline);
    }
    if (isEnabled() && editable) {
        const int s = style->handlesize;
        const int cx = (r.left + r.right) / 2;
        const int cy = (r.top + r.bottom) / 2;
        auto handle = [&](int x, int y) {
            const QRect sq(x - s, y - s, 2 * s, 2 * s);
            p.fillRect(sq.translated(1, 1), Qt::black);
            p.fillRect(sq, style->handlecolor);
        };
        handle(cx, cy);
        if (resizable) {
            handle(r.left, r.top);
            handle(r.right, r.bottom);
            handle(r.right, r.top);
            handle(r.left, r.bottom);
            handle(r.left, cy);
            handle(r.right, cy);
            handle(cx, r.top);
            handle(cx, r.bottom);
        }
    }
    const QString text = ShownText();
    if (!text.isEmpty()) {
        p.setFont(QApplication::font());
        const QSize ts = p.fontMetrics().size(Qt::TextSingleLine, text);
        p.fillRect(QRect(QPoint(8, 8), ts + QSize(4, 4)), style->linecolor);
        p.setPen(style->textcolor);
        p.drawText(QRect(QPoint(10, 10), ts), Qt::AlignLeft | Qt::AlignTop, text);
    }
}
