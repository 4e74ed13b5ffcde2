#include "controls/MyEditString.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

int EditFieldState(const QLineEdit& field)
{
    if (!field.isEnabled())
        return EditFieldStyle::EdgeDisabled;
    if (field.hasFocus())
        return EditFieldStyle::EdgeFocus;
    if (field.underMouse())
        return EditFieldStyle::EdgeHot;
    return EditFieldStyle::EdgeNormal;
}

bool PassFocusOnEnter(QLineEdit& field, const QKeyEvent& e)
{
    if (e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter)
        return false;
    // A field of a window that is not the active one (a dialog that just
    // closed left the activation elsewhere) takes keys but hears no leaving
    // when the focus moves: it is told, so Enter always takes the entry.
    const bool leaves = field.hasFocus();
    if (QWidget* parent = field.parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
    if (!leaves) {
        QFocusEvent leave(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(&field, &leave);
    }
    return true;
}

MyEditString::MyEditString(QWidget* parent) : QLineEdit(parent)
{
    // The edge picture has a state of its own while the mouse is over the field.
    setAttribute(Qt::WA_Hover, true);
}

void MyEditString::SetStyle(const EditFieldStyle& style)
{
    style_ = style;
    // An edge picture replaces the platform's frame.
    setFrame(!style_.HasEdge());
    ApplyEditFieldStyle(*this, style_, false);
    update();
}

void MyEditString::keyPressEvent(QKeyEvent* e)
{
    PassFocusOnEnter(*this, *e);
    QLineEdit::keyPressEvent(e);
}

void MyEditString::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    ApplyEditFieldStyle(*this, style_, false);
}

void MyEditString::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    ApplyEditFieldStyle(*this, style_, false);
    // The field's own context menu takes the focus only for a moment.
    if (e->reason() == Qt::PopupFocusReason)
        return;
    if (WhenLostFocus)
        WhenLostFocus();
}

void MyEditString::paintEvent(QPaintEvent* e)
{
    QLineEdit::paintEvent(e);
    if (!style_.HasEdge())
        return;
    QPainter p(this);
    PaintEditFieldEdge(p, rect(), style_, EditFieldState(*this));
}

void MyEditString::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        update();
}
