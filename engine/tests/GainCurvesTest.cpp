/*
 * Pins the gain curves and the valve shaper to fixed numbers, to their limits at very large input,
 * and to the rule that the two-lane shaper gives the bits of the scalar one. gainCurve takes a
 * curve index and a level; valveShape takes a sample, a ceiling L and its reciprocal, which must
 * match. The reference tables run in curve order, so adding or moving a curve means changing them
 * together.
 */
#include "engine/GainCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST(GainCurves, ReferenceValues)
{
    // No row uses level 0, where the formulas of curves 2 to 6 divide zero by zero. As a check,
    // curve 0 at level 1 is 0.6 / 1.4 + 0.4 = 0.828571.
    const double levels[4] = {0.0316228, 0.1, 1.0, 10.0};
    const double expected[4][kNumCurves] = {
        {0.992505, 0.990007, 0.992971, 0.996064, 0.999535, 0.999601, 0.999670},
        {0.976923, 0.969231, 0.977382, 0.985817, 0.995384, 0.996033, 0.996713},
        {0.828571, 0.771429, 0.762160, 0.747101, 0.738147, 0.750396, 0.763978},
        {0.520000, 0.360000, 0.268216, 0.200441, 0.150252, 0.127970, 0.109000},
    };
    for (int row = 0; row < 4; ++row)
        for (int32_t curve = 0; curve < kNumCurves; ++curve)
            EXPECT_NEAR(gainCurve(curve, levels[row]), expected[row][curve], 5e-7)
                << "curve " << curve << " at " << levels[row];
}

TEST(GainCurves, HighLevelGainIsTheLinearPart)
{
    // The weights of the terms that grow with x, for example 0.7 * 0.1 + 0.3 * 0.08 = 0.094 for
    // curve 2. At 1e9 the saturating terms add only a few 1e-9, inside the tolerance.
    const double linearPart[kNumCurves] = {0.4, 0.2, 0.094, 0.05, 0.03, 0.018, 0.01};
    for (int32_t curve = 0; curve < kNumCurves; ++curve)
        EXPECT_NEAR(gainCurve(curve, 1e9), linearPart[curve], 1e-8) << "curve " << curve;
}

TEST(GainCurves, OutOfRangeIndexUsesTheNearestCurve)
{
    EXPECT_EQ(gainCurve(-3, 0.5), gainCurve(0, 0.5));
    EXPECT_EQ(gainCurve(99, 0.5), gainCurve(6, 0.5));
}

TEST(ValveShaper, ReferenceValuesAtCeilingFour)
{
    struct Case {
        double in, out;
    };
    for (const Case& c :
         {Case{1.0, 0.979915}, Case{-1.0, -0.991553}, Case{10.0, 4.761160}, Case{-10.0, -5.760428}, Case{0.0, 0.0}})
        EXPECT_NEAR(valveShape(c.in, 4.0, 0.25), c.out, 5e-7) << c.in;
}

TEST(ValveShaper, LimitsPerCurve)
{
    // Positive input tends to L * pi / 2 and negative input to -L / 0.64. Curve 0 has L = 22.4,
    // which gives 35.186 and -35.
    const double positive[kNumCurves] = {35.186, 24.880, 12.566, 8.886, 6.283, 4.430, 4.398};
    const double negative[kNumCurves] = {-35.0, -24.749, -12.5, -8.839, -6.25, -4.406, -4.375};
    for (int32_t curve = 0; curve < kNumCurves; ++curve) {
        const double L = kValveCeiling[curve];
        EXPECT_NEAR(valveShape(1e12, L, 1.0 / L), positive[curve], 1e-3) << curve;
        EXPECT_NEAR(valveShape(-1e12, L, 1.0 / L), negative[curve], 1e-3) << curve;
        // slope 1 at zero on both sides
        EXPECT_NEAR(valveShape(1e-6, L, 1.0 / L), 1e-6, 1e-15);
        EXPECT_NEAR(valveShape(-1e-6, L, 1.0 / L), -1e-6, 1e-15);
    }
}

TEST(ValveShaper, TwoLanesTakeTheValuesOfOne)
{
    // Both signs, each range of the arctangent and the hyperbolic tangent (rational, exp and
    // saturated), zeros, infinities and NaN, in every pairing of lanes.
    const double inf = std::numeric_limits<double>::infinity();
    const double samples[] = {0.0,  -0.0, 1e-9,  -1e-9, 0.5,    -0.5, 3.0,   -3.0, 5.0,  -5.0,        9.0,
                              -9.0, 20.0, -20.0, 300.0, -300.0, 1e12, -1e12, inf,  -inf, std::nan("")};
    for (int32_t curve = 0; curve < kNumCurves; ++curve) {
        const double L = kValveCeiling[curve];
        // The 21 samples make 441 ordered pairs per curve, so each value meets each other one in
        // both lanes.
        for (double a : samples) {
            for (double b : samples) {
                const Pair y = valveShapePair(makePair(a, b), L, 1.0 / L);
                const double expected[2] = {valveShape(a, L, 1.0 / L), valveShape(b, L, 1.0 / L)};
                for (int lane = 0; lane < 2; ++lane) {
                    // NaN is compared only as NaN, since its bits are not fixed. The other results
                    // are compared as bytes, which also tells -0.0 from 0.0.
                    if (std::isnan(expected[lane]))
                        EXPECT_TRUE(std::isnan(y[lane])) << a << ", " << b;
                    else
                        EXPECT_EQ(std::memcmp(&y[lane], &expected[lane], sizeof(double)), 0)
                            << "curve " << curve << ": " << a << ", " << b << " lane " << lane << ": " << y[lane]
                            << " instead of " << expected[lane];
                }
            }
        }
    }
}
