#pragma once
// The control of the drop-list objects: a combo box whose press takes the
// keyboard focus first and opens the list wherever it lands (the value area
// too: a list whose value area answered the press itself opened only from its
// narrow drop button or with Alt+Down), and which can be made non-editable
// while it stays enabled (it shows its value but opens no list).

#include <QComboBox>

class FocusableDropList : public QComboBox {
public:
    explicit FocusableDropList(QWidget* parent = nullptr);

    void SetEditable(bool on) { editable = on; }
    bool IsEditable() const { return editable; }
    // The width of the drop button; 0 leaves only the value area.
    void SetDropWidth(int px);

    void showPopup() override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool editable = true;
};
