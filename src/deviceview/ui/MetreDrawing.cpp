#include "deviceview/ui/MetreDrawing.h"

#include "deviceview/ViewScale.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>

namespace {

int Px(double metres)
{
    return MetresToPixelsD(metres, GetViewScale());
}

void SetPen(QPainter& p, int width, const QColor& color)
{
    if (width > 0)
        p.setPen(QPen(color, width));
    else
        p.setPen(Qt::NoPen);
}

} // namespace

QRect RectToPixels(double left, double top, double right, double bottom)
{
    const int l = Px(left);
    const int t = Px(top);
    return QRect(l, t, Px(right) - l, Px(bottom) - t);
}

QRectF RectToMetres(const QRect& r)
{
    const double inv = 1.0 / GetViewScale();
    return QRectF(QPointF(r.left() * inv, r.top() * inv),
                  QPointF((r.left() + r.width()) * inv, (r.top() + r.height()) * inv));
}

QPoint PointToPixels(QPointF m)
{
    return QPoint(Px(m.x()), Px(m.y()));
}

void DrawEllipseM(QPainter& p, double left, double top, double right, double bottom, const QColor& fill, int penWidth,
                  const QColor& pen)
{
    p.save();
    SetPen(p, penWidth, pen);
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawEllipse(RectToPixels(left, top, right, bottom));
    p.restore();
}

void DrawPolygonM(QPainter& p, const std::vector<QPointF>& metres, const QColor& fill, int penWidth, const QColor& pen)
{
    QPolygon poly;
    for (const QPointF& m : metres)
        poly << PointToPixels(m);
    p.save();
    SetPen(p, penWidth, pen);
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawPolygon(poly);
    p.restore();
}

void DrawOutline(QPainter& p, const QRect& r, const QColor& color, int width)
{
    if (width <= 0)
        return;
    width = std::min(width, std::max({r.width(), r.height(), 1}));
    const int right = r.left() + r.width() - 1;
    const int bottom = r.top() + r.height() - 1;
    p.save();
    QPen pen(color, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPoint pts[5] = {
        {r.left(), r.top()}, {right, r.top()}, {right, bottom}, {r.left(), bottom}, {r.left(), r.top()}};
    p.drawPolyline(pts, 5);
    p.restore();
}
