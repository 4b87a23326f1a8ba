// Arctangent and hyperbolic tangent for the output path (gain curves, valve shaper): the
// rational approximations of Cephes, within a few ulp of the C library. They are pure
// arithmetic that the compiler expands in place and that computes the same in every build.
// Each comes as a fraction numerator / denominator too, so that a caller that divides anyway
// pays for one division instead of two.
#pragma once

#include <cmath>

namespace fastmath {

struct Fraction {
    double numerator, denominator;
};

// atan(t) for t >= 0 as a fraction (NaN gives NaN).
inline Fraction atanFraction(double t)
{
    constexpr double kTan3PiOver8 = 2.41421356237309504880;
    constexpr double kPiOver2 = 1.57079632679489661923;
    constexpr double kPiOver4 = 0.78539816339744830962;
    double base = 0.0;
    double r = t;
    if (t > kTan3PiOver8) {
        base = kPiOver2;  // atan(t) = pi/2 + atan(-1/t)
        r = -1.0 / t;
    } else if (t > 0.66) {
        base = kPiOver4;  // atan(t) = pi/4 + atan((t - 1) / (t + 1))
        r = (t - 1.0) / (t + 1.0);
    }
    // atan(r) = r + r z P(z) / Q(z) with z = r^2, |r| <= 0.66
    const double z = r * r;
    const double p = (((-8.750608600031904122785e-1 * z - 1.615753718733365076637e1) * z - 7.500855792314704667340e1) * z -
                      1.228866684490136173410e2) * z - 6.485021904942025371773e1;
    const double q = ((((z + 2.485846490142306297962e1) * z + 1.650270098316988542046e2) * z + 4.328810604912902668951e2) * z +
                      4.853903996359136964868e2) * z + 1.945506571482613964425e2;
    return {base * q + r * (q + z * p), q};
}

inline double atanNonNegative(double t)
{
    const Fraction f = atanFraction(t);
    return f.numerator / f.denominator;
}

// tanh(u) for u >= 0 as a fraction (NaN gives NaN).
inline Fraction tanhFraction(double u)
{
    if (u > 0.625) {
        if (u > 22.0)
            return {1.0, 1.0};
        const double e = std::exp(2.0 * u);  // tanh(u) = (e - 1) / (e + 1)
        return {e - 1.0, e + 1.0};
    }
    // tanh(u) = u + u z P(z) / Q(z) with z = u^2
    const double z = u * u;
    const double p = (-9.64399179425052238628e-1 * z - 9.92877231001918586564e1) * z - 1.61468768441708447952e3;
    const double q = ((z + 1.12811678491632931402e2) * z + 2.23548839060100448583e3) * z + 4.84406305325125486048e3;
    return {u * (q + z * p), q};
}

inline double tanhNonNegative(double u)
{
    if (u > 0.625) {
        const Fraction f = tanhFraction(u);
        return f.numerator / f.denominator;
    }
    const double z = u * u;
    const double p = (-9.64399179425052238628e-1 * z - 9.92877231001918586564e1) * z - 1.61468768441708447952e3;
    const double q = ((z + 1.12811678491632931402e2) * z + 2.23548839060100448583e3) * z + 4.84406305325125486048e3;
    return u + u * (z * p / q);
}

}  // namespace fastmath
