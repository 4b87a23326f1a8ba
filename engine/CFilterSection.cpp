#include "engine/CFilterSection.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;

// q shrinks toward 0 as the corner approaches half the rate: q (1 - (f / (edge rate))^power).
struct QShrink {
    double edge;
    double power;
};
constexpr QShrink kHighPassShrink{0.5001, 6.0};
constexpr QShrink kLowPassShrink{0.50001, 8.0};
}  // namespace

CFilterSection::CFilterSection(int32_t type, double frequency, double q) : type(type), frequency(frequency), q(q)
{
    design();
}

void CFilterSection::design()
{
    a1 = a2 = b0 = b1 = b2 = 1.0;
    if (frequency > 0.499 * sampleRate)
        frequency = 0.499 * sampleRate;
    const double w = kTwoPi * frequency / sampleRate;
    if (type != kHighPass && type != kLowPass)
        return;
    const bool highPass = type == kHighPass;
    if (!highPass)
        offset = 1e-12;
    const QShrink shrink = highPass ? kHighPassShrink : kLowPassShrink;
    const double qw = (1.0 - maths::pow(frequency / (shrink.edge * sampleRate), shrink.power)) * q;
    const maths::SinCos sc = maths::sinCos(w);
    const double sinW = sc.sin;
    const double cosW = sc.cos;
    const double alpha = sinW / (2.0 * qw);
    const double a0 = 1.0 + alpha;
    // Numerator 1 + cos w (b1 negative) for the high-pass, 1 - cos w for the low-pass.
    const double n = highPass ? 1.0 + cosW : 1.0 - cosW;
    a1 = -2.0 * cosW / a0;
    a2 = (1.0 - alpha) / a0;
    b0 = n * 0.5 / a0;
    b1 = (highPass ? -n : n) / a0;
    b2 = n * 0.5 / a0;
}

void CFilterSection::clearState() { x0 = x1 = x2 = y0 = y1 = y2 = 0.0; }
