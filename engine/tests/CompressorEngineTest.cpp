/*
 * Runs test signals through the compressor engine and checks samples, meter and internal state
 * against a literal per-frame model, a second engine run or fixed numbers. A settings row is
 * applied to engine and model alike, render feeds the engine in blocks while renderLiteral steps
 * the model frame by frame, and the two signals are then compared. One helper engine is shared by
 * the tests and replaced on each request, so a test finishes with one before it asks for the next.
 * The later tests cover poisoned input, Off mode, where samples pass through while the meter
 * glides to 1, and the finiteness check of the oversampling filters' memory.
 */
#include "engine/BlockKernel.h"
#include "engine/CCompressorEngine.h"
#include "engine/GainCurves.h"
#include "engine/tests/LiteralCompressor.h"
#include "engine/tests/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The rows below and the braced settings in the tests fill this by position, so a reordered or
// inserted field silently changes their meaning.
struct Settings {
    int32_t mode, curve;
    double releaseScale, drive, outputGain;
};

// Factory-like settings: every curve in both modes, light to heavy drive, fast to slow release.
const Settings kSettings[] = {
    {2, 3, 0.05, 9.513656920021768, 1.0},
    {1, 0, 0.005, 0.125, 1.0},
    {2, 0, 0.5, 128.0, 31.622776601683793},
    {1, 1, 0.0574, 2.0, 1.4125375446227544},
    {2, 1, 0.02, 16.0, 2.0},
    {1, 2, 0.1, 4.0, 1.0},
    {2, 2, 0.01, 45.25483399593904, 3.1622776601683795},
    {1, 3, 0.3, 1.0, 1.0},
    {2, 4, 0.05, 22.627416997969522, 1.0},
    {1, 4, 0.008, 64.0, 5.623413251903491},
    {2, 5, 0.15, 8.0, 1.0},
    {1, 5, 0.05, 128.0, 1.0},
    {2, 6, 0.05, 9.513656920021768, 1.7782794100389228},
    {1, 6, 0.4, 0.5, 1.0},
};

// Drive and output gain are set as targets; callers that want a run from rest call suspend() after
// this, on the engine and on the model in the same order.
void apply(CCompressorEngine& e, const Settings& s)
{
    e.setProcessMode(s.mode);
    e.setCurveIndex(s.curve);
    e.setReleaseScale(s.releaseScale);
    e.setDriveTarget(s.drive);
    e.setOutputGainTarget(s.outputGain);
}

// Has to set the same five values as the overload for the engine, or the comparisons would measure
// different settings.
void apply(LiteralCompressor& l, const Settings& s)
{
    l.processMode = s.mode;
    l.curveIndex = s.curve;
    l.releaseScale = s.releaseScale;
    l.driveTarget = s.drive;
    l.outputGainTarget = s.outputGain;
}

// Runs a signal through the engine in blocks of the given sizes (cycled), in precision Sample.
template <typename Sample>
StereoSignal render(CCompressorEngine& e, const StereoSignal& in, std::vector<int32_t> blocks = {512})
{
    // Converting to Sample here rounds the input once for 32-bit runs, just as renderLiteral does,
    // so both sides start from equal values.
    std::vector<Sample> l(in.left.begin(), in.left.end()), r(in.right.begin(), in.right.end());
    size_t b = 0;
    for (int32_t pos = 0; pos < in.frames();) {
        // The sizes may include 0 and negative numbers, which reach process() as they are. With
        // {7, 0, 129, -4, 1000} the position goes 0, 7, 7, 136, 136, 1136.
        const int32_t n = std::min(blocks[b++ % blocks.size()], in.frames() - pos);
        // The outputs are the input buffers, so every use of this helper also exercises in-place
        // processing.
        e.process(l.data() + pos, r.data() + pos, l.data() + pos, r.data() + pos, n);
        // A negative count must not move the position back. At least one size in the list has to
        // be positive, or the loop would not end.
        pos += std::max(n, 0);
    }
    StereoSignal out;
    out.left.assign(l.begin(), l.end());
    out.right.assign(r.begin(), r.end());
    return out;
}

// Worst deviation relative to the sample (with a floor well below the dither level).
double worstRelativeDeviation(const StereoSignal& a, const StereoSignal& b)
{
    // Below 1e-6 the divisor stays at 1e-6, so the measure turns absolute there: at a limit of
    // 1e-12 a tiny sample may differ by 1e-18. Signal b is the reference and needs at least as
    // many frames as a.
    double worst = 0.0;
    for (int32_t i = 0; i < a.frames(); ++i)
        for (auto [x, y] : {std::pair{a.left[i], b.left[i]}, std::pair{a.right[i], b.right[i]}})
            worst = std::max(worst, std::fabs(x - y) / std::max(std::fabs(y), 1e-6));
    return worst;
}

