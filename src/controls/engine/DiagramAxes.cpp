#include "controls/engine/DiagramAxes.h"

#include "foundation/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// A float pixel coordinate turned into an int without undefined behaviour: a
// value far outside any screen is held at a bound that QPainter still clips
// correctly, NaN becomes 0 (callers that care check the status first).
constexpr float PixelBound = 1048576.0f;

int TruncPixel(float v)
{
    if (std::isnan(v))
        return 0;
    v = std::clamp(v, -PixelBound, PixelBound);
    return static_cast<int>(v);
}

float Log10OrFloor(float v)
{
    return std::log10(v > 0 ? v : 1e-12f);
}

bool Finite(float v)
{
    return std::isfinite(v);
}

float Pow10(float e)
{
    return std::pow(10.0f, e);
}

} // namespace

DiagramAxes::DiagramAxes()
    : xcursors{{0, "X1"}, {0, "X2"}}, ycursors{{0, "Y1"}, {0, "Y2"}}, xsteps{1, 2, 5, 10}, ysteps{1, 2, 5, 10}
{
}

DiagramAxes::~DiagramAxes() = default;

std::string DiagramAxes::FormatG(float v)
{
    return NumberText::General(static_cast<double>(v));
}

void DiagramAxes::ComputeLogRange()
{
    for (int i = 0; i < 4; ++i)
        logrange[i] = Log10OrFloor(range[i]);
}

int DiagramAxes::SetRange(const float r[4], bool asdefault)
{
    // Non-finite bounds would turn every later pixel conversion into
    // undefined behaviour; they are refused like equal ones.
    for (int i = 0; i < 4; ++i)
        if (!Finite(r[i]))
            return -1;
    if (r[XMIN] == r[XMAX] || r[YMAX] == r[YMIN])
        return -1;
    std::copy(r, r + 4, range);
    if (range[XMIN] > range[XMAX])
        std::swap(range[XMIN], range[XMAX]);
    if (range[YMIN] > range[YMAX])
        std::swap(range[YMIN], range[YMAX]);
    if (asdefault) {
        std::copy(range, range + 4, defrange);
        xcursors[0].value = defrange[XMIN];
        xcursors[1].value = defrange[XMAX];
        ycursors[0].value = defrange[YMIN];
        ycursors[1].value = defrange[YMAX];
        if (WhenCursor)
            WhenCursor();
    }
    ComputeLogRange();
    RebuildTicks();
    AxesChanged();
    return 0;
}

bool DiagramAxes::GetRange(float& xmin, float& xmax, float& ymin, float& ymax) const
{
    xmin = range[XMIN];
    xmax = range[XMAX];
    ymin = range[YMIN];
    ymax = range[YMAX];
    return true;
}

void DiagramAxes::SetLimits(float xmin, float xmax, float ymin, float ymax)
{
    limits[XMIN] = std::min(xmin, xmax);
    limits[XMAX] = std::max(xmin, xmax);
    limits[YMAX] = std::max(ymin, ymax);
    limits[YMIN] = std::min(ymin, ymax);
    uselimits = true;
}

void DiagramAxes::SetLogX(bool on)
{
    logx = on;
    if (on)
        ComputeLogRange();
    {
        std::lock_guard<std::mutex> guard(lock);
        MakeTicks(range[XMIN], range[XMAX], xtickcount, xsteps, xticks, logx);
    }
    AxesChanged();
}

void DiagramAxes::SetLogY(bool on)
{
    logy = on;
    if (on)
        ComputeLogRange();
    {
        std::lock_guard<std::mutex> guard(lock);
        MakeTicks(range[YMIN], range[YMAX], ytickcount, ysteps, yticks, logy);
    }
    AxesChanged();
}

void DiagramAxes::RebuildTicks()
{
    std::lock_guard<std::mutex> guard(lock);
    MakeTicks(range[XMIN], range[XMAX], xtickcount, xsteps, xticks, logx);
    MakeTicks(range[YMIN], range[YMAX], ytickcount, ysteps, yticks, logy);
}

