/*
 * Drives the effect in process, with small callbacks acting as the host, and compares parameters,
 * texts, samples and engine state by exact equality, so even a change in the last bit of the sound
 * fails. To judge the sound, a test processes equal input in several effects that differ in one
 * respect, or compares the effect with a bare engine given the same settings. The callbacks carry
 * no pointer to a test, so their answers and records are static members shared by the tests, which
 * have to set or clear them before the call they measure.
 */
#include "shell/AutoComp.h"

#include "engine/BlockKernel.h"
#include "platform/MemorySettingsStore.h"
#include "presets/MemorySlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A host that reports its pins as configured by the test (0 means connected).
struct FakeHost {
    // One set of answers serves the effects of all tests, and a changed flag stays changed until
    // the next makeEffect().
    static inline bool secondInputConnected = true;
    static inline bool secondOutputConnected = true;
    // makeEffect() does not reset this count, so a test sets it to 0 right before the call it
    // measures.
    static inline int pinQuestions = 0;

    static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float)
    {
        if (opcode == audioMasterVersion)
            return 2400;
        if (opcode == audioMasterPinConnected) {
            ++pinQuestions;
            // A nonzero value asks about an output pin, zero about an input pin. Index 1 is the
            // second pin; a question about the first one is counted too and answered with
            // connected.
            if (index == 1)
                return (value ? secondOutputConnected : secondInputConnected) ? 0 : 1;
            return 0;
        }
        return 0;
    }
};

// Turns both second pins on again, since an earlier test may have left them off. A test that wants
// one off has to set the flag after this call.
std::unique_ptr<AutoComp> makeEffect()
{
    FakeHost::secondInputConnected = true;
    FakeHost::secondOutputConnected = true;
    return std::make_unique<AutoComp>(&FakeHost::callback);
}

std::string display(AutoComp& e, VstInt32 index)
{
    char text[64];
    e.getParameterDisplay(index, text);
    return text;
}

std::string name(AutoComp& e, VstInt32 index)
{
    char text[64];
    e.getParameterName(index, text);
    return text;
}

// A sine whose amplitude climbs from 1 to 2.98 times `scale` over 100 frames and then drops back.
// With a scale of 0.5 it runs from 0.5 to 1.49, so the level keeps moving and goes past full
// scale.
std::vector<double> ramp(int frames, double scale)
{
    std::vector<double> v(frames);
    for (int i = 0; i < frames; ++i)
        v[i] = scale * std::sin(0.05 * i) * (1.0 + (i % 100) / 50.0);
    return v;
}

}  // namespace

TEST(AutoCompParameters, FreshEffectShowsItsStartSettings)
{
    auto e = makeEffect();
    // Slots without a function show a single space, not an empty string, as name, value and label.
    const char* expected[kNumParams] = {"Valve", "Normal", "3:1", " ", "5.00", "5.00", "0.00", " ", " ", " ", " ", " "};
    const char* names[kNumParams] = {"Process", "Quality", "Ratio", " ", "Time", "Compression",
                                     "Output",  " ",       " ",     " ", " ",    " "};
    for (VstInt32 i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(display(*e, i), expected[i]) << i;
        EXPECT_EQ(name(*e, i), names[i]) << i;
        char label[64];
        e->getParameterLabel(i, label);
        EXPECT_STREQ(label, " ");
    }
    EXPECT_EQ(e->engine.processMode(), 2);
    EXPECT_EQ(e->engine.curveIndex(), 3);
    // The smoothed drive already stands at its target, so the first block does not glide there
    // from another value.
    EXPECT_EQ(EngineInternals::model(e->engine).driveSmoothed, e->engine.driveTarget());
    EXPECT_EQ(e->getMeterGain(), 1.0);
}

TEST(AutoCompParameters, SetAndGet)
{
    struct Case {
        VstInt32 index;
        float value, stored;
    };
    // Values outside 0..1 stop at the nearer end and NaN becomes 0. Index 7 has a blank name but
    // still stores its value, and index 1 keeps 0.6 as given although it is shown as a step.
    const Case cases[] = {
        {kCompression, 1.7f, 1.0f}, {kOutput, -3.0f, 0.0f}, {kTime, NAN, 0.0f}, {kRatio, INFINITY, 1.0f},
        {kTime, -INFINITY, 0.0f},   {7, 0.3f, 0.3f},        {1, 0.6f, 0.6f},
    };
    for (const Case& c : cases) {
        auto e = makeEffect();
        e->setParameter(c.index, c.value);
        EXPECT_EQ(e->getParameter(c.index), c.stored) << c.index << " " << c.value;
    }
    auto e = makeEffect();
    e->setParameter(kCompression, 1.7f);
    EXPECT_EQ(e->engine.driveTarget(), 128.0);
    e->setParameter(kOutput, 1.0f);
    // The displayed 30.00 is in decibels: 10^(30/20) = 31.6227766, the factor the engine
    // multiplies with.
    EXPECT_EQ(e->engine.outputGainTarget(), 31.622776601683793);
    EXPECT_EQ(display(*e, kOutput), "30.00");
    e->setParameter(kTime, NAN);
    // NaN counts as 0, so the engine gets the release scale that belongs to 0 and not a NaN.
    EXPECT_EQ(e->engine.releaseScale(), 0.005);
}

