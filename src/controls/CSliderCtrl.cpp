#include "controls/CSliderCtrl.h"

#include "controls/CSlider.h"
#include "foundation/GuiThread.h"
#include "foundation/Log.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cstdint>

namespace {

// Auto-repeat of a held button beside the thumb: a pause, then a steady pace.
constexpr int RepeatDelayMs = 400;
constexpr int RepeatPeriodMs = 100;

int ClampToRange(std::int64_t v, int a, int b)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::min(a, b), std::max(a, b)));
}

} // namespace

CSliderCtrl::CSliderCtrl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    repeat.setSingleShot(false);
    connect(&repeat, &QTimer::timeout, this, [this] {
        repeat.setInterval(RepeatPeriodMs);
        if (!captured)
            LeftDown(lastPress);
    });
    SyncThumb();
}

CSliderCtrl::~CSliderCtrl() = default;

CSliderCtrl& CSliderCtrl::SetRange(int newMin, int newMax)
{
    if (newMin == min && newMax == max)
        return *this;
    if (newMin != newMax) {
        min = newMin;
        max = newMax;
        if (value != Null) {
            int v = ClampToRange(value, min, max);
            if (v != value) {
                value = v;
                Update();
            }
        }
    }
    update();
    return *this;
}

CSliderCtrl& CSliderCtrl::SetStep(int s, bool snap)
{
    step = s;
    stepsnap = snap;
    return *this;
}

CSliderCtrl& CSliderCtrl::SetJump(bool on)
{
    jump = on;
    return *this;
}

int CSliderCtrl::SetButtonImages(const QImage* normal, const QImage* pressed)
{
    if (!normal)
        return -1;
    button = normal;
    button2 = pressed ? pressed : normal;
    SyncThumb();
    update();
    return 0;
}

int CSliderCtrl::SetBackImages(const QImage* normal, const QImage* pressed)
{
    if (!normal)
        return -1;
    back = normal;
    back2 = pressed ? pressed : normal;
    FitToBack();
    update();
    return 0;
}

void CSliderCtrl::FitToBack()
{
    // Fixed, so that no layout or later resize pulls the fader off its
    // picture; the position stays.
    if (back && !back->isNull() && (size() != back->size() || minimumSize() != back->size()))
        setFixedSize(back->size());
}

void CSliderCtrl::SyncThumb()
{
    if (!button) {
        thumbsize = DefaultThumbSize(IsVertical());
        return;
    }
    curButton = button;
    curButton2 = button2;
    thumbsize = button->isNull() ? QSize(0, 0) : button->size();
}

void CSliderCtrl::SetData(int v)
{
    if (thread() != QThread::currentThread()) {
        // Device values arrive on transport threads; the widget is changed on
        // the GUI thread only, and not at all once it is gone.
        if (isVisible())
            LogAt(LOG_WARNING, "CSliderCtrl::SetData: CheckForMainThread: No Main THread");
        PostToGui([self = QPointer<CSliderCtrl>(this), v] {
            if (self)
                self->SetData(v);
        });
        return;
    }
    if (v != Null)
        v = ClampToRange(v, min, max);
    if (v == value)
        return;
    value = v;
    Update();
    update();
}

void CSliderCtrl::UpdateActionRefresh()
{
    Update();
    if (WhenAction)
        WhenAction();
    update();
}

void CSliderCtrl::TakeStep(int v)
{
    if (v == value)
        return;
    value = v;
    if (WhenSlideFinish)
        WhenSlideFinish();
    UpdateActionRefresh();
}

void CSliderCtrl::Dec()
{
    int v;
    if (value == Null)
        v = std::max(min, max);
    else
        v = CSlider::StepDown(value, std::min(min, max), step, stepsnap);
    TakeStep(v);
}

void CSliderCtrl::Inc()
{
    int v;
    if (value == Null)
        v = std::min(min, max);
    else
        v = CSlider::StepUp(value, std::max(min, max), step, stepsnap);
    TakeStep(v);
}

int CSliderCtrl::SliderToClient(int v) const
{
    if (v == Null)
        return Null;
    v = ClampToRange(v, min, max);
    const int T = IsVertical() ? height() - thumbsize.height() : width() - thumbsize.width();
    return static_cast<int>((std::int64_t(v) - max) * T / (std::int64_t(min) - max));
}

int CSliderCtrl::ClientToSlider(int p) const
{
    const int track = height() - thumbsize.height();
    // A track no longer than the thumb has one position: the top.
    if (track == 0)
        return max;
    std::int64_t v = (std::int64_t(p) - ThumbExtent() / 2) * (std::int64_t(min) - max) / track + max;
    return ClampToRange(v, min, max);
}

void CSliderCtrl::LeftDown(int p)
{
    const int t = SliderToClient(value);
    const int e = ThumbExtent();
    if (t == Null || (jump && !(t <= p && p < t + e))) {
        int v = ClientToSlider(p);
        if (v != value) {
            value = v;
            if (WhenSlideFinish)
                WhenSlideFinish();
            UpdateActionRefresh();
        }
        thumboffset = 0;
    } else if (t <= p && p < t + e) {
        captured = true;
        thumboffset = e / 2 - p + t;
    } else if (p < t) {
        if (min <= max)
            Inc();
        else
            Dec();
    } else {
        if (min >= max)
            Inc();
        else
            Dec();
    }
    update();
}

void CSliderCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !editable) {
        QWidget::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    lastPress = Along(e->position());
    LeftDown(lastPress);
    if (!captured) {
        repeat.setInterval(RepeatDelayMs);
        repeat.start();
    }
}

void CSliderCtrl::mouseMoveEvent(QMouseEvent* e)
{
    if (!captured) {
        lastPress = Along(e->position());
        return;
    }
    int v = ClientToSlider(Along(e->position()) + thumboffset);
    if (v != value) {
        value = v;
        UpdateActionRefresh();
    }
}

void CSliderCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    repeat.stop();
    if (captured) {
        captured = false;
        if (WhenSlideFinish)
            WhenSlideFinish();
    }
    update();
}

void CSliderCtrl::keyPressEvent(QKeyEvent* e)
{
    if (editable) {
        switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
        case Qt::Key_Minus:
            Dec();
            e->accept();
            return;
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Plus:
            Inc();
            e->accept();
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(e);
}

void CSliderCtrl::resizeEvent(QResizeEvent*)
{
    FitToBack();
    SyncThumb();
}

void CSliderCtrl::paintEvent(QPaintEvent*)
{
    SyncThumb();
    QPainter p(this);
    const bool lit = captured || hasFocus();
    if (IsVertical()) {
        if (!back)
            p.fillRect(rect(), QColor(255, 0, 0));
        else
            p.drawImage(0, 0, lit ? *back2 : *back);
        if (value != Null) {
            const int x = (width() - thumbsize.width()) / 2;
            const int y = SliderToClient(value);
            if (curButton && button)
                p.drawImage(x, y, lit ? *curButton2 : *curButton);
            else {
                QRect r(x, y, thumbsize.width(), thumbsize.height());
                p.fillRect(r, lit ? QColor(120, 120, 120) : QColor(192, 192, 192));
                p.setPen(QColor(64, 64, 64));
                p.drawRect(r.adjusted(0, 0, -1, -1));
                p.drawLine(r.left() + 2, r.center().y(), r.right() - 2, r.center().y());
            }
        }
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
