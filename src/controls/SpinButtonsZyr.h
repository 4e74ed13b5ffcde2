#pragma once
// The pair of spin buttons at the two sides of a number field: the decrement
// button at the left edge, the increment button at the right, each as high as
// the field and at least three quarters of its height wide, the text area
// between them overlapping each by 2 pixels. Neither button takes the focus;
// holding one repeats its action.
//
// The buttons are children of the field; the field calls FrameLayout with its
// rectangle whenever it is laid out and keeps its text inside what is left.
// GUI thread only.

#include <QRect>
#include <QSize>

#include <functional>

class QToolButton;
class QWidget;

class SpinButtonsZyr {
public:
    // Where the buttons go in the rectangle r, and what is left of r.
    struct Geometry {
        QRect dec;
        QRect inc;
        QRect rest;
    };
    static Geometry Layout(const QRect& r, bool visible);
    // The size a field needs with the buttons: wider by min(width / 2, 17).
    static QSize AddSize(const QSize& sz);

    explicit SpinButtonsZyr(QWidget* field);

    // Places (or hides) the buttons and shrinks r to the text area.
    void FrameLayout(QRect& r);
    void FrameAddSize(QSize& sz) const { sz = AddSize(sz); }

    void Show(bool visible) { visible_ = visible; }
    bool IsShown() const { return visible_; }

    // The buttons' actions, run on a click and while a button is held.
    std::function<void()> WhenInc;
    std::function<void()> WhenDec;
    void Inc() const;
    void Dec() const;

    QToolButton* inc = nullptr;
    QToolButton* dec = nullptr;

private:
    bool visible_ = true;
};