TEST(AutoCompParameters, IndexTwelveAndNegativeIndicesChangeNothing)
{
    auto e = makeEffect();
    std::vector<float> before;
    for (VstInt32 i = 0; i < kNumParams; ++i)
        before.push_back(e->getParameter(i));
    const double drive = e->engine.driveTarget();
    // Twelve is the first index past the last parameter. Writes there or below zero must leave
    // both the stored values and the engine's drive as they were; reads give 0 and a single space.
    for (VstInt32 index : {12, 13, 1000, -1, -12})
        e->setParameter(index, 0.3f);
    for (VstInt32 i = 0; i < kNumParams; ++i)
        EXPECT_EQ(e->getParameter(i), before[i]);
    EXPECT_EQ(e->engine.driveTarget(), drive);
    EXPECT_EQ(e->getParameter(12), 0.0f);
    EXPECT_EQ(e->getParameter(-1), 0.0f);
    EXPECT_EQ(name(*e, 12), " ");
    EXPECT_EQ(display(*e, 12), " ");
}

// Quality goes to the engine: High changes the samples of Valve, Normal gives them as before.
TEST(AutoCompParameters, QualitySwitchesTheValveShaper)
{
    auto a = makeEffect();
    auto b = makeEffect();
    auto c = makeEffect();
    b->setParameter(kQuality, 1.0f);
    // 0.49 still means Normal, so this effect must match the untouched one bit for bit.
    c->setParameter(kQuality, 0.49f);
    EXPECT_EQ(display(*b, kQuality), "High");
    // The copies are taken before any processing, because the calls below write their output over
    // their input.
    std::vector<double> l = ramp(4096, 0.5), r = ramp(4096, 0.3), l2 = l, r2 = r, l3 = l, r3 = r;
    double* ins[2] = {l.data(), r.data()};
    double* ins2[2] = {l2.data(), r2.data()};
    double* ins3[2] = {l3.data(), r3.data()};
    a->processDoubleReplacing(ins, ins, 4096);
    b->processDoubleReplacing(ins2, ins2, 4096);
    c->processDoubleReplacing(ins3, ins3, 4096);
    EXPECT_NE(l, l2);
    EXPECT_EQ(l, l3);
}

TEST(AutoCompParameters, ReservedSlotLeavesTheSoundUnchanged)
{
    auto a = makeEffect();
    auto b = makeEffect();
    // The slot remembers 0.9 for the host, yet both channels must equal those of an effect that
    // was not given a value.
    b->setParameter(7, 0.9f);
    EXPECT_EQ(b->getParameter(7), 0.9f);
    EXPECT_EQ(display(*b, 7), " ");
    std::vector<double> l = ramp(4096, 0.5), r = ramp(4096, 0.3), l2 = l, r2 = r;
    double* ins[2] = {l.data(), r.data()};
    double* ins2[2] = {l2.data(), r2.data()};
    a->processDoubleReplacing(ins, ins, 4096);
    b->processDoubleReplacing(ins2, ins2, 4096);
    EXPECT_EQ(l, l2);
    EXPECT_EQ(r, r2);
}

