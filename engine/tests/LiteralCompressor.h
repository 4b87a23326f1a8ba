// The per-sample model written out plainly, one operation after the other, with the filter
// sections' own member functions and the maths library: the reference the block kernel is
// held to. Test code only.
#pragma once

#include "engine/CFilterSection.h"
#include "engine/Lanes.h"
#include "engine/tests/FilterSectionSteps.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

// Holds the engine values a caller sets and the state that step() carries from one stereo sample
// to the next. Call resume() to set the sample rates; suspend() moves the smoothed drive and
// output gain straight to their targets, which resume() does not do. Regrouping an expression or
// reordering the filter calls can change the rounding or the state.
struct LiteralCompressor {
    // engine values
    int32_t processMode = 1;
    int32_t curveIndex = 3;
    double releaseScale = 0.05;
    double driveTarget = 1.0;
    double outputGainTarget = 1.0;
    // state
    double driveSmoothed = 1.0, inverseDrive = 1.0, outputGainSmoothed = 1.0, smoothingOffset = 1e-17;
    CFilterSection meterGainFilter{CFilterSection::kLowPass, 2.0, 0.583};
    uint32_t noiseState1 = 592, noiseState2 = 153768, noiseState3 = 1526;
    CFilterSection fastPowerFilter{CFilterSection::kLowPass, 5.0, 0.5};
    // The 20 Hz corner lasts only until resume(), which sets 2 Hz.
    CFilterSection slowPowerFilter{CFilterSection::kLowPass, 20.0, 0.5};
    CFilterSection optoFilter{CFilterSection::kLowPass, 1.0, 0.1};
    CFilterSection sideChainFilter1{CFilterSection::kHighPass, 40.0, 0.3};
    CFilterSection sideChainFilter2{CFilterSection::kHighPass, 40.0, 0.3};
    double optoLevel = 0.0001;
    double meterGain = 1.0;

    // Returns output divided by input, so x must not be zero in cases 2 to 6. step() guarantees
    // this by flooring the level at 0.001, which makes x at least 0.0316.
    static double curve(int32_t c, double x)
    {
        const double a = std::atan(1.2 * x);
        switch (c) {
        case 0:
            return 0.6 / (1 + 0.4 * x) + 0.4;
        case 1:
            return 0.8 / (1 + 0.4 * x) + 0.2;
        case 2:
            return (0.7 * (0.9 * x / (1 + 0.35 * x) + 0.1 * x) + 0.3 * (0.92 * a / 1.2 + 0.08 * x)) / x;
        case 3:
            return (0.35 * (0.95 * x / (1 + 0.35 * x) + 0.05 * x) + 0.65 * (0.95 * a / 1.2 + 0.05 * x)) / x;
        case 4:
            return (0.97 * a / 1.2 + 0.03 * x) / x;
        case 5:
            return (0.5 * (0.982 * a / 1.2 + 0.018 * x) + 0.5 * (0.982 * std::tanh(x) + 0.018 * x)) / x;
        default:
            return (0.99 * std::tanh(x) + 0.01 * x) / x;
        }
    }

    static double ceilingOf(int32_t c)
    {
        // The index is not limited here, so c must be 0..6, whereas curve() treats other values as
        // the last curve.
        const double table[7] = {32 * 0.7, 22.6272 * 0.7, 16 * 0.5, 11.3136 * 0.5, 8 * 0.5, 5.64 * 0.5, 4 * 0.7};
        return table[c];
    }

    // Each generator shifts and xors one 32-bit word, and bits shifted out at the top are dropped.
    // Zero maps to zero, so a seed must not be zero.
    static uint32_t gen1(uint32_t s) { return (((s ^ (s >> 9)) >> 6) & 0x1FFF) ^ (s << 13); }
    static uint32_t gen2(uint32_t s) { return (((s ^ (s >> 2)) >> 7) & 0xFFFFF) ^ (s << 20); }
    static uint32_t gen3(uint32_t s) { return (((s ^ (s >> 6)) >> 8) & 0x1FFFF) ^ (s << 17); }

    void suspend()
    {
        driveSmoothed = driveTarget;
        outputGainSmoothed = outputGainTarget;
        for (CFilterSection* s : {&meterGainFilter, &sideChainFilter1, &sideChainFilter2, &optoFilter, &fastPowerFilter,
                                  &slowPowerFilter}) {
            s->design();
            s->clearState();
        }
        meterGain = 1.0;
        optoLevel = 0.0001;
    }

