#include "app/TempStatusC.h"

#include <QPainter>

void TempStatusC::Paint(QPainter& p, const QRect& r, std::optional<int> value, const QColor& paper) const
{
    p.save();
    p.translate(r.topLeft());
    const int w = r.width();
    const int h = r.height();
    if (value) {
        const int v = *value;
        if (color.isValid())
            p.fillRect(QRect(0, 0, v, h), color);
        p.fillRect(QRect(v, 0, w - v, h), paper);
    }
    p.setPen(color.isValid() ? color : QColor(Qt::black));
    p.setFont(QFont());
    p.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop, text);
    p.restore();
}

TempStatusField::TempStatusField(QWidget* parent) : QWidget(parent) {}

QSize TempStatusField::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(display.text) + 4, fm.height() + 2};
}

void TempStatusField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    display.Paint(p, rect(), value, palette().color(QPalette::Base));
}
