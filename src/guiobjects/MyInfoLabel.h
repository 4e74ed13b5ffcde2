#pragma once
// The error mark of a GUI object: a small label that Shift + right click
// opens the object's error list from; any other click does what a label does.

#include <QLabel>

#include <functional>

class MyInfoLabel : public QLabel {
    Q_OBJECT
public:
    explicit MyInfoLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    std::function<void()> WhenAction;

protected:
    void mousePressEvent(QMouseEvent* ev) override;
};
