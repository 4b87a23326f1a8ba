#!/usr/bin/python3
"""Writes engine/MathsTables.h and engine/MathsTables.cpp: the tables and constants of the
engine's arctangent and hyperbolic tangent (engine/Maths.h), computed with mpmath at 300 bits
and rounded once to double (hex-float literals, so that the files read back bit for bit).

Arctangent, for t >= 0: the entry of the top 16 bits of t (the exponent and the top four
mantissa bits) over [2^-6, 2^6) holds the centre c of that sixteenth of a binade and atan(c)
as hi + lo. Entry 0 takes t < 2^-6 (c = 0, atan 0), the last entry t >= 2^6 (c = 2^512, where
the reduction (t - c) / (1 + t c) is -1/t, with atan(c) = pi/2 to far below the last bit).
With r = (t - c) / (1 + t c), |r| <= 2^-6 and atan(t) = atan(c) + atan(r).

Hyperbolic tangent, for 0.625 < u < 21 (larger arguments, whose tanh rounds to 1, take their
top 16 bits limited to those of [20, 21)): entry k = round(16 u), centre c = k / 16, holds
tanh(c) as hi + lo and 1 - tanh(c)^2 (one rounding); with d = u - c (|d| <= 1/32) and
T = tanh(d), tanh(u) = tanh(c) + T (1 - tanh(c)^2) / (1 + tanh(c) T). Up to 0.625 the
rational form of Cephes' tanh serves (its coefficients are listed here with the rest).

Both polynomials are near-minimax (Chebyshev) fits of (f(r) / r - 1) / r^2 as a function of
z = r^2 over the reduced range.

Every constant is stored twice, side by side, 16-byte aligned: the two-lane code reads it from
memory as it stands (gcc builds a vector of two equal constants by broadcasting a scalar, two
instructions per use where the registers run out).

Usage: python3 scripts/generate-maths-tables.py  (from anywhere; rewrites both files and formats
them with clang-format)
"""

import os
import struct
import subprocess

import mpmath

mpmath.mp.prec = 300

ATAN_FIRST_EXPONENT = -6  # the table's first binade [2^-6, 2^-5)
ATAN_LAST_EXPONENT = 5  # its last [2^5, 2^6)
ATAN_MANTISSA_BITS = 4
ATAN_LARGE_CENTRE = mpmath.mpf(2) ** 512
ATAN_REDUCED_MAX = mpmath.mpf(2) ** -6  # |r| for every entry

TANH_STEPS_PER_UNIT = 16
TANH_FIRST_ENTRY = 10  # centre 0.625: the rational form covers u <= 0.625
TANH_LAST_ENTRY = 336  # centre 21: from 19.1 on tanh rounds to 1
TANH_REDUCED_MAX = mpmath.mpf(1) / 32
TANH_RATIONAL_END = "0.625"
# tanh(u) = u + u z ((P0 z - P1) z - P2) / (((z + Q0) z + Q1) z + Q2), z = u^2 (Cephes)
TANH_RATIONAL_P = ["-9.64399179425052238628e-1", "9.92877231001918586564e1", "1.61468768441708447952e3"]
TANH_RATIONAL_Q = ["1.12811678491632931402e2", "2.23548839060100448583e3", "4.84406305325125486048e3"]
ROUND_SHIFT = 6755399441055744.0  # 1.5 * 2^52: adding it rounds to an integer


def topBits(x):
    return struct.unpack("<Q", struct.pack("<d", float(x)))[0] >> 48


def hexFloat(x):
    return float(x).hex()


def split(x):
    hi = float(x)
    lo = float(x - mpmath.mpf(hi))
    return hi, lo


def fitOdd(f, reducedMax, count):
    """The coefficients a1..a_count of f(r) ~ r + r z (a1 + a2 z + ...), z = r^2, |r| <= reducedMax."""

    def g(z):
        if z == 0:
            return mpmath.taylor(f, 0, 3)[3]
        r = mpmath.sqrt(z)
        return (f(r) / r - 1) / z

    coefficients = mpmath.chebyfit(g, [0, reducedMax**2], count)
    return [float(c) for c in reversed(coefficients)]  # (chebyfit gives the highest power first)


