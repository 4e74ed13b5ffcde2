#include "beam/CBeamCtrl2.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr float kBeamPi = std::numbers::pi_v<float>;

// Arc sine that stays defined: rounding (or a degenerate array of length 0)
// can push the argument just past +-1 or make it 0 * inf; the element is then
// at the end of the arc, or at its centre.
double SafeAsin(double v)
{
    if (std::isnan(v))
        return 0.0;
    return std::asin(std::clamp(v, -1.0, 1.0));
}

// Truncation toward zero without undefined behaviour for values a device
// object can hold but an int cannot (inf, NaN, huge lengths).
int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// One run of the shading curve from `start` over `count` elements in
// direction dir (+1 or -1).
void ShadeRun(const BeamArray& a, float arcAngle, int start, int count, int dir, std::vector<float>& list)
{
    if (count < 1)
        return;
    const int n = a.elementCount;
    const int h = n / 2;
    const float w = 1.0f - static_cast<float>(std::abs(h - count)) / static_cast<float>(n);
    const float halfArc = arcAngle / 2.0f;
    for (int j = 0; j < count; ++j) {
        const int idx = start + dir * j;
        if (idx < 0 || idx >= static_cast<int>(list.size()))
            continue;
        const float arg = static_cast<float>(j) * a.spacing * w * a.invArcRadius;
        const float u = static_cast<float>(SafeAsin(arg)) / halfArc;
        float g = 0.0f;
        if (!(u < 0.0f || u > 1.0f))
            g = 0.743f * u * u * u - 1.8f * u * u + 0.066f * u + 1.0f;
        if (!(g >= 0.03f))
            g = 0.03f;
        list[idx] = g;
    }
}

// Both runs around the shading centre at fraction p of the array.
void Shade(const BeamArray& a, float arcAngle, float p, std::vector<float>& list)
{
    const int n = a.elementCount;
    if (arcAngle <= 0.0f || std::isnan(arcAngle)) {
        // A straight array has no curve to follow (its parameter would be
        // 0/0): every element plays at full level.
        std::fill(list.begin(), list.end(), 1.0f);
        return;
    }
    if (n % 2 == 1) {
        const int s = TruncToInt(static_cast<float>(n - 1) * p);
        ShadeRun(a, arcAngle, s, n - s, +1, list);
        ShadeRun(a, arcAngle, s, s + 1, -1, list);
    } else {
        const int s = TruncToInt(static_cast<float>(n) * p);
        ShadeRun(a, arcAngle, s, n - s, +1, list);
        ShadeRun(a, arcAngle, s - 1, s, -1, list);
    }
}

} // namespace

CBeamCtrl2::~CBeamCtrl2() = default;

CBeamCtrl2::Slot* CBeamCtrl2::Find(int i)
{
    if (i < 0 || i >= static_cast<int>(arrays.size()))
        return nullptr;
    return arrays[i].get();
}

const CBeamCtrl2::Slot* CBeamCtrl2::Find(int i) const
{
    if (i < 0 || i >= static_cast<int>(arrays.size()))
        return nullptr;
    return arrays[i].get();
}

int CBeamCtrl2::SetArrayCount(int n)
{
    if (!arrays.empty() || n < 0)
        return -1;
    for (int k = 0; k < n; ++k) {
        auto s = std::make_unique<Slot>();
        Resize(s->a);
        ComputeSlot(*s);
        arrays.push_back(std::move(s));
    }
    return 0;
}

int CBeamCtrl2::SetEnabled(int i, bool on)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    s->a.enabled = on;
    RefreshCursors();
    return 0;
}

int CBeamCtrl2::IsEnabled(int i) const
{
    const Slot* s = Find(i);
    if (!s)
        return -1;
    return s->a.enabled ? 1 : 0;
}

