#include "guiobjects/MyInfoLabel.h"

#include <QMouseEvent>

void MyInfoLabel::mousePressEvent(QMouseEvent* ev)
{
    if (ev->button() == Qt::RightButton && (ev->modifiers() & Qt::ShiftModifier) && WhenAction) {
        ev->accept();
        // The action may run a modal window: take a copy, the label may be rebuilt meanwhile.
        auto action = WhenAction;
        action();
        return;
    }
    QLabel::mousePressEvent(ev);
}
