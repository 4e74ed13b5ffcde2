#pragma once
// An image slider for vertical faders: a background picture and a thumb
// picture, each with a second picture shown while the slider is pressed or
// focused; the control takes the size of its background picture. The value
// starts Null (no thumb shown) until the owner or the user sets one; values set
// by code are clamped into the range and fire no callback. The first bound
// (`min`) lies at the bottom, the second (`max`) at the top; either may be the
// larger one.
//
// The pictures are not owned: the owner keeps them alive while they are set.
// GUI thread; `SetData` from another thread is carried over to it.

#include <QImage>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <climits>
#include <functional>

class CSliderCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int Null = INT_MIN;

    explicit CSliderCtrl(QWidget* parent = nullptr);
    ~CSliderCtrl() override;

    // Fired after every change made by a key, a page step or a jump, and when
    // the left button is released after dragging the thumb.
    std::function<void()> WhenSlideFinish;
    // Fired for every change the user makes.
    std::function<void()> WhenAction;

    // Equal arguments leave the bounds as they are; otherwise a value that is
    // not Null is clamped into the new interval.
    CSliderCtrl& SetRange(int min, int max);
    int GetMin() const { return min; }
    int GetMax() const { return max; }
    CSliderCtrl& SetStep(int s, bool snap = true);
    CSliderCtrl& SetJump(bool on);

    // -1 for a null first picture (nothing changes); a null second picture
    // means the first serves both states.
    int SetButtonImages(const QImage* normal, const QImage* pressed);
    int SetBackImages(const QImage* normal, const QImage* pressed);

    void SetData(int v);
    int GetData() const { return value; }
    bool IsNull() const { return value == Null; }

    void Inc();
    void Dec();

    void SetEditable(bool on) { editable = on; }
    bool IsEditable() const { return editable; }

    // Top (or left) edge of the thumb for a value; Null for Null.
    int SliderToClient(int v) const;
    // The value for a pointer position along the track, clamped into the range.
    int ClientToSlider(int p) const;
    QSize GetThumbSize() const { return thumbsize; }
    bool IsVertical() const { return width() < height(); }

    // The thumb drawn when no picture is set (a grey bar across a vertical
    // track, or along a horizontal one).
    static QSize DefaultThumbSize(bool vertical) { return vertical ? QSize(21, 11) : QSize(11, 21); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    virtual void Update() {}

private:
    void SyncThumb();
    void LeftDown(int p);
    void UpdateActionRefresh();
    // A key step to v: the finish and action callbacks when the value changes.
    void TakeStep(int v);
    int Along(const QPointF& pt) const { return IsVertical() ? static_cast<int>(pt.y()) : static_cast<int>(pt.x()); }
    int ThumbExtent() const { return IsVertical() ? thumbsize.height() : thumbsize.width(); }
    void FitToBack();

    int value = Null;
    int min = 0;
    int max = 100;
    int step = 1;
    bool stepsnap = true;
    bool jump = false;
    int thumboffset = 0;
    QSize thumbsize;
    const QImage* button = nullptr;
    const QImage* button2 = nullptr;
    const QImage* curButton = nullptr;
    const QImage* curButton2 = nullptr;
    const QImage* back = nullptr;
    const QImage* back2 = nullptr;
    bool editable = true;
    bool captured = false;
    int lastPress = 0; // pointer coordinate of the press that pages while held
    QTimer repeat;     // pages again while the button stays down beside the thumb
};
