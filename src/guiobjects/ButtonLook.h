#pragma once
// One look of a button (a spin-button half in one of its four states) made of
// pictures: a state picture stretched to the button with its borders kept
// unscaled, and a content picture drawn centred over it.

#include <QImage>
#include <QPoint>

class QPainter;
class QRect;

struct ButtonLook {
    QImage state;
    // The unscaled borders of the state picture: hot1 gives the left and top
    // border widths, hot2 the point where the right and bottom borders begin.
    // A hot2 not beyond hot1 makes the right and bottom borders mirror the
    // left and top ones.
    QPoint hot1;
    QPoint hot2;
    QImage content;

    bool IsEmpty() const { return state.isNull(); }
    // Paints the look into r; nothing for an empty look.
    void Paint(QPainter& p, const QRect& r) const;
};

// The built-in up or down arrow drawn over a state picture that comes without
// its own content picture.
QImage SpinArrowImage(bool up);

// Nothing changes without a state picture. Otherwise the look becomes the
// state picture with the two hot spots, with content (or the built-in arrow,
// up or down) centred over it.
void SetButtonImages(ButtonLook& look, const QImage& state, const QImage& content, bool up, QPoint hot1, QPoint hot2);
