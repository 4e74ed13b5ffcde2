#include "guiobjects/FocusableButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

FocusableButton::FocusableButton(QWidget* parent) : QPushButton(parent)
{
    // The hot look follows the mouse.
    setAttribute(Qt::WA_Hover, true);
}

void FocusableButton::SetStyle(const FocusableButtonStyle* style)
{
    style_ = style;
    update();
}

void FocusableButton::SetImage(const QImage& image)
{
    image_ = image;
    update();
}

int FocusableButton::LookIndex() const
{
    if (!isEnabled())
        return FocusableButtonStyle::DISABLED;
    if (isDown())
        return FocusableButtonStyle::PRESSED;
    if (underMouse())
        return FocusableButtonStyle::HOT;
    return FocusableButtonStyle::NORMAL;
}

void FocusableButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    QPushButton::mousePressEvent(e);
}

void FocusableButton::paintEvent(QPaintEvent* e)
{
    (void)e;
    QPainter p(this);
    const int s = LookIndex();
    if (style_ && !style_->look[s].IsEmpty()) {
        style_->look[s].Paint(p, rect());
    } else if (style_ && style_->color[s].isValid()) {
        p.fillRect(rect(), style_->color[s]);
    } else {
        QStyleOptionButton opt;
        initStyleOption(&opt);
        opt.text.clear();
        opt.icon = QIcon();
        style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    }
    if (!image_.isNull()) {
        // Centred; a picture larger than the face is shown scaled down, whole.
        QSize sz = image_.size();
        if (sz.width() > width() || sz.height() > height())
            sz.scale(size(), Qt::KeepAspectRatio);
        const QRect r(QPoint((width() - sz.width()) / 2, (height() - sz.height()) / 2), sz);
        p.drawImage(r, image_);
    }
    if (!text().isEmpty()) {
        QColor c = style_ && style_->textColor.isValid()
                       ? style_->textColor
                       : palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
        p.setPen(c);
        p.setFont(font());
        const int shift = isDown() ? 1 : 0;
        p.drawText(rect().translated(shift, shift), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
}
