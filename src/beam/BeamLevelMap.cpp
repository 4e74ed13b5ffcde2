#include "beam/BeamLevelMap.h"

#include "foundation/CoWork.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <numbers>

namespace BeamSoundField {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

float TransitionDistance(const BeamArray& a, float speedOfSound)
{
    return a.length * a.length * a.frequency / (2.0f * speedOfSound);
}

float ArrayPressure(const BeamArray& a, float r, float theta, float rc, float refDistance, float speedOfSound)
{
    if (!a.enabled)
        return 0.000001f;
    if (a.elementCount <= 0)
        return 0.0f;
    // Frequency 0 gives an infinite wavelength and k = 0: every element in phase.
    const float lambda = speedOfSound / a.frequency;
    const float k = 2.0f * kPi / lambda;
    const float s = std::sin(theta - a.tilt);
    const std::size_t n = std::min({static_cast<std::size_t>(a.elementCount), a.gainsCentred.size(), a.phases.size()});
    float re = 0.0f;
    float im = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float phi = static_cast<float>(i) * a.spacing * k * s + a.phases[i];
        re += a.gainsCentred[i] * std::cos(phi);
        im += a.gainsCentred[i] * std::sin(phi);
    }
    const float m = std::sqrt(re * re + im * im) / static_cast<float>(a.elementCount);
    if (r <= refDistance)
        return m;
    // r0 rc / r^2 is (r0 / rc) (rc / r)^2 without the division by rc, which
    // turned a silent array (rc = 0) into inf * 0.
    const float att = rc >= r ? refDistance / r : refDistance * rc / (r * r);
    return std::fabs(att) * m;
}

float LevelOf(float sum)
{
    if (!(sum > 0.0f) || !std::isfinite(sum))
        return 0.0f;
    return 10.0f * std::log10(sum) + 120.0f;
}

std::uint32_t HueColour(float h)
{
    if (!std::isfinite(h))
        h = 0.0f;
    h = std::clamp(h, 0.0f, 1.0f) * 6.0f;
    const int sector = std::min(static_cast<int>(h), 5);
    const float f = h - static_cast<float>(sector);
    auto c = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    float r = 0, g = 0, b = 0;
    switch (sector) {
    case 0:
        r = 1, g = f, b = 0;
        break;
    case 1:
        r = 1 - f, g = 1, b = 0;
        break;
    case 2:
        r = 0, g = 1, b = f;
        break;
    case 3:
        r = 0, g = 1 - f, b = 1;
        break;
    case 4:
        r = f, g = 0, b = 1;
        break;
    default:
        r = 1, g = 0, b = 1 - f;
        break;
    }
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

std::uint32_t LevelColour(float level)
{
    float l = std::isfinite(level) ? level : 0.0f;
    l = static_cast<float>(ToPixel(l / 3.0f) * 3);
    l = std::clamp(l, 70.0f, 100.0f);
    const float hue = std::clamp((240.0f - 8.0f * (l - 70.0f)) / 360.0f, 0.0f, 2.0f / 3.0f);
    return HueColour(hue);
}

int ToPixel(double v)
{
    if (std::isnan(v))
        return 0;
    // Far beyond any screen, and far from overflowing the sums done with it.
    constexpr double limit = 1 << 24;
    return static_cast<int>(std::clamp(v, -limit, limit));
}

void RotatePoint(int& x, int& y, int cx, int cy, float a)
{
    const float dx = static_cast<float>(x - cx);
    const float dy = static_cast<float>(y - cy);
    const float c = std::cos(a);
    const float s = std::sin(a);
    x = ToPixel(dx * c + static_cast<float>(cx) - dy * s);
    y = ToPixel(dx * s + static_cast<float>(cy) + dy * c);
}

double MetersToFeet(double metres)
{
    return metres / 0.3048;
}

int DistanceRange(bool areaSelected, double length)
{
    if (!areaSelected)
        return 30;
    return (ToPixel(length) + 9) / 10 * 10;
}

} // namespace BeamSoundField

using namespace BeamSoundField;

double BeamListeningArea::Length() const
{
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

void BeamLevelMap::Setup(std::vector<BeamArray> list, float vw, float vd, int w, int h)
{
    arrays = std::move(list);
    viewWidth = vw;
    viewDepth = vd;
    width = std::max(w, 0);
    height = std::max(h, 0);
    pixels.clear();
    mppX = width > 0 ? viewWidth / static_cast<float>(width) : 0.0f;
    mppY = height > 0 ? viewDepth / static_cast<float>(height) : 0.0f;
    const float px = mppX != 0.0f ? 1.0f / mppX : 0.0f;
    const float py = mppY != 0.0f ? 1.0f / mppY : 0.0f;
    placed.assign(arrays.size(), {});
    rcs.assign(arrays.size(), 0.0f);
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        const BeamArray& a = arrays[i];
        BeamArrayPixels& p = placed[i];
        p.symbolPix = ToPixel(0.15f * px);
        p.pixX = ToPixel(a.posX * px);
        p.pixY = height - ToPixel(a.posY * py);
        p.lengthPix = ToPixel(a.length * py);
        p.refPixX = ToPixel(a.refX * px);
        p.refPixY = height - ToPixel(a.refY * py);
        p.midPixX = p.pixX;
        p.midPixY = height - ToPixel((a.midpoint / 100.0f * a.length + a.posY) * py);
        RotatePoint(p.midPixX, p.midPixY, p.refPixX, p.refPixY, a.angle);
        rcs[i] = TransitionDistance(a);
    }
}

