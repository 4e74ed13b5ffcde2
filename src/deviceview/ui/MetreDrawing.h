#pragma once
// Drawing in metres: the objects of the device view give their shapes in
// metres and these turn them into pixels at the view scale, each coordinate
// on its own (pixel = truncation of metres x scale), so a shape lands on the
// same pixels as the object's own rectangle. GUI thread only.

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <vector>

class QPainter;

// Metres (left, top, right, bottom) to a pixel rectangle at the view scale.
QRect RectToPixels(double left, double top, double right, double bottom);
// A pixel rectangle back to metres (left, top, right, bottom as QRectF's
// left, top, right, bottom).
QRectF RectToMetres(const QRect& r);
QPoint PointToPixels(QPointF metres);

// An ellipse in the rectangle; no fill for an invalid colour, no outline for
// a pen width of 0 or less.
void DrawEllipseM(QPainter& p, double left, double top, double right, double bottom, const QColor& fill, int penWidth,
                  const QColor& pen);
// A filled polygon through points in metres; no outline for a pen width of
// 0 or less.
void DrawPolygonM(QPainter& p, const std::vector<QPointF>& metres, const QColor& fill, int penWidth, const QColor& pen);
// The outline of a pixel rectangle, width pixels wide, through (left, top),
// (right - 1, top), (right - 1, bottom - 1), (left, bottom - 1); nothing for
// a width of 0 or less. The width is held to the rectangle's size: a wider
// pen would only paint the same pixels slower.
void DrawOutline(QPainter& p, const QRect& r, const QColor& color, int width);
