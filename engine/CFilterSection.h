// One second-order recursive section (direct form I, Audio EQ Cookbook high-pass and
// low-pass) with its design parameters, normalised coefficients and state, all in double.
// Every step adds a tiny offset of alternating sign so that silence never decays into
// subnormal numbers.
#pragma once

#include "engine/Maths.h"

#include <cstdint>

// Coefficients of a low-pass retuned to a new corner (the opto cell does this every sample), of
// one frame or of a register of frames.
template <typename V> struct LowPassTerms {
    V a1, a2, b0, b1;  // b2 equals b0
};
using LowPassCoefficients = LowPassTerms<double>;

inline namespace MK_LANES_BUILD {

// Low-pass coefficients from sine and cosine of the corner's angle, with q as given.
template <typename V> inline LowPassTerms<V> lowPassFromAngle(V sinW, V cosW, double q)
{
    const V alpha = sinW / (2.0 * q);
    const V r = 1.0 / (1.0 + alpha);
    LowPassTerms<V> c;
    c.a2 = (1.0 - alpha) * r;
    c.a1 = -2.0 * cosW * r;
    c.b1 = (1.0 - cosW) * r;
    c.b0 = (1.0 - cosW) * 0.5 * r;
    return c;
}

}  // namespace MK_LANES_BUILD

class CFilterSection {
public:
    static constexpr int32_t kPassThrough = 0;
    static constexpr int32_t kHighPass = 1;
    static constexpr int32_t kLowPass = 8;

    // Tuned for 44100 Hz and designed at once.
    CFilterSection(int32_t type, double frequency, double q);

    // Coefficients from sampleRate, type, frequency and q; a frequency above 0.499 of the rate
    // is lowered (the field keeps the lowered value). The state is left alone.
    void design();
    // One step (one tick of the filter: the per-sample model and its tests call it `tick`), and
    // four steps with the input held at x and one flip of the offset (`tickHeld4` there), of a
    // section that is not pass-through (the engine makes none that is).
    double step(double x);
    double stepHeld4(double x);
    void clearState();

    // Fields in this order; the engine writes sampleRate, frequency and q, then calls design.
    double sampleRate = 44100.0;  // Hz
    int32_t type;
    double frequency;  // Hz
    double q;
    double offset = 1e-14;
    double a1 = 1.0, a2 = 1.0, b0 = 1.0, b1 = 1.0, b2 = 1.0;  // already divided by a0
    double x0 = 0.0, x1 = 0.0, x2 = 0.0;  // inputs with offset
    double y0 = 0.0;  // last output, without offset
    double y1 = 0.0, y2 = 0.0;  // previous outputs with offset
};

inline namespace MK_LANES_BUILD {

// The recursion of one step, in the order the coefficients are written; shared by every
// step so that all paths round alike.
__attribute__((always_inline)) inline double filterStep(double b0, double b1, double b2, double a1, double a2,
                                                        double xs, double x1, double x2, double y1, double y2)
{
    return b0 * xs + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
}

}  // namespace MK_LANES_BUILD

__attribute__((always_inline)) inline double CFilterSection::step(double x)
{
    offset = -offset;
    const double xs = x + offset;
    const double y = filterStep(b0, b1, b2, a1, a2, xs, x1, x2, y1, y2);
    y2 = y1;
    x2 = x1;
    x1 = xs;
    x0 = xs;
    y0 = y;
    y1 = y + offset;
    return y;
}

__attribute__((always_inline)) inline double CFilterSection::stepHeld4(double x)
{
    offset = -offset;
    const double xs = x + offset;
    const double s1 = filterStep(b0, b1, b2, a1, a2, xs, x1, x2, y1, y2);
    const double s2 = filterStep(b0, b1, b2, a1, a2, xs, xs, x1, s1 + offset, y1);
    const double s3 = filterStep(b0, b1, b2, a1, a2, xs, xs, xs, s2 + offset, s1 + offset);
    const double s4 = filterStep(b0, b1, b2, a1, a2, xs, xs, xs, s3 + offset, s2 + offset);
    y2 = s3 + offset;
    y1 = s4 + offset;
    y0 = s4;
    x2 = xs;
    x1 = xs;
    x0 = xs;
    return s4;
}