void DiagramAxes::MakeTicks(float min, float max, int count, const std::vector<float>& steps,
                            std::vector<DiagramTick>& out, bool log)
{
    // An axis whose bounds are equal, reversed or not finite has no ticks to
    // compute; the previous ones stay.
    if (min == max || !Finite(min) || !Finite(max) || min > max)
        return;
    if (count < 1)
        count = 10;

    if (!log) {
        const float s = (max - min) / static_cast<float>(count);
        const float e = std::floor(std::log10(s));
        const float m = s * Pow10(-e);
        float nice = 0;
        if (steps.size() == 1) {
            nice = steps[0];
        } else if (steps.size() > 1) {
            nice = steps.back();
            for (size_t i = 0; i + 1 < steps.size(); ++i) {
                if ((steps[i] + steps[i + 1]) / 2 > m) {
                    nice = steps[i];
                    break;
                }
            }
        }
        const float step = Pow10(e) * nice;
        out.clear();
        if (!(step > 0) || !Finite(step))
            return;
        const float start = min - std::fmod(min, step);
        for (int k = 0; static_cast<int>(out.size()) < MaxTicks; ++k) {
            // Each tick from the start, not accumulated: no drift over the axis.
            const float v = start + static_cast<float>(k) * step;
            if (!(v <= max))
                break;
            out.push_back({v, FormatG(v)});
        }
        return;
    }

    if (!(min > 0))
        return;
    const float d = std::log10(max / min);
    out.clear();
    float e = std::floor(std::log10(min));
    float p = Pow10(e);
    if (min > p) {
        e += 1;
        p = Pow10(e);
    }
    const bool coarse = d > 1;
    float step = coarse ? p / 10 : Pow10(static_cast<float>(static_cast<int>(std::log10((max - min) / 20) + 0.5f)));
    if (!(step > 0) || !Finite(step))
        return;
    // The first multiple of the step not below min. Accumulating the step from
    // 0 stops advancing in floats when min is large against the step.
    float v = std::floor(min / step) * step;
    for (int i = 0; v < min && i < 4; ++i)
        v += step;
    while (v < max && static_cast<int>(out.size()) < MaxTicks) {
        if (v < p) {
            std::string label;
            if (!coarse) {
                // The remainder of the integral parts; a zero divisor counts as 0.
                const double divisor = 2 * std::trunc(static_cast<double>(step));
                if (divisor == 0 || std::fmod(std::trunc(static_cast<double>(v)), divisor) == 0)
                    label = FormatG(v);
            }
            out.push_back({v, std::move(label)});
        } else {
            out.push_back({p, FormatG(p)});
            e += 1;
            const float q = p;
            p = Pow10(e);
            step = p / 10;
            if (p > max) {
                // In the last decade only the part up to max is shown: finer
                // steps so that it still gets more than four ticks.
                const float r = max - q;
                if (r / step <= 4) {
                    step = p / 20;
                    if (r / step <= 4)
                        step = p / 50;
                }
            }
            v = q;
        }
        const float next = v + step;
        if (!(next > v))
            break;
        v = next;
    }
}

int DiagramAxes::XToPixel(const PixelRect& plot, float x) const
{
    const float w = static_cast<float>(plot.Width());
    float f;
    if (logx)
        f = (std::log10(x) - logrange[XMIN]) / (logrange[XMAX] - logrange[XMIN]);
    else
        f = (x - range[XMIN]) / (range[XMAX] - range[XMIN]);
    return TruncPixel(static_cast<float>(plot.left) + f * w);
}

int DiagramAxes::YToPixel(const PixelRect& plot, float y) const
{
    const float h = static_cast<float>(plot.Height());
    float f;
    if (logy)
        f = (std::log10(y) - logrange[YMAX]) / (logrange[YMIN] - logrange[YMAX]);
    else
        f = (y - range[YMAX]) / (range[YMIN] - range[YMAX]);
    return TruncPixel(static_cast<float>(plot.top) + f * h);
}

