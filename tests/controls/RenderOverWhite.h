#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>

// What a control paints, over white, with its children.
inline QImage RenderOverWhite(QWidget& w)
{
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}
