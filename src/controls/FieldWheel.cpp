#include "controls/FieldWheel.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>

namespace {

bool HasFieldFocus(const QWidget& field)
{
    // A field's own parts (an editable list's line, spin buttons) count as
    // the field.
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == &field || field.isAncestorOf(focus));
}

class WheelFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Wheel)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // Filtered and ignored: the application hands the event on to the
        // parents as for any field that leaves it.
        return w && !FieldTakesWheel(*w, *static_cast<QWheelEvent*>(e));
    }
};

} // namespace

bool FieldTakesWheel(QWidget& field, QWheelEvent& e)
{
    if (HasFieldFocus(field))
        return true;
    e.ignore();
    // Handed to the scroll area the field lies in: an ignored wheel event does
    // not reliably travel up through the screens' nested widgets, and the
    // page must scroll where the pointer is.
    for (QWidget* p = field.parentWidget(); p; p = p->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(p);
        if (!area)
            continue;
        QWidget* view = area->viewport();
        QWheelEvent passed(view->mapFromGlobal(e.globalPosition()), e.globalPosition(), e.pixelDelta(), e.angleDelta(),
                           e.buttons(), e.modifiers(), e.phase(), e.inverted(), e.source(), e.pointingDevice());
        QCoreApplication::sendEvent(view, &passed);
        if (passed.isAccepted()) {
            e.accept();
            break;
        }
    }
    return false;
}

void KeepWheelForFocus(QWidget& field)
{
    // One filter per control, owned by it.
    if (field.property("keepsWheelForFocus").toBool())
        return;
    field.setProperty("keepsWheelForFocus", true);
    field.installEventFilter(new WheelFilter(&field));
}
