#pragma once
// Magnitude responses of the crossover's slope types in dB from the corner
// frequency alone: Bessel ("BS"), Butterworth ("BW") and Linkwitz-Riley
// ("LR") low-passes ("TP") and high-passes ("HP"), and the high-passes with
// a transmission zero ("HM"). The number in a name is the nominal slope in dB
// per octave.
//
// The polynomial coefficients are the single-precision constants the devices'
// displays have always used, with their decimals exactly (21.846 for s³ and
// 21.8469 for s⁵ of the eighth-order Butterworth included); "LRBWTP24" falls
// at 36 dB per octave in that formula although it is named 24, and stays so.
// Arithmetic as in the band engine: single precision, square root and
// logarithm through double precision; results floored at -200 dB, so the
// zero of an HM slope never gives an infinite curve or sum.

#include "controls/engine/DiagramAxes.h"

#include <cstddef>

namespace slopemag {

enum XOverType {
    BSTP6 = 1,
    BSHP6 = 2,
    BSTP12 = 3,
    BSHP12 = 4,
    BSTP18 = 5,
    BSHP18 = 6,
    BSTP24 = 7,
    BSHP24 = 8,
    BWTP6 = 9,
    BWHP6 = 10,
    BWTP12 = 11,
    BWHP12 = 12,
    BWTP18 = 13,
    BWHP18 = 14,
    BWTP24 = 15,
    BWHP24 = 16,
    LRBSTP24 = 17,
    LRBSHP24 = 18,
    LRBWTP24 = 19,
    LRBWHP24 = 20,
    BSTP48 = 21,
    BSHP48 = 22,
    BWTP48 = 23,
    BWHP48 = 24,
    LRTP48 = 25,
    LRHP48 = 26,
    HMHP24 = 30,
    HMHP48 = 31,
};

// The zero of the HM types lies at w² = HmZero, 0.565 times the corner.
constexpr float HmZero = 0.319225f;

// One of 1-26, 30, 31 (27-29 are not used).
bool IsSlopeType(int type);
// The slope's name, nullptr for other codes.
const char* SlopeTypeName(int type);

// Magnitude in dB at frequency x of a slope with corner f0; 0 for codes that
// are not slope types.
float SlopeDb(int type, float f0, float x);

// Adds the slope's response to the y of every point (by its x). False when
// the type is not a slope type (nothing added).
bool AddSlopeResponse(int type, float f0, DiagramPoint* points, std::size_t n);

} // namespace slopemag
