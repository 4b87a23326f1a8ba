// The block kernel: the per-sample model computed in passes over chunks of frames. This file is
// compiled once for every processor and, on x86-64, once more for processors with AVX2 (three-
// operand instructions, four frames per register); every lane computes the same operations in
// both, so the samples are the same. MK_KERNEL_NAMESPACE names the build (baseline or wide).
#include "engine/BlockKernel.h"

#include "engine/CFilterSectionPair.h"
#include "engine/GainCurves.h"
#include "engine/ValveOversamplerLanes.h"

#include <cmath>
#include <cstring>

// The oversampled valve's 32-byte registers are two SSE2 registers in the baseline build; they
// never cross a call (its steps are inlined), so the ABI of such values does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace blockKernel {
namespace MK_KERNEL_NAMESPACE {
namespace {

constexpr int32_t kChunkFrames = CCompressorEngine::kChunkFrames;

// The stages without recursion take as many frames at a time as one register holds: four in
// the wide build, two in the baseline build.
#if defined(__AVX2__)
using Lanes = Quad;
#else
using Lanes = Pair;
#endif
constexpr int32_t kWidth = sizeof(Lanes) / sizeof(double);
static_assert(kChunkFrames % kWidth == 0, "whole registers per chunk");

// step(V{}, i) for frames i of 0..n-1: whole registers of Lanes, then the last frames one by one
// (the same values lane by lane).
template <typename Step> __attribute__((always_inline)) inline void acrossFrames(int32_t n, Step step)
{
    int32_t i = 0;
    for (; i + kWidth <= n; i += kWidth)
        step(Lanes{}, i);
    for (; i < n; ++i)
        step(double{}, i);
}

constexpr auto kRelaxed = std::memory_order_relaxed;

// Glide coefficient of drive and make-up gain: time constant 1000 samples.
constexpr double kGlide = 0.001;
// Weight of the two channels' summed power.
constexpr double kPowerLink = 0.7071;
// Floors of the power averages (they divide) and of the opto level (about -60 dB of power).
constexpr double kPowerFloor = 1e-6;
constexpr double kOptoFloor = 0.001;

// The three shift-register generators of the dither noise.
inline uint32_t advanceNoise1(uint32_t s) { return (((s ^ (s >> 9)) >> 6) & 0x1FFFu) ^ (s << 13); }
inline uint32_t advanceNoise2(uint32_t s) { return (((s ^ (s >> 2)) >> 7) & 0xFFFFFu) ^ (s << 20); }
inline uint32_t advanceNoise3(uint32_t s) { return (((s ^ (s >> 6)) >> 8) & 0x1FFFFu) ^ (s << 17); }

// Release cutoff from the two power averages (F = 0.2 pf / ps, from about 0.07 up to 2.87 Hz
// divided by the release scale) and the opto cell's retuning angle, its corner limited to
// 0.001 Hz .. 0.499 of the rate.
template <typename V>
__attribute__((always_inline)) inline void cutoffLanes(CCompressorEngine::Chunk& c, int32_t i, double sampleRate,
                                                       double releaseScale)
{
    const V drive = loadLanes<V>(c.drive + i);
    storeLanes(c.inverseDrive + i, V(1.0 / drive));
    const V pf = loadLanes<V>(c.fastPower + i);
    const V ps = loadLanes<V>(c.slowPower + i);
    const V f = 0.2 * pf / ps;
    const V fc = (4.0 * f / (f + 1.0) + 0.1) * 0.7 / releaseScale;
    storeLanes(c.cutoff + i, fc);
    const double top = 0.499 * sampleRate;
    // fc < 0.001 ? 0.001 : (fc > top ? top : fc) as the minimum and the maximum instructions
    // take it (their operand order keeps a NaN).
    const V below = splat<V>(top) < fc ? splat<V>(top) : fc;
    const V g = splat<V>(0.001) > below ? splat<V>(0.001) : below;
    storeLanes(c.angle + i, V(6.283185307179586 * g / sampleRate));
}

// Sine and cosine of the corner angles (below pi/4 for every corner the cell can take; any
// other lane goes through the general function, with the same values where both apply), and the
// opto cell's coefficients from them: nothing of this depends on the envelope, so its divisions
// run a register at a time here instead of one by one beside the envelope's chain.
template <typename V>
__attribute__((always_inline)) inline void sinCosLanes(CCompressorEngine::Chunk& c, int32_t i, double q)
{
    const V w = loadLanes<V>(c.angle + i);
    V s, k;
    if (allLanes(w <= maths::kQuarterPi)) {
        maths::sinCosQuarter(w, s, k);
    } else {
        for (int32_t lane = 0; lane < static_cast<int32_t>(sizeof(V) / sizeof(double)); ++lane) {
            const maths::SinCos sc = maths::sinCos(c.angle[i + lane]);
            c.sine[i + lane] = sc.sin;
            c.cosine[i + lane] = sc.cos;
        }
        s = loadLanes<V>(c.sine + i);
        k = loadLanes<V>(c.cosine + i);
    }
    const LowPassTerms<V> t = lowPassFromAngle(s, k, q);
    storeLanes(c.optoA1 + i, t.a1);
    storeLanes(c.optoA2 + i, t.a2);
    storeLanes(c.optoB0 + i, t.b0);
    storeLanes(c.optoB1 + i, t.b1);
}

// --- the kernel's stages over one chunk of frames --------------------------------------------

// The model's state in locals for the block, taken from the engine and stored back at its end;
// the engine values are read here, once per block.
struct BlockState {
    BlockState(const CCompressorEngine& engine, const CCompressorEngine::Model& m)
        : glides(makePair(m.outputGainSmoothed, m.driveSmoothed)),
          glideGoals(makePair(engine.outputGainTarget(), engine.driveTarget())),
          glideOffsets(splat<Pair>(m.smoothingOffset)), release(engine.releaseScale()), n1(m.noiseState1),
          n2(m.noiseState2), n3(m.noiseState3), opto(m.optoLevel), sideChain(m.sideChainFilter1, m.sideChainFilter2),
          powerAverages(m.fastPowerFilter, m.slowPowerFilter), optoCell(m.optoFilter), meter(m.meterGainFilter),
          optoRate(m.optoFilter.sampleRate), optoQ(m.optoFilter.q)
    {
    }

