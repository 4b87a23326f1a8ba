// One double or two side by side (gcc vector extension: SSE2 on x86-64, NEON on aarch64): code
// written once for both computes in each lane exactly what the scalar code computes. The few
// primitives the vector extension does not express portably (square root of two lanes, the
// lanes' sign mask, the optimisation barrier) are the only processor-specific code of the
// engine, and each has a portable form that gives the same values.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

using Pair = double __attribute__((vector_size(16)));
using PairMask = decltype(Pair{} < Pair{});
using PairBits = int64_t __attribute__((vector_size(16)));

template <typename V> inline V splat(double x) { return V{} + x; }

inline Pair makePair(double lane0, double lane1) { return Pair{lane0, lane1}; }

template <typename V> inline V loadLanes(const double* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V> inline void storeLanes(double* p, V v) { std::memcpy(p, &v, sizeof v); }

// v in the lanes where the condition holds, +0 elsewhere.
inline Pair onlyWhere(PairMask condition, Pair v)
{
    return reinterpret_cast<Pair>(condition & reinterpret_cast<PairMask>(v));
}
inline double onlyWhere(bool condition, double v) { return condition ? v : 0.0; }

// True when the condition holds in any lane, in every lane.
inline bool anyLane(bool condition) { return condition; }
inline bool anyLane(PairMask condition) { return (condition[0] | condition[1]) != 0; }
inline bool allLanes(bool condition) { return condition; }
inline bool allLanes(PairMask condition) { return (condition[0] & condition[1]) != 0; }

// The bits of each lane as integers and back (for exponent arithmetic).
inline PairBits bitsOf(Pair v) { return reinterpret_cast<PairBits>(v); }
inline Pair fromBits(PairBits b) { return reinterpret_cast<Pair>(b); }
inline int64_t bitsOf(double v)
{
    int64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
inline double fromBits(int64_t b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

#if defined(__x86_64__) && defined(__SSE2__)
inline Pair sqrtLanes(Pair v) { return __builtin_ia32_sqrtpd(v); }
// Bit 0 for lane 0, bit 1 for lane 1.
inline int32_t laneMask(PairMask m) { return __builtin_ia32_movmskpd(reinterpret_cast<Pair>(m)); }
// Hides a value from the optimiser (it stays in its register).
inline double opaque(double value)
{
    asm("" : "+x"(value));
    return value;
}
#else
inline Pair sqrtLanes(Pair v) { return Pair{std::sqrt(v[0]), std::sqrt(v[1])}; }
inline int32_t laneMask(PairMask m) { return static_cast<int32_t>((m[0] & 1) | ((m[1] & 1) << 1)); }
inline double opaque(double value)
{
    asm("" : "+m"(value));
    return value;
}
#endif
inline double sqrtLanes(double v) { return std::sqrt(v); }
