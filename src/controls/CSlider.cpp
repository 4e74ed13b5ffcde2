#include "controls/CSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdint>

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b)
{
    return -FloorDiv(-a, b);
}

int ClampInt(std::int64_t v, int a, int b)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, std::min(a, b), std::max(a, b)));
}

} // namespace

CSlider::CSlider(QWidget* parent) : QWidget(parent)
{
    // Drawn over its owner's background; it takes the focus itself on a click
    // so that tabbing through a control surface does not stop at every fader.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

CSlider::~CSlider() = default;

int CSlider::StepDown(int value, int lo, int step, bool snap)
{
    if (value <= lo)
        return value;
    std::int64_t v = snap && step > 1 ? FloorDiv(std::int64_t(value) - 1, step) * step : std::int64_t(value) - step;
    return static_cast<int>(std::max<std::int64_t>(v, lo));
}

int CSlider::StepUp(int value, int hi, int step, bool snap)
{
    if (value >= hi)
        return value;
    std::int64_t v = snap && step > 1 ? CeilDiv(std::int64_t(value) + 1, step) * step : std::int64_t(value) + step;
    return static_cast<int>(std::min<std::int64_t>(v, hi));
}

CSlider& CSlider::SetRange(int newMin, int newMax)
{
    if (newMin == min && newMax == max)
        return *this;
    if (newMin != newMax) {
        min = newMin;
        max = newMax;
        int v = ClampInt(value, min, max);
        if (v != value) {
            value = v;
            Update();
        }
    }
    update();
    return *this;
}

int CSlider::AddMark(int v, QColor colour)
{
    marks.push_back({v, colour});
    update();
    return 0;
}

CSlider& CSlider::SetBarColor(QColor c)
{
    barcolor = c;
    update();
    return *this;
}

CSlider& CSlider::SetStep(int s, bool snap)
{
    step = s;
    stepsnap = snap;
    return *this;
}

void CSlider::SetData(int v)
{
    if (v == value)
        return;
    value = v;
    Update();
    update();
}

int CSlider::ValueToPos(int v) const
{
    const int L = Length();
    if (max == min)
        return L - 10;
    return static_cast<int>((L - 10) + (std::int64_t(v) - min) * (20 - L) / (std::int64_t(max) - min));
}

int CSlider::PosToValue(int p) const
{
    const int L = Length();
    // A slider whose longer side is 20 pixels has no track: every position is
    // the first bound.
    if (L == 20)
        return min;
    std::int64_t v = min + (std::int64_t(p) - (L - 10)) * (std::int64_t(max) - min) / (20 - L);
    return ClampInt(v, min, max);
}

void CSlider::UpdateActionRefresh()
{
    Update();
    if (WhenAction)
        WhenAction();
    update();
}

void CSlider::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    if (w < 41 || h < 21)
        return;
    QPainter p(this);
    const int qv = ValueToPos(value);
    const int q0 = ValueToPos(min);
    const int top = std::min(qv, q0);
    const int len = std::abs(qv - q0);
    const bool vertical = IsVertical();
    if (vertical)
        p.fillRect(20, top, w - 20, len, barcolor);
    else
        p.fillRect(top, 20, len, h - 20, barcolor);
    p.setPen(Qt::NoPen);
    for (const Mark& m : marks) {
        const int q = ValueToPos(m.value);
        QPolygon tri;
        if (vertical)
            tri << QPoint(19, q) << QPoint(0, q - 10) << QPoint(0, q + 10);
        else
            tri << QPoint(q - 10, 0) << QPoint(q + 10, 0) << QPoint(q, 20);
        p.setBrush(m.color);
        p.drawPolygon(tri);
    }
}

void CSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !editable || captured) {
        QWidget::mousePressEvent(e);
        return;
    }
    // The press itself only places the value; the owner hears of it when the
    // pointer moves or the button is released.
    value = PosToValue(Coordinate(e->position()));
    captured = true;
    setFocus(Qt::MouseFocusReason);
    update();
}

void CSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (!captured)
        return;
    int v = PosToValue(Coordinate(e->position()));
    if (v != value) {
        value = v;
        UpdateActionRefresh();
    }
}

void CSlider::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (captured) {
        captured = false;
        if (WhenSlideFinish)
            WhenSlideFinish();
    }
    update();
}

void CSlider::keyPressEvent(QKeyEvent* e)
{
    if (!editable) {
        e->accept();
        return;
    }
    const int lo = std::min(min, max);
    const int hi = std::max(min, max);
    int v;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Minus:
        v = StepDown(value, lo, step, stepsnap);
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Plus:
        v = StepUp(value, hi, step, stepsnap);
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    if (v != value) {
        value = v;
        if (WhenSlideFinish)
            WhenSlideFinish();
        UpdateActionRefresh();
    }
}
