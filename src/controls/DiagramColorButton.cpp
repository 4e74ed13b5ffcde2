#include "controls/DiagramColorButton.h"

#include <QColorDialog>
#include <QPixmap>

DiagramColorButton::DiagramColorButton(QWidget* parent) : QPushButton(parent)
{
    SetColor(Qt::black);
    connect(this, &QPushButton::clicked, this, &DiagramColorButton::Choose);
}

void DiagramColorButton::SetColor(const QColor& c)
{
    color_ = c;
    QPixmap swatch(32, 12);
    swatch.fill(c);
    setIcon(QIcon(swatch));
    setIconSize(swatch.size());
    setToolTip(c.name());
}

void DiagramColorButton::Choose()
{
    const QColor c = QColorDialog::getColor(color_, this);
    if (c.isValid() && c != color_) {
        SetColor(c);
        emit ColorChanged(c);
    }
}
