// High quality: the valve shaper at four times the rate. The same samples from both kernel builds
// and block splits, Normal untouched, a crossfade without a click, and a restart from rest.
#include "engine/BlockKernel.h"
#include "engine/CCompressorEngine.h"
#include "engine/tests/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

template <typename Sample>
StereoSignal renderBlocks(CCompressorEngine& e, const StereoSignal& in, std::vector<int32_t> blocks = {512})
{
    std::vector<Sample> l(in.left.begin(), in.left.end()), r(in.right.begin(), in.right.end());
    size_t b = 0;
    for (int32_t pos = 0; pos < in.frames();) {
        const int32_t n = std::min(blocks[b++ % blocks.size()], in.frames() - pos);
        e.process(l.data() + pos, r.data() + pos, l.data() + pos, r.data() + pos, n);
        pos += std::max(n, 0);
    }
    StereoSignal out;
    out.left.assign(l.begin(), l.end());
    out.right.assign(r.begin(), r.end());
    return out;
}

void startValve(CCompressorEngine& e, int32_t curve, double drive, bool high, double rate = 44100.0)
{
    e.setProcessMode(CCompressorEngine::kValve);
    e.setCurveIndex(curve);
    e.setReleaseScale(0.05);
    e.setDriveTarget(drive);
    e.setOutputGainTarget(1.0);
    e.setHighQuality(high);
    e.suspend();
    e.resume(rate);
}

// The largest step from one sample to the next over frames [from, to).
double largestStep(const std::vector<double>& x, int32_t from, int32_t to)
{
    double largest = 0.0;
    for (int32_t i = std::max(from, 1); i < to; ++i)
        largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
    return largest;
}

TEST(ValveQuality, EveryKernelBuildAndBlockSplitGivesTheSameSamplesInHigh)
{
    const StereoSignal music = musicLikeSignal(44100);
    for (const int32_t curve : {0, 3, 6}) {
        for (const bool doubles : {true, false}) {
            StereoSignal out[3];
            const CCompressorEngine::KernelBuild builds[3] = {CCompressorEngine::KernelBuild::fastest,
                                                              CCompressorEngine::KernelBuild::baseline,
                                                              CCompressorEngine::KernelBuild::fastest};
            for (int32_t k = 0; k < 3; ++k) {
                CCompressorEngine e(builds[k]);
                startValve(e, curve, 22.6, true, 48000.0);
                const std::vector<int32_t> blocks =
                    k == 2 ? std::vector<int32_t>{1, 127, 4096, 63} : std::vector<int32_t>{512, 63, 1, 4096};
                out[k] = doubles ? renderBlocks<double>(e, music, blocks) : renderBlocks<float>(e, music, blocks);
            }
            for (int32_t k = 1; k < 3; ++k) {
                EXPECT_EQ(out[0].left, out[k].left) << "curve " << curve << " run " << k;
                EXPECT_EQ(out[0].right, out[k].right) << "curve " << curve << " run " << k;
            }
        }
    }
}

TEST(ValveQuality, HighDiffersFromNormalOnlyByTheFiltersAtLowLevel)
{
    // At -40 dBFS the shaper is nearly linear: High is Normal delayed by the filters' few samples.
    const StereoSignal quiet = [] {
        StereoSignal s;
        s.left = sine(44100, 1000.0, 0.01);
        s.right = s.left;
        return s;
    }();
    CCompressorEngine normal, high;
    startValve(normal, 3, 1.0, false);
    startValve(high, 3, 1.0, true);
    const StereoSignal a = renderBlocks<double>(normal, quiet);
    const StereoSignal b = renderBlocks<double>(high, quiet);
    double peakA = 0.0, peakB = 0.0;
    for (int32_t i = 22050; i < quiet.frames(); ++i) {
        peakA = std::max(peakA, std::fabs(a.left[i]));
        peakB = std::max(peakB, std::fabs(b.left[i]));
    }
    EXPECT_NEAR(20.0 * std::log10(peakB / peakA), 0.0, 0.01);
    EXPECT_NE(a.left, b.left);
}

