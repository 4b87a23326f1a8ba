#include "engine/CCompressorEngine.h"

#include "engine/BlockKernel.h"
#include "engine/GainCurves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// The opto level at rest (power, about -40 dB).
constexpr double kOptoRest = 0.0001;
// The rate the sections keep when the host's rate does not suit them (Hz).
constexpr double kFallbackRate = 44100.0;
// The meter smoother's corner after resume (Hz).
constexpr double kMeterCorner = 1000.0 * 0.7 / 300.0;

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

// x - x is +0 for every finite x and NaN for an infinity or a NaN, so a sum of such differences is
// +0 only when every value in it is finite: the state's test after every block, without a branch
// per value.
double finiteZero(double x) { return x - x; }

double sectionFiniteZero(const CFilterSection& s)
{
    return ((finiteZero(s.x0) + finiteZero(s.x1)) + (finiteZero(s.x2) + finiteZero(s.y0))) +
           (finiteZero(s.y1) + finiteZero(s.y2));
}

// The same over rows of four, added into two registers of sums side by side (no long chain of
// dependent additions).
template <size_t Rows> void addFiniteZeros(const double (&rows)[Rows][4], Pair& first, Pair& second)
{
    for (size_t r = 0; r < Rows; ++r) {
        const Pair x = loadLanes<Pair>(rows[r]), y = loadLanes<Pair>(rows[r] + 2);
        first += x - x;
        second += y - y;
    }
}

}  // namespace

CCompressorEngine::CCompressorEngine(KernelBuild build)
    : wideKernel(build == KernelBuild::fastest && blockKernel::wideAvailable())
{
}

bool blockKernel::wideAvailable() { return MK_WIDE_KERNEL && processorRunsAvx2(); }

void CCompressorEngine::suspend()
{
    model.driveSmoothed = driveTarget();
    model.outputGainSmoothed = outputGainTarget();
    for (CFilterSection* s : {&model.meterGainFilter, &model.sideChainFilter1, &model.sideChainFilter2,
                              &model.optoFilter, &model.fastPowerFilter, &model.slowPowerFilter}) {
        s->design();
        s->clearState();
    }
    primeMeterAtRest();
    meterGain.store(1.0, kRelaxed);
    model.optoLevel = kOptoRest;
    model.valveOversampler.clear();
    model.oversamplerRunning = false;
    model.qualityShare = highQuality() ? 1.0 : 0.0;
}

void CCompressorEngine::restart(double startDrive, double startOutputGain)
{
    model = Model();
    suspend();
    model.driveSmoothed = startDrive;
    model.outputGainSmoothed = startOutputGain;
}

void CCompressorEngine::resume(double hostSampleRate)
{
    // The meter smoother runs at the rate the host reports, unless that is no rate at all (0 or
    // not a number would give it non-finite coefficients, and every block would restart the engine).
    const bool reportedRate = hostSampleRate > 0.0 && maths::isFinite(hostSampleRate);
    model.meterGainFilter.sampleRate = reportedRate ? hostSampleRate : kFallbackRate;
    model.meterGainFilter.design();
    model.meterGainFilter.frequency = kMeterCorner;
    model.meterGainFilter.design();
    model.meterGainFilter.clearState();
    primeMeterAtRest();
    model.smoothingOffset = 1e-17;

    // The detector keeps its 44100 Hz tuning at rates it was not made for.
    const double rate = hostSampleRate >= 20000.0 && hostSampleRate <= 200000.0 ? hostSampleRate : kFallbackRate;
    model.optoFilter.sampleRate = rate;
    model.optoFilter.design();
    model.optoFilter.clearState();
    model.fastPowerFilter.sampleRate = rate;
    model.fastPowerFilter.frequency = 5.0;
    model.fastPowerFilter.q = 0.5;
    model.fastPowerFilter.design();
    model.fastPowerFilter.clearState();
    model.slowPowerFilter.sampleRate = rate;
    model.slowPowerFilter.frequency = 2.0;
    model.slowPowerFilter.q = 0.5;
    model.slowPowerFilter.design();
    model.slowPowerFilter.clearState();
    for (CFilterSection* s : {&model.sideChainFilter1, &model.sideChainFilter2}) {
        s->sampleRate = rate;
        s->design();
        s->clearState();
    }
}

