// The compressor: an opto-cell style feed-forward compressor with a stereo-linked power
// detector, a valve shaper and a smoothed gain for the meter. No host types: the shell hands
// it plain channel buffers.
//
// Threads: process runs on the host's audio thread; suspend, restart and resume run when no
// process call does. The engine values (setProcessMode and the setters beside it) are set by the
// parameter set on any thread and taken once per block (a change lands at the next block); the
// audio thread never stores into them. It publishes the meter gain once per block, which the
// editor reads without a lock. The model's state is private: only the block kernel (and the
// engine's tests) reach it, through EngineInternals.
//
// The six filter sections (all designed at 44100 Hz on construction; resume retunes them to the
// host's rate, or keeps 44100 Hz for all but the meter outside 20000..200000 Hz):
//
//   member            type       at construction      at resume            role
//   sideChainFilter1  high-pass  40 Hz, q 0.3         40 Hz, q 0.3         side chain of channel 1
//   sideChainFilter2  high-pass  40 Hz, q 0.3         40 Hz, q 0.3         side chain of channel 2
//   fastPowerFilter   low-pass   5 Hz, q 0.5          5 Hz, q 0.5          fast average of the power
//   slowPowerFilter   low-pass   20 Hz, q 0.5         2 Hz, q 0.5          slow average of the power
//   optoFilter        low-pass   1 Hz, q 0.1          retuned every frame  the opto cell's envelope
//   meterGainFilter   low-pass   2 Hz, q 0.583        2.3333 Hz, q 0.583   the meter's smoothing
//
// Why the slow average moves: the release cutoff follows the ratio of the fast to the slow
// average, so the slow one must be the slower. At its construction corner of 20 Hz (all a host
// that processes without resuming ever gets) it is faster than the fast one and the release
// simply follows the signal; resume sets the 2 Hz the release design needs, 2.5 times slower
// than the fast average, so that after a passage long enough to raise it the ratio falls and
// holds the release back.
#pragma once

#include "engine/CFilterSection.h"
#include "engine/EngineInputs.h"
#include "engine/ValveOversampler.h"

#include <atomic>
#include <cstdint>

class CCompressorEngine {
public:
    static constexpr int32_t kOff = 0;
    static constexpr int32_t kClear = 1;
    static constexpr int32_t kValve = 2;

    // Which build of the block kernel runs: the fastest this processor can run, or the baseline
    // build that runs everywhere (both compute the same samples).
    enum class KernelBuild { fastest, baseline };

    // Seeds the noise, creates the six sections at 44100 Hz and puts the meter at rest. The
    // owner sets the engine values and then calls suspend.
    explicit CCompressorEngine(KernelBuild build = KernelBuild::fastest);

    // Glides jump to their targets, sections are redesigned and cleared, the envelope and the
    // meter return to rest.
    void suspend();
    // Retunes the sections to the host's rate (the detector keeps 44100 Hz outside
    // 20000..200000 Hz) and clears them. The owner re-applies its program afterwards.
    void resume(double hostSampleRate);

    // One block of frames: Off mode passes the input through; otherwise processBlock. Channel 2
    // may share buffers with channel 1 and outputs may share memory with inputs. Frame counts
    // of 0 or less process nothing. A block that would carry a NaN or an infinity goes out as
    // silence.
    void process(const float* in1, const float* in2, float* out1, float* out2, int32_t frames);
    void process(const double* in1, const double* in2, double* out1, double* out2, int32_t frames);

    // True when no sample of either channel is infinite or NaN: the check on every block out.
    static bool samplesAreFinite(const float* channel1, const float* channel2, int32_t frames);
    static bool samplesAreFinite(const double* channel1, const double* channel2, int32_t frames);

    // The smoothed gain factor the meter shows; 1.0 means no gain reduction.
    double getMeterGain() const { return meterGain.load(std::memory_order_relaxed); }

    // --- engine values: set by the parameter set on any thread, taken once per block. A
    // parameter's row names its input (engine/EngineInputs.h); the named forms are the same
    // values. The integer inputs (mode, curve) are whole numbers in the double.
    void setInput(EngineInput which, double value)
    {
        if (which != EngineInput::none)
            inputs[static_cast<int32_t>(which)].store(value, std::memory_order_relaxed);
    }
    double input(EngineInput which) const
    {
        return inputs[static_cast<int32_t>(which)].load(std::memory_order_relaxed);
    }
    void setProcessMode(int32_t mode) { setInput(EngineInput::processMode, mode); }
    void setCurveIndex(int32_t index) { setInput(EngineInput::curveIndex, index); }
    void setReleaseScale(double scale) { setInput(EngineInput::releaseScale, scale); }
    void setDriveTarget(double drive) { setInput(EngineInput::driveTarget, drive); }
    void setOutputGainTarget(double gain) { setInput(EngineInput::outputGainTarget, gain); }
    // High quality: the valve shaper at four times the rate (a change crossfades over
    // kQualityFadeFrames frames).
    void setHighQuality(bool high) { setInput(EngineInput::highQuality, high ? 1.0 : 0.0); }
    int32_t processMode() const { return static_cast<int32_t>(input(EngineInput::processMode)); }
    int32_t curveIndex() const { return static_cast<int32_t>(input(EngineInput::curveIndex)); }
    double releaseScale() const { return input(EngineInput::releaseScale); }
    double driveTarget() const { return input(EngineInput::driveTarget); }
    double outputGainTarget() const { return input(EngineInput::outputGainTarget); }
    bool highQuality() const { return input(EngineInput::highQuality) != 0.0; }

