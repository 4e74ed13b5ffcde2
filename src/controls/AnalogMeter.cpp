#include "controls/AnalogMeter.h"

#include "foundation/GuiThread.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>
#include <numbers>

namespace {

constexpr double Deg = std::numbers::pi / 180.0;

QPointF Polar(QPointF c, double r, double degrees)
{
    return QPointF(c.x() + r * std::cos(degrees * Deg), c.y() - r * std::sin(degrees * Deg));
}

QString MarkText(double v)
{
    if (std::fabs(v) < 1e-12)
        v = 0;
    return QString::number(v, 'g', 6);
}

} // namespace

AnalogMeter::AnalogMeter(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

AnalogMeter::~AnalogMeter()
{
    StopNeedle();
}

int AnalogMeter::SetMin(double v)
{
    if (!std::isfinite(v))
        return -1;
    min = v;
    value = v;
    StopNeedle();
    needle = v;
    update();
    return 0;
}

int AnalogMeter::SetMax(double v)
{
    if (!std::isfinite(v))
        return -1;
    max = v;
    value = std::clamp(value, Lo(), Hi());
    needle = std::clamp(needle, Lo(), Hi());
    update();
    return 0;
}

int AnalogMeter::SetStep(double v)
{
    if (!std::isfinite(v) || v <= 0)
        return -1;
    step = v;
    update();
    return 0;
}

int AnalogMeter::SetPeak(double v)
{
    if (!std::isfinite(v))
        return -1;
    peak = v;
    update();
    return 0;
}

int AnalogMeter::SetAngleBegin(double degrees)
{
    if (!std::isfinite(degrees))
        return -1;
    angleBegin = degrees;
    update();
    return 0;
}

int AnalogMeter::SetAngleEnd(double degrees)
{
    if (!std::isfinite(degrees))
        return -1;
    angleEnd = degrees;
    update();
    return 0;
}

void AnalogMeter::SetCaption(const QString& text)
{
    caption = text;
    update();
}

void AnalogMeter::SetColorType(int type)
{
    colorType = type;
    update();
}

int AnalogMeter::SetNeedleResolution(int steps)
{
    if (steps < 1)
        return -1;
    resolution = steps;
    return 0;
}

void AnalogMeter::SetData(double v)
{
    if (std::isnan(v))
        return;
    value = std::clamp(v, Lo(), Hi());
    MoveNeedle();
    update();
}

void AnalogMeter::MoveNeedle()
{
    if (resolution <= 1 || Hi() == Lo()) {
        StopNeedle();
        needle = value;
        return;
    }
    if (!moving && needle != value) {
        moving = true;
        SetTimeCallback(
            -NeedleTickMs, [this] { NeedleTick(); }, &moving);
    }
}

void AnalogMeter::NeedleTick()
{
    const double stride = (Hi() - Lo()) / resolution;
    // The last stride may fall short by a rounding error: it lands exactly.
    if (std::fabs(value - needle) <= stride * (1 + 1e-9)) {
        needle = value;
        StopNeedle();
    } else {
        needle += value > needle ? stride : -stride;
    }
    update();
}

void AnalogMeter::StopNeedle()
{
    if (!moving)
        return;
    KillTimeCallback(&moving);
    moving = false;
}

double AnalogMeter::Sweep() const
{
    double s = std::fmod(angleBegin - angleEnd, 360.0);
    if (s <= 0)
        s += 360.0;
    return s;
}

double AnalogMeter::AngleOf(double v) const
{
    const double span = max - min;
    if (span == 0)
        return angleBegin;
    const double f = (std::clamp(v, Lo(), Hi()) - min) / span;
    return angleBegin - Sweep() * f;
}

double AnalogMeter::ValueAt(QPointF p) const
{
    const QPointF c = Centre();
    const double a = std::atan2(-(p.y() - c.y()), p.x() - c.x()) / Deg;
    double d = std::fmod(angleBegin - a, 360.0);
    if (d < 0)
        d += 360.0;
    const double s = Sweep();
    if (d > s)
        d = (d - s < 360.0 - d) ? s : 0.0; // outside the scale: the nearer end
    return min + (max - min) * d / s;
}

QPointF AnalogMeter::Centre() const
{
    return QPointF(width() / 2.0, height() / 2.0);
}

double AnalogMeter::Radius() const
{
    return std::max(1.0, std::min(width(), height()) / 2.0 - 2.0);
}

QColor AnalogMeter::NeedleColor() const
{
    return colorType == 0 ? QColor(200, 0, 0) : QColor(255, 96, 64);
}

QColor AnalogMeter::FaceColor() const
{
    return colorType == 0 ? QColor(250, 248, 240) : QColor(28, 30, 34);
}

void AnalogMeter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = Centre();
    const double r = Radius();
    const QColor ink = colorType == 0 ? QColor(20, 20, 20) : QColor(235, 235, 235);

    p.setPen(QPen(ink, 1.5));
    p.setBrush(FaceColor());
    p.drawEllipse(c, r, r);

    // The peak zone along the outer edge of the scale.
    const double scaleR = r * 0.86;
    if (peak < Hi() && Hi() > Lo()) {
        const double a0 = AngleOf(std::max(peak, Lo()));
        const double a1 = AngleOf(max >= min ? Hi() : Lo());
        QPen zone(QColor(220, 0, 0), std::max(2.0, r * 0.07), Qt::SolidLine, Qt::FlatCap);
        p.setPen(zone);
        p.setBrush(Qt::NoBrush);
        const QRectF box(c.x() - scaleR, c.y() - scaleR, 2 * scaleR, 2 * scaleR);
        p.drawArc(box, static_cast<int>(std::lround(std::min(a0, a1) * 16)),
                  static_cast<int>(std::lround(std::fabs(a0 - a1) * 16)));
    }

    // The scale arc, its marks and their numbers.
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    const QRectF arcBox(c.x() - scaleR, c.y() - scaleR, 2 * scaleR, 2 * scaleR);
    p.drawArc(arcBox, static_cast<int>(std::lround(angleEnd * 16)), static_cast<int>(std::lround(Sweep() * 16)));
    const double span = Hi() - Lo();
    const double count = span / step;
    QFont f = font();
    f.setPixelSize(std::max(7, static_cast<int>(r * 0.13)));
    p.setFont(f);
    const QFontMetricsF fm(f);
    // On a small dial the numbers of neighbouring marks would run into each
    // other: a number that would touch one already drawn is left out (its
    // mark stays), so the scale reads as every other number.
    std::vector<QRectF> numbers;
    auto mark = [&](double v, bool major) {
        const double a = AngleOf(v);
        p.drawLine(Polar(c, scaleR, a), Polar(c, scaleR * (major ? 0.86 : 0.92), a));
        if (major) {
            const QString t = MarkText(v);
            const QPointF at = Polar(c, scaleR * 0.70, a);
            const QSizeF ts(fm.horizontalAdvance(t), fm.height());
            const QRectF box(at.x() - ts.width() / 2, at.y() - ts.height() / 2, ts.width(), ts.height());
            const QRectF room = box.adjusted(-fm.averageCharWidth() / 2, 0, fm.averageCharWidth() / 2, 0);
            for (const QRectF& n : numbers)
                if (n.intersects(room))
                    return;
            numbers.push_back(box);
            p.drawText(box, Qt::AlignCenter, t);
        }
    };
    if (span > 0 && count <= MaxMarks) {
        const int n = static_cast<int>(std::floor(count + 1e-9));
        for (int k = 0; k <= n; ++k)
            mark(Lo() + k * step, true);
    } else {
        mark(Lo(), true);
        mark(Hi(), true);
    }

    // The caption below the hub and the peak lamp above it.
    if (!caption.isEmpty()) {
        p.setPen(ink);
        p.drawText(QRectF(c.x() - r, c.y() + r * 0.30, 2 * r, r * 0.3), Qt::AlignCenter, caption);
    }
    const double lampR = std::max(2.0, r * 0.06);
    p.setPen(QPen(ink, 1));
    p.setBrush(IsPeakLit() ? QColor(255, 0, 0) : QColor(90, 40, 40));
    p.drawEllipse(QPointF(c.x(), c.y() - r * 0.35), lampR, lampR);

    // The needle over everything, from the hub.
    p.setPen(QPen(NeedleColor(), std::max(2.0, r * 0.025), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, Polar(c, r * 0.82, AngleOf(needle)));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(c, std::max(2.0, r * 0.05), std::max(2.0, r * 0.05));
}

void AnalogMeter::SetFromMouse(QPointF pt)
{
    const double v = std::clamp(ValueAt(pt), Lo(), Hi());
    if (v == value)
        return;
    value = v;
    // The hand that sets the value sees the needle there at once.
    StopNeedle();
    needle = v;
    update();
    if (WhenAction)
        WhenAction();
}

void AnalogMeter::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(e);
        return;
    }
    SetFromMouse(e->position());
}

void AnalogMeter::mouseMoveEvent(QMouseEvent* e)
{
    if ((e->buttons() & Qt::LeftButton) && isEnabled())
        SetFromMouse(e->position());
}
