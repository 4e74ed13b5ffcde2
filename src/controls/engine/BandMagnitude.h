#pragma once
// Magnitude responses of the equaliser's band types, in dB, from the band's
// handle values alone (frequency f0, gain g, Q): an analogue model with no
// sample rate and no phase. Shared by the equaliser diagram and anything else
// that wants to show what a band does.
//
// The arithmetic is single precision on purpose: the displays have always
// shown single-precision curves, and the devices' own displays compare with
// them. Square root, logarithm and power are evaluated in double precision and
// rounded to single precision.
//
// A magnitude of zero (the notch of unlimited depth at its centre) has no dB
// value; every result is floored at `FloorDb` and capped at `CeilDb`, so no
// infinity or NaN ever reaches a curve or a sum.

#include "controls/engine/DiagramAxes.h"

#include <cmath>
#include <cstddef>

namespace bandmag {

// Band type codes of the equaliser.
enum IirType {
    IIR_BYPASS = 0,
    IIR_PEAKEQ = 1,
    IIR_HP2O = 2,
    IIR_TP2O = 3,
    IIR_HISHELV = 4,
    IIR_LOSHELV = 5,
    IIR_HP1O = 6,
    IIR_TP1O = 7,
    IIR_HISHELV_Q = 10,
    IIR_LOSHELV_Q = 11,
    IIR_NOTCH = 12,
    IIR_ALLPASS1 = 13,
    IIR_ALLPASS2 = 14,
    IIR_BANDPASS = 15,
    IIR_NOTCHOO = 16,
    IIR_GAIN = 1001,
};

constexpr float FloorDb = -200.0f;
constexpr float CeilDb = 200.0f;

// One of 0-7, 10-16, 1001.
bool IsBandType(int type);
// The types whose Q an Alt drag (or SetQ) changes and clamps.
bool HasQDrag(int type);
// The band's display name; nullptr for types without one (15 and non-band types).
const char* BandTypeName(int type);

// A dB value that may be shown and summed: NaN and values below the floor
// become the floor, values above the cap the cap.
inline float SafeDb(float db)
{
    if (!(db >= FloorDb))
        return FloorDb;
    return db > CeilDb ? CeilDb : db;
}

// 20·log10 of a magnitude, through double precision.
inline float MagToDb(float mag)
{
    return SafeDb(static_cast<float>(20.0 * std::log10(static_cast<double>(mag))));
}

// The per-call constants of a band; `Db` evaluates one frequency.
class BandShape {
public:
    // False for a type that is not a band type (nothing is computed then).
    // f0 and q are used as given: the caller clamps them into its limits.
    bool Prepare(int type, float f0, float gain, float q);
    float Db(float x) const;
    int Type() const { return type_; }

private:
    int type_ = IIR_BYPASS;
    float f0_ = 1000.0f;
    float g_ = 0.0f;
    float q_ = 1.0f;
    float a_ = 1.0f;  // 10^(|g|/20), or 10^(g/20) where the sign is not tested
    float a2_ = 1.0f; // a_ squared
    float c_ = 0.0f;  // 1/Q² − 2 of the shelves with Q
    bool cut_ = false;
};

// Adds the band's response to the y of every point (by its x). False when the
// type is not a band type (nothing added). Bypass adds nothing.
bool AddBandResponse(int type, float f0, float gain, float q, DiagramPoint* points, std::size_t n);

// The same for one frequency.
float BandDb(int type, float f0, float gain, float q, float x);

} // namespace bandmag
