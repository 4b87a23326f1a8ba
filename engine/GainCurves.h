// The seven static gain curves and the valve shaper: pure functions without state.
#pragma once

#include <cstdint>

constexpr int32_t kNumCurves = 7;

// Ceiling L of the valve shaper per curve: the positive half approaches L * pi/2, the
// negative half -L / 0.64.
constexpr double kValveCeiling[kNumCurves] = {32 * 0.7, 22.6272 * 0.7, 16 * 0.5, 11.3136 * 0.5, 8 * 0.5, 5.64 * 0.5,
                                              4 * 0.7};

// Gain factor (1 = no reduction) of curve curveIndex (limited to 0..6) at level x, the square
// root of the opto level (x >= 0.0316).
double gainCurve(int32_t curveIndex, double x);

// Asymmetric saturation of one gained sample y with ceiling L and its reciprocal inverseL.
double valveShape(double y, double ceiling, double inverseCeiling);

// The limited curve index.
inline int32_t limitedCurveIndex(int32_t curveIndex)
{
    return curveIndex < 0 ? 0 : (curveIndex > kNumCurves - 1 ? kNumCurves - 1 : curveIndex);
}
