#include "controls/MyEditDoubleSpin.h"

#include "controls/FieldWheel.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QWheelEvent>

MyEditDoubleSpin::MyEditDoubleSpin(QWidget* parent) : MyEditDouble(parent), spin(this)
{
    LayoutSpin();
}

void MyEditDoubleSpin::ShowSpin(bool show)
{
    spin.Show(show);
    LayoutSpin();
}

QSize MyEditDoubleSpin::sizeHint() const
{
    // The margins kept for the buttons follow the present size; the hint is
    // the field's own size with the buttons' share added.
    QSize sz = MyEditDouble::sizeHint();
    const QMargins m = textMargins();
    sz.setWidth(sz.width() - m.left() - m.right());
    spin.FrameAddSize(sz);
    return sz;
}

void MyEditDoubleSpin::LayoutSpin()
{
    QRect r = rect();
    spin.FrameLayout(r);
    // The text stays between the buttons.
    const int left = r.left(), right = width() - (r.left() + r.width());
    setTextMargins(left, 0, right, 0);
}

void MyEditDoubleSpin::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        setFocus(Qt::OtherFocusReason);
        if (e->key() == Qt::Key_Up)
            spin.Inc();
        else
            spin.Dec();
        e->accept();
        return;
    }
    MyEditDouble::keyPressEvent(e);
}

void MyEditDoubleSpin::wheelEvent(QWheelEvent* e)
{
    if (!FieldTakesWheel(*this, *e))
        return;
    if (e->angleDelta().y() < 0)
        spin.Dec();
    else
        spin.Inc();
    e->accept();
}

void MyEditDoubleSpin::resizeEvent(QResizeEvent* e)
{
    MyEditDouble::resizeEvent(e);
    LayoutSpin();
}
