// One double or two side by side (gcc vector extension: SSE2 on x86-64, NEON on aarch64): code
// written once for both computes in each lane exactly what the scalar code computes. The few
// primitives the vector extension does not express portably (square root of two lanes, the
// lanes' sign mask, the optimisation barrier) are the only processor-specific code of the
// engine, and each has a portable form that gives the same values.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

// The code of the engine's headers is compiled into both builds of the block kernel (see
// BlockKernel.cpp); this inline namespace gives each build's copies their own names, so that the
// linker never puts one build's code where the other's was meant.
#if defined(__AVX2__)
#define MK_LANES_BUILD wideLanes
#else
#define MK_LANES_BUILD baselineLanes
#endif

inline namespace MK_LANES_BUILD {

using Pair = double __attribute__((vector_size(16)));
using PairMask = decltype(Pair{} < Pair{});
using PairBits = int64_t __attribute__((vector_size(16)));
#if defined(__AVX__)
// Four doubles in one register (only the wide kernel build has 256-bit registers).
#define MK_QUAD_LANES 1
using Quad = double __attribute__((vector_size(32)));
using QuadMask = decltype(Quad{} < Quad{});
using QuadBits = int64_t __attribute__((vector_size(32)));
#else
#define MK_QUAD_LANES 0
#endif

template <typename V> inline V splat(double x);
template <> inline double splat<double>(double x) { return x; }
template <> inline Pair splat<Pair>(double x) { return Pair{x, x}; }
#if MK_QUAD_LANES
template <> inline Quad splat<Quad>(double x) { return Quad{x, x, x, x}; }
#endif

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
inline bool allLanes(bool condition) { return condition; }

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

using PairWords = uint32_t __attribute__((vector_size(16)));

// Two 32-bit words as two doubles, exactly: each word in the low bits of 2^52.
inline Pair wordsAsPair(uint32_t word0, uint32_t word1)
{
    const uint64_t packed = word0 | static_cast<uint64_t>(word1) << 32;
    double both;  // both words in one lane, moved over in one piece
    std::memcpy(&both, &packed, sizeof both);
    const PairWords words = reinterpret_cast<PairWords>(Pair{both, 0.0});
    constexpr uint32_t kHigh = 0x43300000u;  // the upper half of 2^52
    const PairWords bits = __builtin_shuffle(words, PairWords{kHigh, kHigh, kHigh, kHigh}, PairWords{0, 4, 1, 5});
    return reinterpret_cast<Pair>(bits) - 4503599627370496.0;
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
// a > b ? a : b in each lane (b where either is NaN), as the maximum instruction takes it.
inline Pair greaterOf(Pair a, Pair b) { return __builtin_ia32_maxpd(a, b); }
#else
inline Pair sqrtLanes(Pair v) { return Pair{std::sqrt(v[0]), std::sqrt(v[1])}; }
inline int32_t laneMask(PairMask m) { return static_cast<int32_t>((m[0] & 1) | ((m[1] & 1) << 1)); }
inline double opaque(double value)
{
    asm("" : "+m"(value));
    return value;
}
inline Pair greaterOf(Pair a, Pair b) { return a > b ? a : b; }
#endif
// (from the lanes' sign mask: one instruction on x86-64 instead of a move of each lane)
inline bool anyLane(PairMask condition) { return laneMask(condition) != 0; }
inline bool allLanes(PairMask condition) { return laneMask(condition) == 3; }
#if MK_QUAD_LANES
inline Quad onlyWhere(QuadMask condition, Quad v)
{
    return reinterpret_cast<Quad>(condition & reinterpret_cast<QuadMask>(v));
}
inline QuadBits bitsOf(Quad v) { return reinterpret_cast<QuadBits>(v); }
inline Quad fromBits(QuadBits b) { return reinterpret_cast<Quad>(b); }
inline int32_t laneMask(QuadMask m) { return __builtin_ia32_movmskpd256(reinterpret_cast<Quad>(m)); }
inline bool anyLane(QuadMask condition) { return laneMask(condition) != 0; }
inline bool allLanes(QuadMask condition) { return laneMask(condition) == 15; }
inline Quad sqrtLanes(Quad v) { return __builtin_ia32_sqrtpd256(v); }
inline Quad greaterOf(Quad a, Quad b) { return __builtin_ia32_maxpd256(a, b); }
#endif
inline double sqrtLanes(double v) { return std::sqrt(v); }

}  // namespace MK_LANES_BUILD

// True when the processor has AVX2 and the system saves its registers (x86-64 only).
inline bool processorRunsAvx2()
{
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool osSavesState = (c >> 27) & 1, avx = (c >> 28) & 1;
    if (!osSavesState || !avx)
        return false;
    unsigned low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6u) != 6u)  // the system saves the XMM and YMM registers
        return false;
    if (__get_cpuid_max(0, nullptr) < 7)
        return false;
    __cpuid_count(7, 0, a, b, c, d);
    return (b >> 5) & 1;
#else
    return false;
#endif
}