float DiagramAxes::PixelToX(const PixelRect& plot, int px) const
{
    const float f = static_cast<float>(px - plot.left) / static_cast<float>(plot.Width());
    if (logx)
        return Pow10(logrange[XMIN] + (logrange[XMAX] - logrange[XMIN]) * f);
    return range[XMIN] + (range[XMAX] - range[XMIN]) * f;
}

float DiagramAxes::PixelToY(const PixelRect& plot, int py) const
{
    const float f = static_cast<float>(py - plot.top) / static_cast<float>(plot.Height());
    if (logy)
        return Pow10(logrange[YMAX] + (logrange[YMIN] - logrange[YMAX]) * f);
    return range[YMAX] + (range[YMIN] - range[YMAX]) * f;
}

bool DiagramAxes::InRange(const DiagramPoint& p) const
{
    return range[XMIN] <= p.x && p.x <= range[XMAX] && range[YMIN] <= p.y && p.y <= range[YMAX];
}

int DiagramAxes::ToPixel(const PixelRect& plot, const DiagramPoint& p, PixelPoint& out, bool clamp) const
{
    if (plot.Width() < 1 || plot.Height() < 1)
        return -1;
    if (!Finite(p.x) || !Finite(p.y))
        return -2;
    // The logarithmic x axis is held to the same rule as the y axis: a value
    // not above 0 has no pixel.
    if (logx ? (p.x <= 0 || logrange[XMAX] == logrange[XMIN]) : range[XMAX] == range[XMIN])
        return -2;
    if (logy ? (p.y <= 0 || logrange[YMAX] == logrange[YMIN]) : range[YMAX] == range[YMIN])
        return -2;
    float x = p.x;
    float y = p.y;
    int status = 0;
    if (clamp) {
        const float cx = std::clamp(x, range[XMIN], range[XMAX]);
        const float cy = std::clamp(y, range[YMIN], range[YMAX]);
        if (cx != x || cy != y)
            status = 1;
        x = cx;
        y = cy;
    } else if (!InRange(p)) {
        status = -1;
    }
    out.x = XToPixel(plot, x);
    out.y = YToPixel(plot, y);
    return status;
}

std::string DiagramAxes::PointLabel(const DiagramPoint& p, int index, const std::string& name)
{
    std::string text;
    bool first = true;
    auto add = [&text, &first](const std::string& part) {
        if (!first)
            text += ',';
        first = false;
        text += part;
    };
    auto number = [](float v) { return NumberText::General(static_cast<double>(v), 7); };
    if (p.flags & DiagramPoint::LabelName)
        add(name);
    if (p.flags & DiagramPoint::LabelIndex)
        add(std::to_string(index));
    if (p.flags & DiagramPoint::LabelX)
        add(number(p.x));
    if (p.flags & DiagramPoint::LabelY)
        add(number(p.y));
    return text;
}

bool DiagramAxes::ZoomedRange(const float r[4], float cx, float cy, float f, float out[4]) const
{
    if (!Finite(f) || !(f > 0) || !Finite(cx) || !Finite(cy))
        return false;
    float t[4];
    std::copy(r, r + 4, t);
    if (uselimits) {
        t[XMIN] = std::max(t[XMIN], limits[XMIN]);
        t[XMAX] = std::min(t[XMAX], limits[XMAX]);
        t[YMAX] = std::min(t[YMAX], limits[YMAX]);
        t[YMIN] = std::max(t[YMIN], limits[YMIN]);
        // The centre stays inside the limits. Without limits it is left where
        // the user pointed: limits that were never set are all 0 and would
        // move every zoom of a negative axis to 0.
        cx = std::max(cx, limits[XMIN]);
        cy = std::max(cy, limits[YMIN]);
    }
    auto scale = [f](float b, float c, bool log) {
        if (!log)
            return (b - c) / f + c;
        return Pow10((std::log10(b) - std::log10(c)) / f + std::log10(c));
    };
    if ((logx && !(cx > 0)) || (logy && !(cy > 0)))
        return false;
    const float x0 = scale(t[XMIN], cx, logx);
    const float x1 = scale(t[XMAX], cx, logx);
    if (uselimits && (x0 < limits[XMIN] || x1 > limits[XMAX]))
        return false;
    const float ymax = scale(t[YMAX], cy, logy);
    const float ymin = scale(t[YMIN], cy, logy);
    if (uselimits && (ymin < limits[YMIN] || ymax > limits[YMAX]))
        return false;
    out[XMIN] = x0;
    out[XMAX] = x1;
    out[YMAX] = ymax;
    out[YMIN] = ymin;
    return true;
}

