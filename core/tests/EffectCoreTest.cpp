/*
 * Checks the core on its own and against the VST 2 effect built around the same parameters and
 * engine. The comparison drives both through the same calls and expects equal samples, meter gain,
 * parameters and program records. The other tests use a core with a bank, and where needed a
 * recording listener, to check clamping, storing, notification and the accepted channel layouts.
 */
#include "core/EffectCore.h"
#include "shell/AutoComp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A host with every pin of the layout connected.
VstIntPtr connectedHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Records notifications in the order they arrive, so a test can check both their number and their
// content.
struct HeardParameters : core::EffectListener {
    std::vector<std::pair<int32_t, float>> parameters;
    int meterRests = 0;
    void parameterChanged(int32_t index, float value) override { parameters.emplace_back(index, value); }
    void meterRested() override { ++meterRests; }
};

// A core as a format wrapper makes one: the start values, settled, at a layout.
struct BareCore {
    // The bank is declared first because the effect holds a reference to it: it is built before
    // the effect and destroyed after it.
    core::ProgramBank bank;
    core::EffectCore effect{bank};
    BareCore(int inputs, int outputs)
    {
        for (int32_t index = 0; index < kNumParams; ++index)
            effect.setParameter(index, effect.startValue(index));
        // Settling must follow the loop above, since it captures the drive and output gain those
        // values produced.
        effect.settle();
        effect.setChannels(inputs, outputs);
    }
};

std::vector<float> tone(int frames, double frequency, double level)
{
    std::vector<float> samples((size_t)frames);
    for (int i = 0; i < frames; ++i)
        samples[(size_t)i] = (float)(level * std::sin(2.0 * 3.141592653589793 * frequency * i / 48000.0));
    return samples;
}

TEST(EffectCore, GivesTheVst2EffectsSamplesForTheSameCallsInEveryLayout)
{
    struct Layout {
        int inputs, outputs;
    };
    for (const Layout layout : {Layout{2, 2}, Layout{1, 2}, Layout{1, 1}}) {
        SCOPED_TRACE(std::to_string(layout.inputs) + " in " + std::to_string(layout.outputs) + " out");
        BareCore bare(layout.inputs, layout.outputs);
        AutoComp vst(connectedHost);
        VstSpeakerArrangement in = {}, out = {};
        in.numChannels = layout.inputs;
        out.numChannels = layout.outputs;
        vst.setSpeakerArrangement(&in, &out);
        vst.setSampleRate(48000.0f);
        vst.resume();
        bare.effect.resume(48000.0f);
        // The edits come after resume, so both effects also have to move from the same start
        // values to the new settings in the same way.
        const std::vector<std::pair<int32_t, float>> edits = {{kProcess, 1.0f}, {kRatio, 0.75f}, {5, 0.9f}, {6, 0.3f}};
        for (const auto& [index, value] : edits) {
            vst.setParameter(index, value);
            bare.effect.setParameter(index, value);
        }
        const int frames = 4096;
        std::vector<float> left = tone(frames, 220.0, 0.7), right = tone(frames, 330.0, 0.5);
        std::vector<float> vstOut[2] = {std::vector<float>(frames), std::vector<float>(frames)};
        // The buffers start at zero. With one output the core never writes the second one, so the
        // comparison then expects the VST 2 effect to leave its own at zero too.
        std::vector<float> coreOut[2] = {std::vector<float>(frames), std::vector<float>(frames)};
        float* inputs[2] = {left.data(), right.data()};
        float* vstOutputs[2] = {vstOut[0].data(), vstOut[1].data()};
        float* coreOutputs[2] = {coreOut[0].data(), coreOut[1].data()};
        // The same input is fed four times without a reset, 16384 frames in all, so a difference
        // in state carried between blocks would show up in a later block.
        for (int block = 0; block < 4; ++block) {
            vst.processReplacing(inputs, vstOutputs, frames);
            bare.effect.process(inputs, coreOutputs, frames, layout.inputs == 2, layout.outputs == 2);
            // Compared without a tolerance: both sides must compute identical values, not merely
            // close ones.
            ASSERT_EQ(vstOut[0], coreOut[0]) << "block " << block;
            ASSERT_EQ(vstOut[1], coreOut[1]) << "block " << block;
        }
        EXPECT_EQ(vst.getMeterGain(), bare.effect.meterGain());
        for (int32_t index = 0; index < kNumParams; ++index)
            EXPECT_EQ(vst.getParameter(index), bare.effect.parameter(index)) << index;
        // Goes over the whole bank, so an edit landing in a program other than the selected one or
        // program 0 on one side only would be noticed.
        for (int32_t j = 0; j < kNumPrograms; ++j)
            for (int32_t index = 0; index < kNumParams; ++index)
                EXPECT_EQ(vst.getProgramRecord(j)->getValue(index), bare.bank.record(j)->getValue(index));
    }
}