def worstRelativeError(f, coefficients, reducedMax, samples=4000):
    worst = mpmath.mpf(0)
    for i in range(1, samples + 1):
        r = reducedMax * i / samples
        z = r * r
        p = mpmath.mpf(0)
        for c in reversed(coefficients):
            p = p * z + mpmath.mpf(c)
        worst = max(worst, abs((r + r * z * p) / f(r) - 1))
    return worst


def atanTable():
    entries = [(0.0, 0.0, 0.0)]  # t < 2^-6: r = t
    steps = 2**ATAN_MANTISSA_BITS
    for e in range(ATAN_FIRST_EXPONENT, ATAN_LAST_EXPONENT + 1):
        for k in range(steps):
            centre = mpmath.ldexp(1 + mpmath.mpf(2 * k + 1) / (2 * steps), e)
            assert float(centre) == centre
            hi, lo = split(mpmath.atan(centre))
            entries.append((float(centre), hi, lo))
    hi, lo = split(mpmath.atan(ATAN_LARGE_CENTRE))
    entries.append((float(ATAN_LARGE_CENTRE), hi, lo))
    return entries


def tanhTable():
    entries = []
    for k in range(TANH_FIRST_ENTRY, TANH_LAST_ENTRY + 1):
        t = mpmath.tanh(mpmath.mpf(k) / TANH_STEPS_PER_UNIT)
        hi, lo = split(t)
        entries.append((hi, lo, float(1 - t * t)))
    return entries


def lanes(x):
    return "{{%s, %s}}" % (hexFloat(x), hexFloat(x))


def laneList(values):
    return "{" + ", ".join(lanes(v) for v in values) + "}"


def log2(x):
    return float(mpmath.log(x, 2))