template <typename Sample> StereoSignal renderLiteral(LiteralCompressor& l, const StereoSignal& in)
{
    StereoSignal out = in;
    // The ceiling is looked up once for the whole signal, so the curve must be set before the call
    // and cannot change during it.
    const double L = LiteralCompressor::ceilingOf(l.curveIndex);
    for (int32_t i = 0; i < in.frames(); ++i) {
        double w1, w2;
        l.step(static_cast<Sample>(in.left[i]), static_cast<Sample>(in.right[i]), L, w1, w2);
        // The model's results come as doubles and are rounded to Sample like the engine's output;
        // without this a 32-bit comparison would show the rounding as a deviation.
        out.left[i] = static_cast<Sample>(w1);
        out.right[i] = static_cast<Sample>(w2);
    }
    return out;
}

// The reference returned is valid until the next call, whichever settings or build that call asks
// for. Rendered signals are separate copies and outlive the engine.
CCompressorEngine& freshEngine(const Settings& s,
                               CCompressorEngine::KernelBuild build = CCompressorEngine::KernelBuild::fastest)
{
    static CCompressorEngine* e = nullptr;
    // On the first call the pointer is null and the delete does nothing.
    delete e;
    e = new CCompressorEngine(build);
    apply(*e, s);
    // Suspending after the settings are in place starts the run from the cleared state; the tests
    // do the same with the literal model.
    e->suspend();
    return *e;
}

}  // namespace

template <typename Sample> void expectKernelFollowsTheLiteralModel()
{
    const StereoSignal music = musicLikeSignal(44100 * 6);
    double worst = 0.0;
    for (const Settings& s : kSettings) {
        CCompressorEngine& e = freshEngine(s);
        LiteralCompressor literal;
        apply(literal, s);
        literal.suspend();
        // The uneven block sizes, down to a single frame, make the engine stop and resume at many
        // different points, while the model knows no blocks at all.
        const StereoSignal fast = render<Sample>(e, music, {512, 64, 1, 300, 4096});
        const StereoSignal reference = renderLiteral<Sample>(literal, music);
        const double deviation = worstRelativeDeviation(fast, reference);
        worst = std::max(worst, deviation);
        // For float samples one rounding step is about 6e-8 of the value, far more than this
        // limit, so there the test in effect asks for identical floats. For doubles it leaves room
        // for a different order of operations.
        EXPECT_LE(deviation, 1e-12) << "mode " << s.mode << " curve " << s.curve;
        // The envelope level is compared exactly although the samples have a tolerance: a small
        // error here would feed into all later gain.
        EXPECT_EQ(EngineInternals::model(e).optoLevel, literal.optoLevel);
    }
    std::printf("worst relative deviation from the literal model (%zu-byte samples): %.3g\n", sizeof(Sample), worst);
}

TEST(CompressorEngine, KernelFollowsTheLiteralModelIn64Bit) { expectKernelFollowsTheLiteralModel<double>(); }
TEST(CompressorEngine, KernelFollowsTheLiteralModelIn32Bit) { expectKernelFollowsTheLiteralModel<float>(); }

TEST(CompressorEngine, KernelFollowsTheLiteralModelAtOtherRates)
{
    // At 8000 Hz the detector sections stay tuned for 44100 Hz while the meter section follows the
    // host (see ResumeTunesTheSections), so the rates cover both cases.
    for (double rate : {96000.0, 8000.0, 192000.0}) {
        const StereoSignal music = musicLikeSignal(static_cast<int32_t>(rate * 2), rate);
        for (const Settings& s : {kSettings[0], kSettings[2], kSettings[11]}) {
            CCompressorEngine& e = freshEngine(s);
            // The engine has already been suspended by freshEngine, so the order is settings,
            // suspend, resume, as for the model below.
            e.resume(rate);
            LiteralCompressor literal;
            apply(literal, s);
            literal.suspend();
            literal.resume(rate);
            const StereoSignal fast = render<double>(e, music, {512, 77});
            const StereoSignal reference = renderLiteral<double>(literal, music);
            EXPECT_LE(worstRelativeDeviation(fast, reference), 1e-12) << rate << " curve " << s.curve;
        }
    }
}

TEST(CompressorEngine, KernelFollowsTheLiteralModelWhileParametersChange)
{
    const StereoSignal music = musicLikeSignal(44100 * 4);
    CCompressorEngine& e = freshEngine(kSettings[0]);
    LiteralCompressor literal;
    apply(literal, kSettings[0]);
    literal.suspend();
    // The engine overwrites fast in place; the model keeps reading the untouched music and writes
    // into reference.
    StereoSignal fast = music, reference = music;
    // 441 frames are 10 ms, and the 176400 frames of music are exactly 400 such blocks, so no
    // shorter last block has to be handled.
    const int32_t block = 441;
    for (int32_t pos = 0, b = 0; pos < music.frames(); pos += block, ++b) {
        // A row stays for 20 blocks, 0.2 s. The 400 blocks give 20 changes of row, so all 14 rows
        // are used and the first six come round again.
        const Settings& s = kSettings[(b / 20) % std::size(kSettings)];
        // The same targets are set again at each block even when the row has not changed, so
        // repeated setter calls must not disturb the result.
        apply(e, s);
        apply(literal, s);
        e.process(fast.left.data() + pos, fast.right.data() + pos, fast.left.data() + pos, fast.right.data() + pos,
                  block);
        // The ceiling belongs to the curve and has to be fetched again for each block, since the
        // curve changes during the run.
        const double L = LiteralCompressor::ceilingOf(s.curve);
        for (int32_t i = pos; i < pos + block; ++i)
            literal.step(music.left[i], music.right[i], L, reference.left[i], reference.right[i]);
    }
    EXPECT_LE(worstRelativeDeviation(fast, reference), 1e-12);
}

