// The valve shaper at four times the sample rate (High quality): two polyphase half-band
// stages up, the shaper, the same two stages down (engine/HalfBandTables.h). Every allpass
// section steps both channels and both branches of its stage in one register of four lanes
// (channel 1 and 2 of the first branch, then of the second), so the same operations run in every
// build; a register of 32 bytes is two SSE2 registers in the baseline build. Only the block
// kernel includes this (everything here is inlined into it, so no 32-byte value crosses a call).
#pragma once

#include "engine/Lanes.h"
#include "engine/ValveOversampler.h"

#include <cstdint>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

inline namespace MK_LANES_BUILD {

using FourLanes = double __attribute__((vector_size(32)));

// One cascade of allpass sections with the coefficients of one branch in lanes 0 and 1 and of the
// other in lanes 2 and 3. A section's step is y = c (x - y') + x' (three operations; the sections'
// chains from one output to the next run side by side).
template <int32_t Sections> struct CAllpassCascade {
    CAllpassCascade(const double (&memory)[Sections + 1][4], const double* coefficients)
    {
        for (int32_t k = 0; k <= Sections; ++k)
            std::memcpy(&last[k], memory[k], sizeof(FourLanes));
        for (int32_t k = 0; k < Sections; ++k) {
            c[k] =
                FourLanes{coefficients[2 * k], coefficients[2 * k], coefficients[2 * k + 1], coefficients[2 * k + 1]};
            cc[k] = c[k] * c[k];
        }
    }
    void storeInto(double (&memory)[Sections + 1][4]) const
    {
        for (int32_t k = 0; k <= Sections; ++k)
            std::memcpy(memory[k], &last[k], sizeof(FourLanes));
    }
    __attribute__((always_inline)) FourLanes step(FourLanes x)
    {
        // (unrolled, so that the sections' memory stays in registers)
#pragma GCC unroll 16
        for (int32_t k = 0; k < Sections; ++k) {
            const FourLanes y = c[k] * (x - last[k + 1]) + last[k];
            last[k] = x;
            x = y;
        }
        last[Sections] = x;
        return x;
    }
    // Two samples in turn, x0 then x1. The second output is taken from the output before the
    // first, y1 = ((c x1 + x0) - c (c x0 + x')) + c^2 y', so that the chain from one pair to the
    // next is one product and one sum.
    __attribute__((always_inline)) void twoSteps(FourLanes& x0, FourLanes& x1)
    {
#pragma GCC unroll 16
        for (int32_t k = 0; k < Sections; ++k) {
            const FourLanes p = c[k] * x0 + last[k];
            const FourLanes y0 = p - c[k] * last[k + 1];
            const FourLanes y1 = ((c[k] * x1 + x0) - c[k] * p) + cc[k] * last[k + 1];
            last[k] = x1;
            x0 = y0;
            x1 = y1;
        }
        last[Sections] = x1;
    }
    FourLanes c[Sections], cc[Sections];
    FourLanes last[Sections + 1];  // last[k]: the last input of section k; last[Sections]: the last output
};

__attribute__((always_inline)) inline FourLanes bothBranches(Pair x) { return FourLanes{x[0], x[1], x[0], x[1]}; }
__attribute__((always_inline)) inline FourLanes joined(Pair first, Pair second)
{
    return FourLanes{first[0], first[1], second[0], second[1]};
}
__attribute__((always_inline)) inline Pair firstBranch(FourLanes v) { return Pair{v[0], v[1]}; }
__attribute__((always_inline)) inline Pair secondBranch(FourLanes v) { return Pair{v[2], v[3]}; }

// Lanes 0 and 2 of a, then of b; and lanes 1 and 3 (one instruction each in the wide build). The
// four-times-rate samples of a frame come out of the filters channel 1 and 2 side by side; the
// shaper takes them channel by channel (four samples of one channel keep their sign more often),
// and the same shuffles undo it.
using FourIndices = int64_t __attribute__((vector_size(32)));
__attribute__((always_inline)) inline FourLanes evenLanes(FourLanes a, FourLanes b)
{
    return __builtin_shuffle(a, b, FourIndices{0, 4, 2, 6});
}
__attribute__((always_inline)) inline FourLanes oddLanes(FourLanes a, FourLanes b)
{
    return __builtin_shuffle(a, b, FourIndices{1, 5, 3, 7});
}

}  // namespace MK_LANES_BUILD

#pragma GCC diagnostic pop
