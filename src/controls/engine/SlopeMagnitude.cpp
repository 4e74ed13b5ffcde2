#include "controls/engine/SlopeMagnitude.h"

#include "controls/engine/BandMagnitude.h"

#include <cmath>

namespace slopemag {

namespace {

float Sqrtf(float v)
{
    return static_cast<float>(std::sqrt(static_cast<double>(v)));
}

// Denominator polynomial of a normalised low-pass, a[N] the coefficient of
// s^N (a[0] = 1).
struct Poly {
    int order;
    float a[9];
};

// The constants exactly as the displays have them.
constexpr Poly Bs12{2, {1, 1.3617f, 0.618f}};
constexpr Poly Bs18{3, {1, 1.7556f, 1.2329f, 0.3608f}};
constexpr Poly Bs24{4, {1, 2.114f, 1.9152f, 0.8997f, 0.1902f}};
constexpr Poly Bw12{2, {1, 1.41421f, 1}};
constexpr Poly Bw18{3, {1, 2, 2, 1}};
constexpr Poly Bw24{4, {1, 2.613f, 3.414f, 2.613f, 1}};
constexpr Poly Bs48{8, {1, 3.1796f, 4.718f, 4.286f, 2.6206f, 1.111f, 0.3211f, 0.0583f, 0.0052f}};
constexpr Poly Bw48{8, {1, 5.1258f, 13.137f, 21.846f, 25.6881f, 21.8469f, 13.137f, 5.1258f, 1}};

// |1/P(jw)|: Re = 1 − a2·w² + a4·w⁴ − a6·w⁶ + a8·w⁸, Im = a1·w − a3·w³ + a5·w⁵ − a7·w⁷,
// from the powers of w² computed once.
float PolyMag(const Poly& p, float w)
{
    const float w2 = w * w;
    const float w4 = w2 * w2;
    const float w6 = w4 * w2;
    const float w8 = w4 * w4;
    const float pw[5] = {1.0f, w2, w4, w6, w8}; // w^(2k)
    float re = 0.0f;
    float im = 0.0f;
    for (int k = 0; 2 * k <= p.order; ++k)
        re += ((k & 1) ? -p.a[2 * k] : p.a[2 * k]) * pw[k];
    for (int k = 0; 2 * k + 1 <= p.order; ++k)
        im += ((k & 1) ? -p.a[2 * k + 1] : p.a[2 * k + 1]) * pw[k];
    im *= w;
    return 1.0f / Sqrtf(re * re + im * im);
}

// |jw·c + 1 − w²| of a second-order section with damping term c.
float Section(float c, float w, float r2)
{
    const float d = c * w;
    return Sqrtf(d * d + r2);
}

float Magnitude(int type, float w)
{
    const float w2 = w * w;
    const float r = 1.0f - w2;
    const float r2 = r * r;
    switch (type) {
    case BSTP6:
    case BWTP6:
        return 1.0f / Sqrtf(w2 + 1.0f);
    case BSHP6:
    case BWHP6:
        return w / Sqrtf(w2 + 1.0f);
    case BSTP12:
        return PolyMag(Bs12, w);
    case BSHP12:
        return PolyMag(Bs12, 1.0f / w);
    case BSTP18:
        return PolyMag(Bs18, w);
    case BSHP18:
        return PolyMag(Bs18, 1.0f / w);
    case BSTP24:
        return PolyMag(Bs24, w);
    case BSHP24:
        return PolyMag(Bs24, 1.0f / w);
    case BWTP12:
        return PolyMag(Bw12, w);
    case BWHP12:
        return PolyMag(Bw12, 1.0f / w);
    case BWTP18:
        return PolyMag(Bw18, w);
    case BWHP18:
        return PolyMag(Bw18, 1.0f / w);
    case BWTP24:
        return PolyMag(Bw24, w);
    case BWHP24:
        return PolyMag(Bw24, 1.0f / w);
    case BSTP48:
        return PolyMag(Bs48, w);
    case BSHP48:
        return PolyMag(Bs48, 1.0f / w);
    case BWTP48:
        return PolyMag(Bw48, w);
    case BWHP48:
        return PolyMag(Bw48, 1.0f / w);
    case LRBSTP24:
    case LRBSHP24: {
        // Squared magnitudes already: no square root of the whole.
        const float d = w / 0.7071f;
        const float den = d * d + r2;
        return (type == LRBSTP24 ? 1.0f : w2 * w2) / den;
    }
    case LRBWTP24:
    case LRBWHP24: {
        const float den = Section(2.0f, w, r2) * (r2 + w2);
        return (type == LRBWTP24 ? 1.0f : w2 * w2 * w2) / den;
    }
    case LRTP48:
    case LRHP48: {
        const float a = w / 1.34f;
        const float b = w / 0.54f;
        const float den = (a * a + r2) * (b * b + r2);
        const float w4 = w2 * w2;
        return (type == LRTP48 ? 1.0f : w4 * w4) / den;
    }
    case HMHP24: {
        const float num = std::fabs(w2 * (w2 - HmZero));
        return num / (Section(1.8478f, w, r2) * Section(0.7654f, w, r2));
    }
    case HMHP48: {
        const float z = HmZero - w2;
        const float num = w2 * w2 * z * z;
        return num /
               (Section(1.9616f, w, r2) * Section(1.6629f, w, r2) * Section(1.1111f, w, r2) * Section(0.3902f, w, r2));
    }
    default:
        return 1.0f;
    }
}

} // namespace

bool IsSlopeType(int type)
{
    return (type >= BSTP6 && type <= LRHP48) || type == HMHP24 || type == HMHP48;
}

const char* SlopeTypeName(int type)
{
    static const char* const names[] = {
        "BSTP6",    "BSHP6",    "BSTP12", "BSHP12", "BSTP18", "BSHP18", "BSTP24", "BSHP24",   "BWTP6",
        "BWHP6",    "BWTP12",   "BWHP12", "BWTP18", "BWHP18", "BWTP24", "BWHP24", "LRBSTP24", "LRBSHP24",
        "LRBWTP24", "LRBWHP24", "BSTP48", "BSHP48", "BWTP48", "BWHP48", "LRTP48", "LRHP48",
    };
    if (type >= BSTP6 && type <= LRHP48)
        return names[type - 1];
    if (type == HMHP24)
        return "HMHP24";
    if (type == HMHP48)
        return "HMHP48";
    return nullptr;
}

float SlopeDb(int type, float f0, float x)
{
    if (!IsSlopeType(type))
        return 0.0f;
    return bandmag::MagToDb(Magnitude(type, x / f0));
}

bool AddSlopeResponse(int type, float f0, DiagramPoint* points, std::size_t n)
{
    if (!IsSlopeType(type))
        return false;
    for (std::size_t i = 0; i < n; ++i)
        points[i].y += bandmag::MagToDb(Magnitude(type, points[i].x / f0));
    return true;
}

} // namespace slopemag
