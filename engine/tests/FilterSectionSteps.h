// The filter section's steps as the plain per-sample model uses them (with the pass-through
// type's early return), and the opto cell's retuning through the general sine and cosine. Test
// code only: the block kernel has its own forms of these.
#pragma once

#include "engine/CFilterSection.h"

inline double tick(CFilterSection& s, double x) { return s.type == CFilterSection::kPassThrough ? x : s.step(x); }

inline double tickHeld4(CFilterSection& s, double x)
{
    return s.type == CFilterSection::kPassThrough ? x : s.stepHeld4(x);
}

// Low-pass coefficients for corner g Hz, limited to 0.001 Hz .. 0.499 of sampleRate, with q
// as given (not shrunk near half the rate).
inline LowPassCoefficients retunedLowPass(double g, double sampleRate, double q)
{
    if (g < 0.001)
        g = 0.001;
    else if (g > 0.499 * sampleRate)
        g = 0.499 * sampleRate;
    const maths::SinCos sc = maths::sinCos(6.283185307179586 * g / sampleRate);
    return lowPassFromAngle(sc.sin, sc.cos, q);
}

// Stores newFrequency as given, designs with a working copy limited to 0.001 Hz .. 0.499 of the
// rate and the unshrunk q. Keeps state and offset.
inline void retuneLowPass(CFilterSection& s, double newFrequency)
{
    s.frequency = newFrequency;
    const LowPassCoefficients c = retunedLowPass(newFrequency, s.sampleRate, s.q);
    s.a1 = c.a1;
    s.a2 = c.a2;
    s.b0 = c.b0;
    s.b1 = c.b1;
    s.b2 = c.b0;
}