void CCompressorEngine::primeMeterAtRest()
{
    // The state a long run at gain 1 leaves behind, so the first samples publish about 1.0
    // instead of rising from 0 (which would show full gain reduction).
    CFilterSection& m = model.meterGainFilter;
    m.x0 = m.x1 = m.x2 = 1.0;
    m.y0 = m.y1 = m.y2 = 1.0;
}

bool CCompressorEngine::stateIsFinite() const
{
    const double sum = ((finiteZero(model.driveSmoothed) + finiteZero(model.outputGainSmoothed)) +
                        (finiteZero(model.optoLevel) + sectionFiniteZero(model.meterGainFilter))) +
                       ((sectionFiniteZero(model.fastPowerFilter) + sectionFiniteZero(model.slowPowerFilter)) +
                        (sectionFiniteZero(model.optoFilter) +
                         (sectionFiniteZero(model.sideChainFilter1) + sectionFiniteZero(model.sideChainFilter2))));
    return sum == 0.0 && model.valveOversampler.isFinite();
}

bool ValveOversamplerState::isFinite() const
{
    Pair first{}, second{};
    addFiniteZeros(up1, first, second);
    addFiniteZeros(up2, first, second);
    addFiniteZeros(down2, first, second);
    addFiniteZeros(down1, first, second);
    const Pair odd2 = loadLanes<Pair>(down2Odd), odd1 = loadLanes<Pair>(down1Odd);
    first += odd2 - odd2;
    second += odd1 - odd1;
    const Pair sums = first + second;
    return sums[0] + sums[1] == 0.0;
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
    if (processMode() == kOff)
        processOff(in1, in2, out1, out2, frames);
    else
        processOn(in1, in2, out1, out2, frames);
}

template <typename Sample>
void CCompressorEngine::processOn(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2, int32_t frames)
{
    processBlock(in1, in2, out1, out2, frames);
    // A non-finite input, or one so large that its power overflows, would leave the filters
    // and the envelope poisoned for good: start again from rest instead.
    if (!stateIsFinite())
        suspend();
    silenceIfNotFinite(out1, out2, frames);
}

template <typename Sample>
void CCompressorEngine::processOff(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2, int32_t frames)
{
    // The input as it is, and the meter smoother at a gain of 1. Off mode carries no other state,
    // so only the samples need the finiteness check.
#if MK_WIDE_KERNEL
    const bool finite = wideKernel ? blockKernel::wide::processOff(*this, in1, in2, out1, out2, frames)
                                   : blockKernel::baseline::processOff(*this, in1, in2, out1, out2, frames);
#else
    const bool finite = blockKernel::baseline::processOff(*this, in1, in2, out1, out2, frames);
#endif
    if (!finite)
        silenceIfNotFinite(out1, out2, frames);
}

template <typename Sample> void CCompressorEngine::silenceIfNotFinite(Sample* out1, Sample* out2, int32_t frames)
{
    // One non-finite sample on the host's mix bus poisons everything after it: such a block
    // goes out as silence, with the meter at rest.
    if (samplesAreFinite(out1, out2, frames))
        return;
    std::fill(out1, out1 + frames, Sample(0));
    std::fill(out2, out2 + frames, Sample(0));
    primeMeterAtRest();
    meterGain.store(1.0, kRelaxed);
}

template <typename Sample>
void CCompressorEngine::processBlock(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2, int32_t frames)
{
    // The engine values are taken once per block: a change from the host lands at the next block.
    // (The audio thread limits its copy of the curve index; it never stores into the value.)
    const int32_t curve = limitedCurveIndex(curveIndex());
    const int32_t shaper = shaperOfBlock();
#if MK_WIDE_KERNEL
    if (wideKernel) {
        blockKernel::wide::process(*this, in1, in2, out1, out2, frames, curve, shaper);
        return;
    }
#endif
    blockKernel::baseline::process(*this, in1, in2, out1, out2, frames, curve, shaper);
}

int32_t CCompressorEngine::shaperOfBlock()
{
    if (processMode() != kValve) {
        stopOversampler();
        model.qualityShare = highQuality() ? 1.0 : 0.0;
        return blockKernel::kNoShaper;
    }
    if (highQuality() || model.qualityShare != 0.0) {
        model.oversamplerRunning = true;
        return blockKernel::kOversampledValveShaper;
    }
    stopOversampler();
    return blockKernel::kValveShaper;
}

void CCompressorEngine::stopOversampler()
{
    // Its memory is of signals long gone when it runs again.
    if (model.oversamplerRunning) {
        model.valveOversampler.clear();
        model.oversamplerRunning = false;
    }
}
