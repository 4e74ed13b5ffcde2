#pragma once
// The status bar's temporary field: a bar of a width given as the value, in
// the field's colour, the paper colour beyond it, and the text on top in the
// same colour. Without a value only the text is drawn. GUI thread only.

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

class TempStatusC {
public:
    // Invalid until the main window's SetStatus sets it.
    QColor color;
    QString text;

    // r: the field's rectangle; value: the bar's width in pixels.
    void Paint(QPainter& p, const QRect& r, std::optional<int> value, const QColor& paper) const;
};

// The widget that shows a TempStatusC in the status bar.
class TempStatusField : public QWidget {
    Q_OBJECT
public:
    explicit TempStatusField(QWidget* parent = nullptr);

    TempStatusC display;
    std::optional<int> value;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};