    void resume(double fs)
    {
        meterGainFilter.sampleRate = fs;
        meterGainFilter.design();
        // 700 / 300 is about 2.33 Hz. The design after it is needed because the coefficients still
        // belong to the previous corner.
        meterGainFilter.frequency = 1000 * 0.7 / 300;
        meterGainFilter.design();
        meterGainFilter.clearState();
        smoothingOffset = 1e-17;
        // A rate outside 20000..200000 makes the detector filters run as if at 44100, so 384000
        // becomes 44100 while the meter filter keeps the rate as given.
        const double fsc = fs >= 20000 && fs <= 200000 ? fs : 44100;
        optoFilter.sampleRate = fsc;
        optoFilter.design();
        optoFilter.clearState();
        fastPowerFilter.sampleRate = fsc;
        fastPowerFilter.frequency = 5;
        fastPowerFilter.q = 0.5;
        fastPowerFilter.design();
        fastPowerFilter.clearState();
        slowPowerFilter.sampleRate = fsc;
        slowPowerFilter.frequency = 2;
        slowPowerFilter.q = 0.5;
        slowPowerFilter.design();
        slowPowerFilter.clearState();
        for (CFilterSection* s : {&sideChainFilter1, &sideChainFilter2}) {
            s->sampleRate = fsc;
            s->design();
            s->clearState();
        }
    }

    void step(double u1, double u2, double L, double& w1, double& w2)
    {
        // Flipping the sign each sample keeps the two smoothers out of the subnormal range without
        // building up a bias. Each smoother covers 0.1 % of the remaining distance per sample,
        // about 63 % after 1000 samples.
        smoothingOffset = -smoothingOffset;
        outputGainSmoothed = (outputGainTarget - outputGainSmoothed) * 0.001 + smoothingOffset + outputGainSmoothed;
        driveSmoothed = (driveTarget - driveSmoothed) * 0.001 + smoothingOffset + driveSmoothed;
        inverseDrive = 1 / driveSmoothed;

        // All three words advance once per channel, so the second channel's noise is the next draw
        // of the same stream and the order of these lines matters.
        noiseState1 = gen1(noiseState1);
        noiseState2 = gen2(noiseState2);
        noiseState3 = gen3(noiseState3);
        const uint32_t r1 = noiseState1 ^ noiseState2 ^ noiseState3;
        noiseState1 = gen1(noiseState1);
        noiseState2 = gen2(noiseState2);
        noiseState3 = gen3(noiseState3);
        const uint32_t r2 = noiseState1 ^ noiseState2 ^ noiseState3;
        // Scales the word to about 0..1, then to -1..1, then to at most about 1e-10 either way.
        const double dither1 = (r1 * 2.3283064365e-10 * 2 - 1) * 1e-10;
        const double dither2 = (r2 * 2.3283064365e-10 * 2 - 1) * 1e-10;

        const double d1 = u1 * driveSmoothed + dither1;
        const double d2 = u2 * driveSmoothed + dither2;
        const double h1 = tick(sideChainFilter1, d1);
        const double h2 = tick(sideChainFilter2, d2);
        const double p = (h1 * h1 + h2 * h2) * 0.7071;
        double pf = tick(fastPowerFilter, p);
        double ps = tick(slowPowerFilter, p);
        // The floors keep the division below defined. In silence both powers sit at 1e-6 and F is
        // 0.2.
        if (pf < 1e-6)
            pf = opaque(1e-6);
        if (ps < 1e-6)
            ps = opaque(1e-6);
        const double F = 0.2 * pf / ps;
        // F is positive, so the corner lies between 0.07 and 2.87 divided by releaseScale. With F
        // = 0.2 and releaseScale 0.05 it is about 10.7 Hz.
        const double fc = (4 * F / (F + 1) + 0.1) * 0.7 / releaseScale;
        retuneLowPass(optoFilter, fc);
        // A rising level gets 4 + 4 + 1 + 1 = 10 filter updates within this sample and a falling
        // one gets a single update, so attack is faster than release at the same corner.
        if (p > optoLevel) {
            optoLevel = tickHeld4(optoFilter, p);
            optoLevel = tickHeld4(optoFilter, p);
            optoLevel = tick(optoFilter, p);
            optoLevel = tick(optoFilter, p);
        } else {
            optoLevel = tick(optoFilter, p);
        }
        if (optoLevel < 0.001)
            optoLevel = 0.001;
        const double x = std::sqrt(opaque(optoLevel));
        const double g = curve(curveIndex, x);
        // The filtered gain is kept for the meter only; the audio below uses the unfiltered g.
        meterGain = tick(meterGainFilter, g);
        double y1 = g * d1;
        double y2 = g * d2;
        if (processMode == 2) {
            const double invL = 1 / L;
            // For negative y1 the argument of tanh is positive, and dividing by -0.64 restores the
            // sign. Both branches have slope 1 at zero, so they join smoothly.
            y1 = y1 >= 0 ? L * std::atan(y1 * invL) : L * std::tanh(-0.64 * y1 * invL) / -0.64;
            y2 = y2 >= 0 ? L * std::atan(y2 * invL) : L * std::tanh(-0.64 * y2 * invL) / -0.64;
        }
        // The smoothed drive from this same sample is divided out again, so drive changes how hard
        // the curve works but not the level by itself.
        w1 = y1 * inverseDrive * outputGainSmoothed;
        w2 = y2 * inverseDrive * outputGainSmoothed;
    }
};