TEST(CompressorEngine, FreshEngineIsAtRestAndTunedFor44100)
{
    CCompressorEngine e;
    // The constructor alone must leave this level at the value that suspend() restores.
    EXPECT_EQ(EngineInternals::model(e).optoLevel, 0.0001);
    EXPECT_EQ(e.getMeterGain(), 1.0);
    for (const CFilterSection* s :
         {&EngineInternals::model(e).meterGainFilter, &EngineInternals::model(e).fastPowerFilter,
          &EngineInternals::model(e).slowPowerFilter, &EngineInternals::model(e).optoFilter,
          &EngineInternals::model(e).sideChainFilter1, &EngineInternals::model(e).sideChainFilter2})
        EXPECT_EQ(s->sampleRate, 44100.0);
    // Before the first resume() this section sits at 20 Hz; resume() moves it to 2 Hz, as the next
    // test checks.
    EXPECT_EQ(EngineInternals::model(e).slowPowerFilter.frequency, 20.0);
    EXPECT_EQ(EngineInternals::model(e).noiseState2, 153768u);
}

// The meter section takes the host rate as it is, while the five detector sections fall back to
// 44100 Hz when the host runs at 8000 or 250000 Hz. At 20000 and 96000 Hz they follow the host.
TEST(CompressorEngine, ResumeTunesTheSections)
{
    struct Case {
        double hostRate, detectorRate;
    };
    for (const Case& c :
         {Case{96000.0, 96000.0}, Case{8000.0, 44100.0}, Case{250000.0, 44100.0}, Case{20000.0, 20000.0}}) {
        // A new engine for each rate, so that no tuning is left over from the case before.
        CCompressorEngine e;
        e.suspend();
        e.resume(c.hostRate);
        EXPECT_EQ(EngineInternals::model(e).meterGainFilter.sampleRate, c.hostRate);
        // The meter's corner frequency is the same at every host rate, so its glide takes the same
        // time in seconds.
        EXPECT_NEAR(EngineInternals::model(e).meterGainFilter.frequency, 2.3333333, 1e-6);
        for (const CFilterSection* s :
             {&EngineInternals::model(e).fastPowerFilter, &EngineInternals::model(e).slowPowerFilter,
              &EngineInternals::model(e).optoFilter, &EngineInternals::model(e).sideChainFilter1,
              &EngineInternals::model(e).sideChainFilter2})
            EXPECT_EQ(s->sampleRate, c.detectorRate) << c.hostRate;
        EXPECT_EQ(EngineInternals::model(e).slowPowerFilter.frequency, 2.0);
        EXPECT_EQ(EngineInternals::model(e).fastPowerFilter.frequency, 5.0);
        EXPECT_EQ(EngineInternals::model(e).sideChainFilter1.frequency, 40.0);
        EXPECT_EQ(EngineInternals::model(e).smoothingOffset, 1e-17);
    }
}

TEST(CompressorEngine, SilenceGivesOnlyTheScaledDitherAndTheEnvelopeRestsAtItsFloor)
{
    // The highest drive and output gain of the table make leftover noise as loud as it can get in
    // these settings.
    CCompressorEngine& e = freshEngine({1, 6, 0.5, 128.0, 31.622776601683793});
    StereoSignal silence;
    silence.left.assign(44100 * 2, 0.0);
    silence.right = silence.left;
    const StereoSignal out = render<double>(e, silence);
    double peak = 0.0;
    for (int32_t i = 0; i < out.frames(); ++i)
        peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
    // At an output gain of 31.6 this limit corresponds to about 1e-9 before the gain.
    EXPECT_LT(peak, 3e-8);
    // Exact zeros would also pass the limit above; this line makes sure that the dither is still
    // there.
    EXPECT_GT(peak, 0.0);
    // A suspended engine starts from 0.0001, so reading exactly 0.001 shows that the level has
    // risen to its floor and been held there.
    EXPECT_EQ(EngineInternals::model(e).optoLevel, 0.001);
}

TEST(CompressorEngine, QuietSineStaysAtTheFloorOfCurveZero)
{
    CCompressorEngine& e = freshEngine({1, 0, 0.05, 0.125, 1.0});
    StereoSignal tone;
    tone.left = sine(44100, 1000.0, 0.1);
    tone.right = tone.left;
    const StereoSignal out = render<double>(e, tone);
    // The curve takes an amplitude and the envelope level is a power, hence the square root: a
    // floor of 0.001 becomes about 0.0316.
    const double floorGain = gainCurve(0, std::sqrt(0.001));
    EXPECT_NEAR(floorGain, 0.992505, 5e-7);
    EXPECT_EQ(EngineInternals::model(e).optoLevel, 0.001);
    // The constant gain must hold from the first frame on, with no fade-in: a peak of 0.1 comes
    // out near 0.09925. The 1e-8 leaves room for the dither.
    for (int32_t i = 0; i < out.frames(); ++i)
        ASSERT_NEAR(out.left[i], tone.left[i] * floorGain, 1e-8) << i;
}

