#include "controls/CMeter.h"

#include "controls/FieldWheel.h"

#include "foundation/GuiThread.h"
#include "foundation/NumberText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Integer blend in 1/256 steps, so the meter's shades match the other
// controls' exactly: alpha 0 gives a, 256 gives b.
QColor BlendMeter(QColor a, QColor b, int alpha)
{
    auto mix = [alpha](int x, int y) { return x + (y - x) * alpha / 256; };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QString ShortNumber(double v)
{
    if (v == 0)
        v = 0; // no "-0"
    return QString::number(v, 'g', 10);
}

} // namespace

const CMeter::Style& CMeter::StyleDefault()
{
    static const Style s = [] {
        Style d;
        const QPalette pal = QApplication::palette();
        d.background = pal.color(QPalette::Window);
        d.text = pal.color(QPalette::WindowText);
        d.low = QColor(0, 0, 255);
        d.high = QColor(255, 0, 0);
        d.scalewidth = 3;
        return d;
    }();
    return s;
}

QString CMeter::FormatNumber(std::string_view pattern, double v)
{
    const size_t pc = pattern.find('%');
    if (pc == std::string_view::npos)
        return QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pattern.size()));
    size_t i = pc + 1;
    int digits = 0;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
        digits = std::min(digits * 10 + (pattern[i] - '0'), 15);
        ++i;
    }
    bool keepZeros = false;
    if (i < pattern.size() && pattern[i] == '!') {
        keepZeros = true;
        ++i;
    }
    QString number;
    if (i >= pattern.size() || pattern[i] != 'n' || !std::isfinite(v)) {
        number = std::isfinite(v) ? ShortNumber(v) : QString(std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf"));
        i = i < pattern.size() ? i + 1 : i;
    } else {
        std::string s = NumberText::Fixed(v, digits);
        if (!keepZeros && s.find('.') != std::string::npos) {
            while (s.back() == '0')
                s.pop_back();
            if (s.back() == '.')
                s.pop_back();
        }
        if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
            s.erase(0, 1);
        number = QString::fromStdString(s);
        ++i;
    }
    return QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pc)) + number +
           QString::fromUtf8(pattern.data() + i, static_cast<qsizetype>(pattern.size() - i));
}

CMeter::CMeter(double min, double max, bool vertical, bool reverse, QWidget* parent)
    : QWidget(parent), style(&StyleDefault()), min(min), max(max),
      flags(static_cast<std::uint8_t>((vertical ? VERTICAL : 0) | (reverse ? REVERSE : 0) | SHOWTEXT | CLICKSTEP))
{
    // Drawn over its owner's surface.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    marks.emplace_back(0.0, QString(), QColor(255, 0, 0));
    steps = {max};
    RefreshLayout();
    SetValue((max - min) * 0.5);
}

CMeter::~CMeter()
{
    StopRepeat();
}

CMeter& CMeter::SetStyle(const Style& s)
{
    style = &s;
    return RefreshLayout();
}

CMeter& CMeter::RefreshLayout()
{
    Layout();
    update();
    return *this;
}

CMeter& CMeter::SetRange(double newMin, double newMax)
{
    min = newMin;
    max = newMax;
    value = std::min(std::max(value, min), max);
    SyncDisplay();
    return *this;
}

double CMeter::StepValue(int index) const
{
    if (index < 0)
        return min;
    if (index >= static_cast<int>(steps.size()))
        return max;
    return steps[static_cast<size_t>(index)];
}

