#include "engine/GainCurves.h"

#include <cmath>

// Curves 2 to 6 are output-amplitude curves divided by the level: mixes of a rational knee
// x / (1 + 0.35 x), an arctangent knee and a tanh knee, each with slope 1 at zero, plus a
// small linear part that sets the gain at high level.
double gainCurve(int32_t curveIndex, double x)
{
    switch (limitedCurveIndex(curveIndex)) {
    case 0:
        return 0.6 / (1.0 + 0.4 * x) + 0.4;
    case 1:
        return 0.8 / (1.0 + 0.4 * x) + 0.2;
    case 2: {
        const double a = std::atan(1.2 * x);
        return (0.7 * (0.9 * x / (1.0 + 0.35 * x) + 0.1 * x) + 0.3 * (0.92 * a / 1.2 + 0.08 * x)) / x;
    }
    case 3: {
        const double a = std::atan(1.2 * x);
        return (0.35 * (0.95 * x / (1.0 + 0.35 * x) + 0.05 * x) + 0.65 * (0.95 * a / 1.2 + 0.05 * x)) / x;
    }
    case 4: {
        const double a = std::atan(1.2 * x);
        return (0.97 * a / 1.2 + 0.03 * x) / x;
    }
    case 5: {
        const double a = std::atan(1.2 * x);
        return (0.5 * (0.982 * a / 1.2 + 0.018 * x) + 0.5 * (0.982 * std::tanh(x) + 0.018 * x)) / x;
    }
    default:
        return (0.99 * std::tanh(x) + 0.01 * x) / x;
    }
}

double valveShape(double y, double ceiling, double inverseCeiling)
{
    if (y >= 0.0)
        return ceiling * std::atan(y * inverseCeiling);
    return ceiling * std::tanh(-0.64 * y * inverseCeiling) / -0.64;
}
