// Entry points of the block kernel's builds: the baseline build for every processor and, on x86-64,
// the wide build for processors with AVX2. Both compute the same samples; the engine chooses once.
#pragma once

#include "engine/CCompressorEngine.h"

#include <cstdint>

#if defined(__x86_64__)
#define MK_WIDE_KERNEL 1
#else
#define MK_WIDE_KERNEL 0
#endif

// The engine's own parts, its block kernel and its tests, reach its state through here; nothing
// else does (the rest of the program sees the engine's interface).
struct EngineInternals {
    __attribute__((always_inline)) static CCompressorEngine::Model& model(CCompressorEngine& e) { return e.model; }
    __attribute__((always_inline)) static const CCompressorEngine::Model& model(const CCompressorEngine& e)
    {
        return e.model;
    }
    __attribute__((always_inline)) static CCompressorEngine::Chunk& chunk(CCompressorEngine& e) { return e.chunk; }
    __attribute__((always_inline)) static void publishMeterGain(CCompressorEngine& e, double gain)
    {
        e.meterGain.store(gain, std::memory_order_relaxed);
    }
};

namespace blockKernel {

// The shaper a block runs: none (Clear), the valve shaper, or the valve shaper at four times the rate
// (High quality, also while Quality changes: the two then crossfade).
constexpr int32_t kNoShaper = 0;
constexpr int32_t kValveShaper = 1;
constexpr int32_t kOversampledValveShaper = 2;

// One block through gain curve `curve` (0..6) with one of the shapers; and one block in
// Off mode (it publishes the meter and returns true when every sample is known to be finite).
#define MK_BLOCK_KERNEL_ENTRIES                                                                                        \
    void process(CCompressorEngine& e, const float* in1, const float* in2, float* out1, float* out2, int32_t frames,   \
                 int32_t curve, int32_t shaper);                                                                       \
    void process(CCompressorEngine& e, const double* in1, const double* in2, double* out1, double* out2,               \
                 int32_t frames, int32_t curve, int32_t shaper);                                                       \
    bool processOff(CCompressorEngine& e, const float* in1, const float* in2, float* out1, float* out2,                \
                    int32_t frames);                                                                                   \
    bool processOff(CCompressorEngine& e, const double* in1, const double* in2, double* out1, double* out2,            \
                    int32_t frames);

namespace baseline {
MK_BLOCK_KERNEL_ENTRIES
}  // namespace baseline
#if MK_WIDE_KERNEL
namespace wide {
MK_BLOCK_KERNEL_ENTRIES
}  // namespace wide
#endif
#undef MK_BLOCK_KERNEL_ENTRIES

// True when the wide build may run here (the processor has AVX2 and the system saves its registers).
bool wideAvailable();

}  // namespace blockKernel
