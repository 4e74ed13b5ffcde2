#pragma once
// The mark around the control of a screen that has the keyboard. The
// screens' controls draw their own looks (skinned buttons, drop lists,
// meters, diagrams), most with no sign of the focus, so one ring drawn over
// the screen around the focused control shows a user going through a page
// with Tab where the keyboard is, whatever the control and the skin. One
// mark serves every screen: it follows the application's focus into the
// screen that holds it and hides when the focus leaves the screens.

#include <QPointer>
#include <QWidget>

class PageFocusMark : public QWidget {
public:
    // Starts following the focus, once per application; later calls do nothing.
    static void Install();

    // The screen the mark stands on now, null while it is hidden.
    static QWidget* Screen();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PageFocusMark(QWidget* screen);
    static void Follow(QWidget* now);
    void Place();

    QPointer<QWidget> target_;
};
