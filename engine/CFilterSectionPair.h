// Two filter sections stepped side by side in one register: lane 0 and lane 1 compute exactly
// what step() of each section computes. For sections that are never pass-through.
#pragma once

#include "engine/CFilterSection.h"
#include "engine/Lanes.h"

inline namespace MK_LANES_BUILD {

class CFilterSectionPair {
public:
    CFilterSectionPair(const CFilterSection& s0, const CFilterSection& s1)
        : b0{s0.b0, s1.b0}, b1{s0.b1, s1.b1}, b2{s0.b2, s1.b2}, a1{s0.a1, s1.a1}, a2{s0.a2, s1.a2}, offset{s0.offset,
                                                                                                           s1.offset},
          x1{s0.x1, s1.x1}, x2{s0.x2, s1.x2}, y0{s0.y0, s1.y0}, y1{s0.y1, s1.y1}, y2{s0.y2, s1.y2}
    {
    }

    // One step with the offset given: the one each section's step would flip to (the caller
    // keeps the turns and sets the offset where it stops).
    inline Pair tickWith(Pair x, Pair o)
    {
        const Pair xs = x + o;
        const Pair y = b0 * xs + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        y2 = y1;
        x2 = x1;
        x1 = xs;
        y0 = y;
        y1 = y + o;
        return y;
    }
    Pair offsetNow() const { return offset; }
    void setOffset(Pair o) { offset = o; }

    // Writes the state back (coefficients are not changed by stepping).
    void storeInto(CFilterSection& s0, CFilterSection& s1) const
    {
        s0.offset = offset[0];
        s1.offset = offset[1];
        s0.x0 = s0.x1 = x1[0];
        s1.x0 = s1.x1 = x1[1];
        s0.x2 = x2[0];
        s1.x2 = x2[1];
        s0.y0 = y0[0];
        s1.y0 = y0[1];
        s0.y1 = y1[0];
        s1.y1 = y1[1];
        s0.y2 = y2[0];
        s1.y2 = y2[1];
    }

private:
    Pair b0, b1, b2, a1, a2;
    Pair offset;
    Pair x1, x2, y0, y1, y2;
};

}  // namespace MK_LANES_BUILD