// The engine works on two channels in every layout. Without a usable input 2, channel 2 gets input
// 1; without a usable output 2, both results go to output 1 and channel 2's is the one that stays.
// So {2, 2, true, false} leaves the result of input 2 in output 1.
TEST(AutoCompRouting, ChannelLayouts)
{
    struct Case {
        int inputs, outputs;
        bool secondInputConnected, secondOutputConnected;
        // which engine input feeds channel 2, and where each channel lands
        bool channel2FromInput2, channel2ToOutput2;
    };
    // A second input or output is used only if the arrangement has it and its pin is connected:
    // the first row fails on the arrangement, the fifth on the input pin. With 4/4 the first two
    // channels are used.
    const Case cases[] = {
        {1, 1, true, true, false, false},  {1, 2, true, true, false, true},  {2, 2, true, true, true, true},
        {2, 2, true, false, true, false},  {2, 2, false, true, false, true}, {4, 4, true, true, true, true},
        {1, 2, true, false, false, false},
    };
    const int frames = 3000;
    const std::vector<double> in1 = ramp(frames, 0.8), in2 = ramp(frames, -0.3);
    for (const Case& c : cases) {
        auto effect = makeEffect();
        VstSpeakerArrangement inArr{}, outArr{};
        inArr.numChannels = c.inputs;
        outArr.numChannels = c.outputs;
        effect->setSpeakerArrangement(&inArr, &outArr);
        // The pins change after the effect was built and arranged, so it has to ask about them in
        // the processing call itself; the count of 2 shows that it does, even for mono.
        FakeHost::secondInputConnected = c.secondInputConnected;
        FakeHost::secondOutputConnected = c.secondOutputConnected;
        // 7.0 marks the outputs: where it survives, nothing was written.
        std::vector<double> a = in1, b = in2, o1(frames, 7.0), o2(frames, 7.0);
        double* ins[2] = {a.data(), b.data()};
        double* outs[2] = {o1.data(), o2.data()};
        FakeHost::pinQuestions = 0;
        effect->processDoubleReplacing(ins, outs, frames);
        EXPECT_EQ(FakeHost::pinQuestions, 2);

        // The bare engine takes its settings from the effect, so the expected samples follow the
        // start settings. Two separate output buffers keep both channels' results, also where the
        // effect overwrites one of them.
        CCompressorEngine reference;
        reference.setProcessMode(effect->engine.processMode());
        reference.setCurveIndex(effect->engine.curveIndex());
        reference.setReleaseScale(effect->engine.releaseScale());
        reference.setDriveTarget(effect->engine.driveTarget());
        reference.setOutputGainTarget(effect->engine.outputGainTarget());
        reference.suspend();
        std::vector<double> w1(frames), w2(frames);
        reference.process(in1.data(), c.channel2FromInput2 ? in2.data() : in1.data(), w1.data(), w2.data(), frames);
        const std::string where = std::to_string(c.inputs) + "/" + std::to_string(c.outputs);
        if (c.channel2ToOutput2) {
            EXPECT_EQ(o1, w1) << where;
            EXPECT_EQ(o2, w2) << where;
        } else {
            EXPECT_EQ(o1, w2) << where;  // output 1 ends up holding channel 2's result
            EXPECT_EQ(o2, std::vector<double>(frames, 7.0)) << where;
        }
    }
}

// A frame count of zero or below still brings the two pin questions but writes no sample.
TEST(AutoCompRouting, EmptyBlocksOnlyAskTheHost)
{
    auto effect = makeEffect();
    std::vector<float> a(16, 0.5f), o(16, 7.0f);
    float* ins[2] = {a.data(), a.data()};
    float* outs[2] = {o.data(), o.data()};
    for (VstInt32 frames : {0, -1, -100000}) {
        FakeHost::pinQuestions = 0;
        effect->processReplacing(ins, outs, frames);
        EXPECT_EQ(FakeHost::pinQuestions, 2);
    }
    EXPECT_EQ(o, std::vector<float>(16, 7.0f));
    // Nothing is compared after this call with null buffer lists: the check is that it returns.
    effect->processReplacing(nullptr, nullptr, 16);
}

// A host suspends and resumes an effect (after a transport stop, a sample rate change, an LV2
// host's deactivate and activate): what follows is what a new effect with the same settings plays.
TEST(AutoCompEngineState, AResumedEffectPlaysAsANewOneWithTheSameSettings)
{
    struct Case {
        const char* name;
        float values[kNumParams];
    };
    // The last two lists name seven values; the other slots are sent as 0.
    const Case cases[] = {
        {"factory start values", {}},
        {"edited", {1.0f, 0.0f, 1.0f, 0.0f, 0.2f, 0.9f, 0.7f}},
        {"clear and slow", {0.5f, 0.0f, 0.4f, 0.0f, 0.9f, 0.5f, 0.3f}},
    };
    const int frames = 8192;
    const std::vector<double> loud = ramp(frames, 0.9), quiet = ramp(frames, 0.05);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto used = makeEffect(), fresh = makeEffect();
        for (AutoComp* effect : {used.get(), fresh.get()}) {
            effect->setSampleRate(48000.0f);
            // A first value of 0 means that nothing is sent. Sending twelve zeros would not be the
            // same, since a Process value of 0 shows as Off while a new effect shows Valve.
            if (c.values[0] != 0.0f)
                for (VstInt32 index = 0; index < kNumParams; ++index)
                    effect->setParameter(index, c.values[index]);
        }
        used->resume();
        std::vector<double> l = loud, r = loud;
        double* ins[2] = {l.data(), r.data()};
        // Processing is in place, so each pass works on the output of the one before and builds up
        // history that suspend and resume have to clear.
        for (int pass = 0; pass < 3; ++pass)
            used->processDoubleReplacing(ins, ins, frames);
        used->suspend();
        used->resume();
        fresh->resume();
        // The left channel turns quiet after the loud passes, so gain reduction left over from
        // them would show in its first samples.
        std::vector<double> l1 = quiet, r1 = loud, l2 = quiet, r2 = loud;
        double* usedIo[2] = {l1.data(), r1.data()};
        double* freshIo[2] = {l2.data(), r2.data()};
        used->processDoubleReplacing(usedIo, usedIo, frames);
        fresh->processDoubleReplacing(freshIo, freshIo, frames);
        EXPECT_EQ(l1, l2);
        EXPECT_EQ(r1, r2);
        EXPECT_EQ(used->getMeterGain(), fresh->getMeterGain());
    }
}