TEST(EffectCore, AParameterIsClampedKeptStoredAndHeard)
{
    core::ProgramBank bank;
    HeardParameters heard;
    core::EffectCore effect(bank, &heard);
    // Selecting a program other than 0 lets the checks below tell the two bank writes apart.
    bank.selectedProgram.store(5);
    struct Case {
        int32_t index;
        float value, kept;
    };
    // Covers a value in range, one above, one below and NaN, which is kept as 0. The second case
    // leaves parameter 4 at 1.0, which the recall check further down depends on.
    for (const Case c : {Case{4, 0.25f, 0.25f}, Case{4, 1.5f, 1.0f}, Case{2, -3.0f, 0.0f}, Case{6, NAN, 0.0f}}) {
        heard.parameters.clear();
        effect.setParameter(c.index, c.value);
        EXPECT_EQ(effect.parameter(c.index), c.kept) << c.value;
        EXPECT_EQ(bank.record(5)->getValue(c.index), c.kept) << c.value;
        EXPECT_EQ(bank.record(0)->getValue(c.index), c.kept) << c.value;
        ASSERT_EQ(heard.parameters.size(), 1u);
        EXPECT_EQ(heard.parameters[0], std::make_pair(c.index, c.kept));
    }
    // Outside the table nothing changes and nothing is heard.
    heard.parameters.clear();
    const CProgram before = *bank.record(5);
    // kNumParams is the first index past the table, so the upper boundary itself is tested.
    for (int32_t index : {-1, kNumParams, 1000}) {
        effect.setParameter(index, 0.5f);
        EXPECT_EQ(effect.parameter(index), 0.0f);
    }
    EXPECT_TRUE(heard.parameters.empty());
    CProgram after = *bank.record(5), copy = before;
    for (int32_t index = 0; index < kNumParams; ++index)
        EXPECT_EQ(after.getValue(index), copy.getValue(index));
    // While a program is recalled the bank is not written (the recall writes program 0 itself).
    bank.recallInProgress.store(true);
    effect.setParameter(4, 0.75f);
    bank.recallInProgress.store(false);
    EXPECT_EQ(effect.parameter(4), 0.75f);
    // Still the 1.0 from the clamping cases: the 0.75 reached the effect but not the bank.
    EXPECT_EQ(bank.record(5)->getValue(4), 1.0f);
    // Suspending rests the meter the listener shows.
    effect.suspend();
    // This test never calls settle, which would suspend as well, so exactly one rest is expected.
    EXPECT_EQ(heard.meterRests, 1);
}

TEST(EffectCore, OnlyTheThreeLayoutsAreSupported)
{
    core::ProgramBank bank;
    core::EffectCore effect(bank);
    EXPECT_TRUE(effect.setChannels(1, 1));
    EXPECT_TRUE(effect.setChannels(1, 2));
    EXPECT_TRUE(effect.setChannels(2, 2));
    // Two inputs into one output is refused although each count is valid in some other layout.
    EXPECT_FALSE(effect.setChannels(2, 1));
    EXPECT_FALSE(effect.setChannels(0, 2));
    EXPECT_FALSE(effect.setChannels(8, 8));
}

}  // namespace
