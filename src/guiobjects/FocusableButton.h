#pragma once
// The push button of the button object: it takes the keyboard focus on a left
// press (so an edit field loses it and commits first) and paints itself from
// the object's own style: per visual state (normal, hot, pressed, disabled) a
// picture look stretched with its borders kept, a plain colour, or the
// platform's standard face; then an optional picture and the caption.

#include "guiobjects/ButtonLook.h"

#include <QColor>
#include <QImage>
#include <QPushButton>

struct FocusableButtonStyle {
    enum { NORMAL, HOT, PRESSED, DISABLED, COUNT };
    // A look with a picture wins over a colour of the same state; an invalid
    // colour and an empty look leave the state to the standard face.
    ButtonLook look[COUNT];
    QColor color[COUNT];
    // Caption colour of every state; invalid: the palette's.
    QColor textColor;
};

class FocusableButton : public QPushButton {
public:
    explicit FocusableButton(QWidget* parent = nullptr);

    // The style stays the caller's: it must outlive the button (the object
    // holds both). Null: the standard face.
    void SetStyle(const FocusableButtonStyle* style);
    const FocusableButtonStyle* GetStyle() const { return style_; }
    // A picture centred on the face; a null image removes it.
    void SetImage(const QImage& image);
    const QImage& GetImage() const { return image_; }
    // The visual state that is painted now.
    int LookIndex() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    const FocusableButtonStyle* style_ = nullptr;
    QImage image_;
};