TEST(CompressorEngine, OffModePassesThroughExactlyAndTheMeterGlidesToRest)
{
    CCompressorEngine& e = freshEngine({0, 3, 0.05, 9.5, 1.0});
    e.resume(44100.0);
    // Has to come after resume(), which puts the meter at rest near 1; from 0 the glide can be
    // observed.
    EngineInternals::model(e).meterGainFilter.clearState();  // a settled meter at 0
    const StereoSignal music = musicLikeSignal(44100);
    // Off mode must leave the envelope and the dither generator where they were, so both are noted
    // here and compared after the 32-bit and the 64-bit pass.
    const double optoBefore = EngineInternals::model(e).optoLevel;
    const uint32_t noiseBefore = EngineInternals::model(e).noiseState1;
    std::vector<float> l32(music.left.begin(), music.left.end()), r32(music.right.begin(), music.right.end());
    const std::vector<float> l32in = l32, r32in = r32;
    std::vector<double> meter;
    for (int32_t pos = 0; pos < music.frames(); pos += 441) {
        e.process(l32.data() + pos, r32.data() + pos, l32.data() + pos, r32.data() + pos, 441);
        // One reading per 10 ms block: entry k is taken after (k + 1) * 10 ms, so entry 31 stands
        // for 0.32 s.
        meter.push_back(e.getMeterGain());
    }
    EXPECT_EQ(l32, l32in);
    EXPECT_EQ(r32, r32in);
    std::vector<double> l64 = music.left, r64(music.frames());
    e.process(music.left.data(), music.right.data(), l64.data(), r64.data(), music.frames());
    EXPECT_EQ(l64, music.left);
    EXPECT_EQ(r64, music.right);
    EXPECT_EQ(EngineInternals::model(e).optoLevel, optoBefore);
    EXPECT_EQ(EngineInternals::model(e).noiseState1, noiseBefore);
    // within 1 % after 0.31 s, overshooting by about 0.5 % on the way
    EXPECT_NEAR(meter[31], 1.0, 0.01);  // 0.32 s
    // Together with the check before it this bounds the glide from both sides, so a meter that
    // jumps straight to 1 fails.
    EXPECT_LT(meter[28], 0.99);  // 0.29 s
    // The highest of the 100 readings must lie 0.3 to 0.7 % above 1; a filter without overshoot
    // would fail as well as one that rings more.
    const double overshoot = *std::max_element(meter.begin(), meter.end()) - 1.0;
    EXPECT_GT(overshoot, 0.003);
    EXPECT_LT(overshoot, 0.007);
}

TEST(CompressorEngine, AlternatingPrecisionContinuesTheSameState)
{
    StereoSignal music = musicLikeSignal(44100 * 2);
    // Rounding the input to float first means that the 32-bit blocks receive exactly the same
    // values as the 64-bit run; differences could then come only from the engine's state.
    for (auto* channel : {&music.left, &music.right})
        for (double& v : *channel)
            v = static_cast<float>(v);
    CCompressorEngine& a = freshEngine(kSettings[0]);
    // Must be rendered before the next freshEngine call, which destroys this engine.
    const StereoSignal all64 = render<double>(a, music, {256});
    CCompressorEngine& b = freshEngine(kSettings[0]);
    StereoSignal mixed = music;
    for (int32_t pos = 0, k = 0; pos < music.frames(); pos += 256, ++k) {
        const int32_t n = std::min(256, music.frames() - pos);
        // Odd blocks go through the 32-bit path by way of temporary buffers, even ones through the
        // 64-bit path in place.
        if (k % 2) {
            std::vector<float> l(mixed.left.begin() + pos, mixed.left.begin() + pos + n);
            std::vector<float> r(mixed.right.begin() + pos, mixed.right.begin() + pos + n);
            b.process(l.data(), r.data(), l.data(), r.data(), n);
            std::copy(l.begin(), l.end(), mixed.left.begin() + pos);
            std::copy(r.begin(), r.end(), mixed.right.begin() + pos);
        } else {
            b.process(mixed.left.data() + pos, mixed.right.data() + pos, mixed.left.data() + pos,
                      mixed.right.data() + pos, n);
        }
        for (int32_t i = pos; i < pos + n; ++i) {
            // A 32-bit block must equal the 64-bit result rounded once at the output. If rounded
            // values were carried in the state, the 64-bit block that follows would no longer
            // match exactly.
            const double expectL = k % 2 ? static_cast<float>(all64.left[i]) : all64.left[i];
            ASSERT_EQ(mixed.left[i], expectL) << i;
        }
    }
}