CMeter& CMeter::SetValue(double v)
{
    if (std::isnan(v))
        v = min;
    rawvalue = value = std::min(std::max(v, min), max);
    const bool spanned = Span() > 0;
    if (flags & STEPS) {
        stepindex = -1;
        for (int i = static_cast<int>(steps.size()) - 1; i >= 0; --i)
            if (value >= steps[static_cast<size_t>(i)]) {
                stepindex = i;
                break;
            }
        value = min;
        fraction = 0.0;
        if (stepindex >= 0) {
            value = steps[static_cast<size_t>(stepindex)];
            if (IsEqualSteps())
                fraction = double(stepindex + 1) / double(steps.size());
            else
                fraction = spanned ? (value - min) / Span() : 0.0;
        }
    } else {
        // A range without span shows an empty bar instead of dividing by zero.
        fraction = spanned ? (value - min) / Span() : 0.0;
    }
    fraction = std::clamp(fraction, 0.0, 1.0);
    SyncDisplay();
    update();
    return *this;
}

CMeter& CMeter::SetDrawMode(int mode)
{
    drawmode = mode;
    return *this;
}

CMeter& CMeter::ShowValueText(bool on)
{
    flags = on ? (flags | SHOWTEXT) : (flags & ~SHOWTEXT);
    return *this;
}

CMeter& CMeter::ShowPercent(bool on)
{
    flags = on ? (flags | PERCENT) : (flags & ~PERCENT);
    SyncDisplay();
    return *this;
}

CMeter& CMeter::SetClickStep(bool on)
{
    flags = on ? (flags | CLICKSTEP) : (flags & ~CLICKSTEP);
    return *this;
}

CMeter& CMeter::SetIncDecToSteps(bool on)
{
    flags = on ? (flags | INCDECTOSTEPS) : (flags & ~INCDECTOSTEPS);
    return *this;
}

CMeter& CMeter::SetEqualSteps(bool on)
{
    flags = on ? (flags | EQUALSTEPS) : (flags & ~EQUALSTEPS);
    return SetValue(value);
}

CMeter& CMeter::SetStepMode(bool on)
{
    flags = on ? (flags | STEPS) : (flags & ~STEPS);
    return SetValue(value);
}

CMeter& CMeter::SetSteps(const std::vector<double>& thresholds, bool reverse)
{
    if (&thresholds != &steps)
        steps = thresholds;
    if (steps.empty())
        steps.push_back(max);
    if (reverse)
        std::reverse(steps.begin(), steps.end());
    Layout();
    return *this;
}

CMeter& CMeter::SetOrientation(bool vertical)
{
    flags = vertical ? (flags | VERTICAL) : (flags & ~VERTICAL);
    Layout();
    return *this;
}

CMeter& CMeter::SetKeyIncrement(double inc)
{
    keyincrement = inc;
    return *this;
}

CMeter& CMeter::SetFont(const QFont& f)
{
    font = f;
    SyncDisplay();
    return *this;
}

void CMeter::SyncDisplay()
{
    if (flags & PERCENT)
        text = FormatNumber("%0n", fraction * 100) + " %";
    else
        text = FormatNumber("%1!n", value);
    const QFontMetrics fm(font);
    textsize = QSize(fm.horizontalAdvance(text), fm.height());
    const int cx = width();
    const int cy = height();
    fill[0] = static_cast<int>(cx * fraction);
    fill[1] = cx - fill[0];
    fill[2] = static_cast<int>(cy * fraction);
    fill[3] = cy - fill[2];
}

int CMeter::ValueToPos(double v) const
{
    const int L = (flags & VERTICAL) ? height() : width();
    double p;
    if (IsEqualSteps())
        p = L * (v + 1) / double(steps.size());
    else
        p = Span() > 0 ? L * (v - min) / Span() : 0.0;
    if (IsInverted())
        p = L - p;
    const double r = std::floor(p + 0.5);
    if (!(r > INT_MIN)) // also NaN
        return INT_MIN;
    if (r > INT_MAX)
        return INT_MAX;
    return static_cast<int>(r);
}

double CMeter::PosToValue(QPoint p) const
{
    const bool vertical = flags & VERTICAL;
    const int L = vertical ? height() : width();
    const int along = vertical ? p.y() : p.x();
    const double d = IsInverted() ? L - along : along;
    if (L <= 0)
        return IsEqualSteps() ? -1.0 : min;
    if (IsEqualSteps())
        return d * double(steps.size()) / L - 1.0;
    return min + d * Span() / L;
}

