#include "engine/CCompressorEngine.h"

#include "engine/CFilterSectionPair.h"
#include "engine/GainCurves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Glide coefficient of drive and make-up gain: time constant 1000 samples.
constexpr double kGlide = 0.001;
// Weight of the two channels' summed power.
constexpr double kPowerLink = 0.7071;
// Floors of the power averages (they divide) and of the opto level (about -60 dB of power).
constexpr double kPowerFloor = 1e-6;
constexpr double kOptoFloor = 0.001;
constexpr double kOptoRest = 0.0001;
// The rate the sections keep when the host's rate does not suit them (Hz).
constexpr double kFallbackRate = 44100.0;
// The meter smoother's corner after resume (Hz).
constexpr double kMeterCorner = 1000.0 * 0.7 / 300.0;

// The three shift-register generators of the dither noise.
inline uint32_t advanceNoise1(uint32_t s) { return (((s ^ (s >> 9)) >> 6) & 0x1FFFu) ^ (s << 13); }
inline uint32_t advanceNoise2(uint32_t s) { return (((s ^ (s >> 2)) >> 7) & 0xFFFFFu) ^ (s << 20); }
inline uint32_t advanceNoise3(uint32_t s) { return (((s ^ (s >> 6)) >> 8) & 0x1FFFFu) ^ (s << 17); }

// About +-1e-10: keeps the recursions out of subnormal numbers in silence.
inline double ditherFromNoise(uint32_t r) { return (static_cast<double>(r) * 2.3283064365e-10 * 2.0 - 1.0) * 1e-10; }

inline bool isFiniteValue(double value) { return std::fabs(value) <= 1.7976931348623157e308; }

// Sixteen bytes of samples (gcc vector extension) and the bits of their signs.
template <typename Sample> struct SampleLanes;
template <> struct SampleLanes<float> {
    using Type = float __attribute__((vector_size(16)));
    static constexpr uint64_t kSigns = 0x8000000080000000u;
};
template <> struct SampleLanes<double> {
    using Type = double __attribute__((vector_size(16)));
    static constexpr uint64_t kSigns = 0x8000000000000000u;
};

// x - x is a zero for every finite x and NaN for an infinity or a NaN: the bits of those
// differences, gathered with OR, are zero apart from signs only when every sample is finite.
// No comparison in the loop, so it runs sixteen bytes at a time.
template <typename Sample> bool samplesAreFiniteIn(const Sample* channel1, const Sample* channel2, int32_t frames)
{
    using Lanes = typename SampleLanes<Sample>::Type;
    using Bits = uint64_t __attribute__((vector_size(16)));
    constexpr int32_t kLanes = sizeof(Lanes) / sizeof(Sample);
    Bits gathered{};
    int32_t i = 0;
    for (; i + kLanes <= frames; i += kLanes) {
        Lanes x1, x2;
        std::memcpy(&x1, channel1 + i, sizeof x1);
        std::memcpy(&x2, channel2 + i, sizeof x2);
        gathered |= reinterpret_cast<Bits>(x1 - x1) | reinterpret_cast<Bits>(x2 - x2);
    }
    uint64_t bits = gathered[0] | gathered[1];
    for (; i < frames; ++i) {
        const Sample d[2] = {channel1[i] - channel1[i], channel2[i] - channel2[i]};
        uint64_t tail[2] = {0, 0};  // two doubles fill both words, two floats the first
        std::memcpy(tail, d, sizeof d);
        bits |= tail[0] | tail[1];
    }
    return (bits & ~SampleLanes<Sample>::kSigns) == 0;
}

bool sectionIsFinite(const CFilterSection& s)
{
    return isFiniteValue(s.x0) && isFiniteValue(s.x1) && isFiniteValue(s.x2) && isFiniteValue(s.y0) &&
           isFiniteValue(s.y1) && isFiniteValue(s.y2);
}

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
// other lane goes through the general function, with the same values where both apply).
template <typename V> __attribute__((always_inline)) inline void sinCosLanes(CCompressorEngine::Chunk& c, int32_t i)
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
        return;
    }
    storeLanes(c.sine + i, s);
    storeLanes(c.cosine + i, k);
}

// --- the kernel's stages over one chunk of frames --------------------------------------------