def main():
    atanP = fitOdd(mpmath.atan, ATAN_REDUCED_MAX, 3)
    tanhQ = fitOdd(mpmath.tanh, TANH_REDUCED_MAX, 4)
    atanError = worstRelativeError(mpmath.atan, atanP, ATAN_REDUCED_MAX)
    tanhError = worstRelativeError(mpmath.tanh, tanhQ, TANH_REDUCED_MAX)
    atanFirst = topBits(mpmath.ldexp(1, ATAN_FIRST_EXPONENT)) - 1
    atanLast = topBits(mpmath.ldexp(1, ATAN_LAST_EXPONENT + 1))
    tanhFirst = topBits(mpmath.mpf(TANH_FIRST_ENTRY) / TANH_STEPS_PER_UNIT)
    tanhLast = topBits(mpmath.mpf(TANH_LAST_ENTRY - TANH_STEPS_PER_UNIT) / TANH_STEPS_PER_UNIT)
    atanEntries = atanTable()
    tanhEntries = tanhTable()
    here = os.path.dirname(os.path.abspath(__file__))
    generated = "// Generated by scripts/generate-maths-tables.py (mpmath, 300 bits, each value rounded once):"

    header = [
        generated,
        "// do not edit by hand. The tables and constants of the arctangent and the hyperbolic",
        "// tangent of engine/Maths.h; the script says how they are laid out.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace maths {",
        "",
        "struct AtanEntry {",
        "    double centre, hi, lo;  // c and atan(c) = hi + lo",
        "};",
        "",
        "struct TanhEntry {",
        "    double hi, lo, slope;  // tanh(c) = hi + lo, 1 - tanh(c)^2",
        "};",
        "",
        "// A constant in both lanes, 16-byte aligned: two-lane code reads it from memory as it stands",
        "// (gcc builds a vector of two equal constants by broadcasting a scalar, two instructions per",
        "// use where the registers run out).",
        "struct alignas(16) LaneConstant {",
        "    double lanes[2];",
        "};",
        "",
        "// The entry of t: its top 16 bits (as a signed integer) limited to [kAtanFirstTopBits,",
        "// kAtanLastTopBits], less kAtanFirstTopBits: entry 0 below 2^%d, the last from 2^%d on."
        % (ATAN_FIRST_EXPONENT, ATAN_LAST_EXPONENT + 1),
        "constexpr int16_t kAtanFirstTopBits = %d;" % atanFirst,
        "constexpr int16_t kAtanLastTopBits = %d;" % atanLast,
        "constexpr int32_t kAtanEntries = %d;" % len(atanEntries),
        "",
        "struct AtanConstants {",
        "    LaneConstant one;",
        "    // atan(r) = r + r z (p[0] + z (p[1] + z p[2])), z = r^2, |r| <= 2^-6: relative error",
        "    // %.1e (2^%.1f)" % (atanError, log2(atanError)),
        "    LaneConstant p[3];",
        "};",
        "",
        "// u's top 16 bits limited to [kTanhFirstTopBits, kTanhLastTopBits] (u within [0.625, 21),",
        "// larger arguments in [20, 21)); its entry is round(16 u) - kTanhFirstEntry.",
        "constexpr int16_t kTanhFirstTopBits = %d;" % tanhFirst,
        "constexpr int16_t kTanhLastTopBits = %d;" % tanhLast,
        "constexpr int64_t kTanhFirstEntry = %d;" % TANH_FIRST_ENTRY,
        "constexpr int32_t kTanhEntries = %d;" % len(tanhEntries),
        "",
        "struct TanhConstants {",
        "    LaneConstant one;",
        "    // u <= rationalEnd: u + u z ((p[0] z - p[1]) z - p[2]) / (((z + q[0]) z + q[1]) z + q[2])",
        "    LaneConstant rationalEnd, rationalP[3], rationalQ[3];",
        "    // above: round(stepsPerUnit u) from adding roundShift, whose difference times stepSize is c",
        "    LaneConstant stepsPerUnit, roundShift, stepSize;",
        "    // tanh(d) = d + d z (q[0] + z (q[1] + z (q[2] + z q[3]))), z = d^2, |d| <= 1/32:",
        "    // relative error %.1e (2^%.1f)" % (tanhError, log2(tanhError)),
        "    LaneConstant q[4];",
        "};",
        "",
        "extern const AtanConstants kAtan;",
        "extern const AtanEntry kAtanTable[kAtanEntries];",
        "extern const TanhConstants kTanh;",
        "extern const TanhEntry kTanhTable[kTanhEntries];",
        "",
        "}  // namespace maths",
        "",
    ]

    source = [
        generated,
        "// do not edit by hand.",
        '#include "engine/MathsTables.h"',
        "",
        "namespace maths {",
        "",
        "const AtanConstants kAtan = {%s, %s};" % (lanes(1.0), laneList(atanP)),
        "",
        "const TanhConstants kTanh = {",
        "    %s," % lanes(1.0),
        "    %s," % lanes(float(TANH_RATIONAL_END)),
        "    %s," % laneList(float(c) for c in TANH_RATIONAL_P),
        "    %s," % laneList(float(c) for c in TANH_RATIONAL_Q),
        "    %s," % lanes(float(TANH_STEPS_PER_UNIT)),
        "    %s," % lanes(ROUND_SHIFT),
        "    %s," % lanes(1.0 / TANH_STEPS_PER_UNIT),
        "    %s," % laneList(tanhQ),
        "};",
        "",
        "alignas(64) const AtanEntry kAtanTable[kAtanEntries] = {",
    ]
    source += ["    {%s, %s, %s}," % tuple(hexFloat(v) for v in e) for e in atanEntries]
    source += ["};", "", "alignas(64) const TanhEntry kTanhTable[kTanhEntries] = {"]
    source += ["    {%s, %s, %s}," % tuple(hexFloat(v) for v in e) for e in tanhEntries]
    source += ["};", "", "}  // namespace maths", ""]

    paths = [os.path.join(here, "..", "engine", name) for name in ("MathsTables.h", "MathsTables.cpp")]
    for path, lines in zip(paths, (header, source)):
        with open(path, "w") as f:
            f.write("\n".join(lines))
    subprocess.run(["clang-format", "-i"] + paths, check=True)  # (the layout the format check wants)
    print("engine/MathsTables.h, .cpp: %d arctangent and %d tanh entries; polynomial errors 2^%.1f and 2^%.1f"
          % (len(atanEntries), len(tanhEntries), log2(atanError), log2(tanhError)))


if __name__ == "__main__":
    main()
