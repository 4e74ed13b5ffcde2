#pragma once
// The geometry of a dynamics transfer curve (output level over input level,
// both in dB): the diagonal up to the threshold, then a straight line whose
// slope the ratio r gives as tan(atan(1/r) − π/4) = (1 − r)/(1 + r). r = 0 is
// slope 1 (no gain change), r = 1 a flat line (limiting), larger values bend
// the line down towards slope −1.
//
// Angle functions in double precision, results in single precision, π/4 as
// the single-precision constant the devices' displays use.

namespace dyncurve {

constexpr float QuarterPi = 0.7853982f;

// The slope of the line above the threshold for ratio r. A ratio of 0 is an
// infinite 1/r, slope 1: standing in a largest ratio for it would bend the
// line as soon as an owner narrows the ratio limits (with a largest ratio of
// 1 a ratio of 0 would draw a limiter).
float RatioSlope(float r);

// The ratio that puts the end handle dy above the threshold handle at the
// horizontal distance dx: minratio when dx is 0; maxratio when the angle
// gives tan 0; the result unclamped otherwise.
float RatioFromEnd(float dx, float dy, float minratio, float maxratio);

} // namespace dyncurve