TEST(AutoCompEngineState, SampleRateAloneKeepsTheTuningAndResumeApplies)
{
    auto effect = makeEffect();
    effect->setSampleRate(96000.0f);
    // setSampleRate() alone leaves the filters at 44100; the new rate reaches them in resume(). A
    // caller that skips resume() goes on with the old tuning.
    EXPECT_EQ(EngineInternals::model(effect->engine).slowPowerFilter.sampleRate, 44100.0);
    EXPECT_EQ(effect->getAeffect()->initialDelay, 0);
    effect->resume();
    EXPECT_EQ(EngineInternals::model(effect->engine).slowPowerFilter.sampleRate, 96000.0);
    EXPECT_EQ(EngineInternals::model(effect->engine).meterGainFilter.sampleRate, 96000.0);
    effect->suspend();
    effect->setSampleRate(8000.0f);
    effect->resume();
    EXPECT_EQ(EngineInternals::model(effect->engine).meterGainFilter.sampleRate, 8000.0);
    // Not every filter follows the host: at 8000 this one stands at 44100 while the meter's filter
    // runs at 8000.
    EXPECT_EQ(EngineInternals::model(effect->engine).optoFilter.sampleRate, 44100.0);
}

namespace {

// A host that records every automate message the effect sends it.
struct AutomationRecorder {
    struct Message {
        VstInt32 index;
        float value;
    };
    static inline std::vector<Message> messages;

    static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float value)
    {
        if (opcode == audioMasterVersion)
            return 2400;
        if (opcode == audioMasterAutomate)
            messages.push_back({index, value});
        return 0;
    }
};

}  // namespace

// What the host records from a memory recall is what the effect keeps: never a value outside
// 0..1, never -0, whatever the slot holds.
TEST(AutoCompMemorySlots, RecallSendsTheHostTheValuesTheEffectKeeps)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float stored[kNumParams] = {inf,  3.2e25f,    -1.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f,
                                      -inf, 1.0000001f, 0.25f, 0.0f,  std::numeric_limits<float>::max(),       -1e-30f};
    settings::MemorySettingsStore store;
    settings::SettingsStore* previous = settings::replaceSettingsStore(&store);
    for (VstInt32 i = 0; i < kNumParams; ++i) {
        std::vector<uint8_t> bytes(sizeof(float));
        // Copies the bits, so that NaN and -0 reach the slot exactly as listed.
        std::memcpy(bytes.data(), &stored[i], sizeof(float));
        store.putValue(settings::Scope::kMachine, memo::kSlotAPath, memo::parameterValueName(i).text,
                       settings::kTypeBinary, bytes);
    }
    auto e = std::make_unique<AutoComp>(&AutomationRecorder::callback);
    // Drops whatever the constructor sent, so that the count below is that of the recall.
    AutomationRecorder::messages.clear();
    e->recallMemoA();
    // The store is a local object and the global pointer must not outlive it. Restoring comes
    // before the ASSERT, which would leave the function early.
    settings::replaceSettingsStore(previous);

    ASSERT_EQ(AutomationRecorder::messages.size(), static_cast<size_t>(kNumParams));
    for (VstInt32 i = 0; i < kNumParams; ++i) {
        const auto& message = AutomationRecorder::messages[i];
        SCOPED_TRACE(testing::Message() << "slot value " << stored[i]);
        EXPECT_EQ(message.index, i);
        // This also fails for NaN, which is not equal even to itself.
        EXPECT_EQ(message.value, e->getParameter(i));
        EXPECT_TRUE(message.value >= 0.0f && message.value <= 1.0f) << message.value;
        // -0 passes the range check, because -0.0f >= 0.0f is true, so the sign bit is tested
        // separately.
        EXPECT_FALSE(std::signbit(message.value));
        EXPECT_FALSE(std::signbit(e->getParameter(i)));
        EXPECT_FALSE(std::signbit(e->getProgramRecord(0)->getValue(i)));
    }
}
