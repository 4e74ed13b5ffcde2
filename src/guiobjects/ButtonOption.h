#pragma once
// A toggle button with an optional caption over its whole face and up to two
// pictures: the first while off (and while on when there is no second), the
// second while on.

#include <QImage>
#include <QLabel>
#include <QPushButton>

class ButtonOption : public QPushButton {
public:
    explicit ButtonOption(QWidget* parent = nullptr);

    void SetImages(const QImage& image, const QImage& image2);
    // The state without any signal that a user gesture gives.
    void Set(bool on);
    bool Get() const { return isChecked(); }
    QLabel& Caption() { return caption_; }
    bool HasImage() const { return !image_.isNull(); }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void ShowImage();

    QLabel caption_;
    QImage image_;
    QImage image2_;
};
