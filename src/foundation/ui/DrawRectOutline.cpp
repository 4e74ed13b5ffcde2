#include "foundation/ui/DrawRectOutline.h"

#include "foundation/SharedRoutines.h"

#include <QPolygon>

void DrawRectOutline(QPainter& draw, int left, int top, int right, int bottom, int cx, int cy, float angle,
                     const QColor& color)
{
    QPolygon poly;
    for (const auto& p : RectOutlinePoints(left, top, right, bottom, cx, cy, angle))
        poly << QPoint(p.x, p.y);
    draw.save();
    draw.setPen(QPen(color, 1));
    draw.drawPolyline(poly);
    draw.restore();
}