    void storeInto(CCompressorEngine::Model& m, double lastCutoff, double lastInverseDrive)
    {
        m.driveSmoothed = glides[1];
        m.inverseDrive = lastInverseDrive;
        m.outputGainSmoothed = glides[0];
        m.smoothingOffset = glideOffsets[0];
        m.noiseState1 = n1;
        m.noiseState2 = n2;
        m.noiseState3 = n3;
        m.optoLevel = opto;
        optoCell.frequency = lastCutoff;
        sideChain.storeInto(m.sideChainFilter1, m.sideChainFilter2);
        powerAverages.storeInto(m.fastPowerFilter, m.slowPowerFilter);
        m.optoFilter = optoCell;
        m.meterGainFilter = meter;
    }

    Pair glides;  // make-up gain and drive, side by side
    const Pair glideGoals;
    Pair glideOffsets;
    const double release;
    uint32_t n1, n2, n3;
    double opto;
    // The two side-chain high-passes, and the two power averages, step in pairs; the opto cell
    // and the meter smoother are low-passes (never pass-through).
    CFilterSectionPair sideChain, powerAverages;
    CFilterSection optoCell, meter;
    const double optoRate, optoQ;
};

// The detector's chains of dependent steps, advanced together through the frames.
struct DetectorChains {
    Pair glides;  // make-up gain and drive
    const Pair goals;
    uint32_t n1, n2, n3;  // the noise generators
    CFilterSectionPair sideChain, powerAverages;
};

// The offsets of one frame: each flips before every step, so frames take turns with them.
struct FrameOffsets {
    Pair glide, sideChain, powerAverages;
};

// Glides, dither noise, drive, side chain, linked power and its two averages for frame i.
template <typename Sample>
__attribute__((always_inline)) inline void detectorFrame(DetectorChains& d, const FrameOffsets& o,
                                                         CCompressorEngine::Chunk& c, const Sample* u1,
                                                         const Sample* u2, int32_t i)
{
    const Pair powerFloor = splat<Pair>(kPowerFloor);
    d.glides = (d.goals - d.glides) * kGlide + o.glide + d.glides;
    const double drive = d.glides[1];
    c.outputGain[i] = d.glides[0];
    c.drive[i] = drive;
    d.n1 = advanceNoise1(d.n1);
    d.n2 = advanceNoise2(d.n2);
    d.n3 = advanceNoise3(d.n3);
    const uint32_t r1 = d.n1 ^ d.n2 ^ d.n3;
    d.n1 = advanceNoise1(d.n1);
    d.n2 = advanceNoise2(d.n2);
    d.n3 = advanceNoise3(d.n3);
    const uint32_t r2 = d.n1 ^ d.n2 ^ d.n3;
    // (r * 2.3283064365e-10 * 2 - 1) * 1e-10 per draw; doubling is exact, so one product does both
    const Pair dither = (wordsAsPair(r1, r2) * (2.3283064365e-10 * 2.0) - 1.0) * 1e-10;
    const Pair driven = makePair(static_cast<double>(u1[i]), static_cast<double>(u2[i])) * drive + dither;
    c.driven1[i] = driven[0];
    c.driven2[i] = driven[1];
    const Pair h = d.sideChain.tickWith(driven, o.sideChain);
    const double p = (h[0] * h[0] + h[1] * h[1]) * kPowerLink;
    c.power[i] = p;
    // a < floor ? floor : a, keeping a NaN
    const Pair floored = greaterOf(powerFloor, d.powerAverages.tickWith(splat<Pair>(p), o.powerAverages));
    c.fastPower[i] = floored[0];
    c.slowPower[i] = floored[1];
}

// The detector over a chunk, two frames at a time so that the offsets' turns are fixed.
template <typename Sample>
__attribute__((noinline)) void detectorStage(BlockState& s, CCompressorEngine::Chunk& c, const Sample* u1,
                                             const Sample* u2, int32_t n)
{
    DetectorChains d{s.glides, s.glideGoals, s.n1, s.n2, s.n3, s.sideChain, s.powerAverages};
    // the first frame of each two takes the offsets flipped, the second takes them as they are now
    const FrameOffsets second{s.glideOffsets, d.sideChain.offsetNow(), d.powerAverages.offsetNow()};
    const FrameOffsets first{-second.glide, -second.sideChain, -second.powerAverages};
    int32_t i = 0;
    for (; i + 2 <= n; i += 2) {
        detectorFrame(d, first, c, u1, u2, i);
        detectorFrame(d, second, c, u1, u2, i + 1);
    }
    s.glideOffsets = second.glide;
    if (i < n) {
        detectorFrame(d, first, c, u1, u2, i);
        s.glideOffsets = first.glide;
        d.sideChain.setOffset(first.sideChain);
        d.powerAverages.setOffset(first.powerAverages);
    }
    s.glides = d.glides;
    s.n1 = d.n1;
    s.n2 = d.n2;
    s.n3 = d.n3;
    s.sideChain = d.sideChain;
    s.powerAverages = d.powerAverages;
}

// Inverse drive, release cutoff and the opto cell's corner as an angle.
__attribute__((noinline)) void cutoffStage(CCompressorEngine::Chunk& c, int32_t n, double sampleRate,
                                           double releaseScale)
{
    acrossFrames(n, [&](auto lanes, int32_t i) { cutoffLanes<decltype(lanes)>(c, i, sampleRate, releaseScale); });
}

// Sine and cosine of the corner angles, and the opto cell's coefficients.
__attribute__((noinline)) void retuneStage(CCompressorEngine::Chunk& c, int32_t n, double q)
{
    acrossFrames(n, [&](auto lanes, int32_t i) { sinCosLanes<decltype(lanes)>(c, i, q); });
}

// The envelope's chain: the opto cell retuned to a frame's coefficients, ten steps on attack and
// one on release; returns the level, floored.
struct EnvelopeChain {
    __attribute__((always_inline)) double frame(const CCompressorEngine::Chunk& c, int32_t i)
    {
        cell.a1 = c.optoA1[i];
        cell.a2 = c.optoA2[i];
        cell.b0 = c.optoB0[i];
        cell.b1 = c.optoB1[i];
        cell.b2 = c.optoB0[i];
        const double p = c.power[i];
        if (p > opto) {
            cell.stepHeld4(p);
            cell.stepHeld4(p);
            cell.step(p);
            opto = cell.step(p);
        } else {
            opto = cell.step(p);
        }
        if (opto < kOptoFloor)
            opto = kOptoFloor;
        return opto;
    }