TEST(CompressorEngine, OutputDoesNotDependOnHowTheBlocksAreSplit)
{
    const StereoSignal music = musicLikeSignal(44100 * 2);
    const StereoSignal whole = render<double>(freshEngine(kSettings[2]), music, {music.frames()});
    // The sizes 0 and -4 stand for calls without frames, which must not change the state; 4097 and
    // 3 put the boundaries at odd positions.
    const std::vector<std::vector<int32_t>> splits = {{1}, {7, 0, 129, -4, 1000}, {64}, {4097, 3}};
    for (const auto& split : splits) {
        // The engine is replaced for each split, so the runs share no state, and the dither starts
        // from the same point, which the exact comparison needs.
        const StereoSignal pieces = render<double>(freshEngine(kSettings[2]), music, split);
        EXPECT_EQ(pieces.left, whole.left);
        EXPECT_EQ(pieces.right, whole.right);
    }
}

// The kernel build for wide processors (on x86-64 with AVX2) and the baseline build give the same
// bits for every setting, both precisions and mixed blocks (on other processors both are the
// baseline build).
TEST(CompressorEngine, EveryKernelBuildComputesTheSameSamples)
{
    std::printf("wide kernel build on this processor: %s\n", blockKernel::wideAvailable() ? "yes" : "no");
    const StereoSignal music = musicLikeSignal(44100 * 2);
    for (const Settings& s : kSettings) {
        for (const bool doubles : {true, false}) {
            // Indexed by the comparison further down: false gives entry 0 for the fastest build,
            // true gives entry 1 for the baseline.
            StereoSignal out[2];
            for (const auto build :
                 {CCompressorEngine::KernelBuild::fastest, CCompressorEngine::KernelBuild::baseline}) {
                // A local engine for each build, so that both start from the same state, dither
                // included.
                CCompressorEngine e(build);
                apply(e, s);
                e.suspend();
                e.resume(48000.0);
                out[build == CCompressorEngine::KernelBuild::baseline] =
                    doubles ? render<double>(e, music, {512, 63, 1, 4096})
                            : render<float>(e, music, {512, 63, 1, 4096});
            }
            EXPECT_EQ(out[0].left, out[1].left) << "curve " << s.curve << " mode " << s.mode;
            EXPECT_EQ(out[0].right, out[1].right) << "curve " << s.curve << " mode " << s.mode;
        }
    }
}

TEST(CompressorEngine, SuspendForgetsALoudPassage)
{
    CCompressorEngine& e = freshEngine(kSettings[0]);
    e.resume(44100.0);
    StereoSignal loud;
    loud.left = sine(44100, 200.0, 0.9);
    loud.right = loud.left;
    render<double>(e, loud);
    // Shows that the passage really raised the level; otherwise the reset below would prove
    // nothing.
    EXPECT_GT(EngineInternals::model(e).optoLevel, 0.01);
    e.suspend();
    e.resume(44100.0);
    EXPECT_EQ(EngineInternals::model(e).optoLevel, 0.0001);
    // from here on it behaves as a fresh engine (apart from the dither, which runs on)
    const StereoSignal next = musicLikeSignal(44100);
    // The old engine's output has to be taken before freshEngine deletes that engine.
    const StereoSignal out = render<double>(e, next);
    CCompressorEngine& fresh = freshEngine(kSettings[0]);
    fresh.resume(44100.0);
    const StereoSignal reference = render<double>(fresh, next);
    for (int32_t i = 0; i < next.frames(); ++i)
        ASSERT_NEAR(out.left[i], reference.left[i], 1e-7 + 1e-6 * std::fabs(reference.left[i])) << i;
}

TEST(CompressorEngine, RecoversFromNonFiniteAndOverflowingInput)
{
    // 1e300 is itself finite, but its square is beyond the range of a double, so it tests overflow
    // inside the engine and not just bad input.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e300};
    const StereoSignal music = musicLikeSignal(44100 * 3);
    for (double value : bad) {
        for (bool single : {false, true}) {
            CCompressorEngine& e = freshEngine(kSettings[0]);
            // Frame 44032 is 86 * 512, the start of a block, so the long poison fills exactly one
            // process() call and the short one hits only its first frame.
            StereoSignal in = music;
            // one poisoned block of 512 in the middle, or a single poisoned sample in it
            for (int32_t i = 44032; i < 44032 + (single ? 1 : 512); ++i)
                in.left[i] = value;
            std::vector<double> l = in.left, r = in.right;
            for (int32_t pos = 0; pos < in.frames(); pos += 512) {
                const int32_t n = std::min(512, in.frames() - pos);
                e.process(l.data() + pos, r.data() + pos, l.data() + pos, r.data() + pos, n);
                // The meter must stay finite even for the call that receives the poison, since a
                // host may read it after each block.
                ASSERT_TRUE(std::isfinite(e.getMeterGain())) << value << " at " << pos;
                ASSERT_LE(e.getMeterGain(), 1.5);
                // Samples are checked from the block after the poison onwards; what the poisoned
                // block itself returns is the subject of the OnlyFiniteSamples tests.
                if (pos > 44032) {
                    for (int32_t i = pos; i < pos + n; ++i)
                        ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << value << " at " << i;
                }
            }
            // the compressor works again: the last second is reduced as in an undisturbed run
            const StereoSignal clean = render<double>(freshEngine(kSettings[0]), music);
            // The comparison begins at frame 110250, 2.5 s, about 1.5 s after the poison, and
            // covers the final 22050 frames. The envelope has had that time to come back, so a
            // tolerance of 0.1 % is enough.
            for (int32_t i = 44100 * 2 + 22050; i < in.frames(); ++i)
                ASSERT_NEAR(l[i], clean.left[i], 1e-6 + 1e-3 * std::fabs(clean.left[i])) << value << " at " << i;
        }
    }
}