void CMeter::Layout()
{
    if (!marks.empty()) {
        const int w = style->scalewidth;
        if (flags & VERTICAL) {
            scaleoffset = QPoint(w, 0);
            marksize = QSize(0, w);
        } else {
            scaleoffset = QPoint(0, w);
            marksize = QSize(w, 0);
        }
    } else {
        scaleoffset = QPoint(0, 0);
        marksize = QSize(0, 0);
    }
    SyncDisplay();
    // Built when painted, at the size it is painted at: before its owner
    // lays it out a control has a default size that is not the one it shows.
    image = QImage();
}

void CMeter::BuildImage()
{
    const QSize s = size();
    if (s.isEmpty()) {
        image = QImage();
        return;
    }
    image = QImage(s, QImage::Format_ARGB32_Premultiplied);
    const bool vertical = flags & VERTICAL;
    const bool reverse = flags & REVERSE;
    // `low` lies where the fill starts: the bottom of a vertical meter (top
    // when reversed), the left of a horizontal one (right when reversed).
    const bool lowFirst = vertical ? reverse : !reverse;
    const QColor a = lowFirst ? style->low : style->high;
    const QColor b = lowFirst ? style->high : style->low;
    const int n = vertical ? s.height() : s.width();
    for (int i = 0; i < n; ++i) {
        const QRgb c = (i & 1) ? style->background.rgba() : BlendMeter(a, b, i * 256 / n).rgba();
        if (vertical) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(i));
            std::fill(line, line + s.width(), c);
        } else {
            for (int y = 0; y < s.height(); ++y)
                reinterpret_cast<QRgb*>(image.scanLine(y))[i] = c;
        }
    }
}

void CMeter::resizeEvent(QResizeEvent*)
{
    Layout();
}

