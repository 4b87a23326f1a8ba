// The engine's own transcendental functions: the same code in every build and on every
// processor, so that every build computes the same samples. Each is within one ulp of the exact
// result, handles the whole domain (NaN, infinities, huge and tiny arguments), and uses only
// IEEE double arithmetic (no fused multiply-adds, no extended precision), so a result never
// depends on the compiler's constant folding either.
//
// The kernels are minimax polynomials on reduced ranges (sine and cosine on [-pi/4, pi/4], exp
// on [-ln2/2, ln2/2], arctangent and hyperbolic tangent within 1/64 and 1/32 of the centres of
// small generated tables, engine/MathsTables.h); reductions and corrections that the last bit
// needs run in double-double arithmetic. The functions the block kernel calls per sample are
// templates over one lane (double) or several (Pair, Quad), with selects and table lookups per
// lane instead of branches on values, and the same values in every lane count.
#pragma once

#include "engine/Lanes.h"
#include "engine/MathsTables.h"

#include <cstdint>
#include <limits>

namespace maths {
inline namespace MK_LANES_BUILD {

// --- double-double arithmetic (exact sums and products of doubles) -----------------------

struct Wide {
    double hi, lo;  // value hi + lo, |lo| <= ulp(hi) / 2
};

inline Wide twoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// For |a| >= |b| (or a == 0).
inline Wide fastTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's product (no fused multiply-add): a * b exactly, for |a|, |b| below 2^995.
inline Wide twoProduct(double a, double b)
{
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double ca = kSplitter * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    const double cb = kSplitter * b;
    const double bh = cb - (cb - b);
    const double bl = b - bh;
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline double infinity() { return std::numeric_limits<double>::infinity(); }
inline double absolute(double x) { return fromBits(bitsOf(x) & INT64_C(0x7fffffffffffffff)); }
// False for infinities and NaN.
inline bool isFinite(double x) { return absolute(x) <= 1.7976931348623157e308; }
inline bool signBit(double x) { return bitsOf(x) < 0; }
inline int32_t biasedExponent(double x) { return static_cast<int32_t>((bitsOf(x) >> 52) & 0x7ff); }
// 2^k for k in -1022..1023.
inline double powerOfTwo(int32_t k) { return fromBits(static_cast<int64_t>(k + 1023) << 52); }
// y * 2^k with one rounding, for any k (y near 1).
inline double scaled(double y, int32_t k)
{
    if (k > 1023)
        return y * 2.0 * powerOfTwo(k - 1);
    if (k < -1021)
        return y * powerOfTwo(k + 1000) * powerOfTwo(-1000);
    return y * powerOfTwo(k);
}

template <typename V> inline V select(bool c, V a, V b) { return c ? a : b; }
inline Pair select(PairMask c, Pair a, Pair b) { return c ? a : b; }
#if MK_QUAD_LANES
inline Quad select(QuadMask c, Quad a, Quad b) { return c ? a : b; }
#endif

// --- exp ------------------------------------------------------------------------------------

constexpr double kLn2Hi = 6.93147180369123816490e-01;  // 32 bits: k ln2Hi is exact
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kRoundShift = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer

// exp(x + tail) = 2^k * result, k = round(x / ln2) also returned as the bits of k + 1023 in the
// exponent field (scale). For |x| <= 709.8 and |tail| <= 2^-40 |x|.
template <typename V> inline V expReduced(V x, V tail, V& k)
{
    constexpr double P1 = 1.66666666666666019037e-01, P2 = -2.77777777770155933842e-03, P3 = 6.61375632143793436117e-05,
                     P4 = -1.65339022054652515390e-06, P5 = 4.13813679705723846039e-08;
    const V shifted = x * kInvLn2 + kRoundShift;
    k = shifted - kRoundShift;
    const V hi = x - k * kLn2Hi;
    const V lo = k * kLn2Lo - tail;
    const V r = hi - lo;
    const V t = r * r;
    const V c = r - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
    return 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
}

// 2^k for integer-valued k, |k| <= 1022.
inline double powerOfTwoLanes(double k) { return powerOfTwo(static_cast<int32_t>(k)); }
inline Pair powerOfTwoLanes(Pair k)
{
    const PairBits shifted = bitsOf(Pair(k + kRoundShift));
    return fromBits((shifted + 1023) << 52);
}
#if MK_QUAD_LANES
inline Quad powerOfTwoLanes(Quad k)
{
    const QuadBits shifted = bitsOf(Quad(k + kRoundShift));
    return fromBits((shifted + 1023) << 52);
}
#endif

inline double exp(double x)
{
    if (x != x)
        return x + x;
    if (x > 709.782712893383973096)
        return infinity();
    if (x < -745.13321910194110842)
        return 0.0;
    double k;
    const double y = expReduced(x, 0.0, k);
    return scaled(y, static_cast<int32_t>(k));
}

// --- sine and cosine ------------------------------------------------------------------------

// sin(x + y) and cos(x + y) for |x| <= pi/4, y the tail of a reduced argument.
template <typename V> inline V sinKernel(V x)
{
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const V z = x * x;
    const V w = z * z;
    const V r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    const V v = z * x;
    return x + v * (S1 + z * r);
}

inline double sinKernel(double x, double y)
{
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double w = z * z;
    const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    const double v = z * x;
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

template <typename V> inline V cosKernel(V x, V y)
{
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03, C3 = 2.48015872894767294178e-05,
                     C4 = -2.75573143513906633035e-07, C5 = 2.08757232129817482790e-09,
                     C6 = -1.13596475577881948265e-11;
    const V z = x * x;
    const V w = z * z;
    const V r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const V hz = 0.5 * z;
    const V u = 1.0 - hz;
    return u + (((1.0 - u) - hz) + (z * r - x * y));
}

// Sine and cosine of |w| <= pi/4 (the opto cell's corner angles), one or two lanes.
template <typename V> inline void sinCosQuarter(V w, V& s, V& c)
{
    s = sinKernel(w);
    c = cosKernel(w, V{});
}

constexpr double kQuarterPi = 7.85398163397448279e-01;  // below pi/4

// x = n pi/2 + (y0 + y1), |y0 + y1| <= pi/4 (about); n modulo 4 is what matters.
inline int32_t reduceMedium(double x, double& y0, double& y1)
{
    constexpr double kInvHalfPi = 6.36619772367581382433e-01;
    constexpr double kHalfPi1 = 1.57079632673412561417e+00, kHalfPi1Tail = 6.07710050650619224932e-11;
    constexpr double kHalfPi2 = 6.07710050630396597660e-11, kHalfPi2Tail = 2.02226624879595063154e-21;
    constexpr double kHalfPi3 = 2.02226624871116645580e-21, kHalfPi3Tail = 8.47842766036889956997e-32;
    const double t = absolute(x);
    const int32_t n = static_cast<int32_t>(t * kInvHalfPi + 0.5);
    const double fn = n;
    double r = t - fn * kHalfPi1;  // exact
    double w = fn * kHalfPi1Tail;
    const int32_t j = biasedExponent(t);
    y0 = r - w;
    if (j - biasedExponent(y0) > 16) {  // cancellation: the next 33 bits of pi/2
        double u = r;
        w = fn * kHalfPi2;
        r = u - w;
        w = fn * kHalfPi2Tail - ((u - r) - w);
        y0 = r - w;
        if (j - biasedExponent(y0) > 49) {
            u = r;
            w = fn * kHalfPi3;
            r = u - w;
            w = fn * kHalfPi3Tail - ((u - r) - w);
            y0 = r - w;
        }
    }
    y1 = (r - y0) - w;
    if (signBit(x)) {
        y0 = -y0;
        y1 = -y1;
        return -n;
    }
    return n;
}

// The same for any finite x, with the bits of 2/pi (Payne and Hanek).
inline int32_t reduceLarge(double x, double& y0, double& y1)
{
    // 2/pi = 0.a2f9836e4e441529... in hexadecimal; one word of zeros before the point.
    static constexpr uint64_t kTwoOverPi[] = {
        0x0000000000000000, 0xa2f9836e4e441529, 0xfc2757d1f534ddc0, 0xdb6295993c439041, 0xfe5163abdebbc561,
        0xb7246e3a424dd2e0, 0x06492eea09d1921c, 0xfe1deb1cb129a73e, 0xe88235f52ebb4484, 0xe99c7026b45f7e41,
        0x3991d639835339f4, 0x9c845f8bbdf9283b, 0x1ff897ffde05980f, 0xef2f118b5a0a6d1f, 0x6d367ecf27cb09b7,
        0x4f463f669e5fea2d, 0x7527bac7ebe5f17b, 0x3d0739f78a5292ea, 0x6bfb5fb11f8d5d08, 0x56033046fc7b6bab,
        0xf0cfbc209af4361d, 0xa9e391615ee61b08};
    using Wide128 = unsigned __int128;
    const int64_t bits = bitsOf(absolute(x));
    const uint64_t mantissa = static_cast<uint64_t>(bits & INT64_C(0xfffffffffffff)) | (UINT64_C(1) << 52);
    const int32_t p = static_cast<int32_t>(bits >> 52) - 1023 - 52;  // |x| = mantissa * 2^p, p >= -32
    // Bits of 2/pi from number p - 1 on (bits of weight 2^-i, those before it give multiples of
    // 4): 192 of them in three words.
    const int32_t position = p - 1 + 63;
    const int32_t word = position / 64;
    const int32_t shift = position % 64;
    uint64_t window[3];
    for (int32_t i = 0; i < 3; ++i)
        window[i] = shift == 0 ? kTwoOverPi[word + i]
                               : (kTwoOverPi[word + i] << shift) | (kTwoOverPi[word + i + 1] >> (64 - shift));
    // mantissa * window modulo 2^192, in units of 2^-190: two integer bits, 190 fraction bits.
    const Wide128 low = static_cast<Wide128>(mantissa) * window[2];
    const Wide128 mid = static_cast<Wide128>(mantissa) * window[1];
    const uint64_t top = mantissa * window[0];
    const uint64_t r0 = static_cast<uint64_t>(low);
    const Wide128 carry = (low >> 64) + static_cast<uint64_t>(mid);
    const uint64_t r1 = static_cast<uint64_t>(carry);
    const uint64_t r2 = static_cast<uint64_t>(carry >> 64) + static_cast<uint64_t>(mid >> 64) + top;
    int32_t n = static_cast<int32_t>(r2 >> 62);
    uint64_t f[3] = {(r2 << 2) | (r1 >> 62), (r1 << 2) | (r0 >> 62), r0 << 2};
    bool negative = false;
    if (f[0] >> 63) {  // fraction >= 1/2: the next multiple, and 1 - fraction below it
        n += 1;
        negative = true;
        f[2] = ~f[2] + 1;
        f[1] = ~f[1] + (f[2] == 0 ? 1 : 0);
        f[0] = ~f[0] + (f[2] == 0 && f[1] == 0 ? 1 : 0);
    }
    int32_t zeros = 0;
    while (zeros < 190 && !(f[0] >> 63)) {
        f[0] = (f[0] << 1) | (f[1] >> 63);
        f[1] = (f[1] << 1) | (f[2] >> 63);
        f[2] <<= 1;
        ++zeros;
    }
    // fraction = f * 2^(-192 - zeros), as hi + lo
    const double hi = static_cast<double>(f[0] >> 11) * powerOfTwo(-53 - zeros);
    const double lo = static_cast<double>(f[0] & 0x7ff) * powerOfTwo(-64 - zeros) +
                      static_cast<double>(f[1]) * powerOfTwo(-128 - zeros);
    constexpr double kHalfPiHi = 1.57079632679489655800e+00, kHalfPiLo = 6.12323399573676603587e-17;
    const Wide product = twoProduct(hi, kHalfPiHi);
    const Wide r = fastTwoSum(product.hi, product.lo + (hi * kHalfPiLo + lo * kHalfPiHi));
    y0 = r.hi;
    y1 = r.lo;
    if (negative) {
        y0 = -y0;
        y1 = -y1;
    }
    if (signBit(x)) {
        y0 = -y0;
        y1 = -y1;
        return -n;
    }
    return n;
}

struct SinCos {
    double sin, cos;
};

inline SinCos sinCos(double x)
{
    const double a = absolute(x);
    if (a < 7.450580596923828e-09)  // 2^-27: sin x rounds to x (keeping the sign of zero), cos x to 1
        return {x, 1.0};
    if (a <= kQuarterPi) {
        SinCos r;
        sinCosQuarter(x, r.sin, r.cos);
        return r;
    }
    if (!(a <= 1.7976931348623157e308))
        return {x - x, x - x};  // NaN for NaN and infinities
    double y0, y1;
    const int32_t n = a < 1647099.0 ? reduceMedium(x, y0, y1) : reduceLarge(x, y0, y1);
    const double s = sinKernel(y0, y1);
    const double c = cosKernel(y0, y1);
    switch (n & 3) {
    case 0:
        return {s, c};
    case 1:
        return {c, -s};
    case 2:
        return {-s, -c};
    default:
        return {-c, s};
    }
}

inline double sin(double x) { return sinCos(x).sin; }
inline double cos(double x) { return sinCos(x).cos; }

// --- constants and tables per lane ---------------------------------------------------------

// Lanes of double (Pair, Quad) and their 16-bit parts: four per lane, the last the top bits.
template <typename V> struct LaneParts;
template <> struct LaneParts<Pair> {
    static constexpr int32_t kLanes = 2;
    using Shorts = int16_t __attribute__((vector_size(16)));
    using UnsignedShorts = uint16_t __attribute__((vector_size(16)));
};
#if MK_QUAD_LANES
template <> struct LaneParts<Quad> {
    static constexpr int32_t kLanes = 4;
    using Shorts = int16_t __attribute__((vector_size(32)));
    using UnsignedShorts = uint16_t __attribute__((vector_size(32)));
};
#endif

// A table index per lane of V: one of the four 16-bit parts of each lane.
template <typename V> struct LaneIndices {
    typename LaneParts<V>::UnsignedShorts parts;
    int32_t part;
    int64_t lane(int32_t k) const { return parts[4 * k + part]; }
};

// top in each lane's top part, others elsewhere
template <typename V> inline typename LaneParts<V>::Shorts topPartsOnly(int16_t top, int16_t others)
{
    typename LaneParts<V>::Shorts s;
    for (int32_t i = 0; i < 4 * LaneParts<V>::kLanes; ++i)
        s[i] = i % 4 == 3 ? top : others;
    return s;
}

// A constant of engine/MathsTables.h in every lane (read from memory as it stands).
template <typename V> inline V lanesOf(const LaneConstant& c) { return splat<V>(c.lanes[0]); }
template <> inline Pair lanesOf<Pair>(const LaneConstant& c) { return loadLanes<Pair>(c.lanes); }

// The top sixteen bits of a lane (sign, exponent and the top four mantissa bits) read as a signed
// integer: non-negative values in order, -0 and negative values below them. For vectors the
// limits below are one minimum or maximum instruction over all the 16-bit parts.
constexpr int16_t kLowestShort = std::numeric_limits<int16_t>::min();
constexpr int16_t kHighestShort = std::numeric_limits<int16_t>::max();

inline int16_t topBits(double v) { return static_cast<int16_t>(bitsOf(v) >> 48); }
inline double withTopBits(double v, int16_t top)
{
    const uint64_t topPart = static_cast<uint64_t>(static_cast<uint16_t>(top)) << 48;
    return fromBits(static_cast<int64_t>((static_cast<uint64_t>(bitsOf(v)) & UINT64_C(0xffffffffffff)) | topPart));
}

// v with its top bits limited to at most high, or to [low, high]; the other bits kept.
inline double withTopBitsAtMost(double v, int16_t high)
{
    const int16_t top = topBits(v);
    return withTopBits(v, top > high ? high : top);
}
inline double withTopBitsWithin(double v, int16_t low, int16_t high)
{
    const int16_t top = topBits(v);
    return withTopBits(v, top < low ? low : (top > high ? high : top));
}
template <typename V> __attribute__((always_inline)) inline V withTopBitsAtMost(V v, int16_t high)
{
    using Shorts = typename LaneParts<V>::Shorts;
    const Shorts highs = topPartsOnly<V>(high, kHighestShort);
    const Shorts s = reinterpret_cast<Shorts>(v);
    return reinterpret_cast<V>(s < highs ? s : highs);
}
template <typename V> __attribute__((always_inline)) inline V withTopBitsWithin(V v, int16_t low, int16_t high)
{
    using Shorts = typename LaneParts<V>::Shorts;
    const Shorts lows = topPartsOnly<V>(low, kLowestShort);
    const Shorts s = reinterpret_cast<Shorts>(withTopBitsAtMost(v, high));
    return reinterpret_cast<V>(s > lows ? s : lows);
}

// The top bits of each lane raised to at least low, as indices.
inline int64_t topBitsAtLeast(double v, int16_t low)
{
    const int16_t top = topBits(v);
    return top < low ? low : top;
}
template <typename V> __attribute__((always_inline)) inline LaneIndices<V> topBitsAtLeast(V v, int16_t low)
{
    using Shorts = typename LaneParts<V>::Shorts;
    const Shorts lows = Shorts{} + low;
    const Shorts s = reinterpret_cast<Shorts>(v);
    // (non-negative now: as unsigned they need no sign extension)
    return {reinterpret_cast<typename LaneParts<V>::UnsignedShorts>(s > lows ? s : lows), 3};
}

// The low sixteen bits of each lane, as indices.
inline int64_t lowBits(double v) { return bitsOf(v) & 0xffff; }
template <typename V> __attribute__((always_inline)) inline LaneIndices<V> lowBits(V v)
{
    return {reinterpret_cast<typename LaneParts<V>::UnsignedShorts>(v), 0};
}

// The table entry of each lane (index less an offset): a field of one entry, or of one entry per
// lane side by side.
template <typename Entry> struct LaneEntry {
    const Entry& entry;
    double of(double Entry::*field) const { return entry.*field; }
};
template <typename Entry, typename V> struct LaneEntries {
    const Entry* table;
    LaneIndices<V> i;
    int64_t offset;
    __attribute__((always_inline)) double at(int32_t k, double Entry::*field) const
    {
        return table[i.lane(k) - offset].*field;
    }
    // (always inlined: as a call, its lanes go through memory and back)
    __attribute__((always_inline)) V of(double Entry::*field) const;
};
template <typename Entry, typename V>
__attribute__((always_inline)) inline V LaneEntries<Entry, V>::of(double Entry::*field) const
{
    // (written out: gcc keeps a loop over the lanes as a loop through memory)
    if constexpr (LaneParts<V>::kLanes == 2)
        return V{at(0, field), at(1, field)};
    else
        return V{at(0, field), at(1, field), at(2, field), at(3, field)};
}
template <typename Entry> inline LaneEntry<Entry> entriesAt(const Entry* table, int64_t i, int64_t offset)
{
    return {table[i - offset]};
}
template <typename Entry, typename V>
inline LaneEntries<Entry, V> entriesAt(const Entry* table, LaneIndices<V> i, int64_t offset)
{
    return {table, i, offset};
}

// --- arctangent -----------------------------------------------------------------------------

// atan(t) for t >= 0, infinities and NaN included: atan(c) + atan(r) with r = (t - c) / (1 + t c)
// around the centre c of t's sixteenth of a binade (engine/MathsTables.h), |r| <= 2^-6, so
// that a polynomial of three terms in r^2 does. Below 2^-6 the centre is 0 (r = t exactly);
// from 2^6 on it is 2^512, where r is -1/t and atan(c) rounds to pi/2.
template <typename V> __attribute__((always_inline)) inline V atanNonNegative(V t)
{
    // t up to 2^6, or in [2^6, 2^6 + 4) from there (and positive NaN); its entry is that of its
    // binade and sixteenth, below 2^-6 (and for -0) the first.
    const V limited = withTopBitsAtMost(t, kAtanLastTopBits);
    const auto entries = entriesAt(kAtanTable, topBitsAtLeast(limited, kAtanFirstTopBits), kAtanFirstTopBits);
    const V c = entries.of(&AtanEntry::centre);
    const V hi = entries.of(&AtanEntry::hi);
    const V lo = entries.of(&AtanEntry::lo);
    // limited - c is exact. From 2^6 on it is -c (c = 2^512), and 1 + t c is t c, so that r is
    // -1/t rounded once, or -0 where t c overflows (t from 2^511 on, infinity); NaN stays in t c.
    const V r = (limited - c) / (lanesOf<V>(kAtan.one) + t * c);
    const V z = r * r;
    const V p = z * (lanesOf<V>(kAtan.p[0]) + z * (lanesOf<V>(kAtan.p[1]) + z * lanesOf<V>(kAtan.p[2])));
    return hi + (r + (lo + r * p));
}

inline double atan(double x)
{
    const double a = atanNonNegative(absolute(x));
    return signBit(x) ? -a : a;
}

// --- hyperbolic tangent ---------------------------------------------------------------------

// tanh(u) for 0 <= u <= 0.625: u + u z P(z) / Q(z), z = u^2.
template <typename V> __attribute__((always_inline)) inline V tanhRational(V u)
{
    const TanhConstants& k = kTanh;
    const V z = u * u;
    const V p = (lanesOf<V>(k.rationalP[0]) * z - lanesOf<V>(k.rationalP[1])) * z - lanesOf<V>(k.rationalP[2]);
    const V q = ((z + lanesOf<V>(k.rationalQ[0])) * z + lanesOf<V>(k.rationalQ[1])) * z + lanesOf<V>(k.rationalQ[2]);
    return u + (u * z) * (p / q);
}

// tanh(u) for u > 0.625 (NaN in, any value out): tanh(c) + T (1 - tanh(c)^2) / (1 + tanh(c) T)
// with c = round(16 u) / 16 (engine/MathsTables.h) and T = tanh(u - c), |u - c| <= 1/32, from
// a polynomial. Above 21 (tanh rounds to 1 from 19.1 on) u takes a value in [20, 21).
template <typename V> __attribute__((always_inline)) inline V tanhFromTable(V u)
{
    const TanhConstants& k = kTanh;
    // u itself up to 20 (and u < 0.625 lanes in [0.625, 0.6875), NaN in [20, 21): neither used)
    const V x = withTopBitsWithin(u, kTanhFirstTopBits, kTanhLastTopBits);
    const V shifted = x * lanesOf<V>(k.stepsPerUnit) + lanesOf<V>(k.roundShift);  // round(16 x) in the low bits
    const auto entries = entriesAt(kTanhTable, lowBits(shifted), kTanhFirstEntry);
    const V d = x - (shifted - lanesOf<V>(k.roundShift)) * lanesOf<V>(k.stepSize);  // exact
    const V z = d * d;
    const V tanhD =
        d +
        d * (z * (lanesOf<V>(k.q[0]) + z * (lanesOf<V>(k.q[1]) + z * (lanesOf<V>(k.q[2]) + z * lanesOf<V>(k.q[3])))));
    const V hi = entries.of(&TanhEntry::hi);
    const V lo = entries.of(&TanhEntry::lo);
    const V slope = entries.of(&TanhEntry::slope);
    return hi + (lo + tanhD * slope / (lanesOf<V>(k.one) + hi * tanhD));
}

// tanh(u) for u >= 0 (NaN gives NaN); each lane takes the form of its range.
template <typename V> __attribute__((always_inline)) inline V tanhNonNegative(V u)
{
    const auto large = u > lanesOf<V>(kTanh.rationalEnd);
    if (!anyLane(large))
        return tanhRational(u);
    if (allLanes(large))
        return tanhFromTable(u);
    return select(large, tanhFromTable(u), tanhRational(u));
}

inline double tanh(double x)
{
    const double t = tanhNonNegative(absolute(x));
    return signBit(x) ? -t : t;
}

// --- power ----------------------------------------------------------------------------------

// log(x) for finite x > 0 as hi + lo, good to about 2^-100 relative.
inline Wide logWide(double x)
{
    int32_t e = 0;
    if (x < 2.2250738585072014e-308) {
        x *= 18014398509481984.0;  // 2^54
        e = -54;
    }
    const int64_t bits = bitsOf(x);
    e += static_cast<int32_t>(bits >> 52) - 1023;
    double m = fromBits((bits & INT64_C(0xfffffffffffff)) | (INT64_C(1023) << 52));  // [1, 2)
    if (m > 1.4142135623730951) {
        m *= 0.5;
        e += 1;
    }
    // log m = 2 atanh(s), s = f / (2 + f), f = m - 1 (exact), |s| <= 0.1716
    const double f = m - 1.0;
    const Wide d = twoSum(2.0, f);
    const double sh = f / d.hi;
    const Wide sd = twoProduct(sh, d.hi);
    const double sl = (((f - sd.hi) - sd.lo) - sh * d.lo) / d.hi;
    const double t = sh * sh;
    // 2 s^5 (1/5 + s^2/7 + ... + s^24/29)
    const double series =
        1.0 / 5 +
        t * (1.0 / 7 +
             t * (1.0 / 9 +
                  t * (1.0 / 11 +
                       t * (1.0 / 13 +
                            t * (1.0 / 15 +
                                 t * (1.0 / 17 +
                                      t * (1.0 / 19 +
                                           t * (1.0 / 21 +
                                                t * (1.0 / 23 +
                                                     t * (1.0 / 25 + t * (1.0 / 27 + t * (1.0 / 29))))))))))));
    const double tail5 = 2.0 * sh * t * t * series;
    // (2/3) s^3 in two parts
    const Wide s2 = twoProduct(sh, sh);
    const Wide s3 = twoProduct(s2.hi, sh);
    const double s3lo = s3.lo + s2.lo * sh + 3.0 * s2.hi * sl;
    constexpr double kTwoThirdsHi = 6.66666666666666629659e-01, kTwoThirdsLo = 3.70074341541718826e-17;
    const Wide c3 = twoProduct(s3.hi, kTwoThirdsHi);
    const double c3lo = c3.lo + s3.hi * kTwoThirdsLo + s3lo * kTwoThirdsHi;
    // e ln2 + 2s + (2/3) s^3 + tail
    constexpr double kLn2 = 6.93147180559945286227e-01, kLn2Tail = 2.31904681384629955842e-17;
    const Wide el = twoProduct(static_cast<double>(e), kLn2);
    const Wide sum1 = twoSum(el.hi, 2.0 * sh);
    const Wide sum2 = twoSum(sum1.hi, c3.hi);
    const double rest = sum1.lo + sum2.lo + el.lo + e * kLn2Tail + 2.0 * sl + c3lo + tail5;
    return fastTwoSum(sum2.hi, rest);
}

// exp(z.hi + z.lo) for |z.hi| <= 709.79 or so.
inline double expWide(Wide z)
{
    if (z.hi > 709.79)
        return infinity();
    if (z.hi < -745.2)
        return 0.0;
    double k;
    const double y = expReduced(z.hi, z.lo, k);
    return scaled(y, static_cast<int32_t>(k));
}

inline bool isInteger(double y)
{
    const double a = absolute(y);
    return a >= 4503599627370496.0 || static_cast<double>(static_cast<int64_t>(a)) == a;
}

inline bool isOddInteger(double y)
{
    const double a = absolute(y);
    return a < 9007199254740992.0 && isInteger(a) && (static_cast<int64_t>(a) & 1) != 0;
}

// x^y with the special cases of C99 (Annex F): pow(x, 0) = 1 and pow(1, y) = 1 even for NaN,
// negative bases only with integer exponents, signed zeros and infinities.
inline double pow(double x, double y)
{
    if (y == 0.0 || x == 1.0)
        return 1.0;
    if (x != x || y != y)
        return x + y;
    const double ay = absolute(y);
    const double ax = absolute(x);
    if (ay == infinity()) {
        if (ax == 1.0)
            return 1.0;
        return (ax > 1.0) == (y > 0.0) ? infinity() : 0.0;
    }
    const bool odd = isOddInteger(y);
    const bool negativeResult = signBit(x) && odd;
    if (ax == 0.0 || ax == infinity()) {
        const bool big = (ax == 0.0) == (y < 0.0);
        const double r = big ? infinity() : 0.0;
        return negativeResult ? -r : r;
    }
    if (signBit(x) && !isInteger(y))
        return (x - x) / (x - x);  // NaN
    const Wide l = logWide(ax);
    const double estimate = y * l.hi;
    double r;
    if (estimate > 709.8)
        r = infinity();
    else if (estimate < -745.2)
        r = 0.0;
    else {
        const Wide p = twoProduct(y, l.hi);
        r = expWide(fastTwoSum(p.hi, p.lo + y * l.lo));
    }
    return negativeResult ? -r : r;
}

}  // namespace MK_LANES_BUILD
}  // namespace maths
