#include "foundation/ui/OnlineDisplay.h"

#include <QPainter>

OnlineDisplay::OnlineDisplay(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ONLINE"));
}

void OnlineDisplay::SetOnline(bool online)
{
    online_ = online;
    update();
}

void OnlineDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), online_ ? QColor(0, 255, 0) : QColor(255, 0, 0));
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, Text());
}
