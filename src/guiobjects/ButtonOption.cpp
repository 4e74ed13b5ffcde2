#include "guiobjects/ButtonOption.h"

#include <QPixmap>
#include <QSignalBlocker>

ButtonOption::ButtonOption(QWidget* parent) : QPushButton(parent), caption_(this)
{
    setCheckable(true);
    caption_.setAlignment(Qt::AlignCenter);
    caption_.setTextFormat(Qt::PlainText);
    // Clicks go to the option under the caption.
    caption_.setAttribute(Qt::WA_TransparentForMouseEvents, true);
    caption_.setGeometry(rect());
}

void ButtonOption::SetImages(const QImage& image, const QImage& image2)
{
    image_ = image.isNull() ? image2 : image;
    image2_ = image.isNull() ? QImage() : image2;
    ShowImage();
}

void ButtonOption::Set(bool on)
{
    const QSignalBlocker block(this);
    setChecked(on);
    ShowImage();
}

void ButtonOption::resizeEvent(QResizeEvent* e)
{
    QPushButton::resizeEvent(e);
    caption_.setGeometry(rect());
    if (!image_.isNull())
        setIconSize(size());
}

void ButtonOption::checkStateSet()
{
    QPushButton::checkStateSet();
    ShowImage();
}

void ButtonOption::nextCheckState()
{
    QPushButton::nextCheckState();
    ShowImage();
}

void ButtonOption::ShowImage()
{
    const QImage& img = isChecked() && !image2_.isNull() ? image2_ : image_;
    setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
    if (!img.isNull())
        setIconSize(size());
}