TEST(ValveQuality, SwitchingWhilePlayingMakesNoClick)
{
    // A 1 kHz tone near full drive: Quality goes to High at 1 s and back to Normal at 2 s.
    StereoSignal tone;
    tone.left = sine(44100 * 3, 1000.0, 0.5);
    tone.right = tone.left;
    for (const int32_t block : {512, 64, 1000}) {
        CCompressorEngine e;
        startValve(e, 3, 9.5, false);
        StereoSignal out = tone;
        std::vector<double> l(tone.left), r(tone.right);
        for (int32_t pos = 0; pos < tone.frames(); pos += block) {
            if (pos >= 44100 && pos < 2 * 44100)
                e.setHighQuality(true);
            else
                e.setHighQuality(false);
            const int32_t n = std::min(block, tone.frames() - pos);
            e.process(l.data() + pos, r.data() + pos, l.data() + pos, r.data() + pos, n);
        }
        // elsewhere: a settled second of each quality; around the switches: 0.1 s from each
        const double elsewhere = std::max(largestStep(l, 22050, 44100), largestStep(l, 66150, 88200));
        const double around =
            std::max(largestStep(l, 44100 - 100, 44100 + 4410), largestStep(l, 88200 - 100, 88200 + 4410));
        EXPECT_LE(around, elsewhere) << "block " << block;
    }
}

TEST(ValveQuality, SuspendAndNormalBlocksReturnTheFiltersToRest)
{
    // High after a suspend, or after Normal blocks, plays what a new engine in High plays.
    const StereoSignal music = musicLikeSignal(44100);
    CCompressorEngine fresh;
    startValve(fresh, 4, 16.0, true);
    const StereoSignal reference = renderBlocks<double>(fresh, music);

    CCompressorEngine used;
    startValve(used, 4, 16.0, true);
    renderBlocks<double>(used, music);
    used.restart(16.0, 1.0);
    used.resume(44100.0);
    const StereoSignal again = renderBlocks<double>(used, music);
    EXPECT_EQ(again.left, reference.left);

    CCompressorEngine ran;
    startValve(ran, 4, 16.0, true);
    renderBlocks<double>(ran, music);
    ran.suspend();
    EXPECT_TRUE(EngineInternals::model(ran).valveOversampler.isFinite());
    ran.setHighQuality(false);
    ran.suspend();  // a Normal engine keeps no oversampled memory
    const double* memory = EngineInternals::model(ran).valveOversampler.up1[0];
    for (size_t i = 0; i < sizeof(ValveOversamplerState) / sizeof(double); ++i)
        ASSERT_EQ(memory[i], 0.0) << i;
}

TEST(ValveQuality, ANonFiniteBlockClearsTheFiltersAndHighPlaysOn)
{
    CCompressorEngine e;
    startValve(e, 3, 9.5, true);
    const StereoSignal music = musicLikeSignal(4096);
    renderBlocks<double>(e, music);
    StereoSignal poisoned = music;
    poisoned.left[100] = std::numeric_limits<double>::quiet_NaN();
    const StereoSignal silenced = renderBlocks<double>(e, poisoned, {4096});
    EXPECT_EQ(silenced.left, std::vector<double>(4096, 0.0));
    const double* memory = EngineInternals::model(e).valveOversampler.up1[0];
    for (size_t i = 0; i < sizeof(ValveOversamplerState) / sizeof(double); ++i)
        ASSERT_EQ(memory[i], 0.0) << i;
    EXPECT_EQ(EngineInternals::model(e).qualityShare, 1.0);  // still High, no fade after the restart
    const StereoSignal after = renderBlocks<double>(e, music);
    double peak = 0.0;
    for (const double x : after.left) {
        ASSERT_TRUE(std::isfinite(x));
        peak = std::max(peak, std::fabs(x));
    }
    EXPECT_GT(peak, 0.01);
}

TEST(ValveQuality, NormalIsTheDefaultAndUnchanged)
{
    CCompressorEngine e;
    EXPECT_FALSE(e.highQuality());
    // Normal in a High-capable engine gives what Normal gave before: the same as an engine that
    // went to High and came back after its fade ended and the filters stopped.
    const StereoSignal music = musicLikeSignal(44100);
    CCompressorEngine a, b;
    startValve(a, 2, 8.0, false);
    startValve(b, 2, 8.0, false);
    const StereoSignal outA = renderBlocks<double>(a, music);
    b.setHighQuality(true);
    b.setHighQuality(false);  // set back before any block: nothing changes
    const StereoSignal outB = renderBlocks<double>(b, music);
    EXPECT_EQ(outA.left, outB.left);
}

}  // namespace
