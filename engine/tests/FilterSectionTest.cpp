/*
 * Checks single filter sections through the per-sample steps and the retuning helper:
 * pass-through, settling, the design near half the rate, the sign of the tiny offset, the held
 * step and retuning. A section is built from type, frequency and q, stepped with tick or
 * tickHeld4, and its fields are then read directly. Comparisons with EXPECT_EQ are exact, so
 * regrouping arithmetic in the section can fail them even when the result is numerically as good.
 */
#include "engine/CFilterSection.h"
#include "engine/tests/FilterSectionSteps.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FilterSection, PassThroughReturnsItsInputAndKeepsItsState)
{
    CFilterSection s(CFilterSection::kPassThrough, 1000.0, 0.7);
    const CFilterSection before = s;
    for (double x : {0.1, -3.5, 1e-300, 12345.678}) {
        EXPECT_EQ(tick(s, x), x);
        EXPECT_EQ(tickHeld4(s, x), x);
    }
    // A real step flips the offset's sign, so an unchanged offset shows that neither call entered
    // one.
    EXPECT_EQ(s.offset, before.offset);
    EXPECT_EQ(s.x1, before.x1);
    EXPECT_EQ(s.y1, before.y1);
}

TEST(FilterSection, SettlesOnAConstantInput)
{
    struct Case {
        int32_t type;
        double frequency, q, settled, tolerance;
    };
    const Case cases[] = {
        {CFilterSection::kHighPass, 40.0, 0.3, 0.0, 1e-11},  // the offset alternates around zero
        {CFilterSection::kLowPass, 5.0, 0.5, 1.0, 1e-9},
    };
    for (const Case& c : cases) {
        CFilterSection s(c.type, c.frequency, c.q);
        s.clearState();
        double y = 0.0;
        // 200000 samples are about 4.5 s at 44100 Hz, some 140 time constants of the 5 Hz section,
        // so the tail is gone and only offset and rounding remain.
        for (int i = 0; i < 200000; ++i)
            y = tick(s, 1.0);
        EXPECT_NEAR(y, c.settled, c.tolerance) << "type " << c.type;
    }
}

TEST(FilterSection, LowPassNearHalfTheRateIsLoweredAndItsQShrunk)
{
    CFilterSection s(CFilterSection::kLowPass, 30000.0, 0.5);
    EXPECT_DOUBLE_EQ(s.frequency, 0.499 * 44100.0);
    EXPECT_NEAR(s.frequency, 22005.9, 1e-9);
    EXPECT_EQ(s.q, 0.5);  // the shrunk q only serves the coefficients
    // The ratio is about 0.998 and its eighth power about 0.984, so the working q drops from 0.5
    // to about 0.008.
    const double qw = (1.0 - std::pow(22005.9 / (0.50001 * 44100.0), 8.0)) * 0.5;
    const double w = 6.283185307179586 * 22005.9 / 44100.0;
    const double alpha = std::sin(w) / (2.0 * qw);
    EXPECT_NEAR(s.a2, (1.0 - alpha) / (1.0 + alpha), 1e-12);
    EXPECT_NEAR(s.b1, (1.0 - std::cos(w)) / (1.0 + alpha), 1e-12);
}

TEST(FilterSection, LowPassDesignSetsThePositiveOffsetAndTheFirstStepUsesItNegated)
{
    CFilterSection s(CFilterSection::kLowPass, 100.0, 0.7);
    // A value the design does not produce, so the check below shows that design() overwrites the
    // offset.
    s.offset = -5e-13;
    s.design();
    EXPECT_EQ(s.offset, 1e-12);
    s.clearState();
    tick(s, 0.0);
    EXPECT_EQ(s.offset, -1e-12);
    EXPECT_EQ(s.x1, -1e-12);
}

TEST(FilterSection, HeldFourStepsEqualFourStepsUpToTheOffsetPattern)
{
    CFilterSection held(CFilterSection::kLowPass, 300.0, 0.1);
    held.clearState();
    CFilterSection four = held;
    const double yHeld = tickHeld4(held, 0.25);
    double yFour = 0.0;
    for (int i = 0; i < 4; ++i)
        yFour = tick(four, 0.25);
    EXPECT_NEAR(yHeld, yFour, 1e-11);
    EXPECT_EQ(held.offset, -1e-12);  // one flip
    EXPECT_EQ(four.offset, 1e-12);  // four flips
    EXPECT_EQ(held.y0, yHeld);
    EXPECT_EQ(held.y1, yHeld + held.offset);
    EXPECT_EQ(held.x2, 0.25 - 1e-12);
}

TEST(FilterSection, RetuneKeepsStateOffsetAndQAndLimitsTheWorkingCorner)
{
    CFilterSection s(CFilterSection::kLowPass, 1.0, 0.1);
    // One step makes the state non-zero, so that losing it in a retune would show.
    tick(s, 0.5);
    const CFilterSection before = s;
    struct Case {
        double requested, effective;
    };
    for (const Case& c : {Case{1e-6, 0.001}, Case{10.0, 10.0}, Case{1e6, 0.499 * 44100.0}}) {
        retuneLowPass(s, c.requested);
        CFilterSection reference(CFilterSection::kLowPass, 1.0, 0.1);
        // The reference gets the corner already limited: a request of 1e-6 must give the
        // coefficients of 0.001 while s.frequency still reads 1e-6.
        retuneLowPass(reference, c.effective);
        EXPECT_EQ(s.frequency, c.requested);
        EXPECT_EQ(s.b0, reference.b0);
        EXPECT_EQ(s.b2, reference.b0);
        EXPECT_EQ(s.a1, reference.a1);
        EXPECT_EQ(s.q, 0.1);
        EXPECT_EQ(s.offset, before.offset);
        EXPECT_EQ(s.y1, before.y1);
    }
}
