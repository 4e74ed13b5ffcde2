#pragma once
// The level meter: one double value inside a range shown as a filled bar,
// horizontal or vertical, with an optional value text and a scale of coloured
// marks. It also takes input: keys, the wheel, clicks (one small step toward
// the pointer, or a jump with Ctrl), an auto-repeating held button whose step
// grows, and dragging. User changes fire `WhenAction`; values set by code fire
// nothing. A steps mode snaps the value to a table of thresholds, optionally
// drawn with equal spacing.
//
// The held button repeats on the GUI-thread service's time callbacks (tests
// step a manual clock). Setters return the meter for chaining. GUI thread only.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class CMeter : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor background; // empty bar, odd stripes of draw mode 0, mark strip
        QColor text;
        QColor low;
        QColor high;
        int scalewidth = 3;
    };

    struct Mark {
        Mark(double value = 0.0, QString text = {}, QColor color = QColor(255, 0, 0))
            : color(color), text(std::move(text)), value(value)
        {
        }
        QColor color;
        QString text; // empty: the mark shows its value
        double value; // in equal-step mode an index into the steps
    };

    enum Flag : std::uint8_t {
        VERTICAL = 0x01,
        REVERSE = 0x02,
        STEPS = 0x04,
        EQUALSTEPS = 0x08,
        SHOWTEXT = 0x10,
        PERCENT = 0x20,
        CLICKSTEP = 0x40, // a click steps toward the pointer; no dragging
        INCDECTOSTEPS = 0x80,
    };

    // The repeat of a held button: first after this pause, then at this pace.
    static constexpr int RepeatDelayMs = 400;
    static constexpr int RepeatPeriodMs = 100;

    CMeter(double min = 0.0, double max = 1.0, bool vertical = false, bool reverse = false, QWidget* parent = nullptr);
    ~CMeter() override;

    std::function<void()> WhenAction;

    // The scale marks; owners clear and fill them, then call RefreshLayout.
    std::vector<Mark> marks;

    static const Style& StyleDefault();
    // The meter keeps a pointer: the style must outlive it.
    CMeter& SetStyle(const Style& s);
    const Style& GetStyle() const { return *style; }

    // Stores the range and clamps the shown value; the bar moves with the next
    // SetValue. Equal bounds give an empty bar until the range has a span.
    CMeter& SetRange(double min, double max);
    CMeter& SetValue(double v);
    void SetData(double v) { SetValue(v); }
    double GetData() const { return value; }
    CMeter& SetDrawMode(int mode);
    CMeter& ShowValueText(bool on);
    CMeter& ShowPercent(bool on);
    CMeter& SetClickStep(bool on);
    CMeter& SetEqualSteps(bool on);
    CMeter& SetStepMode(bool on);
    // Ascending thresholds (descending with reverse); empty means [max].
    CMeter& SetSteps(const std::vector<double>& thresholds, bool reverse = false);
    CMeter& SetOrientation(bool vertical);
    CMeter& SetKeyIncrement(double inc);
    CMeter& SetFont(const QFont& f);
    const QFont& GetFont() const { return font; }
    CMeter& SetIncDecToSteps(bool on);
    CMeter& RefreshLayout();

    double GetMin() const { return min; }
    double GetMax() const { return max; }
    double GetFraction() const { return fraction; }
    int GetStepIndex() const { return stepindex; }
    const std::vector<double>& GetSteps() const { return steps; }
    QString GetText() const { return text; }
    std::uint8_t GetFlags() const { return flags; }
    int GetMouseState() const { return mousestate; }
    QPoint GetScaleOffset() const { return scaleoffset; }
    // Filled and empty width, filled and empty height in pixels.
    const int* GetFill() const { return fill; }
    // The size of the striped image of draw mode 0: empty until painted, then
    // the control's own.
    QSize GetImageSize() const { return image.size(); }

    virtual void SyncDisplay();
    virtual int ValueToPos(double v) const;
    virtual double PosToValue(QPoint p) const;

    // A number as the meter's text patterns write it: "%<d>n" is the number
    // rounded to at most d decimals with trailing zeros dropped, "%<d>!n"
    // with exactly d decimals (d defaults to 0; "-0" is written "0"). Text
    // around the conversion is kept; an unknown pattern gives the number in
    // its shortest form.
    static QString FormatNumber(std::string_view pattern, double v);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool IsEqualSteps() const { return (flags & (STEPS | EQUALSTEPS)) == (STEPS | EQUALSTEPS); }
    bool IsInverted() const { return ((flags & VERTICAL) != 0) != ((flags & REVERSE) != 0); }
    double Span() const { return max - min; }
    double StepValue(int index) const;
    void Layout();
    void BuildImage();
    void SetValueFromPoint(QPoint p);
    bool StepToward(double target, bool mouse);
    bool KeyStep(int key, int count, bool shift);
    void LeftRepeat(QPoint p);
    void RepeatTick();
    void StopRepeat();
    void Action();

    const Style* style;
    QPoint scaleoffset;
    QSize marksize;
    double fraction = 0.0;
    int fill[4] = {0, 0, 0, 0};
    int mousestate = 0;
    double increment = 0.0;
    int indexstep = 0;
    double rawvalue = 0.0;
    int stepindex = -1;
    QString text;
    QSize textsize;
    double min;
    double max;
    double value = 0.0;
    double keyincrement = static_cast<double>(0.1f);
    std::uint8_t flags;
    int drawmode = 0;
    QFont font;
    QImage image; // the striped gradient of draw mode 0, per control size
    std::vector<double> steps;

    bool pressed = false;
    bool repeating = false;
    QPoint pointer;
};
