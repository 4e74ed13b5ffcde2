#pragma once
// A number field with spin buttons at its two sides. Up and Down take the
// focus and run the increment or decrement action; the mouse wheel does the
// same while the field has the focus (a negative delta decrements, any other
// increments), and is left to the parents otherwise (FieldWheel.h). The owner sets
// the actions (the edit objects step their value there). GUI thread only.

#include "controls/MyEditDouble.h"
#include "controls/SpinButtonsZyr.h"

class MyEditDoubleSpin : public MyEditDouble {
    Q_OBJECT
public:
    explicit MyEditDoubleSpin(QWidget* parent = nullptr);

    // Shows or hides the spin buttons and lays the field out again.
    void ShowSpin(bool show);
    bool IsSpinShown() const { return spin.IsShown(); }

    QSize sizeHint() const override;

    SpinButtonsZyr spin;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void LayoutSpin();
};
