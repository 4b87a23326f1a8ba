// The seven static gain curves and the valve shaper: pure functions without state.
#pragma once

#include "engine/Maths.h"

#include <cstdint>

inline namespace MK_LANES_BUILD {

constexpr int32_t kNumCurves = 7;

// Ceiling L of the valve shaper per curve: the positive half approaches L * pi/2, the
// negative half -L / 0.64.
constexpr double kValveCeiling[kNumCurves] = {32 * 0.7, 22.6272 * 0.7, 16 * 0.5, 11.3136 * 0.5,
                                              8 * 0.5,  5.64 * 0.5,    4 * 0.7};

// The limited curve index.
inline int32_t limitedCurveIndex(int32_t curveIndex)
{
    return curveIndex < 0 ? 0 : (curveIndex > kNumCurves - 1 ? kNumCurves - 1 : curveIndex);
}

// Gain factor (1 = no reduction) of curve curveIndex (limited to 0..6) at level x > 0, the
// square root of the opto level (x >= 0.0316).
// Curves 2 to 6 are output-amplitude curves divided by the level: mixes of a rational knee
// x / (1 + 0.35 x), an arctangent knee a = atan(1.2 x) and a tanh knee, each with slope 1 at
// zero, plus a small linear part that sets the gain at high level:
//   2: [0.7 (0.9 x / (1 + 0.35 x) + 0.1 x) + 0.3 (0.92 a / 1.2 + 0.08 x)] / x
//   3: [0.35 (0.95 x / (1 + 0.35 x) + 0.05 x) + 0.65 (0.95 a / 1.2 + 0.05 x)] / x
//   4: (0.97 a / 1.2 + 0.03 x) / x
//   5: [0.5 (0.982 a / 1.2 + 0.018 x) + 0.5 (0.982 tanh(x) + 0.018 x)] / x
//   6: (0.99 tanh(x) + 0.01 x) / x
// Each is evaluated as its linear part plus one fraction (the weights multiplied out).
template <typename V> __attribute__((always_inline)) inline V gainCurveLanes(int32_t curveIndex, V x)
{
    switch (limitedCurveIndex(curveIndex)) {
    case 0:
        return 0.6 / (1.0 + 0.4 * x) + 0.4;
    case 1:
        return 0.8 / (1.0 + 0.4 * x) + 0.2;
    case 2:
    case 3: {
        constexpr double kKnee[2] = {0.7 * 0.9, 0.35 * 0.95};
        constexpr double kArc[2] = {0.3 * 0.92 / 1.2, 0.65 * 0.95 / 1.2};
        constexpr double kLinear[2] = {0.7 * 0.1 + 0.3 * 0.08, 0.35 * 0.05 + 0.65 * 0.05};
        const int32_t k = curveIndex == 2 ? 0 : 1;
        const V knee = 1.0 + 0.35 * x;
        const V a = maths::atanNonNegative(V(1.2 * x));
        return kLinear[k] + (kKnee[k] * x + kArc[k] * a * knee) / (x * knee);
    }
    case 4:
        return 0.03 + (0.97 / 1.2) * maths::atanNonNegative(V(1.2 * x)) / x;
    case 5: {
        const V a = maths::atanNonNegative(V(1.2 * x));
        const V t = maths::tanhNonNegative(x);
        return 0.5 * 0.018 + 0.5 * 0.018 + ((0.5 * 0.982 / 1.2) * a + (0.5 * 0.982) * t) / x;
    }
    default:
        return 0.01 + 0.99 * maths::tanhNonNegative(x) / x;
    }
}

inline double gainCurve(int32_t curveIndex, double x) { return gainCurveLanes(curveIndex, x); }

// Asymmetric saturation of a gained sample y with ceiling L and its reciprocal: L atan(y/L)
// above zero, (L / 0.64) tanh(0.64 y / L) below.
inline double valveShape(double y, double ceiling, double inverseCeiling)
{
    if (y >= 0.0)
        return ceiling * maths::atanNonNegative(y * inverseCeiling);
    return (ceiling * (1.0 / -0.64)) * maths::tanhNonNegative(-0.64 * y * inverseCeiling);
}

// The valve shaper's factors for one ceiling in every lane (made once per block, outside the
// loops): the ceiling and its reciprocal, the negative half's scale and slope.
template <typename V> struct ValveLanes {
    ValveLanes(double ceiling, double inverseCeiling)
        : ceiling(splat<V>(ceiling)), inverseCeiling(splat<V>(inverseCeiling)),
          negativeScale(splat<V>(ceiling * (1.0 / -0.64))), negativeSlope(splat<V>(-0.64))
    {
    }
    V ceiling, inverseCeiling, negativeScale, negativeSlope;
};

// valveShape of several samples, lane by lane the same values: lanes of one sign take that half
// on every lane at once (samples keep their sign for many frames); lanes of mixed signs take both
// halves and keep each lane's own.
template <typename V> __attribute__((always_inline)) inline V valveShapeLanes(V y, const ValveLanes<V>& v)
{
    constexpr int32_t kEveryLane = (1 << (sizeof(V) / sizeof(double))) - 1;
    const auto positive = y >= 0.0;
    const int32_t positiveLanes = laneMask(positive);
    if (positiveLanes == kEveryLane)
        return v.ceiling * maths::atanNonNegative(V(y * v.inverseCeiling));
    const V negativeHalf = v.negativeScale * maths::tanhNonNegative(V(v.negativeSlope * y * v.inverseCeiling));
    if (positiveLanes == 0)
        return negativeHalf;
    return maths::select(positive, V(v.ceiling * maths::atanNonNegative(V(y * v.inverseCeiling))), negativeHalf);
}

inline Pair valveShapePair(Pair y, double ceiling, double inverseCeiling)
{
    return valveShapeLanes(y, ValveLanes<Pair>(ceiling, inverseCeiling));
}

}  // namespace MK_LANES_BUILD