int CBeamCtrl2::SetLevel(int i, int tenthsDb)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    s->a.levelDb10 = tenthsDb;
    const float exponent = static_cast<float>(tenthsDb) * 0.05f * 0.1f;
    s->a.levelFactor = static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
    RefreshCursors();
    return 0;
}

int CBeamCtrl2::GetLevel(int i) const
{
    const Slot* s = Find(i);
    if (!s)
        return -1;
    return s->a.levelDb10;
}

int CBeamCtrl2::SetAngle(int i, float degrees)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    s->a.angle = degrees * kBeamPi / 180.0f;
    return 0;
}

int CBeamCtrl2::SetTilt(int i, float degrees)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    s->a.tilt = degrees / 180.0f * kBeamPi;
    s->stale = true;
    return 0;
}

int CBeamCtrl2::SetSpread(int i, float degrees)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    s->a.spread = degrees / 180.0f * kBeamPi;
    s->stale = true;
    RefreshCursors();
    return 0;
}

int CBeamCtrl2::SetLength(int i, float metres)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    s->a.length = metres;
    if (s->a.elementCount > 0)
        s->a.spacing = metres / static_cast<float>(s->a.elementCount);
    s->stale = true;
    return 0;
}

int CBeamCtrl2::SetMidpoint(int i, int v)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    if (v < -100 || v > 100)
        return -2;
    s->a.midpoint = 50.0f + static_cast<float>(v) / 2.0f;
    s->stale = true;
    return 0;
}

int CBeamCtrl2::SetFrequency(int i, float hz)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    s->a.frequency = std::trunc(hz);
    s->stale = true;
    RefreshCursors();
    return 0;
}

int CBeamCtrl2::SetRefPoint(int i, float x, float y)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    s->a.refX = x;
    s->a.refY = y;
    return 0;
}

float CBeamCtrl2::ToMetres(float length) const
{
    if (feetUnit && feetUnit())
        return static_cast<float>(FeetToMeters(length));
    return length;
}

int CBeamCtrl2::SetPositionX(int i, float length)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    s->a.posX = ToMetres(length);
    RefreshCursors();
    return 0;
}

int CBeamCtrl2::SetPositionY(int i, float length)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    s->a.posY = ToMetres(length);
    RefreshCursors();
    return 0;
}

void CBeamCtrl2::Resize(BeamArray& a)
{
    const int n = a.elementCount;
    if (n < MinElementCount) {
        // Too few elements to shade or steer: no per-element results at all,
        // so no caller reads delays that belong to an earlier count.
        a.gains.clear();
        a.gainsCentred.clear();
        a.steerDelays.clear();
        a.arcDelays.clear();
        a.phases.clear();
        return;
    }
    a.spacing = a.length / static_cast<float>(n);
    a.gains.resize(n, 1.0f);
    a.gainsCentred.resize(n, 1.0f);
    a.steerDelays.resize(n, 0.0f);
    a.arcDelays.resize(n, 0.0f);
    a.phases.resize(n, 0.0f);
}

int CBeamCtrl2::SetElementCount(int i, int n)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    if (n < 0)
        return -2;
    s->a.elementCount = n;
    Resize(s->a);
    s->stale = true;
    return 0;
}