    // Everything the model carries from block to block back to a new engine's state, as its
    // owner's first suspend left it with the glides at rest on these values: with the same engine
    // values and the same resume, the samples that follow are those of a new engine. The engine
    // values stay as they are.
    void restart(double startDrive, double startOutputGain);

    // For an engine that never processes (a UI's mirror of the effect): the meter shows a
    // reading taken elsewhere.
    void showMeterGain(double gain) { meterGain.store(gain, std::memory_order_relaxed); }

    // Frames per pass of the block kernel.
    static constexpr int32_t kChunkFrames = 128;
    // Frames of the crossfade between the valve's two qualities (a power of two).
    static constexpr int32_t kQualityFadeFrames = 4096;

    // The state of the per-sample model (audio thread). Its initial values are a new engine's.
    struct Model {
        double driveSmoothed = 1.0;
        double inverseDrive = 1.0;
        double outputGainSmoothed = 1.0;
        double smoothingOffset = 1e-17;
        // Sections in the order they are created.
        CFilterSection meterGainFilter{CFilterSection::kLowPass, 2.0, 0.583};
        uint32_t noiseState1 = 592;
        uint32_t noiseState2 = 153768;
        uint32_t noiseState3 = 1526;
        CFilterSection fastPowerFilter{CFilterSection::kLowPass, 5.0, 0.5};
        CFilterSection slowPowerFilter{CFilterSection::kLowPass, 20.0, 0.5};
        CFilterSection optoFilter{CFilterSection::kLowPass, 1.0, 0.1};
        CFilterSection sideChainFilter1{CFilterSection::kHighPass, 40.0, 0.3};
        CFilterSection sideChainFilter2{CFilterSection::kHighPass, 40.0, 0.3};
        double optoLevel = 0.0001;  // power
        // The valve at four times the rate: its filters, the oversampled path's share of the
        // output (0 Normal, 1 High, between while Quality changes) and whether the filters ran
        // in the last block (they start from rest when the oversampled path comes back).
        ValveOversamplerState valveOversampler{};
        double qualityShare = 0.0;
        bool oversamplerRunning = false;
    };

    // Per-chunk working values of the kernel's passes.
    struct Chunk {
        double drive[kChunkFrames];
        double outputGain[kChunkFrames];
        double driven1[kChunkFrames];
        double driven2[kChunkFrames];
        double power[kChunkFrames];
        double fastPower[kChunkFrames];
        double slowPower[kChunkFrames];
        double inverseDrive[kChunkFrames];
        double cutoff[kChunkFrames];
        double angle[kChunkFrames];
        double sine[kChunkFrames];
        double cosine[kChunkFrames];
        double optoA1[kChunkFrames];  // the opto cell's coefficients per frame
        double optoA2[kChunkFrames];
        double optoB0[kChunkFrames];
        double optoB1[kChunkFrames];
        double gain[kChunkFrames];
        // the valve in High quality: four samples of both channels per frame, and the shaper at
        // the host's rate while the qualities crossfade
        alignas(32) double oversampled[8 * kChunkFrames];
        double normal1[kChunkFrames];
        double normal2[kChunkFrames];
    };

private:
    // The block kernel (and the engine's own tests) reach the state through EngineInternals.
    friend struct EngineInternals;

    // By EngineInput: Clear, curve 0, release 0.05, drive and output gain 1, Normal quality.
    std::atomic<double> inputs[kEngineInputCount]{kClear, 0.0, 0.05, 1.0, 1.0, 0.0};
    static_assert(kEngineInputCount == 6, "one start value per input");
    Model model;
    // Working memory of the block kernel (audio thread).
    Chunk chunk;
    // Written once per block by the audio thread, read by the editor.
    std::atomic<double> meterGain{1.0};

    static_assert(std::atomic<double>::is_always_lock_free, "the meter gain must be a plain store");

    // The block kernel built for AVX2 (x86-64 processors that have it); else the baseline build.
    const bool wideKernel;

    template <typename Sample>
    void processAny(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2, int32_t frames);
    // Off mode, and the other two.
    template <typename Sample>
    __attribute__((noinline)) void processOff(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2,
                                              int32_t frames);
    template <typename Sample>
    __attribute__((noinline)) void processOn(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2,
                                             int32_t frames);
    // Silence and the meter at rest for a block that carries a NaN or an infinity.
    template <typename Sample>
    __attribute__((noinline)) void silenceIfNotFinite(Sample* out1, Sample* out2, int32_t frames);
    template <typename Sample>
    void processBlock(const Sample* in1, const Sample* in2, Sample* out1, Sample* out2, int32_t frames);
    // Sets the meter smoother's state to its rest at gain 1 (the audio is not affected).
    void primeMeterAtRest();
    // The shaper of the next block: none, the valve's or (in High quality, or while Quality
    // changes) the oversampled valve's; clears the oversampling filters when they stop.
    int32_t shaperOfBlock();
    void stopOversampler();
    // True when every value the model carries from block to block is finite.
    bool stateIsFinite() const;
};
