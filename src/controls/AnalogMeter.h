#pragma once
// A needle dial: a circular scale from a begin angle clockwise to an end
// angle (degrees, counter-clockwise from three o'clock), marks every scale
// step with their numbers, a red peak zone from the peak value to the upper
// bound with a lamp that lights at the peak, a caption, and a needle. Colour
// type 0 is a light dial with dark marks, any other a dark dial with light
// marks. The needle travels the whole scale in `needle resolution` ticks (1:
// it jumps), driven by the GUI-thread service's time callbacks.
//
// A value set with the mouse fires `WhenAction`; a value set by code does
// not. Setters return 0, or -1 for a refused argument (a non-finite bound or
// angle, a step that is not above 0, a resolution below 1): such values would
// leave the marks without an end. GUI thread only.

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>

class AnalogMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr int NeedleTickMs = 20;
    // More marks than this are not laid out (only the two ends are marked).
    static constexpr int MaxMarks = 200;

    explicit AnalogMeter(QWidget* parent = nullptr);
    ~AnalogMeter() override;

    std::function<void()> WhenAction;

    // The lower bound; the needle is put there with it.
    int SetMin(double v);
    int SetMax(double v);
    int SetStep(double v);
    int SetPeak(double v);
    int SetAngleBegin(double degrees);
    int SetAngleEnd(double degrees);
    void SetCaption(const QString& text);
    void SetColorType(int type);
    int SetNeedleResolution(int steps);

    void SetData(double v);
    double GetData() const { return value; }
    // Where the needle is drawn now (it may still be on its way).
    double GetNeedle() const { return needle; }

    double GetMin() const { return min; }
    double GetMax() const { return max; }
    double GetStep() const { return step; }
    double GetPeak() const { return peak; }
    double GetAngleBegin() const { return angleBegin; }
    double GetAngleEnd() const { return angleEnd; }
    QString GetCaption() const { return caption; }
    int GetColorType() const { return colorType; }
    int GetNeedleResolution() const { return resolution; }
    bool IsPeakLit() const { return value >= peak; }

    // The clockwise sweep from the begin to the end angle, in (0, 360].
    double Sweep() const;
    // The angle of a value (clamped into the range).
    double AngleOf(double v) const;
    // The value under a point (outside the scale: the nearer end).
    double ValueAt(QPointF p) const;
    QPointF Centre() const;
    double Radius() const;
    QColor NeedleColor() const;
    QColor FaceColor() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    double Lo() const { return std::min(min, max); }
    double Hi() const { return std::max(min, max); }
    void MoveNeedle();
    void NeedleTick();
    void StopNeedle();
    void SetFromMouse(QPointF p);

    double min = 0.0;
    double max = 100.0;
    double step = 20.0;
    double peak = 80.0;
    double angleBegin = 120.0;
    double angleEnd = 40.0;
    QString caption;
    int colorType = 0;
    int resolution = 30;
    double value = 0.0;
    double needle = 0.0;
    bool moving = false;
};
