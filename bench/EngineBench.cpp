// Kernel speed: the engine alone on a generated music-like stereo signal at its start-up
// settings, per mode, block size and sample precision, and the finite check on every block
// out alone. Prints ns per frame.
#include "engine/CCompressorEngine.h"
#include "engine/tests/TestSignals.h"
#include "params/Parameters.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const StereoSignal& music()
{
    // Built on the first call and kept for the whole run, so every benchmark reads the same
    // samples. Callers fetch it before their timed loop, which keeps the generation out of the
    // measurement.
    static const StereoSignal signal = musicLikeSignal(44100 * 4);
    return signal;
}

template <typename Sample> void kernel(benchmark::State& state)
{
    const auto mode = static_cast<int32_t>(state.range(0));
    const auto block = static_cast<int32_t>(state.range(1));
    // One engine serves every iteration, so its state carries over from the end of the signal to
    // the next pass; only the first pass begins right after resume.
    CCompressorEngine engine;
    engine.setProcessMode(mode);
    engine.setCurveIndex(curveIndexFromValue(kParameterTable[kRatio].defaultValue));
    engine.setReleaseScale(releaseScaleFromValue(kParameterTable[kTime].defaultValue));
    engine.setDriveTarget(driveTargetFromValue(kParameterTable[kCompression].defaultValue));
    engine.setOutputGainTarget(outputGainTargetFromValue(kParameterTable[kOutput].defaultValue));
    engine.suspend();
    engine.resume(44100.0);
    const StereoSignal& in = music();
    // The samples are converted to the measured precision here, before timing starts.
    const std::vector<Sample> left(in.left.begin(), in.left.end()), right(in.right.begin(), in.right.end());
    std::vector<Sample> out1(left.size()), out2(left.size());
    // Only whole blocks are run: with 176400 frames, blocks of 512 give 344 * 512 = 176128 and
    // blocks of 64 give 176384.
    const int32_t frames = in.frames() / block * block;
    for (auto _ : state) {
        for (int32_t pos = 0; pos < frames; pos += block)
            engine.process(left.data() + pos, right.data() + pos, out1.data() + pos, out2.data() + pos, block);
        benchmark::DoNotOptimize(out1.data());
        // Counts memory as read at this point, so the compiler cannot drop the writes to the
        // escaped output buffer.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
    // kIsRate divides the frames by the time and kInvert takes the reciprocal, so the value is
    // seconds per frame: 176128000 frames in one second give about 5.7e-9, printed with an n
    // suffix.
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * frames,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void modesAndBlocks(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"mode", "block"});
    // The order of the pair must match range(0) and range(1) in kernel.
    for (int64_t mode : {CCompressorEngine::kValve, CCompressorEngine::kClear, CCompressorEngine::kOff})
        for (int64_t block : {512, 64})
            b->Args({mode, block});
    b->Unit(benchmark::kMillisecond);
}

// The check every block out passes (no NaN, no infinity), alone, on the same signal: its share
// of the kernel's ns per frame.
template <typename Sample> void finiteCheck(benchmark::State& state)
{
    const auto block = static_cast<int32_t>(state.range(0));
    const StereoSignal& in = music();
    const std::vector<Sample> left(in.left.begin(), in.left.end()), right(in.right.begin(), in.right.end());
    const int32_t frames = in.frames() / block * block;
    for (auto _ : state) {
        // The &= does not short-circuit, so each block is checked even after a false result.
        bool finite = true;
        for (int32_t pos = 0; pos < frames; pos += block)
            finite &= CCompressorEngine::samplesAreFinite(left.data() + pos, right.data() + pos, block);
        benchmark::DoNotOptimize(finite);
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * frames,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK_TEMPLATE(finiteCheck, float)->ArgName("block")->Arg(512)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(finiteCheck, double)->ArgName("block")->Arg(512)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(kernel, float)->Apply(modesAndBlocks);
BENCHMARK_TEMPLATE(kernel, double)->Apply(modesAndBlocks);

BENCHMARK_MAIN();
