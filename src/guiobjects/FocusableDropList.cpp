#include "guiobjects/FocusableDropList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

FocusableDropList::FocusableDropList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
}

void FocusableDropList::SetDropWidth(int px)
{
    setStyleSheet(QString("QComboBox::drop-down { width: %1px; border: none; }").arg(px));
}

bool FocusableDropList::OnDropButton(const QPoint& p) const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
    return arrow.contains(p);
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
    if (e->button() == Qt::LeftButton && WhenValueClick && !OnDropButton(e->position().toPoint())) {
        e->accept();
        WhenValueClick();
        return;
    }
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
    if (!editable) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}
