#pragma once
// A colour field of the diagram dialogs: a button showing its colour that
// opens the colour chooser when pressed.

#include <QColor>
#include <QPushButton>

class DiagramColorButton : public QPushButton {
    Q_OBJECT

public:
    explicit DiagramColorButton(QWidget* parent = nullptr);
    void SetColor(const QColor& c);
    QColor GetColor() const { return color_; }

signals:
    void ColorChanged(const QColor& c);

private:
    void Choose();
    QColor color_;
};