void BeamLevelMap::ComputeRow(int y, std::uint32_t* row) const
{
    if (arrays.size() > 10)
        return;
    constexpr float halfPi = kPi / 2.0f;
    for (int x = 0; x < width; ++x) {
        float sum = 0.0f;
        for (std::size_t i = 0; i < arrays.size(); ++i) {
            const BeamArray& ar = arrays[i];
            if (!ar.enabled)
                continue;
            const BeamArrayPixels& p = placed[i];
            const float dx = static_cast<float>(x) * mppX - static_cast<float>(p.midPixX) * mppX;
            const float dy = static_cast<float>(y) * mppY - static_cast<float>(p.midPixY) * mppY;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float theta = std::atan2(-dy, dx);
            const float a = theta + ar.angle;
            sum += ArrayPressure(ar, r, a, rcs[i]) * ar.levelFactor;
            // Behind and beside an array the cabinet shadows the sum so far.
            const float b = std::fabs(a);
            if (b > halfPi)
                sum = 2.0f * sum * (1.0f - b / kPi);
            if (b > halfPi / 2.0f)
                sum = std::cos((b - halfPi / 2.0f) * 0.66f) * sum;
        }
        row[x] = LevelColour(LevelOf(sum));
    }
}

void BeamLevelMap::ComputeRows(int threads)
{
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
    if (width == 0 || height == 0)
        return;
    auto rowJob = [this](int y) { ComputeRow(y, pixels.data() + static_cast<std::size_t>(y) * width); };
    if (threads <= 1) {
        for (int y = 0; y < height; ++y)
            rowJob(y);
        return;
    }
    // A CoWork runs its own jobs one after the other on one thread, so the rows
    // are dealt out over one CoWork per worker. Each job writes only its row.
    std::vector<std::unique_ptr<MyCoWork::CoWork>> workers;
    for (int t = 0; t < threads; ++t)
        workers.push_back(std::make_unique<MyCoWork::CoWork>());
    for (int y = 0; y < height; ++y)
        workers[static_cast<std::size_t>(y % threads)]->Do([&rowJob, y] { rowJob(y); });
    for (auto& w : workers)
        w->Finish();
}

void BeamLevelMap::MetresAt(int x, int y, float& mx, float& my) const
{
    mx = static_cast<float>(x) * mppX;
    my = viewDepth - static_cast<float>(y) * mppY;
}

float BeamLevelMap::Sum(int x, int y, bool cursorRule) const
{
    constexpr float twoPi = 2.0f * kPi;
    float sum = 0.0f;
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        const BeamArray& ar = arrays[i];
        if (!ar.enabled)
            continue;
        const BeamArrayPixels& p = placed[i];
        const float dx = static_cast<float>(x) * mppX - static_cast<float>(p.midPixX) * mppX;
        const float dy = static_cast<float>(y) * mppY - static_cast<float>(p.midPixY) * mppY;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float theta = std::atan2(-dy, dx);
        if (cursorRule) {
            const float t = std::fabs(ar.tilt) - twoPi * std::trunc(std::fabs(ar.tilt) / twoPi);
            const float u = std::fabs(theta) - twoPi * std::trunc(std::fabs(theta) / twoPi);
            if (!(std::fabs(t - u) < kPi / 2.0f))
                continue;
            sum += ArrayPressure(ar, r, theta, rcs[i]) * ar.levelFactor;
        } else {
            sum += ArrayPressure(ar, r, theta + ar.angle, rcs[i]) * ar.levelFactor;
        }
    }
    return sum;
}

float BeamLevelMap::LevelAt(int x, int y) const
{
    return LevelOf(Sum(x, y, false));
}

float BeamLevelMap::CursorLevel(int x, int y) const
{
    return LevelOf(Sum(x, y, true));
}

std::vector<BeamLevelMap::CurvePoint> BeamLevelMap::AreaCurve(const BeamListeningArea& area, int range, int pw) const
{
    std::vector<CurvePoint> out;
    if (arrays.size() < 2 || range <= 0 || pw <= 0)
        return out;
    const float d = static_cast<float>(area.Length());
    const int n = ToPixel(d / static_cast<float>(range) * static_cast<float>(pw) + 1.0f);
    if (n <= 0)
        return out;
    const float beta = static_cast<float>(std::atan2(area.y2 - area.y1, area.x2 - area.x1));
    const BeamArray& a0 = arrays[0];
    const BeamArray& a1 = arrays[1];
    const float rc = rcs[0];
    out.reserve(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const float along = static_cast<float>(j) / static_cast<float>(n) * d;
        const float px = static_cast<float>(area.x1) + along * std::cos(beta);
        const float py = static_cast<float>(area.y1) + along * std::sin(beta);
        const float dx = px - a0.posX;
        const float dy = py - a0.posY - a0.midpoint / 100.0f * a0.length;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float theta = std::atan2(dy, dx);
        const float mean =
            (ArrayPressure(a0, r, theta, rc) * a0.levelFactor + ArrayPressure(a1, r, theta, rc) * a1.levelFactor) /
            2.0f;
        out.push_back({along, LevelOf(mean)});
    }
    return out;
}
