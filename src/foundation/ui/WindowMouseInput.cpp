#include "foundation/ui/WindowMouseInput.h"

#include <QEvent>
#include <QWidget>

bool IsMouseInputToWindow(QObject* target, QEvent* e, const QWidget* window)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        break;
    default:
        return false;
    }
    auto* w = qobject_cast<QWidget*>(target);
    return w && w->window() == window;
}