void DiagramAxes::ScrolledRange(const float r[4], float fx, float fy, float out[4]) const
{
    std::copy(r, r + 4, out);
    const float sx = r[XMAX] - r[XMIN];
    if (logx) {
        const float k = Pow10(std::log10(sx) * fx);
        out[XMIN] = r[XMIN] / k;
        out[XMAX] = r[XMAX] / k;
    } else {
        out[XMIN] = r[XMIN] - sx * fx;
        out[XMAX] = r[XMAX] - sx * fx;
    }
    if (uselimits) {
        if (fx > 0 && out[XMIN] < limits[XMIN]) {
            out[XMIN] = limits[XMIN];
            out[XMAX] = std::min(limits[XMAX], limits[XMIN] + sx);
        } else if (fx <= 0 && out[XMAX] > limits[XMAX]) {
            out[XMAX] = limits[XMAX];
            out[XMIN] = std::max(limits[XMIN], limits[XMAX] - sx);
        }
    }
    const float sy = r[YMAX] - r[YMIN];
    if (logy) {
        const float k = Pow10(std::log10(sy) * fy);
        out[YMAX] = r[YMAX] * k;
        out[YMIN] = r[YMIN] * k;
    } else {
        out[YMAX] = r[YMAX] + sy * fy;
        out[YMIN] = r[YMIN] + sy * fy;
    }
    if (uselimits) {
        if (fy < 0 && out[YMIN] < limits[YMIN]) {
            out[YMIN] = limits[YMIN];
            out[YMAX] = std::min(limits[YMAX], limits[YMIN] + sy);
        } else if (fy >= 0 && out[YMAX] > limits[YMAX]) {
            out[YMAX] = limits[YMAX];
            out[YMIN] = std::max(limits[YMIN], limits[YMAX] - sy);
        }
    }
}

bool DiagramAxes::RectRange(float x0, float x1, float ytop, float ybottom, float out[4]) const
{
    if (x0 == x1 || ytop == ybottom)
        return false;
    if (useminxspan && x1 - x0 < minxspan) {
        x1 = x0 + minxspan;
        if (uselimits && x1 > limits[XMAX]) {
            x1 = limits[XMAX];
            x0 = std::max(limits[XMIN], limits[XMAX] - minxspan);
        }
    }
    if (useminyspan && ytop - ybottom < minyspan) {
        ybottom = ytop - minyspan;
        if (uselimits && ybottom < limits[YMIN]) {
            ybottom = limits[YMIN];
            ytop = std::min(limits[YMAX], limits[YMIN] + minyspan);
        }
    }
    out[XMIN] = x0;
    out[XMAX] = x1;
    out[YMAX] = ytop;
    out[YMIN] = ybottom;
    return true;
}

int DiagramAxes::ZoomAround(const float r[4], float cx, float cy, float factor)
{
    float out[4];
    if (!ZoomedRange(r, cx, cy, factor, out))
        return -1;
    return SetRange(out, false);
}

int DiagramAxes::ScrollRange(const float r[4], float fx, float fy)
{
    float out[4];
    ScrolledRange(r, fx, fy, out);
    return SetRange(out, false);
}
