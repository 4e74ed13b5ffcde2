#pragma once
// A drawn integer slider: a coloured bar from the first bound to the value
// plus triangular marks. The first bound (`min`) lies at the bottom or the
// right, the second (`max`) at the top or the left; either may be the larger
// one, and the mapping then runs the other way. Values set by code are stored
// unclamped (the owner shows device values as they are) and fire no callback.
// GUI thread only.

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

class CSlider : public QWidget {
    Q_OBJECT
public:
    struct Mark {
        int value;
        QColor color;
    };

    explicit CSlider(QWidget* parent = nullptr);
    ~CSlider() override;

    // Fired when a key moved the value and when the left button is released
    // after a press on the slider.
    std::function<void()> WhenSlideFinish;
    // Fired for every change the user makes.
    std::function<void()> WhenAction;

    // Equal arguments leave the bounds as they are (a zero span cannot be
    // mapped); otherwise the value is clamped into the new interval.
    CSlider& SetRange(int min, int max);
    int GetMin() const { return min; }
    int GetMax() const { return max; }
    int AddMark(int value, QColor colour);
    // Removes every mark (an owner that sets its marks again starts from none).
    void ClearMarks()
    {
        marks.clear();
        marks.shrink_to_fit();
        update();
    }
    const std::vector<Mark>& GetMarks() const { return marks; }
    CSlider& SetBarColor(QColor c);
    CSlider& SetStep(int s, bool snap = true);

    void SetData(int v);
    int GetData() const { return value; }

    void SetEditable(bool on) { editable = on; }
    bool IsEditable() const { return editable; }

    // Position along the slider (y when vertical, x otherwise) of a value and back.
    int ValueToPos(int v) const;
    int PosToValue(int p) const;
    bool IsVertical() const { return width() < height(); }

    // One key step below or above value, kept inside lo..hi (the numeric
    // bounds). With snap and step > 1 the value lands on a multiple of step.
    // A value already at or beyond the bound comes back unchanged.
    static int StepDown(int value, int lo, int step, bool snap);
    static int StepUp(int value, int hi, int step, bool snap);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    // Hook run whenever the value changed (before the action callback).
    virtual void Update() {}

private:
    int Length() const { return std::max(width(), height()); }
    int Coordinate(const QPointF& p) const { return IsVertical() ? static_cast<int>(p.y()) : static_cast<int>(p.x()); }
    void UpdateActionRefresh();

    int value = 0;
    int max = 100;
    int min = 0;
    std::vector<Mark> marks;
    QColor barcolor = QColor(0, 128, 0);
    int step = 1;
    bool stepsnap = true;
    bool editable = true;
    bool captured = false;
};