    CFilterSection cell;
    double opto;
};

// The envelope (ten steps per sample on attack, one on release) and the gain from the curve, a
// register of frames at a time. The envelope is a chain of dependent steps; the gain of a
// register's frames hangs off it and holds nothing up, so it fills the time the chain leaves (and
// the opto cell's coefficients come ready-made, their divisions done four at a time before).
template <int32_t Curve>
__attribute__((noinline)) void envelopeStage(BlockState& s, CCompressorEngine::Chunk& c, int32_t n)
{
    EnvelopeChain envelope{s.optoCell, s.opto};
    acrossFrames(
        n, [&](auto lanes, int32_t i) __attribute__((always_inline)) {
            using V = decltype(lanes);
            // (written out lane by lane: the levels stay in registers)
            V level;
            if constexpr (sizeof(V) == sizeof(double)) {
                level = envelope.frame(c, i);
            } else if constexpr (sizeof(V) == 2 * sizeof(double)) {
                const double l0 = envelope.frame(c, i);
                level = V{l0, envelope.frame(c, i + 1)};
            } else {
                const double l0 = envelope.frame(c, i);
                const double l1 = envelope.frame(c, i + 1);
                const double l2 = envelope.frame(c, i + 2);
                level = V{l0, l1, l2, envelope.frame(c, i + 3)};
            }
            storeLanes(c.gain + i, gainCurveLanes(Curve, sqrtLanes(level)));
        });
    s.optoCell = envelope.cell;
    s.opto = envelope.opto;
}

// The meter's smoothing of the gain; returns its last value.
__attribute__((noinline)) double meterStage(CFilterSection& meterFilter, const CCompressorEngine::Chunk& c, int32_t n)
{
    CFilterSection meter = meterFilter;
    double m = 1.0;
    for (int32_t i = 0; i < n; ++i)
        m = meter.step(c.gain[i]);
    meterFilter = meter;
    return m;
}

// The gained samples through the valve shaper, in place of the driven ones, and the meter's
// smoothing of the gain (its chain of dependent steps runs beside the shaper's work); returns
// the meter's last value.
__attribute__((noinline)) double valveStage(CCompressorEngine::Chunk& c, int32_t n, double ceiling,
                                            double inverseCeiling, CFilterSection& meterFilter)
{
    CFilterSection meter = meterFilter;
    double m = 1.0;
    const ValveLanes<Lanes> v(ceiling, inverseCeiling);
    acrossFrames(n, [&](auto lanes, int32_t i) {
        using V = decltype(lanes);
        for (int32_t k = 0; k < static_cast<int32_t>(sizeof(V) / sizeof(double)); ++k)
            m = meter.step(c.gain[i + k]);
        const V g = loadLanes<V>(c.gain + i);
        if constexpr (sizeof(V) == sizeof(double)) {
            c.driven1[i] = valveShape(g * c.driven1[i], ceiling, inverseCeiling);
            c.driven2[i] = valveShape(g * c.driven2[i], ceiling, inverseCeiling);
        } else {
            storeLanes(c.driven1 + i, valveShapeLanes(V(g * loadLanes<V>(c.driven1 + i)), v));
            storeLanes(c.driven2 + i, valveShapeLanes(V(g * loadLanes<V>(c.driven2 + i)), v));
        }
    });
    meterFilter = meter;
    return m;
}

// --- the valve in High quality: four times the rate ---------------------------------------------

using Oversampling = ValveOversamplerState;

// The gained samples taken to four times the rate: per frame eight values, the four samples of
// channel 1 in some order, then those of channel 2.
__attribute__((noinline)) void upsampleStage(Oversampling& s, CCompressorEngine::Chunk& c, int32_t n)
{
    CAllpassCascade<Oversampling::kStage1Sections> stage1(s.up1, halfBand::kHalfBandStage1);
    CAllpassCascade<Oversampling::kStage2Sections> stage2(s.up2, halfBand::kHalfBandStage2);
    for (int32_t i = 0; i < n; ++i) {
        const double g = c.gain[i];
        const FourLanes twice = stage1.step(bothBranches(makePair(g * c.driven1[i], g * c.driven2[i])));
        FourLanes first = bothBranches(firstBranch(twice));
        FourLanes second = bothBranches(secondBranch(twice));
        stage2.twoSteps(first, second);
        const FourLanes channel1 = evenLanes(first, second);
        const FourLanes channel2 = oddLanes(first, second);
        std::memcpy(c.oversampled + 8 * i, &channel1, sizeof channel1);
        std::memcpy(c.oversampled + 8 * i + 4, &channel2, sizeof channel2);
    }
    stage1.storeInto(s.up1);
    stage2.storeInto(s.up2);
}

// The valve shaper on every sample at four times the rate, and the meter's smoothing of the gain
// (its chain of dependent steps runs beside the shaper's work); returns the meter's last value.
__attribute__((noinline)) double oversampledShaperStage(CCompressorEngine::Chunk& c, int32_t n, double ceiling,
                                                        double inverseCeiling, CFilterSection& meterFilter)
{
    CFilterSection meter = meterFilter;
    double m = 1.0;
    const ValveLanes<Lanes> v(ceiling, inverseCeiling);
    for (int32_t i = 0; i < n; ++i) {
        m = meter.step(c.gain[i]);
        for (int32_t k = 8 * i; k < 8 * i + 8; k += kWidth)
            storeLanes(c.oversampled + k, valveShapeLanes(loadLanes<Lanes>(c.oversampled + k), v));
    }
    meterFilter = meter;
    return m;
}

// Back to the host's rate, in place of the driven samples: each stage's output is half the sum of
// its branches, the first taking the even samples and the second the odd ones one sample later.
__attribute__((noinline)) void downsampleStage(Oversampling& s, CCompressorEngine::Chunk& c, int32_t n)
{
    CAllpassCascade<Oversampling::kStage2Sections> stage2(s.down2, halfBand::kHalfBandStage2);
    CAllpassCascade<Oversampling::kStage1Sections> stage1(s.down1, halfBand::kHalfBandStage1);
    Pair odd2 = loadLanes<Pair>(s.down2Odd);
    Pair odd1 = loadLanes<Pair>(s.down1Odd);
    for (int32_t i = 0; i < n; ++i) {
        FourLanes channel1, channel2;
        std::memcpy(&channel1, c.oversampled + 8 * i, sizeof channel1);
        std::memcpy(&channel2, c.oversampled + 8 * i + 4, sizeof channel2);
        // both channels of samples 4i, 4i + 1, then of 4i + 2, 4i + 3
        const FourLanes first = evenLanes(channel1, channel2);
        const FourLanes second = oddLanes(channel1, channel2);
        FourLanes a = joined(firstBranch(first), odd2);
        FourLanes b = joined(firstBranch(second), secondBranch(first));
        odd2 = secondBranch(second);
        stage2.twoSteps(a, b);
        const Pair even = (firstBranch(a) + secondBranch(a)) * 0.5;
        const FourLanes r = stage1.step(joined(even, odd1));
        odd1 = (firstBranch(b) + secondBranch(b)) * 0.5;
        const Pair y = (firstBranch(r) + secondBranch(r)) * 0.5;
        c.driven1[i] = y[0];
        c.driven2[i] = y[1];
    }
    storeLanes(s.down2Odd, odd2);
    storeLanes(s.down1Odd, odd1);
    stage2.storeInto(s.down2);
    stage1.storeInto(s.down1);
}

// The shaper at the host's rate beside the oversampled one while Quality changes.
__attribute__((noinline)) void normalShaperStage(CCompressorEngine::Chunk& c, int32_t n, double ceiling,
                                                 double inverseCeiling)
{
    for (int32_t i = 0; i < n; ++i) {
        const double g = c.gain[i];
        c.normal1[i] = valveShape(g * c.driven1[i], ceiling, inverseCeiling);
        c.normal2[i] = valveShape(g * c.driven2[i], ceiling, inverseCeiling);
    }
}

// The crossfade from one quality to the other. The fade's position t moves by one step per frame
// toward the goal (the steps are powers of two, so it lands on 0 and 1 exactly); the oversampled
// path's weight t^2 (3 - 2t) starts and ends without a jump in its slope, so the fade adds no
// step of its own to the small difference between the two paths (the filters' delay).
__attribute__((noinline)) void qualityFadeStage(CCompressorEngine::Chunk& c, int32_t n, double& position, double goal)
{
    constexpr double kStep = 1.0 / CCompressorEngine::kQualityFadeFrames;
    double t = position;
    for (int32_t i = 0; i < n; ++i) {
        t = goal > t ? t + kStep : (goal < t ? t - kStep : t);
        const double w = t * t * (3.0 - 2.0 * t);
        c.driven1[i] = c.normal1[i] + w * (c.driven1[i] - c.normal1[i]);
        c.driven2[i] = c.normal2[i] + w * (c.driven2[i] - c.normal2[i]);
    }
    position = t;
}

// The lanes as the host's samples (each rounded to the sample type on its own).
template <typename V> struct FloatLanes;
template <> struct FloatLanes<Pair> {
    using Type = float __attribute__((vector_size(8)));
};
#if MK_QUAD_LANES
template <> struct FloatLanes<Quad> {
    using Type = float __attribute__((vector_size(16)));
};
#endif
inline void storeSamples(double* w, double v) { *w = v; }
inline void storeSamples(float* w, double v) { *w = static_cast<float>(v); }
template <typename V> __attribute__((always_inline)) inline void storeSamples(double* w, V v) { storeLanes(w, v); }
template <typename V> __attribute__((always_inline)) inline void storeSamples(float* w, V v)
{
    const typename FloatLanes<V>::Type converted = __builtin_convertvector(v, typename FloatLanes<V>::Type);
    std::memcpy(w, &converted, sizeof converted);
}

// Gain (unless the valve applied it already), inverse drive, make-up gain, the host's samples.
template <typename Sample, bool Shaped>
__attribute__((noinline)) void outputStage(const CCompressorEngine::Chunk& c, Sample* w1, Sample* w2, int32_t n)
{
    acrossFrames(n, [&](auto lanes, int32_t i) {
        using V = decltype(lanes);
        V y1 = loadLanes<V>(c.driven1 + i);
        V y2 = loadLanes<V>(c.driven2 + i);
        if (!Shaped) {
            const V g = loadLanes<V>(c.gain + i);
            y1 = g * y1;
            y2 = g * y2;
        }
        const V scale = loadLanes<V>(c.inverseDrive + i);
        const V gain = loadLanes<V>(c.outputGain + i);
        storeSamples(w1 + i, V(y1 * scale * gain));
        storeSamples(w2 + i, V(y2 * scale * gain));
    });
}

// --- Off mode ---------------------------------------------------------------------------------

// A register of samples in this build (gcc vector extension): sixteen bytes, or thirty-two in
// the wide build.
#if MK_QUAD_LANES
constexpr size_t kRegisterBytes = 32;
#else
constexpr size_t kRegisterBytes = 16;
#endif
template <typename Sample> struct RegisterOf;
template <> struct RegisterOf<float> {
    using Type = float __attribute__((vector_size(kRegisterBytes)));
};
template <> struct RegisterOf<double> {
    using Type = double __attribute__((vector_size(kRegisterBytes)));
};

// The meter smoother stepped with its input held at 1.0, exactly as step(1.0) would.
//
// Once the inputs it holds are those of a held 1.0 (after at most two steps: a block after Clear
// or Valve mode, suspend or resume starts with others), the input terms of filterStep take two
// values in turn, A and B, computed once with filterStep's operations. A step is then
//   y = (terms - a1 z) - a2 zp,  z' = y + offset   (z, zp: the last two outputs with offsets),
// taken as (terms + (-a1) z) + (-a2) zp, which rounds alike.
class CHeldMeter {
public:
    // Steps until the held inputs are in place, at most frames steps (frames >= 1).
    CHeldMeter(CFilterSection& filter, int32_t frames) : filter(filter)
    {
        while (!(filter.x1 == 1.0 + filter.offset && filter.x2 == 1.0 - filter.offset)) {
            output = filter.step(1.0);
            if (--frames == 0)
                break;
        }
        steps = frames;
        // Steps alternate between the offsets -last (A) and +last (B), last being the last step's.
        const double last = filter.offset;
        const double inputA = 1.0 - last, inputB = 1.0 + last;
        termsA = filter.b0 * inputA + filter.b1 * inputB + filter.b2 * inputA;
        termsB = filter.b0 * inputB + filter.b1 * inputA + filter.b2 * inputB;
        offsetA = -last;
        offsetB = last;
        minusA1 = -filter.a1;
        minusA2 = -filter.a2;
        z1 = filter.y1;
        z2 = filter.y2;
    }

