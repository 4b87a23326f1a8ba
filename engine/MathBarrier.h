// Hides a value from the optimiser so that a maths call on it is made at run time: gcc may
// otherwise fold the call on a value it can prove constant, with a result one ulp away from
// the run-time library, and two paths (or two builds) would then disagree.
#pragma once

inline double opaque(double value)
{
    asm("" : "+x"(value));
    return value;
}