// Short blocks of 16 frames give 128 readings, so a meter that starts at 0 and glides up is caught
// in the very first one.
TEST(CompressorEngine, MeterStartsAtRestAfterResume)
{
    for (double rate : {44100.0, 96000.0}) {
        CCompressorEngine& e = freshEngine(kSettings[0]);
        e.resume(rate);
        StereoSignal quiet;
        quiet.left = sine(2048, 300.0, 0.01);
        quiet.right = quiet.left;
        std::vector<double> l = quiet.left, r = quiet.right;
        for (int32_t i = 0; i < 2048; i += 16) {
            e.process(l.data() + i, r.data() + i, l.data() + i, r.data() + i, 16);
            ASSERT_NEAR(e.getMeterGain(), 1.0, 0.01) << i;
        }
    }
}

TEST(CompressorEngine, OneOutputBufferReceivesChannelTwo)
{
    const StereoSignal music = musicLikeSignal(8192);
    CCompressorEngine& stereo = freshEngine(kSettings[0]);
    const StereoSignal both = render<double>(stereo, music);
    CCompressorEngine& mono = freshEngine(kSettings[0]);
    std::vector<double> out(music.frames());
    // Both output pointers are the same buffer. The result must be channel 2 alone, with no sum
    // and no trace of channel 1.
    mono.process(music.left.data(), music.right.data(), out.data(), out.data(), music.frames());
    EXPECT_EQ(out, both.right);
}

// Blocks that once reached the host as NaN or infinity: non-finite input, samples whose power
// overflows a double, and 32-bit samples that the make-up gain takes past the largest float.
template <typename Sample> void expectOnlyFiniteSamplesOut(const std::vector<double>& poisons)
{
    const StereoSignal music = musicLikeSignal(44100);
    const Settings off = {CCompressorEngine::kOff, 0, 0.05, 1.0, 1.0};
    // 20480 is 40 * 512, so the poison starts on a block boundary.
    constexpr int32_t kBlock = 512, kPoisoned = 20480;
    for (const Settings& s : {kSettings[0], kSettings[1], kSettings[9], off}) {
        for (double value : poisons) {
            for (bool wholeBlock : {true, false}) {
                SCOPED_TRACE(testing::Message() << "mode " << s.mode << " value " << value << " whole block "
                                                << wholeBlock << " sample bytes " << sizeof(Sample));
                CCompressorEngine& e = freshEngine(s);
                std::vector<Sample> l(music.left.begin(), music.left.end()), r(music.right.begin(), music.right.end());
                for (int32_t i = kPoisoned; i < kPoisoned + (wholeBlock ? kBlock : 1); ++i)
                    l[i] = r[i] = static_cast<Sample>(value);
                // Only whole blocks are processed: 86 of them, 44032 frames, with the last 68
                // frames left out.
                for (int32_t pos = 0; pos + kBlock <= music.frames(); pos += kBlock) {
                    e.process(l.data() + pos, r.data() + pos, l.data() + pos, r.data() + pos, kBlock);
                    // Stays true only if both channels of the block are zero throughout, which
                    // shows that the engine has silenced it.
                    bool silent = true;
                    for (int32_t i = pos; i < pos + kBlock; ++i) {
                        ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << "at " << i;
                        silent = silent && l[i] == 0 && r[i] == 0;
                    }
                    ASSERT_TRUE(std::isfinite(e.getMeterGain())) << "at " << pos;
                    // Silencing is allowed but not demanded here, since Off mode may pass large
                    // finite samples on; when it happens, the meter must read exactly 1.
                    if (silent && pos == kPoisoned) {
                        EXPECT_EQ(e.getMeterGain(), 1.0) << "a silenced block leaves the meter at rest";
                    }
                }
            }
        }
    }
}

TEST(CompressorEngine, OnlyFiniteSamplesLeaveThe64BitPath)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 1.3e154 squared is 1.69e308 and still fits a double, but two such squares added do not;
    // 2e154 squared is already too large.
    expectOnlyFiniteSamplesOut<double>({std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1.3e154, -2e154, 1e300,
                                        std::numeric_limits<double>::max()});
}

TEST(CompressorEngine, OnlyFiniteSamplesLeaveThe32BitPath)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Held as a double because the poison list is one; the cast back to float is exact. 1e37 is an
    // ordinary float whose square overflows in float but not in double.
    const double largest = std::numeric_limits<float>::max();
    expectOnlyFiniteSamplesOut<float>({std::numeric_limits<double>::quiet_NaN(), inf, -inf, largest, -largest, 1e37});
}