int CBeamCtrl2::ComputeSlot(Slot& s)
{
    BeamArray& a = s.a;
    const int n = a.elementCount;
    if (n <= 0)
        return -1;
    s.stale = false;
    if (static_cast<int>(a.arcDelays.size()) != n)
        return 0; // below MinElementCount: the lists are empty by design

    const float d = a.spacing;
    const float c = a.speedOfSound;
    const float f = a.frequency;

    // Steering: a linear ramp starting at the end that the tilt's sign picks.
    const float sinTilt = static_cast<float>(std::sin(std::fabs(static_cast<double>(a.tilt))));
    for (int k = 0; k < n; ++k) {
        const float t = static_cast<float>(k) * d * sinTilt / c;
        a.steerDelays[a.tilt >= 0.0f ? k : n - 1 - k] = t;
    }

    // Spreading: the elements are delayed onto an arc whose angle grows with
    // the wanted spread.
    const float arcAngle = a.spread / 0.64f;
    if (!(arcAngle > 0.0f)) {
        a.arcRadius = 10000.0f;
        a.invArcRadius = 0.0001f;
        std::fill(a.arcDelays.begin(), a.arcDelays.end(), 0.0f);
        std::fill(a.phases.begin(), a.phases.end(), 0.0f);
    } else {
        const float r = (a.length - d) / (2.0f * static_cast<float>(std::sin(static_cast<double>(arcAngle) / 2.0)));
        a.arcRadius = r;
        a.invArcRadius = 1.0f / r;
        const int m = n / 2;
        auto place = [&](int k, float x, int lower) {
            const float theta = static_cast<float>(SafeAsin(static_cast<double>(x * a.invArcRadius)));
            const float t = (1.0f - static_cast<float>(std::cos(static_cast<double>(theta)))) * r / c;
            const float phase = 2.0f * kBeamPi * f * t;
            a.arcDelays[m + k] = t;
            a.phases[m + k] = phase;
            a.arcDelays[lower] = t;
            a.phases[lower] = phase;
        };
        if (n % 2 == 1) {
            a.arcDelays[m] = 0.0f;
            a.phases[m] = 0.0f;
            for (int k = 1; k <= (n - 1) / 2; ++k)
                place(k, static_cast<float>(k) * d, m - k);
        } else {
            a.arcDelays[m - 1] = a.arcDelays[m] = 0.0f;
            a.phases[m - 1] = a.phases[m] = 0.0f;
            for (int k = 1; k <= n / 2 - 1; ++k)
                place(k, static_cast<float>(k) * d + d / 2.0f, m - 1 - k);
        }
    }

    Shade(a, arcAngle, a.midpoint * 0.01f, a.gains);
    Shade(a, arcAngle, 0.5f, a.gainsCentred);
    return 0;
}

void CBeamCtrl2::EnsureComputed(Slot& s)
{
    if (s.stale)
        ComputeSlot(s);
}

int CBeamCtrl2::Compute(int i)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    return ComputeSlot(*s);
}

void CBeamCtrl2::Update()
{
    for (auto& s : arrays)
        ComputeSlot(*s);
    OnUpdated();
}

int CBeamCtrl2::GetDelay_Samples(int i, std::vector<int>& out, int fs)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    EnsureComputed(*s);
    const BeamArray& a = s->a;
    out.assign(a.arcDelays.size(), 0);
    if (!a.enabled)
        return 0;
    for (size_t k = 0; k < a.arcDelays.size(); ++k) {
        const float seconds = std::max(0.0f, a.arcDelays[k]) + a.steerDelays[k];
        const float samples = static_cast<float>(fs) * seconds;
        out[k] = TruncToInt(static_cast<double>(samples) + 0.5);
    }
    return 0;
}

int CBeamCtrl2::GetGains(int i, std::vector<int>& out)
{
    Slot* s = Find(i);
    if (!s)
        return -1;
    EnsureComputed(*s);
    const BeamArray& a = s->a;
    out.assign(a.gains.size(), -1200);
    if (!a.enabled)
        return 0;
    for (size_t k = 0; k < a.gains.size(); ++k) {
        const float v = a.gains[k] * a.levelFactor;
        if (v > 0.0f)
            out[k] = std::max(-1200, TruncToInt(200.0 * std::log10(static_cast<double>(v))));
    }
    return 0;
}

const BeamArray* CBeamCtrl2::GetArray(int i)
{
    Slot* s = Find(i);
    if (!s)
        return nullptr;
    EnsureComputed(*s);
    return &s->a;
}

double CBeamCtrl2::RoundViaInt(double x)
{
    return static_cast<double>(TruncToInt(x + 0.5));
}
