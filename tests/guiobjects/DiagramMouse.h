#pragma once
// A hand on a diagram: the pixel of a diagram value, and a move with the left
// button held, as the screen tests of diagrams drive them.

#include "controls/CDiagram.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>

inline QPoint Px(CDiagram& c, float x, float y)
{
    PixelPoint p;
    c.ToPixel(DiagramPoint(x, y), p, false);
    return {p.x, p.y};
}

inline void MoveHeld(CDiagram& c, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(c.mapToGlobal(p)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&c, &e);
}
