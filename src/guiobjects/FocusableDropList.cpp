#include "guiobjects/FocusableDropList.h"

#include "controls/FieldWheel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

FocusableDropList::FocusableDropList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
}

void FocusableDropList::SetDropWidth(int px)
{
    setStyleSheet(QString("QComboBox::drop-down { width: %1px; border: none; }").arg(px));
}

void FocusableDropList::showPopup()
{
    if (editable)
        QComboBox::showPopup();
}

void FocusableDropList::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    QComboBox::mousePressEvent(e);
}

void FocusableDropList::keyPressEvent(QKeyEvent* e)
{
    if (!editable) {
        e->ignore();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void FocusableDropList::wheelEvent(QWheelEvent* e)
{
    if (!editable || !FieldTakesWheel(*this, *e)) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}
