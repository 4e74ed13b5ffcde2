#pragma once
// The numbered toggle button of one device channel on a device object: the
// user adds the channel to the current group or takes it out while the sheet
// is in grouping mode. Its looks come from the device view's image list:
// "GB" normal, "GBh" under the mouse, "GBd" disabled, and while it is on the
// pushed look of its style (0 yellow, 1 green, 2 red, 3 blue, 4 to 7 yellow).
// GUI thread only.

#include <QAbstractButton>
#include <QImage>

// The four looks of one style.
struct GroupButtonStyle {
    QImage normal;
    QImage hot;
    QImage pushed;
    QImage disabled;
};

class GroupButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int StyleCount = 8;

    // The shared table of StyleCount styles, made on first use and kept until
    // the program ends. A button past the eighth takes style index % 8.
    static const GroupButtonStyle& StyleOf(int index);

    // Button `index` of its object (labelled index + 1).
    explicit GroupButton(int index, QWidget* parent = nullptr);

    int Index() const { return index; }
    // The look it shows now.
    const QImage& CurrentLook() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    int index;
    bool hot = false;
};