// Off mode moves the meter exactly as stepping it frame by frame would, whatever the blocks, and
// passes every buffer layout through (in each build of the kernel).
template <CCompressorEngine::KernelBuild Build> void expectOffModeMeterFollowsEveryFrame()
{
    CCompressorEngine& e = freshEngine({0, 3, 0.05, 9.5, 1.0}, Build);
    e.resume(44100.0);
    EngineInternals::model(e).meterGainFilter.clearState();
    // A copy, so the reference steps on its own from the same cleared state.
    CFilterSection reference = EngineInternals::model(e).meterGainFilter;
    const StereoSignal music = musicLikeSignal(44100 * 3);
    std::vector<double> l = music.left, r = music.right;
    const int32_t blocks[] = {1, 7, 64, 512, 4096, 3, 1000};
    // Stopping 4096 frames before the end lets the longest block fit at each position. The
    // position advances by the current size before b moves on.
    for (int32_t pos = 0, b = 0; pos + 4096 < music.frames(); pos += blocks[b % 7], ++b) {
        const int32_t n = blocks[b % 7];
        e.process(l.data() + pos, r.data() + pos, l.data() + pos, r.data() + pos, n);
        // The reference takes one step towards 1 per frame, and the last result is what the meter
        // must show after the block.
        double m = 0.0;
        for (int32_t i = 0; i < n; ++i)
            m = tick(reference, 1.0);
        ASSERT_EQ(e.getMeterGain(), m) << pos;
        // Comparing the filter's whole history, not just its output, catches a faster way of
        // stepping that gives the right reading now but would drift in later blocks.
        const CFilterSection& f = EngineInternals::model(e).meterGainFilter;
        for (auto [value, expected] : {std::pair{f.x0, reference.x0},
                                       {f.x1, reference.x1},
                                       {f.x2, reference.x2},
                                       {f.y0, reference.y0},
                                       {f.y1, reference.y1},
                                       {f.y2, reference.y2},
                                       {f.offset, reference.offset}})
            ASSERT_EQ(value, expected) << pos;
    }
    EXPECT_EQ(l, music.left);
    EXPECT_EQ(r, music.right);
    // Separate buffers, one output for both channels, and output 1 on top of input 2.
    std::vector<double> a = music.left, b = music.right, o1(a.size()), o2(a.size());
    e.process(a.data(), b.data(), o1.data(), o2.data(), 1000);
    EXPECT_TRUE(std::equal(o1.begin(), o1.begin() + 1000, a.begin()));
    EXPECT_TRUE(std::equal(o2.begin(), o2.begin() + 1000, b.begin()));
    // With one buffer for both outputs channel 2 must win, as in the other modes.
    e.process(a.data(), b.data(), o1.data(), o1.data(), 1000);
    EXPECT_TRUE(std::equal(o1.begin(), o1.begin() + 1000, b.begin()));
    std::vector<double> c = music.right;
    // Buffer c is input 2 and output 1 at once, so channel 2 has to be read before it is
    // overwritten. The second output is compared with music.right because c no longer holds the
    // input.
    e.process(a.data(), c.data(), c.data(), o2.data(), 1000);
    EXPECT_TRUE(std::equal(c.begin(), c.begin() + 1000, a.begin()));
    EXPECT_TRUE(std::equal(o2.begin(), o2.begin() + 1000, music.right.begin()));
}

TEST(CompressorEngine, OffModeMeterFollowsEveryFrameAndEveryLayoutPassesThrough)
{
    expectOffModeMeterFollowsEveryFrame<CCompressorEngine::KernelBuild::fastest>();
    expectOffModeMeterFollowsEveryFrame<CCompressorEngine::KernelBuild::baseline>();
}

// The reference for Off mode's output: the channels copied one after the other, unless output 1
// overlaps input 2 (then frame by frame, each frame read before it is written).
template <typename Sample>
void copyChannelsInTurn(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2, int32_t frames)
{
    // True when output 1 and input 2 share no frame. Copying channel 1 first then cannot damage
    // channel 2.
    if (out1 + frames <= in2 || in2 + frames <= out1) {
        // A channel may partly overlap its own input, which memmove allows. Channel 2 goes second,
        // so it wins where the outputs overlap, and output 2 may lie on input 1, which has been
        // read by then.
        std::memmove(out1, in1, sizeof(Sample) * static_cast<size_t>(frames));
        std::memmove(out2, in2, sizeof(Sample) * static_cast<size_t>(frames));
        return;
    }
    for (int32_t i = 0; i < frames; ++i) {
        // Both samples are read before either is written, which makes swapped channels work. With
        // input 2 at 80 and output 1 at 85, frame 0 writes place 85 and frame 5 reads it back as
        // channel 2; that repetition is part of the expected result.
        const Sample u1 = in1[i], u2 = in2[i];
        out1[i] = u1;
        out2[i] = u2;
    }
}

