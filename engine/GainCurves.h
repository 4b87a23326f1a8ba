// The seven static gain curves and the valve shaper: pure functions without state.
#pragma once

#include "engine/FastMath.h"

#include <cstdint>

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
// Each is evaluated as its linear part plus one fraction (the weights multiplied out), so a
// curve costs one division besides the arctangent's range reduction.
template <typename V> __attribute__((always_inline)) inline V gainCurveLanes(int32_t curveIndex, V x)
{
    using fastMath::Fraction;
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
        const Fraction<V> a = fastMath::atanFraction(V(1.2 * x));
        return kLinear[k] + (kKnee[k] * x * a.denominator + kArc[k] * a.numerator * knee) / (x * knee * a.denominator);
    }
    case 4: {
        const Fraction<V> a = fastMath::atanFraction(V(1.2 * x));
        return 0.03 + (0.97 / 1.2) * a.numerator / (x * a.denominator);
    }
    case 5: {
        const Fraction<V> a = fastMath::atanFraction(V(1.2 * x));
        const Fraction<V> t = fastMath::tanhFraction(x);
        return 0.5 * 0.018 + 0.5 * 0.018 +
               ((0.5 * 0.982 / 1.2) * a.numerator * t.denominator + (0.5 * 0.982) * t.numerator * a.denominator) /
                   (x * a.denominator * t.denominator);
    }
    default: {
        const Fraction<V> t = fastMath::tanhFraction(x);
        return 0.01 + 0.99 * t.numerator / (x * t.denominator);
    }
    }
}

inline double gainCurve(int32_t curveIndex, double x) { return gainCurveLanes(curveIndex, x); }

// Asymmetric saturation of gained samples y with ceiling L and its reciprocal: L atan(y/L)
// above zero, (L / 0.64) tanh(0.64 y / L) below. Both halves are computed and one is
// selected per lane; one lane takes the half it needs.
template <typename V> inline V valveShapeLanes(V y, double ceiling, double inverseCeiling)
{
    const auto positive = y >= 0.0;
    const fastMath::Fraction<V> a = fastMath::atanFraction(V(y * inverseCeiling));
    const fastMath::Fraction<V> t = fastMath::tanhFraction(V(-0.64 * y * inverseCeiling));
    return (positive ? ceiling * a.numerator : (ceiling * (1.0 / -0.64)) * t.numerator) /
           (positive ? a.denominator : t.denominator);
}

__attribute__((always_inline)) inline double valveShape(double y, double ceiling, double inverseCeiling)
{
    if (y >= 0.0) {
        const fastMath::Fraction<double> a = fastMath::atanFraction(y * inverseCeiling);
        return ceiling * a.numerator / a.denominator;
    }
    const fastMath::Fraction<double> t = fastMath::tanhFraction(-0.64 * y * inverseCeiling);
    return (ceiling * (1.0 / -0.64)) * t.numerator / t.denominator;
}

// valveShape of two samples, lane by lane the same values: lanes of one sign take that half
// on both lanes at once (positive lanes below the arctangent's range reduction without it);
// lanes of mixed signs take valveShape each.
__attribute__((always_inline)) inline Pair valveShapePair(Pair y, double ceiling, double inverseCeiling)
{
    const int32_t positive = __builtin_ia32_movmskpd(reinterpret_cast<Pair>(y >= 0.0));
    if (positive == 3) {
        const Pair t = y * inverseCeiling;
        const bool reduced = __builtin_ia32_movmskpd(reinterpret_cast<Pair>(t > 0.66)) != 0;
        const fastMath::Fraction<Pair> a = reduced ? fastMath::atanFraction(t) : fastMath::atanReduced(t, Pair{});
        return ceiling * a.numerator / a.denominator;
    }
    if (positive == 0) {
        const fastMath::Fraction<Pair> h = fastMath::tanhFraction(Pair(-0.64 * y * inverseCeiling));
        return (ceiling * (1.0 / -0.64)) * h.numerator / h.denominator;
    }
    return makePair(valveShape(y[0], ceiling, inverseCeiling), valveShape(y[1], ceiling, inverseCeiling));
}
