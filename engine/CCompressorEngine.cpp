#include "engine/CCompressorEngine.h"

#include "engine/GainCurves.h"

#include <cmath>
#include <initializer_list>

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

bool sectionIsFinite(const CFilterSection& s)
{
    return isFiniteValue(s.x0) && isFiniteValue(s.x1) && isFiniteValue(s.x2) && isFiniteValue(s.y0) && isFiniteValue(s.y1) && isFiniteValue(s.y2);
}

}  // namespace

CCompressorEngine::CCompressorEngine() = default;

void CCompressorEngine::suspend()
{
    driveSmoothed = driveTarget.load(kRelaxed);
    outputGainSmoothed = outputGainTarget.load(kRelaxed);
    for (CFilterSection* s : {&meterGainFilter, &sideChainFilter1, &sideChainFilter2, &optoFilter, &fastPowerFilter,
                              &slowPowerFilter}) {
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
    return isFiniteValue(driveSmoothed) && isFiniteValue(outputGainSmoothed) && isFiniteValue(optoLevel) && sectionIsFinite(meterGainFilter) &&
           sectionIsFinite(fastPowerFilter) && sectionIsFinite(slowPowerFilter) && sectionIsFinite(optoFilter) &&
           sectionIsFinite(sideChainFilter1) && sectionIsFinite(sideChainFilter2);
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
    if (processMode.load(kRelaxed) == kOff) {
        processOff(in1, in2, out1, out2, frames);
        return;
    }
    processBlock(in1, in2, out1, out2, frames);
    // A non-finite input, or one so large that its power overflows, would leave the filters
    // and the envelope poisoned for good: start again from rest instead.
    if (!stateIsFinite())
        suspend();
}

template <typename Sample>
void CCompressorEngine::processOff(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2, int32_t frames)
{
    CFilterSection meter = meterGainFilter;
    for (int32_t i = 0; i < frames; ++i) {
        const Sample u1 = in1[i];
        const Sample u2 = in2[i];
        out1[i] = u1;
        out2[i] = u2;
        meterGain.store(meter.tick(1.0), kRelaxed);
    }
    meterGainFilter = meter;
}

template <typename Sample>
void CCompressorEngine::processBlock(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2, int32_t frames)
{
    int32_t curve = curveIndex.load(kRelaxed);
    if (curve != limitedCurveIndex(curve)) {
        curve = limitedCurveIndex(curve);
        curveIndex.store(curve, kRelaxed);
    }
    const double ceiling = kValveCeiling[curve];
    const double inverseCeiling = 1.0 / ceiling;

    // The model's state lives in locals for the block.
    double drive = driveSmoothed;
    double outputGain = outputGainSmoothed;
    double glideOffset = smoothingOffset;
    uint32_t n1 = noiseState1, n2 = noiseState2, n3 = noiseState3;
    double opto = optoLevel;
    CFilterSection side1 = sideChainFilter1;
    CFilterSection side2 = sideChainFilter2;
    CFilterSection fast = fastPowerFilter;
    CFilterSection slow = slowPowerFilter;
    CFilterSection optoCell = optoFilter;
    CFilterSection meter = meterGainFilter;
    const double optoRate = optoCell.sampleRate;
    const double optoQ = optoCell.q;
    double lastCutoff = optoCell.frequency;
    double lastInverseDrive = inverseDrive;
    Chunk& c = chunk;

    // Each pass does one stage of the per-sample step for every frame of a chunk, in the same
    // order and with the same operations as the step itself, so the result is the same.
    for (int32_t start = 0; start < frames; start += kChunkFrames) {
        const int32_t n = frames - start < kChunkFrames ? frames - start : kChunkFrames;
        const Sample* u1 = in1 + start;
        const Sample* u2 = in2 + start;

        // Glides, dither, drive, side chain, linked power, power averages, release cutoff.
        for (int32_t i = 0; i < n; ++i) {
            glideOffset = -glideOffset;
            outputGain = (outputGainTarget.load(kRelaxed) - outputGain) * kGlide + glideOffset + outputGain;
            drive = (driveTarget.load(kRelaxed) - drive) * kGlide + glideOffset + drive;
            c.inverseDrive[i] = 1.0 / drive;
            c.outputGain[i] = outputGain;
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
            const double h1 = side1.tick(d1);
            const double h2 = side2.tick(d2);
            const double p = (h1 * h1 + h2 * h2) * kPowerLink;
            c.power[i] = p;
            double pf = fast.tick(p);
            double ps = slow.tick(p);
            if (pf < kPowerFloor)
                pf = opaque(kPowerFloor);
            if (ps < kPowerFloor)
                ps = opaque(kPowerFloor);
            const double f = 0.2 * pf / ps;
            c.cutoff[i] = (4.0 * f / (f + 1.0) + 0.1) * 0.7 / releaseScale.load(kRelaxed);
        }
        // The opto cell's retuning (no dependence on the envelope itself).
        for (int32_t i = 0; i < n; ++i) {
            const LowPassCoefficients k = retunedLowPass(c.cutoff[i], optoRate, optoQ);
            c.optoA1[i] = k.a1;
            c.optoA2[i] = k.a2;
            c.optoB0[i] = k.b0;
            c.optoB1[i] = k.b1;
        }
        // The envelope: ten steps per sample in attack, one in release.
        for (int32_t i = 0; i < n; ++i) {
            optoCell.a1 = c.optoA1[i];
            optoCell.a2 = c.optoA2[i];
            optoCell.b0 = c.optoB0[i];
            optoCell.b1 = c.optoB1[i];
            optoCell.b2 = c.optoB0[i];
            const double p = c.power[i];
            if (p > opto) {
                optoCell.tickHeld4(p);
                optoCell.tickHeld4(p);
                optoCell.tick(p);
                opto = optoCell.tick(p);
            } else {
                opto = optoCell.tick(p);
            }
            if (opto < kOptoFloor)
                opto = kOptoFloor;
            c.level[i] = opto;
        }
        lastCutoff = c.cutoff[n - 1];
        // Gain from the curve.
        for (int32_t i = 0; i < n; ++i) {
            const double x = std::sqrt(opaque(c.level[i]));
            c.gain[i] = gainCurve(curveIndex.load(kRelaxed), x);
        }
        // Meter, gain, valve and output.
        Sample* w1 = out1 + start;
        Sample* w2 = out2 + start;
        for (int32_t i = 0; i < n; ++i) {
            const double g = c.gain[i];
            const double m = meter.tick(g);
            meterGain.store(isFiniteValue(m) ? m : 1.0, kRelaxed);
            double y1 = g * c.driven1[i];
            double y2 = g * c.driven2[i];
            if (processMode.load(kRelaxed) == kValve) {
                y1 = valveShape(y1, ceiling, inverseCeiling);
                y2 = valveShape(y2, ceiling, inverseCeiling);
            }
            w1[i] = static_cast<Sample>(y1 * c.inverseDrive[i] * c.outputGain[i]);
            w2[i] = static_cast<Sample>(y2 * c.inverseDrive[i] * c.outputGain[i]);
        }
        lastInverseDrive = c.inverseDrive[n - 1];
    }

    driveSmoothed = drive;
    inverseDrive = lastInverseDrive;
    outputGainSmoothed = outputGain;
    smoothingOffset = glideOffset;
    noiseState1 = n1;
    noiseState2 = n2;
    noiseState3 = n3;
    optoLevel = opto;
    optoCell.frequency = lastCutoff;
    sideChainFilter1 = side1;
    sideChainFilter2 = side2;
    fastPowerFilter = fast;
    slowPowerFilter = slow;
    optoFilter = optoCell;
    meterGainFilter = meter;
}