// Off mode passes every arrangement of the four buffers in one pool, partly overlapping ones
// too, as the channels copied in turn; also loud blocks whose sums overflow (all finite).
template <typename Sample, CCompressorEngine::KernelBuild Build> void expectOffModeCopiesEveryLayout()
{
    struct Layout {
        int32_t in1, in2, out1, out2;  // frame offsets into the pool
    };
    // Regions 80 frames apart do not touch, as a block has at most 64 frames; the smaller
    // distances make the overlaps.
    const Layout layouts[] = {
        {0, 80, 160, 240},  // separate
        {0, 80, 0, 80},  // in place
        {0, 0, 0, 0},  // one buffer for all
        {0, 0, 160, 160},  // one input, one output
        {0, 80, 160, 160},  // one output for both channels
        {0, 80, 80, 240},  // output 1 on input 2
        {0, 80, 160, 0},  // output 2 on input 1
        {0, 80, 80, 0},  // the channels swapped in place
        {0, 80, 1, 240},  // output 1 partly over input 1, ahead and behind
        {3, 80, 0, 240},   {0, 80, 85, 240},  // output 1 partly over input 2
        {0, 80, 75, 240},  {0, 80, 160, 2},  // output 2 partly over input 1, over input 2
        {0, 80, 160, 81},  {0, 80, 160, 163},  // the outputs partly over each other
        {0, 10, 160, 240},  // the inputs partly over each other
    };
    // The pool's values run from 0.5 to 2.5 times the scale. At this scale they reach 0.625 of the
    // largest number: each is finite, but the sum of two can overflow, so finiteness must not be
    // judged from a plain sum.
    const Sample loud = std::numeric_limits<Sample>::max() / 4;
    // 37 is not a multiple of 2, 4 or 8 and 64 is, so blocks with and without leftover frames are
    // covered.
    for (int32_t frames : {37, 64}) {
        for (Sample scale : {Sample(1), loud}) {
            for (const Layout& l : layouts) {
                SCOPED_TRACE(testing::Message() << "frames " << frames << " scale " << scale << " layout " << l.in1
                                                << " " << l.in2 << " " << l.out1 << " " << l.out2);
                std::vector<Sample> pool(320 + 64);
                for (size_t i = 0; i < pool.size(); ++i)
                    pool[i] = scale * static_cast<Sample>(1.5 + std::sin(0.37 * static_cast<double>(i)));
                // Taken before the engine runs, because the layouts overwrite their own inputs.
                std::vector<Sample> expected = pool;
                Sample* x = expected.data();
                copyChannelsInTurn<Sample>(x + l.in1, x + l.in2, x + l.out1, x + l.out2, frames);
                CCompressorEngine& e = freshEngine({CCompressorEngine::kOff, 0, 0.05, 1.0, 1.0}, Build);
                Sample* p = pool.data();
                e.process(p + l.in1, p + l.in2, p + l.out1, p + l.out2, frames);
                // The whole pool is compared, so a write outside the two output regions is found
                // too.
                EXPECT_EQ(pool, expected);
            }
        }
    }
}

TEST(CompressorEngine, OffModeCopiesEveryBufferLayoutAsTheChannelsInTurn)
{
    using Build = CCompressorEngine::KernelBuild;
    expectOffModeCopiesEveryLayout<float, Build::fastest>();
    expectOffModeCopiesEveryLayout<double, Build::fastest>();
    expectOffModeCopiesEveryLayout<float, Build::baseline>();
    expectOffModeCopiesEveryLayout<double, Build::baseline>();
}

// The oversampling filters' memory is finite only while every value in it is: a NaN or an
// infinity anywhere (every row of every filter, both odd-sample pairs) is found.
TEST(CompressorEngine, OversamplerStateFindsANonFiniteValueAnywhere)
{
    // The struct has no initial values, so clear() must run before the first check.
    ValveOversamplerState state;
    state.clear();
    EXPECT_TRUE(state.isFinite());
    std::vector<double*> places;
    // Each filter has one row more than it has sections, for the cascade's last output, hence the
    // <= in the row loop. Stage 1 and stage 2 can differ in length and are collected separately.
    for (auto* rows : {&state.up1[0], &state.down1[0]})
        for (int32_t r = 0; r <= ValveOversamplerState::kStage1Sections; ++r)
            for (int32_t k = 0; k < 4; ++k)
                places.push_back(&rows[r][k]);
    for (auto* rows : {&state.up2[0], &state.down2[0]})
        for (int32_t r = 0; r <= ValveOversamplerState::kStage2Sections; ++r)
            for (int32_t k = 0; k < 4; ++k)
                places.push_back(&rows[r][k]);
    for (double* odd : {state.down2Odd, state.down1Odd})
        for (int32_t k = 0; k < 2; ++k)
            places.push_back(&odd[k]);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
        for (size_t i = 0; i < places.size(); ++i) {
            // One value at a time is spoiled and then set back to zero, so each place must be
            // found on its own, without help from another bad value.
            double* place = places[i];
            *place = bad;
            EXPECT_FALSE(state.isFinite()) << bad << " at value " << i;
            *place = 1e300;
            // 1e300 is finite although its square is not, so a check that squares or multiplies
            // the values together would wrongly reject it.
            EXPECT_TRUE(state.isFinite());
            *place = 0.0;
        }
}
