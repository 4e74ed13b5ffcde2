#pragma once
// Draws buttons, check boxes, option buttons, scroll bars and spin arrows with
// the images of StylerCtrlsImg, over whatever style it wraps; a control whose
// image the list does not hold is drawn by the wrapped style. The skin
// installs it as the application's style.

#include <QProxyStyle>

class StylerProxyStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Takes ownership of base (nullptr: the platform's default style).
    explicit StylerProxyStyle(QStyle* base = nullptr);

    // Off: everything is drawn by the wrapped style (the standard skin).
    void SetImagesOn(bool on) { imagesOn_ = on; }
    bool ImagesOn() const { return imagesOn_; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // Push buttons: the wrapped style's drawing, then the focus mark when the
    // button has the keyboard.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The image name of a control look: `stem` plus "d" (disabled), "p"
    // (pushed) or "h" (under the mouse).
    static QString LookName(const char* stem, bool enabled, bool pushed, bool hot);

    // Draws img stretched over target, keeping `margin` pixels of each edge
    // unscaled so corners stay sharp.
    static void DrawNinePatch(QPainter* painter, const QRect& target, const QImage& img, int margin);

private:
    bool imagesOn_ = true;
};