void CMeter::paintEvent(QPaintEvent*)
{
    const int cx = width();
    const int cy = height();
    if (fill[0] + fill[1] != cx || fill[2] + fill[3] != cy)
        SyncDisplay();
    if (image.size() != size())
        BuildImage();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool vertical = flags & VERTICAL;
    const bool reverse = flags & REVERSE;
    const int x0 = scaleoffset.x();
    const int y0 = scaleoffset.y();
    QRect filled, empty;
    if (vertical) {
        const int fh = fill[2], eh = fill[3];
        if (reverse) {
            filled = QRect(x0, y0, cx, fh);
            empty = QRect(x0, y0 + fh, cx, eh);
        } else {
            empty = QRect(x0, y0, cx, eh);
            filled = QRect(x0, y0 + eh, cx, fh);
        }
    } else {
        const int fw = fill[0], ew = fill[1];
        if (reverse) {
            empty = QRect(x0, y0, ew, cy);
            filled = QRect(x0 + ew, y0, fw, cy);
        } else {
            filled = QRect(x0, y0, fw, cy);
            empty = QRect(x0 + fw, y0, ew, cy);
        }
    }
    p.fillRect(empty, style->background);
    if (!filled.isEmpty()) {
        // The colours of the scale run from where the fill starts to the far
        // end of the bar (mode 2) or to the current end of the fill (others).
        QPointF start, farEnd;
        const QRectF bar(x0, y0, cx, cy);
        if (vertical) {
            start = reverse ? bar.topLeft() : bar.bottomLeft();
            farEnd = reverse ? bar.bottomLeft() : bar.topLeft();
        } else {
            start = reverse ? bar.topRight() : bar.topLeft();
            farEnd = reverse ? bar.topLeft() : bar.topRight();
        }
        switch (drawmode) {
        case 0:
            // A vertical meter keeps its striped fill dark until the value is
            // clearly above the floor.
            if (!(vertical && !reverse) || rawvalue > min + 1.0) {
                p.save();
                p.setClipRect(filled);
                p.drawImage(0, 0, image);
                p.restore();
            }
            break;
        case 1:
            p.fillRect(filled, style->low);
            break;
        case 2: {
            QLinearGradient g(start, farEnd);
            g.setColorAt(0, style->low);
            g.setColorAt(1, style->high);
            p.fillRect(filled, g);
            break;
        }
        default: {
            QPointF end;
            if (vertical)
                end = reverse ? QPointF(filled.left(), filled.top() + filled.height())
                              : QPointF(filled.left(), filled.top());
            else
                end = reverse ? QPointF(filled.left(), filled.top())
                              : QPointF(filled.left() + filled.width(), filled.top());
            QLinearGradient g(start, end);
            g.setColorAt(0, style->low);
            g.setColorAt(1, style->high);
            p.fillRect(filled, g);
            break;
        }
        }
    }

    if (!marks.empty()) {
        const int sw = style->scalewidth;
        p.fillRect(vertical ? QRect(0, 0, sw, cy) : QRect(0, 0, cx, sw), style->background);
        const QFontMetrics fm(font);
        const int th = fm.height();
        p.setFont(font);
        for (const Mark& m : marks) {
            if (!IsEqualSteps() && (m.value < min || m.value > max))
                continue;
            const int q = ValueToPos(m.value);
            QPolygonF tri;
            if (vertical)
                tri << QPointF(x0, q) << QPointF(0, q - marksize.height() / 2.0)
                    << QPointF(0, q + marksize.height() / 2.0);
            else
                tri << QPointF(q, y0) << QPointF(q - marksize.width() / 2.0, 0)
                    << QPointF(q + marksize.width() / 2.0, 0);
            p.setPen(Qt::NoPen);
            p.setBrush(m.color);
            p.drawPolygon(tri);
            const QString label = m.text.isEmpty() ? ShortNumber(m.value) : m.text;
            p.setPen(palette().color(QPalette::WindowText));
            if (vertical) {
                int t = th / 2;
                if (q < th / 2)
                    t = 0;
                else if (cy - q < th / 2)
                    t = th;
                p.drawText(QPoint(x0, q - t + fm.ascent()), label);
            } else if (y0 >= th) {
                // A horizontal meter's label reads across, inside the strip
                // above the bar, kept within the meter at its ends.
                const int lw = fm.horizontalAdvance(label);
                const int x = std::clamp(q - lw / 2, 0, std::max(0, cx - lw));
                p.drawText(QPoint(x, y0 - fm.descent()), label);
            }
            // A strip lower than the text keeps only the mark: a label
            // there would lie over the bar it marks.
        }
    }

    if (flags & SHOWTEXT) {
        p.setPen(style->text);
        p.setFont(font);
        if (cx >= textsize.width() && cy >= textsize.height())
            p.drawText(QRect(x0, y0, cx, cy), Qt::AlignCenter, text);
        else
            p.drawText(QRect(2, 0, std::max(0, cx - 2), cy), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// ---- input -------------------------------------------------------------------

void CMeter::Action()
{
    if (WhenAction)
        WhenAction();
}

void CMeter::SetValueFromPoint(QPoint pt)
{
    double v = PosToValue(pt);
    if (IsEqualSteps()) {
        const double t = std::trunc(v);
        const int i = t < 0 ? -1 : (t >= double(steps.size()) ? static_cast<int>(steps.size()) : static_cast<int>(t));
        v = StepValue(i);
    }
    SetValue(v);
}

bool CMeter::StepToward(double target, bool mouse)
{
    if (IsEqualSteps()) {
        const int count = static_cast<int>(steps.size());
        const double r = std::floor(target + 0.5);
        const int t = r < -1 ? -1 : (r > count ? count : static_cast<int>(r));
        if (t == stepindex)
            return false;
        int next = t > stepindex ? stepindex + indexstep : stepindex - indexstep;
        if ((t > stepindex && next >= t) || (t < stepindex && next <= t)) {
            next = t;
            if (mouse)
                mousestate = 1;
        }
        SetValue(StepValue(next));
        return true;
    }
    if (target == rawvalue)
        return false;
    double next;
    if (target > rawvalue) {
        next = rawvalue + increment;
        if (next >= target) {
            next = target;
            if (mouse)
                mousestate = 1;
        }
    } else {
        next = rawvalue - increment;
        if (next <= target) {
            next = target;
            if (mouse)
                mousestate = 1;
        }
    }
    const double before = rawvalue;
    SetValue(next);
    return rawvalue != before;
}

bool CMeter::KeyStep(int key, int count, bool shift)
{
    if (!isEnabled() || mousestate != 0 || count <= 0)
        return false;
    increment = keyincrement * count;
    indexstep = count;
    if (shift) {
        increment *= 10;
        indexstep *= 2;
    }
    bool towardMin;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Plus:
        towardMin = true;
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Minus:
        towardMin = false;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        towardMin = key == Qt::Key_PageUp;
        increment *= 10;
        indexstep *= 2;
        break;
    default:
        return false;
    }
    double target;
    if (IsEqualSteps())
        target = towardMin ? 0 : double(steps.size());
    else
        target = towardMin ? min : max;
    // Keys leave the mouse's "reached" state alone: reaching the end of the
    // range must not lock the keyboard until the next button release.
    return StepToward(target, false);
}

void CMeter::keyPressEvent(QKeyEvent* e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (KeyStep(e->key(), 1, shift)) {
        e->accept();
        Action();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CMeter::wheelEvent(QWheelEvent* e)
{
    if (!FieldTakesWheel(*this, *e))
        return;
    const int z = e->angleDelta().y();
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool moved = z > 0 ? KeyStep(Qt::Key_Down, z / 120, shift) : KeyStep(Qt::Key_Up, -z / 120, shift);
    e->accept();
    if (moved)
        Action();
}

void CMeter::LeftRepeat(QPoint pt)
{
    if (!isEnabled() || mousestate < 0)
        return;
    ++mousestate;
    const double span = Span();
    if (mousestate == 1) {
        increment = span / 1000;
        indexstep = 1;
    } else if (mousestate == 11) {
        increment = span * 11 / 1000;
        indexstep = 2;
    } else if (mousestate == 21) {
        increment = span * 42 / 1000;
        indexstep = 3;
    }
    if (StepToward(PosToValue(pt), true))
        Action();
}

void CMeter::RepeatTick()
{
    if (!pressed)
        return;
    if (!repeating) {
        repeating = true;
        SetTimeCallback(
            -RepeatPeriodMs, [this] { RepeatTick(); }, &repeating);
    }
    LeftRepeat(pointer);
}

void CMeter::StopRepeat()
{
    KillTimeCallback(&repeating);
    repeating = false;
}

void CMeter::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(e);
        return;
    }
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    pressed = true;
    pointer = e->position().toPoint();
    SetTimeCallback(
        RepeatDelayMs, [this] { RepeatTick(); }, &repeating);
}

void CMeter::mouseMoveEvent(QMouseEvent* e)
{
    pointer = e->position().toPoint();
    if (hasFocus() && isEnabled() && (e->buttons() & Qt::LeftButton) && !(flags & CLICKSTEP) && mousestate < 1) {
        mousestate = -1;
        SetValueFromPoint(pointer);
        Action();
    }
}

void CMeter::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !isEnabled())
        return;
    pressed = false;
    StopRepeat();
    const QPoint pt = e->position().toPoint();
    if (mousestate == 0) {
        if ((flags & CLICKSTEP) && !(e->modifiers() & Qt::ControlModifier)) {
            LeftRepeat(pt);
        } else {
            SetValueFromPoint(pt);
            Action();
        }
    }
    mousestate = 0;
}