    // Pairs of steps A, B that leave at least one step for finish (a multiple of four of
    // them in blocks of eight steps, then the rest).
    int32_t pairs() const { return steps > 0 ? (steps - 1) / 2 : 0; }

    __attribute__((always_inline)) void twoSteps()
    {
        const double a = termsA + minusA1 * z1 + minusA2 * z2 + offsetA;
        const double b = termsB + minusA1 * a + minusA2 * z1 + offsetB;
        z2 = a;
        z1 = b;
    }

    // The one or two steps left; the state back into the section. Returns the last output.
    double finish()
    {
        if (steps == 0)
            return output;
        double terms = termsA, offset = offsetA;
        if (steps % 2 == 0) {
            const double a = termsA + minusA1 * z1 + minusA2 * z2 + offsetA;
            z2 = z1;
            z1 = a;
            terms = termsB;
            offset = offsetB;
        }
        const double y = terms + minusA1 * z1 + minusA2 * z2;
        filter.y2 = z1;
        filter.y1 = y + offset;
        filter.y0 = y;
        filter.offset = offset;
        filter.x0 = filter.x1 = 1.0 + offset;
        filter.x2 = 1.0 - offset;
        return y;
    }

private:
    CFilterSection& filter;
    int32_t steps;  // still to go after the first ones
    double output = 1.0;  // of the first ones
    double termsA, termsB, offsetA, offsetB, minusA1, minusA2;
    double z1, z2;  // the last two outputs with their offsets
};

// Sums of Off mode's samples in their own type: finite only when every sample is (an infinity
// or a NaN stays in a sum; a finite sum that overflows only sends the block to the exact check).
// Both channels' frames are read before they are written, as the frame by frame copy does.
template <typename Sample, bool Copy> struct CPassThrough {
    using Lanes = typename RegisterOf<Sample>::Type;
    static constexpr int32_t kLanes = sizeof(Lanes) / sizeof(Sample);

    __attribute__((always_inline)) void lanes(int32_t i)
    {
        Lanes u1, u2;
        std::memcpy(&u1, in1 + i, sizeof u1);
        std::memcpy(&u2, in2 + i, sizeof u2);
        if (Copy) {
            std::memcpy(out1 + i, &u1, sizeof u1);
            std::memcpy(out2 + i, &u2, sizeof u2);
        }
        sum += u1 + u2;
    }

    // Frames i .. i + 8.
    __attribute__((always_inline)) void eight(int32_t i)
    {
        for (int32_t k = 0; k < 8; k += kLanes)
            lanes(i + k);
    }

    // Frames i .. frames; then true when every sample of the block is known to be finite.
    __attribute__((always_inline)) bool finish(int32_t i, int32_t frames)
    {
        for (; i + kLanes <= frames; i += kLanes)
            lanes(i);
        Sample tail = 0;
        for (; i < frames; ++i) {
            const Sample u1 = in1[i];
            const Sample u2 = in2[i];
            if (Copy) {
                out1[i] = u1;
                out2[i] = u2;
            }
            tail += u1 + u2;
        }
        // x - x is +0 for every finite x and NaN otherwise.
        const Lanes lanesLeft = sum - sum;
        const Sample tailLeft = tail - tail;
        uint64_t words[sizeof(Lanes) / 8];
        std::memcpy(words, &lanesLeft, sizeof words);
        uint64_t left = 0;
        std::memcpy(&left, &tailLeft, sizeof tailLeft);
        for (const uint64_t word : words)
            left |= word;
        return left == 0;
    }

    const Sample* in1;
    const Sample* in2;
    Sample* out1;
    Sample* out2;
    Lanes sum{};
};

// One Off block: the samples passed (copied unless Copy is false) and the meter stepped, eight
// frames of each at a time, so that the copy fills the time the meter's chain of dependent
// steps leaves. Returns true when every sample is known to be finite.
template <typename Sample, bool Copy>
__attribute__((always_inline)) inline bool passAndStepMeter(CFilterSection& meterFilter, const Sample* in1,
                                                            const Sample* in2, Sample* out1, Sample* out2,
                                                            int32_t frames, double& meterValue)
{
    CHeldMeter meter(meterFilter, frames);
    CPassThrough<Sample, Copy> pass{in1, in2, out1, out2};
    const int32_t pairs = meter.pairs();
    int32_t i = 0;
    for (int32_t n = pairs / 4; n > 0; --n, i += 8) {
        meter.twoSteps();
        meter.twoSteps();
        meter.twoSteps();
        meter.twoSteps();
        pass.eight(i);
    }
    for (int32_t n = pairs % 4; n > 0; --n)
        meter.twoSteps();
    meterValue = meter.finish();
    for (; i + 8 <= frames; i += 8)
        pass.eight(i);
    return pass.finish(i, frames);
}

// Two channel buffers of the block that do not meet at all.
template <typename Sample> bool buffersApart(const Sample* a, const Sample* b, int32_t frames)
{
    const uintptr_t distance = reinterpret_cast<uintptr_t>(a) - reinterpret_cast<uintptr_t>(b);
    const uintptr_t span = sizeof(Sample) * static_cast<uintptr_t>(frames);
    return distance + (span - 1) > 2 * span - 2;
}

template <typename Sample> bool sameOrApart(const Sample* a, const Sample* b, int32_t frames)
{
    return a == b || buffersApart(a, b, frames);
}

// True when each output is the same as each input and as the other output, or apart from it:
// then copying frame by frame gives what copying the channels one after the other gives.
template <typename Sample>
bool outputsSameOrApart(const Sample* in1, const Sample* in2, const Sample* out1, const Sample* out2, int32_t frames)
{
    // Separate buffers, the usual case, without branches first.
    if (buffersApart(out1, in1, frames) & buffersApart(out1, in2, frames) & buffersApart(out2, in1, frames) &
        buffersApart(out2, in2, frames) & sameOrApart(out1, out2, frames))
        return true;
    return sameOrApart(out1, in1, frames) && sameOrApart(out1, in2, frames) && sameOrApart(out2, in1, frames) &&
           sameOrApart(out2, in2, frames) && sameOrApart(out1, out2, frames);
}

// Off mode's output where buffers partly overlap: whole channels one after the other unless
// output 1 overlaps input 2 (then the frames go one by one, each read before it is written).
template <typename Sample>
__attribute__((noinline)) void copyOverlappingChannels(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2,
                                                       int32_t frames)
{
    const auto overlaps = [frames](const Sample* a, const Sample* b) { return a < b + frames && b < a + frames; };
    if (!overlaps(out1, in2)) {
        std::memmove(out1, in1, sizeof(Sample) * static_cast<size_t>(frames));
        std::memmove(out2, in2, sizeof(Sample) * static_cast<size_t>(frames));
    } else {
        for (int32_t i = 0; i < frames; ++i) {
            const Sample u1 = in1[i];
            const Sample u2 = in2[i];
            out1[i] = u1;
            out2[i] = u2;
        }
    }
}

// --- the other modes -----------------------------------------------------------------------

// The valve shaper over a chunk in High quality, or crossfading between the qualities, with the
// meter's smoothing of the gain; returns the meter's last value.
inline double oversampledValve(CCompressorEngine::Model& m, CCompressorEngine::Chunk& c, int32_t n, double ceiling,
                               double inverseCeiling, double goal, CFilterSection& meterFilter)
{
    const bool fading = m.qualityShare != goal || goal != 1.0;
    upsampleStage(m.valveOversampler, c, n);
    if (fading)
        normalShaperStage(c, n, ceiling, inverseCeiling);
    const double meterValue = oversampledShaperStage(c, n, ceiling, inverseCeiling, meterFilter);
    downsampleStage(m.valveOversampler, c, n);
    if (fading)
        qualityFadeStage(c, n, m.qualityShare, goal);
    return meterValue;
}

template <typename Sample, int32_t Curve, int32_t Shaper>
void processCurve(CCompressorEngine& e, const Sample* in1, const Sample* in2, Sample* out1, Sample* out2,
                  int32_t frames);

template <typename Sample>
using Kernel = void (*)(CCompressorEngine&, const Sample*, const Sample*, Sample*, Sample*, int32_t);

template <typename Sample, int32_t Curve>
constexpr Kernel<Sample> kCurveKernels[3] = {&processCurve<Sample, Curve, kNoShaper>,
                                             &processCurve<Sample, Curve, kValveShaper>,
                                             &processCurve<Sample, Curve, kOversampledValveShaper>};

template <typename Sample>
constexpr const Kernel<Sample>* kKernels[kNumCurves] = {
    kCurveKernels<Sample, 0>, kCurveKernels<Sample, 1>, kCurveKernels<Sample, 2>, kCurveKernels<Sample, 3>,
    kCurveKernels<Sample, 4>, kCurveKernels<Sample, 5>, kCurveKernels<Sample, 6>};

template <typename Sample, int32_t Curve, int32_t Shaper>
void processCurve(CCompressorEngine& e, const Sample* in1, const Sample* in2, Sample* out1, Sample* out2,
                  int32_t frames)
{
    constexpr bool Valve = Shaper != kNoShaper;
    const double ceiling = kValveCeiling[Curve];
    const double inverseCeiling = 1.0 / ceiling;
    CCompressorEngine::Model& model = EngineInternals::model(e);
    BlockState state(e, model);
    CCompressorEngine::Chunk& c = EngineInternals::chunk(e);
    double meterValue = 1.0;
    const double qualityGoal = e.highQuality() ? 1.0 : 0.0;

    // Each stage does one part of the per-sample step for every frame of a chunk, with the same
    // operations in the same order as the step itself, so the result is the same; the stages
    // without recursion run on a register of frames at a time. The meter's chain of dependent steps
    // runs beside the valve's long but independent work.
    for (int32_t start = 0; start < frames; start += kChunkFrames) {
        const int32_t n = frames - start < kChunkFrames ? frames - start : kChunkFrames;
        // detector: drive, side chain, power averages, release cutoff, the opto cell's retuning
        detectorStage(state, c, in1 + start, in2 + start, n);
        cutoffStage(c, n, state.optoRate, state.release);
        retuneStage(c, n, state.optoQ);
        // the envelope and the gain from the curve; the meter's smoothing of the gain (beside the
        // valve when it runs)
        envelopeStage<Curve>(state, c, n);
        if (Shaper == kOversampledValveShaper) {
            meterValue = oversampledValve(model, c, n, ceiling, inverseCeiling, qualityGoal, state.meter);
        } else if (Valve) {
            meterValue = valveStage(c, n, ceiling, inverseCeiling, state.meter);
        } else {
            meterValue = meterStage(state.meter, c, n);
        }
        outputStage<Sample, Valve>(c, out1 + start, out2 + start, n);
    }
    // Published once per block (a stale meter only shows for one frame of the editor).
    EngineInternals::publishMeterGain(e, maths::isFinite(meterValue) ? meterValue : 1.0);
    state.storeInto(model, c.cutoff[(frames - 1) % kChunkFrames], c.inverseDrive[(frames - 1) % kChunkFrames]);
}

// Off mode: the input passed and the meter smoother stepped at a gain of 1 (published here).
// Copying frame by frame gives what copying the channels one after the other gives as long as
// each output is the same as each input and the other output, or apart from it; other layouts
// are copied channel by channel first and then only looked at.
template <typename Sample>
bool processOffIn(CCompressorEngine& e, const Sample* in1, const Sample* in2, Sample* out1, Sample* out2,
                  int32_t frames)
{
    bool finite;
    double meterValue;
    CFilterSection& meter = EngineInternals::model(e).meterGainFilter;
    if (out1 == in1 && out2 == in2) {
        finite = passAndStepMeter<Sample, false>(meter, in1, in2, out1, out2, frames, meterValue);
    } else if (outputsSameOrApart<Sample>(in1, in2, out1, out2, frames)) {
        finite = passAndStepMeter<Sample, true>(meter, in1, in2, out1, out2, frames, meterValue);
    } else {
        copyOverlappingChannels(in1, in2, out1, out2, frames);
        finite = passAndStepMeter<Sample, false>(meter, out1, out2, out1, out2, frames, meterValue);
    }
    EngineInternals::publishMeterGain(e, meterValue);
    return finite;
}

}  // namespace

bool processOff(CCompressorEngine& e, const float* in1, const float* in2, float* out1, float* out2, int32_t frames)
{
    return processOffIn(e, in1, in2, out1, out2, frames);
}

bool processOff(CCompressorEngine& e, const double* in1, const double* in2, double* out1, double* out2, int32_t frames)
{
    return processOffIn(e, in1, in2, out1, out2, frames);
}

void process(CCompressorEngine& e, const float* in1, const float* in2, float* out1, float* out2, int32_t frames,
             int32_t curve, int32_t shaper)
{
    kKernels<float>[curve][shaper](e, in1, in2, out1, out2, frames);
}

void process(CCompressorEngine& e, const double* in1, const double* in2, double* out1, double* out2, int32_t frames,
             int32_t curve, int32_t shaper)
{
    kKernels<double>[curve][shaper](e, in1, in2, out1, out2, frames);
}

}  // namespace MK_KERNEL_NAMESPACE
}  // namespace blockKernel
