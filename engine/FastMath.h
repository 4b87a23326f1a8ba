// Arctangent and hyperbolic tangent for the output path (gain curves, valve shaper): the
// rational approximations of Cephes, within 4 ulp of the C library. Pure arithmetic, written
// once for one or two lanes (range reductions are selects for two lanes, branches for one,
// with the same values); it computes the same in every build. Each returns a fraction numerator / denominator, so a
// caller that divides anyway pays for one division.
#pragma once

#include "engine/Lanes.h"

#include <cmath>

namespace fastMath {

template <typename V> struct Fraction {
    V numerator, denominator;
};

// atan(r) = r + r z P(z) / Q(z) with z = r^2 for |r| <= 0.66, plus a base, as a fraction.
template <typename V> __attribute__((always_inline)) inline Fraction<V> atanReduced(V r, V base)
{
    const V z = r * r;
    const V p = (((-8.750608600031904122785e-1 * z - 1.615753718733365076637e1) * z - 7.500855792314704667340e1) * z -
                 1.228866684490136173410e2) *
                    z -
                6.485021904942025371773e1;
    const V q =
        ((((z + 2.485846490142306297962e1) * z + 1.650270098316988542046e2) * z + 4.328810604912902668951e2) * z +
         4.853903996359136964868e2) *
            z +
        1.945506571482613964425e2;
    return {base * q + r * (q + z * p), q};
}

// atan(t) for t >= 0 (NaN gives NaN).
template <typename V> __attribute__((always_inline)) inline Fraction<V> atanFraction(V t)
{
    constexpr double kTan3PiOver8 = 2.41421356237309504880;
    constexpr double kPiOver2 = 1.57079632679489661923;
    constexpr double kPiOver4 = 0.78539816339744830962;
    const auto big = t > kTan3PiOver8;  // atan(t) = pi/2 + atan(-1/t)
    const auto mid = t > 0.66;  // atan(t) = pi/4 + atan((t - 1) / (t + 1))
    const V one = splat<V>(1.0);
    // Where mid holds, t - 1 and t + 1; elsewhere t - 0 = t and 0 + 1 = 1 (exact). big implies
    // mid, so the base is pi/4 + pi/4 = pi/2 there (doubling is exact).
    const V midNumerator = t - onlyWhere(mid, one);
    const V midDenominator = onlyWhere(mid, t) + one;
    const V r = (big ? -one : midNumerator) / (big ? t : midDenominator);
    const V quarter = splat<V>(kPiOver4);
    static_assert(kPiOver4 + kPiOver4 == kPiOver2, "the base of big arguments");
    const V base = onlyWhere(mid, quarter) + onlyWhere(big, quarter);
    return atanReduced(r, base);
}

// One lane: the same values, with branches instead of selects (a division by 1 is skipped).
template <> __attribute__((always_inline)) inline Fraction<double> atanFraction(double t)
{
    constexpr double kTan3PiOver8 = 2.41421356237309504880;
    constexpr double kPiOver2 = 1.57079632679489661923;
    constexpr double kPiOver4 = 0.78539816339744830962;
    double r = t;
    double base = 0.0;
    if (t > kTan3PiOver8) {
        r = -1.0 / t;
        base = kPiOver2;
    } else if (t > 0.66) {
        r = (t - 1.0) / (t + 1.0);
        base = kPiOver4;
    }
    return atanReduced(r, base);
}

template <typename V> inline V expLanes(V x);
template <> inline double expLanes(double x) { return std::exp(x); }
template <> inline Pair expLanes(Pair x) { return Pair{std::exp(x[0]), std::exp(x[1])}; }

// tanh(u) for u >= 0 (NaN gives NaN).
template <typename V> __attribute__((always_inline)) inline Fraction<V> tanhFraction(V u)
{
    // tanh(u) = u + u z P(z) / Q(z) with z = u^2, for u <= 0.625
    const V z = u * u;
    const V p = (-9.64399179425052238628e-1 * z - 9.92877231001918586564e1) * z - 1.61468768441708447952e3;
    const V q = ((z + 1.12811678491632931402e2) * z + 2.23548839060100448583e3) * z + 4.84406305325125486048e3;
    Fraction<V> f{u * (q + z * p), q};
    const auto large = u > 0.625;
    if (anyLane(large)) {
        // tanh(u) = (e - 1) / (e + 1) with e = exp(2u); 1 beyond 22
        const auto saturated = u > 22.0;
        const V e = expLanes(saturated ? V{} : 2.0 * u);
        const V one = splat<V>(1.0);
        f.numerator = saturated ? one : (large ? e - 1.0 : f.numerator);
        f.denominator = saturated ? one : (large ? e + 1.0 : f.denominator);
    }
    return f;
}

inline double atanNonNegative(double t)
{
    const Fraction<double> f = atanFraction(t);
    return f.numerator / f.denominator;
}

inline double tanhNonNegative(double u)
{
    const Fraction<double> f = tanhFraction(u);
    return f.numerator / f.denominator;
}

}  // namespace fastMath
