#include "controls/engine/BandMagnitude.h"

namespace bandmag {

namespace {

// Written with five decimals in single precision, as the displays have always
// used it (not sqrt(2)).
constexpr float Sqrt2Approx = 1.41421f;

float Sqrtf(float v)
{
    return static_cast<float>(std::sqrt(static_cast<double>(v)));
}

float Pow10(float v)
{
    return static_cast<float>(std::pow(10.0, static_cast<double>(v)));
}

} // namespace

bool IsBandType(int type)
{
    return (type >= 0 && type <= 7) || (type >= 10 && type <= 16) || type == IIR_GAIN;
}

bool HasQDrag(int type)
{
    switch (type) {
    case IIR_HP2O:
    case IIR_TP2O:
    case IIR_HP1O:
    case IIR_TP1O:
    case IIR_BANDPASS:
    case IIR_NOTCHOO:
        return false;
    default:
        return IsBandType(type);
    }
}

const char* BandTypeName(int type)
{
    switch (type) {
    case IIR_BYPASS:
        return "off/byp";
    case IIR_PEAKEQ:
        return "PEAKEQ";
    case IIR_HP2O:
        return "HP2O";
    case IIR_TP2O:
        return "TP2O";
    case IIR_HISHELV:
        return "HISHELV";
    case IIR_LOSHELV:
        return "LOSHELV";
    case IIR_HP1O:
        return "HP1O";
    case IIR_TP1O:
        return "TP1O";
    case IIR_HISHELV_Q:
        return "HISHELV_Q";
    case IIR_LOSHELV_Q:
        return "LOSHELV_Q";
    case IIR_NOTCH:
        return "NOTCH";
    case IIR_ALLPASS1:
        return "Allpass1.O";
    case IIR_ALLPASS2:
        return "Allpass2.O";
    case IIR_NOTCHOO:
        return "NOTCHoo";
    case IIR_GAIN:
        return "GAIN";
    default:
        return nullptr;
    }
}

bool BandShape::Prepare(int type, float f0, float gain, float q)
{
    if (!IsBandType(type))
        return false;
    type_ = type;
    f0_ = f0;
    g_ = gain;
    q_ = q;
    cut_ = gain < 0.0f;
    switch (type) {
    case IIR_NOTCH:
    case IIR_BANDPASS:
        // Signed: a negative gain gives a dip (NOTCH) or a smaller peak.
        a_ = Pow10(gain / 20.0f);
        break;
    default:
        a_ = Pow10((cut_ ? -gain : gain) / 20.0f);
        break;
    }
    a2_ = a_ * a_;
    c_ = 1.0f / (q * q) - 2.0f;
    return true;
}

float BandShape::Db(float x) const
{
    const float w = x / f0_;
    const float u = w / q_;
    const float r = 1.0f - w * w;
    const float u2 = u * u;
    const float r2 = r * r;
    const float w2 = w * w;
    const float w4 = w2 * w2;
    float h2; // |H|²
    switch (type_) {
    case IIR_PEAKEQ: {
        const float boost = (a2_ * u2 + r2) / (u2 + r2);
        h2 = cut_ ? 1.0f / boost : boost;
        break;
    }
    case IIR_HP2O: {
        const float d = Sqrt2Approx * w;
        return MagToDb(w2 / Sqrtf(d * d + r2));
    }
    case IIR_TP2O: {
        const float d = Sqrt2Approx * w;
        return MagToDb(1.0f / Sqrtf(d * d + r2));
    }
    case IIR_HISHELV: {
        const float boost = (a2_ * w4 + 1.0f) / (w4 + 1.0f);
        h2 = cut_ ? 1.0f / boost : boost;
        break;
    }
    case IIR_LOSHELV: {
        const float boost = (a2_ + w4) / (w4 + 1.0f);
        h2 = cut_ ? 1.0f / boost : boost;
        break;
    }
    case IIR_HP1O:
        return MagToDb(w / Sqrtf(w2 + 1.0f));
    case IIR_TP1O:
        return MagToDb(1.0f / Sqrtf(w2 + 1.0f));
    case IIR_HISHELV_Q: {
        const float boost = (a2_ * w4 + a_ * c_ * w2 + 1.0f) / (w4 + c_ * w2 + 1.0f);
        h2 = cut_ ? 1.0f / boost : boost;
        break;
    }
    case IIR_LOSHELV_Q: {
        const float boost = (w4 + a_ * c_ * w2 + a2_) / (w4 + c_ * w2 + 1.0f);
        h2 = cut_ ? 1.0f / boost : boost;
        break;
    }
    case IIR_NOTCH:
        h2 = (a2_ * u2 + r2) / (u2 + r2);
        break;
    case IIR_BANDPASS:
        return MagToDb(a_ * u / Sqrtf(u2 + r2));
    case IIR_NOTCHOO:
        h2 = r2 / (u2 + r2);
        break;
    case IIR_GAIN:
        return SafeDb(g_);
    default: // bypass and the all-passes
        return 0.0f;
    }
    return MagToDb(Sqrtf(h2));
}

bool AddBandResponse(int type, float f0, float gain, float q, DiagramPoint* points, std::size_t n)
{
    BandShape shape;
    if (!shape.Prepare(type, f0, gain, q))
        return false;
    if (type == IIR_BYPASS || type == IIR_ALLPASS1 || type == IIR_ALLPASS2)
        return true;
    for (std::size_t i = 0; i < n; ++i)
        points[i].y += shape.Db(points[i].x);
    return true;
}

float BandDb(int type, float f0, float gain, float q, float x)
{
    BandShape shape;
    if (!shape.Prepare(type, f0, gain, q))
        return 0.0f;
    return shape.Db(x);
}

} // namespace bandmag
