// One effect used by four threads at once, as hosts do: automation writes parameters,
// the user-interface side changes programs, the audio thread processes blocks and the
// editor's idle routine reads the meter. Run under ThreadSanitizer (label "threads") it must
// report nothing; natively it must keep the audio finite and the parameters in range.
#include "shell/AutoComp.h"
#include "tests/robustness/ScratchConfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

CScratchConfig scratchConfig;

std::atomic<int> automateMessages{0};

// Answers the version query with a real number and everything else with 0, which isInputConnected
// and isOutputConnected read as a connected pin.
VstIntPtr VSTCALLBACK threadedHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    if (opcode == audioMasterVersion)
        return kVstVersion;
    if (opcode == audioMasterAutomate)
        automateMessages.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// 1500 blocks of 256 frames make 384000 frames, 8 seconds of signal at the 48 kHz set below.
constexpr int kBlocks = 1500;
constexpr int kBlockSize = 256;
constexpr int kParameterChanges = 100000;
constexpr int kProgramChanges = 600;
constexpr int kIdleCalls = 1500;

TEST(Threads, ParametersProgramsAudioAndEditorIdleRunTogether)
{
    AudioEffect* created = createEffectInstance(threadedHost);
    ASSERT_NE(created, nullptr);
    auto* effect = static_cast<AutoComp*>(created);
    AEffect* record = effect->getAeffect();
    // Setup stays on this thread and ends before the others start. Sample rate and block size are
    // in place before effMainsChanged with value 1 switches processing on.
    record->dispatcher(record, effOpen, 0, 0, nullptr, 0.0f);
    record->dispatcher(record, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    record->dispatcher(record, effSetBlockSize, 0, kBlockSize, nullptr, 0.0f);
    record->dispatcher(record, effMainsChanged, 0, 1, nullptr, 0.0f);

    // Each flag is stored by one thread and read after that thread is joined. The join orders the
    // two accesses, so relaxed stores are enough.
    std::atomic<bool> audioNonFinite{false};
    std::atomic<bool> editorOpened{false};
    std::thread automation([&] {
        uint32_t state = 1;
        for (int i = 0; i < kParameterChanges; ++i) {
            // The unsigned product wraps modulo 2^32, so every run draws the same sequence. From
            // state 1 the first result is 1015568748: its top four bits give index 3, its low 16
            // bits are 22892 and give a value of about 0.349.
            state = state * 1664525u + 1013904223u;
            // The top four bits run from 0 to 15. The remainder folds 12 to 15 onto 0 to 3, so
            // those indices come up twice as often and none reaches 12.
            const VstInt32 index = (VstInt32)(state >> 28) % 12;
            const float value = (float)(state & 0xFFFF) / 65535.0f;
            record->setParameter(record, index, value);
            (void)record->getParameter(record, index);
        }
    });
    std::thread programs([&] {
        char name[64];
        for (int i = 0; i < kProgramChanges; ++i) {
            // Walks through programs 0 to 32 by direct call, while the dispatcher call after it
            // asks for program 0 each time.
            effect->recallProgram(i % 33);
            record->dispatcher(record, effSetProgram, 0, 0, nullptr, 0.0f);
            snprintf(name, sizeof name, "threads %d", i);
            record->dispatcher(record, effSetProgramName, 0, 0, name, 0.0f);
            record->dispatcher(record, effGetProgramName, 0, 0, name, 0.0f);
            record->dispatcher(record, effGetParamDisplay, i % 12, 0, name, 0.0f);
        }
    });
    std::thread audio([&] {
        std::vector<float> left(kBlockSize), right(kBlockSize);
        std::vector<double> left64(kBlockSize), right64(kBlockSize);
        float* channels[2] = {left.data(), right.data()};
        double* channels64[2] = {left64.data(), right64.data()};
        for (int b = 0; b < kBlocks; ++b) {
            // Both buffer pairs are refilled for each block, because processing runs in place and
            // has overwritten the last input.
            for (int i = 0; i < kBlockSize; ++i) {
                // The phase counts frames across blocks, so the sine continues without a jump at
                // block borders.
                const double x = 0.8 * std::sin(0.01 * (b * kBlockSize + i));
                left[(size_t)i] = right[(size_t)i] = (float)x;
                left64[(size_t)i] = right64[(size_t)i] = x;
            }
            // Even blocks go through the double path and odd ones through the float path, so both
            // share the effect's state within one run.
            if (b % 2)
                record->processReplacing(record, channels, channels, kBlockSize);
            else
                record->processDoubleReplacing(record, channels64, channels64, kBlockSize);
            for (int i = 0; i < kBlockSize; ++i)
                if (!std::isfinite(left[(size_t)i]) || !std::isfinite(left64[(size_t)i]))
                    audioNonFinite.store(true, std::memory_order_relaxed);
        }
    });
    std::thread editorIdle([&] {
        // Any window handle will do for the headless window layer; the Win32 one needs a real window.
        const bool opened = record->dispatcher(record, effEditOpen, 0, 0, (void*)(intptr_t)0x2a00001, 0.0f) != 0;
        // A NaN or infinity stays in the sum, so one check after the loop covers every meter
        // reading.
        double meterSum = 0.0;
        for (int i = 0; i < kIdleCalls; ++i) {
            record->dispatcher(record, effEditIdle, 0, 0, nullptr, 0.0f);
            meterSum += effect->getMeterGain();
            std::this_thread::yield();
        }
        record->dispatcher(record, effEditClose, 0, 0, nullptr, 0.0f);
        EXPECT_TRUE(std::isfinite(meterSum));
        editorOpened.store(opened, std::memory_order_relaxed);
    });
    automation.join();
    programs.join();
    audio.join();
    editorIdle.join();

    printf("editor window %s during the run\n", editorOpened.load() ? "open" : "not open");
    EXPECT_FALSE(audioNonFinite.load());
    for (VstInt32 p = 0; p < 12; ++p) {
        const float value = record->getParameter(record, p);
        // A NaN fails both comparisons, so it is reported here as well as a value outside 0 to 1.
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << "parameter " << p << " is " << value;
    }
    record->dispatcher(record, effMainsChanged, 0, 0, nullptr, 0.0f);
    // effClose makes the record's callback delete the effect, so there is no delete here and
    // neither pointer may be used afterwards.
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