// The model's state in locals for the block, taken from the engine and stored back at its end;
// the engine values are read here, once per block.
struct BlockState {
    explicit BlockState(const CCompressorEngine& e)
        : glides(makePair(e.outputGainSmoothed, e.driveSmoothed)),
          glideGoals(makePair(e.outputGainTarget.load(kRelaxed), e.driveTarget.load(kRelaxed))),
          glideOffsets(splat<Pair>(e.smoothingOffset)), release(e.releaseScale.load(kRelaxed)), n1(e.noiseState1),
          n2(e.noiseState2), n3(e.noiseState3), opto(e.optoLevel), sideChain(e.sideChainFilter1, e.sideChainFilter2),
          powerAverages(e.fastPowerFilter, e.slowPowerFilter), optoCell(e.optoFilter), meter(e.meterGainFilter),
          optoRate(e.optoFilter.sampleRate), optoQ(e.optoFilter.q)
    {
    }

    void storeInto(CCompressorEngine& e, double lastCutoff, double lastInverseDrive)
    {
        e.driveSmoothed = glides[1];
        e.inverseDrive = lastInverseDrive;
        e.outputGainSmoothed = glides[0];
        e.smoothingOffset = glideOffsets[0];
        e.noiseState1 = n1;
        e.noiseState2 = n2;
        e.noiseState3 = n3;
        e.optoLevel = opto;
        optoCell.frequency = lastCutoff;
        sideChain.storeInto(e.sideChainFilter1, e.sideChainFilter2);
        powerAverages.storeInto(e.fastPowerFilter, e.slowPowerFilter);
        e.optoFilter = optoCell;
        e.meterGainFilter = meter;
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

// Glides, dither, drive, side chain, linked power and its two averages.
template <typename Sample>
__attribute__((noinline)) void detectorStage(BlockState& s, CCompressorEngine::Chunk& c, const Sample* u1,
                                             const Sample* u2, int32_t n)
{
    const Pair powerFloor = splat<Pair>(kPowerFloor);
    Pair glides = s.glides, glideOffsets = s.glideOffsets;
    const Pair goals = s.glideGoals;
    uint32_t n1 = s.n1, n2 = s.n2, n3 = s.n3;
    CFilterSectionPair sideChain = s.sideChain, powerAverages = s.powerAverages;
    for (int32_t i = 0; i < n; ++i) {
        glideOffsets = -glideOffsets;
        glides = (goals - glides) * kGlide + glideOffsets + glides;
        const double drive = glides[1];
        c.outputGain[i] = glides[0];
        c.drive[i] = drive;
        n1 = advanceNoise1(n1);
        n2 = advanceNoise2(n2);
        n3 = advanceNoise3(n3);
        const uint32_t r1 = n1 ^ n2 ^ n3;
        n1 = advanceNoise1(n1);
        n2 = advanceNoise2(n2);
        n3 = advanceNoise3(n3);
        const uint32_t r2 = n1 ^ n2 ^ n3;
        const double d1 = static_cast<double>(u1[i]) * drive + ditherFromNoise(r1);
        const double d2 = static_cast<double>(u2[i]) * drive + ditherFromNoise(r2);
        c.driven1[i] = d1;
        c.driven2[i] = d2;
        const Pair h = sideChain.tick(makePair(d1, d2));
        const double p = (h[0] * h[0] + h[1] * h[1]) * kPowerLink;
        c.power[i] = p;
        const Pair averages = powerAverages.tick(splat<Pair>(p));
        // a < floor ? floor : a, as the maximum instruction takes it (keeping a NaN)
        const Pair floored = powerFloor > averages ? powerFloor : averages;
        c.fastPower[i] = floored[0];
        c.slowPower[i] = floored[1];
    }
    s.glides = glides;
    s.glideOffsets = glideOffsets;
    s.n1 = n1;
    s.n2 = n2;
    s.n3 = n3;
    s.sideChain = sideChain;
    s.powerAverages = powerAverages;
}

// Inverse drive, release cutoff and the opto cell's corner as an angle.
__attribute__((noinline)) void cutoffStage(CCompressorEngine::Chunk& c, int32_t n, double sampleRate,
                                           double releaseScale)
{
    const int32_t pairs = n & ~1;
    for (int32_t i = 0; i < pairs; i += 2)
        cutoffLanes<Pair>(c, i, sampleRate, releaseScale);
    if (pairs < n)
        cutoffLanes<double>(c, pairs, sampleRate, releaseScale);
}

// Sine and cosine of the corner angles.
__attribute__((noinline)) void retuneStage(CCompressorEngine::Chunk& c, int32_t n)
{
    const int32_t pairs = n & ~1;
    for (int32_t i = 0; i < pairs; i += 2)
        sinCosLanes<Pair>(c, i);
    if (pairs < n)
        sinCosLanes<double>(c, pairs);
}

// The opto cell retuned and the envelope: ten steps per sample in attack, one in release. The
// retuning does not depend on the envelope, so it fills the time the envelope's chain of
// dependent steps leaves.
__attribute__((noinline)) void envelopeStage(BlockState& s, CCompressorEngine::Chunk& c, int32_t n)
{
    CFilterSection optoCell = s.optoCell;
    double opto = s.opto;
    const double optoQ = s.optoQ;
    for (int32_t i = 0; i < n; ++i) {
        const LowPassCoefficients k = lowPassFromAngle(c.sine[i], c.cosine[i], optoQ);
        optoCell.a1 = k.a1;
        optoCell.a2 = k.a2;
        optoCell.b0 = k.b0;
        optoCell.b1 = k.b1;
        optoCell.b2 = k.b0;
        const double p = c.power[i];
        if (p > opto) {
            optoCell.stepHeld4(p);
            optoCell.stepHeld4(p);
            optoCell.step(p);
            opto = optoCell.step(p);
        } else {
            opto = optoCell.step(p);
        }
        if (opto < kOptoFloor)
            opto = kOptoFloor;
        c.level[i] = opto;
    }
    s.optoCell = optoCell;
    s.opto = opto;
}

// Gain from the curve, two frames at a time.
template <int32_t Curve> __attribute__((noinline)) void gainStage(CCompressorEngine::Chunk& c, int32_t n)
{
    const int32_t pairs = n & ~1;
    for (int32_t i = 0; i < pairs; i += 2)
        storeLanes(c.gain + i, gainCurveLanes(Curve, sqrtLanes(loadLanes<Pair>(c.level + i))));
    if (pairs < n)
        c.gain[pairs] = gainCurve(Curve, std::sqrt(c.level[pairs]));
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

// The gained samples through the valve shaper, in place of the driven ones.
__attribute__((noinline)) void valveStage(CCompressorEngine::Chunk& c, int32_t n, double ceiling, double inverseCeiling)
{
    const int32_t pairs = n & ~1;
    for (int32_t i = 0; i < pairs; i += 2) {
        const Pair g = loadLanes<Pair>(c.gain + i);
        storeLanes(c.driven1 + i, valveShapePair(g * loadLanes<Pair>(c.driven1 + i), ceiling, inverseCeiling));
        storeLanes(c.driven2 + i, valveShapePair(g * loadLanes<Pair>(c.driven2 + i), ceiling, inverseCeiling));
    }
    if (pairs < n) {
        const double g = c.gain[pairs];
        c.driven1[pairs] = valveShape(g * c.driven1[pairs], ceiling, inverseCeiling);
        c.driven2[pairs] = valveShape(g * c.driven2[pairs], ceiling, inverseCeiling);
    }
}

// Gain (unless the valve applied it already), inverse drive, make-up gain, the host's samples.
template <typename Sample, bool Shaped>
__attribute__((noinline)) void outputStage(const CCompressorEngine::Chunk& c, Sample* w1, Sample* w2, int32_t n)
{
    const int32_t pairs = n & ~1;
    for (int32_t i = 0; i < pairs; i += 2) {
        Pair y1 = loadLanes<Pair>(c.driven1 + i);
        Pair y2 = loadLanes<Pair>(c.driven2 + i);
        if (!Shaped) {
            const Pair g = loadLanes<Pair>(c.gain + i);
            y1 = g * y1;
            y2 = g * y2;
        }
        const Pair scale = loadLanes<Pair>(c.inverseDrive + i);
        const Pair gain = loadLanes<Pair>(c.outputGain + i);
        const Pair v1 = y1 * scale * gain;
        const Pair v2 = y2 * scale * gain;
        w1[i] = static_cast<Sample>(v1[0]);
        w1[i + 1] = static_cast<Sample>(v1[1]);
        w2[i] = static_cast<Sample>(v2[0]);
        w2[i + 1] = static_cast<Sample>(v2[1]);
    }
    if (pairs < n) {
        double y1 = c.driven1[pairs];
        double y2 = c.driven2[pairs];
        if (!Shaped) {
            y1 = c.gain[pairs] * y1;
            y2 = c.gain[pairs] * y2;
        }
        w1[pairs] = static_cast<Sample>(y1 * c.inverseDrive[pairs] * c.outputGain[pairs]);
        w2[pairs] = static_cast<Sample>(y2 * c.inverseDrive[pairs] * c.outputGain[pairs]);
    }
}

}  // namespace

CCompressorEngine::CCompressorEngine() = default;

void CCompressorEngine::suspend()
{
    driveSmoothed = driveTarget.load(kRelaxed);
    outputGainSmoothed = outputGainTarget.load(kRelaxed);
    for (CFilterSection* s :
         {&meterGainFilter, &sideChainFilter1, &sideChainFilter2, &optoFilter, &fastPowerFilter, &slowPowerFilter}) {
        s->design();
        s->clearState();
    }
    primeMeterAtRest();
    meterGain.store(1.0, kRelaxed);
    optoLevel = kOptoRest;
}

void CCompressorEngine::resume(double hostSampleRate)
{
    // The meter smoother runs at the rate the host reports, unless that is no rate at all (0 or
    // not a number would give it non-finite coefficients, and every block would restart the engine).
    const bool reportedRate = hostSampleRate > 0.0 && isFiniteValue(hostSampleRate);
    meterGainFilter.sampleRate = reportedRate ? hostSampleRate : kFallbackRate;
    meterGainFilter.design();
    meterGainFilter.frequency = kMeterCorner;
    meterGainFilter.design();
    meterGainFilter.clearState();
    primeMeterAtRest();
    smoothingOffset = 1e-17;

    // The detector keeps its 44100 Hz tuning at rates it was not made for.
    const double rate = hostSampleRate >= 20000.0 && hostSampleRate <= 200000.0 ? hostSampleRate : kFallbackRate;
    optoFilter.sampleRate = rate;
    optoFilter.design();
    optoFilter.clearState();
    fastPowerFilter.sampleRate = rate;
    fastPowerFilter.frequency = 5.0;
    fastPowerFilter.q = 0.5;
    fastPowerFilter.design();
    fastPowerFilter.clearState();
    slowPowerFilter.sampleRate = rate;
    slowPowerFilter.frequency = 2.0;
    slowPowerFilter.q = 0.5;
    slowPowerFilter.design();
    slowPowerFilter.clearState();
    for (CFilterSection* s : {&sideChainFilter1, &sideChainFilter2}) {
        s->sampleRate = rate;
        s->design();
        s->clearState();
    }
}

void CCompressorEngine::primeMeterAtRest()
{
    // The state a long run at gain 1 leaves behind, so the first samples publish about 1.0
    // instead of rising from 0 (which would show full gain reduction).
    CFilterSection& m = meterGainFilter;
    m.x0 = m.x1 = m.x2 = 1.0;
    m.y0 = m.y1 = m.y2 = 1.0;
}

bool CCompressorEngine::stateIsFinite() const
{
    return isFiniteValue(driveSmoothed) && isFiniteValue(outputGainSmoothed) && isFiniteValue(optoLevel) &&
           sectionIsFinite(meterGainFilter) && sectionIsFinite(fastPowerFilter) && sectionIsFinite(slowPowerFilter) &&
           sectionIsFinite(optoFilter) && sectionIsFinite(sideChainFilter1) && sectionIsFinite(sideChainFilter2);
}

bool CCompressorEngine::samplesAreFinite(const float* channel1, const float* channel2, int32_t frames)
{
    return samplesAreFiniteIn(channel1, channel2, frames);
}

bool CCompressorEngine::samplesAreFinite(const double* channel1, const double* channel2, int32_t frames)
{
    return samplesAreFiniteIn(channel1, channel2, frames);
}

void CCompressorEngine::process(const float* in1, const float* in2, float* out1, float* out2, int32_t frames)
{
    processAny(in1, in2, out1, out2, frames);
}

void CCompressorEngine::process(const double* in1, const double* in2, double* out1, double* out2, int32_t frames)
{
    processAny(in1, in2, out1, out2, frames);
}

template <typename Sample>
void CCompressorEngine::processAny(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2, int32_t frames)
{
    if (frames <= 0)
        return;
    const bool off = processMode.load(kRelaxed) == kOff;
    if (off)
        processOff(in1, in2, out1, out2, frames);
    else
        processBlock(in1, in2, out1, out2, frames);
    // A non-finite input, or one so large that its power overflows, would leave the filters
    // and the envelope poisoned for good: start again from rest instead.
    if (!off && !stateIsFinite())
        suspend();
    // One non-finite sample on the host's mix bus poisons everything after it: such a block
    // goes out as silence, with the meter at rest.
    if (!samplesAreFinite(out1, out2, frames)) {
        std::fill(out1, out1 + frames, Sample(0));
        std::fill(out2, out2 + frames, Sample(0));
        primeMeterAtRest();
        meterGain.store(1.0, kRelaxed);
    }
}

template <typename Sample>
void CCompressorEngine::processOff(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2, int32_t frames)
{
    // The input as it is: whole channels at a time unless output 1 overlaps input 2 (then the
    // frames go one by one, each read before it is written).
    const auto overlaps = [frames](const Sample* a, const Sample* b) { return a < b + frames && b < a + frames; };
    if (!overlaps(out1, in2)) {
        if (out1 != in1)
            std::memmove(out1, in1, sizeof(Sample) * static_cast<size_t>(frames));
        if (out2 != in2)
            std::memmove(out2, in2, sizeof(Sample) * static_cast<size_t>(frames));
    } else {
        for (int32_t i = 0; i < frames; ++i) {
            const Sample u1 = in1[i];
            const Sample u2 = in2[i];
            out1[i] = u1;
            out2[i] = u2;
        }
    }
    // The meter smoother at a gain of 1 (published once per block).
    CFilterSection meter = meterGainFilter;
    double m = 1.0;
    for (int32_t i = 0; i < frames; ++i)
        m = meter.step(1.0);
    meterGain.store(m, kRelaxed);
    meterGainFilter = meter;
}

template <typename Sample>
void CCompressorEngine::processBlock(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2, int32_t frames)
{
    // The engine values are taken once per block: a change from the host lands at the next block.
    // (The audio thread limits its copy of the curve index; it never stores into the value.)
    const int32_t curve = limitedCurveIndex(curveIndex.load(kRelaxed));
    const bool valve = processMode.load(kRelaxed) == kValve;
    using Kernel = void (CCompressorEngine::*)(const Sample*, const Sample*, Sample*, Sample*, int32_t);
    static constexpr Kernel kKernels[kNumCurves][2] = {
        {&CCompressorEngine::processCurve<Sample, 0, false>, &CCompressorEngine::processCurve<Sample, 0, true>},
        {&CCompressorEngine::processCurve<Sample, 1, false>, &CCompressorEngine::processCurve<Sample, 1, true>},
        {&CCompressorEngine::processCurve<Sample, 2, false>, &CCompressorEngine::processCurve<Sample, 2, true>},
        {&CCompressorEngine::processCurve<Sample, 3, false>, &CCompressorEngine::processCurve<Sample, 3, true>},
        {&CCompressorEngine::processCurve<Sample, 4, false>, &CCompressorEngine::processCurve<Sample, 4, true>},
        {&CCompressorEngine::processCurve<Sample, 5, false>, &CCompressorEngine::processCurve<Sample, 5, true>},
        {&CCompressorEngine::processCurve<Sample, 6, false>, &CCompressorEngine::processCurve<Sample, 6, true>},
    };
    (this->*kKernels[curve][valve ? 1 : 0])(in1, in2, out1, out2, frames);
}

template <typename Sample, int32_t Curve, bool Valve>
void CCompressorEngine::processCurve(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2, int32_t frames)
{
    const double ceiling = kValveCeiling[Curve];
    const double inverseCeiling = 1.0 / ceiling;
    BlockState state(*this);
    Chunk& c = chunk;
    double meterValue = 1.0;

    // Each stage does one part of the per-sample step for every frame of a chunk, with the same
    // operations in the same order as the step itself, so the result is the same; the stages
    // without recursion run on two frames at a time.
    for (int32_t start = 0; start < frames; start += kChunkFrames) {
        const int32_t n = frames - start < kChunkFrames ? frames - start : kChunkFrames;
        // detector: drive, side chain, power averages, release cutoff, the opto cell's envelope
        detectorStage(state, c, in1 + start, in2 + start, n);
        cutoffStage(c, n, state.optoRate, state.release);
        retuneStage(c, n);
        envelopeStage(state, c, n);
        // gain computer: the curve, and the meter's smoothing of it
        gainStage<Curve>(c, n);
        meterValue = meterStage(state.meter, c, n);
        // valve and output
        if (Valve)
            valveStage(c, n, ceiling, inverseCeiling);
        outputStage<Sample, Valve>(c, out1 + start, out2 + start, n);
    }
    // Published once per block (a stale meter only shows for one frame of the editor).
    meterGain.store(isFiniteValue(meterValue) ? meterValue : 1.0, kRelaxed);
    state.storeInto(*this, c.cutoff[(frames - 1) % kChunkFrames], c.inverseDrive[(frames - 1) % kChunkFrames]);
}
