#pragma once
// Draws the outline of a rectangle turned about a centre by angle (radians):
// one closed polyline of width 1. The beam-steering view draws its boxes so.

#include <QColor>
#include <QPainter>

void DrawRectOutline(QPainter& draw, int left, int top, int right, int bottom, int cx, int cy, float angle,
                     const QColor& color);
