#pragma once
// The control of the drop-list objects: a combo box whose press takes the
// keyboard focus first, which can be made non-editable while it stays
// enabled (it shows its value but opens no list), and whose value area may
// act as a button of its own.

#include <QComboBox>

#include <functional>

class FocusableDropList : public QComboBox {
public:
    explicit FocusableDropList(QWidget* parent = nullptr);

    void SetEditable(bool on) { editable = on; }
    bool IsEditable() const { return editable; }
    // The width of the drop button; 0 leaves only the value area.
    void SetDropWidth(int px);

    // When set, a press on the value area (not on the drop button) calls it
    // instead of opening the list.
    std::function<void()> WhenValueClick;

    void showPopup() override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool OnDropButton(const QPoint& p) const;

    bool editable = true;
};
