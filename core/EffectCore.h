// The effect in no plug-in format: its parameters (normalised values 0..1, one per row of the
// parameter table), its program bank, the compressor engine with its channel routing, and the
// hooks an editor hears through. A format's wrapper (shell/ for VST 2, lv2/ for LV2) turns its
// host's calls into these and nothing more.
#pragma once

#include "core/ProgramBank.h"
#include "engine/CCompressorEngine.h"
#include "params/Parameters.h"

#include <atomic>
#include <cstdint>

namespace core {

// What an attached editor hears of the core; any thread may call it.
class EffectListener {
public:
    virtual ~EffectListener() = default;
    // A parameter's new (clamped) value.
    virtual void parameterChanged(int32_t index, float value) = 0;
    // The engine's meter went back to rest (the effect was suspended).
    virtual void meterRested() = 0;
};

class EffectCore {
public:
    EffectCore(ProgramBank& bank, EffectListener* listener = nullptr);

    ProgramBank& programBank() { return bank; }

    // --- parameters
    // Clamps the value, keeps it, sets the engine's input from the parameter's row, stores it
    // into the bank and tells the listener. An index outside the table changes nothing.
    void setParameter(int32_t index, float value);
    // The value last set (clamped); 0 outside the table.
    float parameter(int32_t index) const;
    // Where a new effect's parameters start: the first program's values (the table's defaults
    // while there is no bank).
    float startValue(int32_t index);
    // Every value of a program through setParameter.
    void applyProgram(int32_t program);

    // --- engine state
    // Once the start values are set: the engine rests, and its glides' values become the ones
    // every restart begins from.
    void settle();
    void suspend();
    // Starts the engine again as a new one (its glides from the start values) at the sample rate.
    void restartEngine(double sampleRate);
    // A whole restart as a host's activation asks for it: the engine, then program 0's values.
    void resume(double sampleRate);
    // The smoothed gain the meter shows; 1.0 means no gain reduction.
    double meterGain() { return engine.getMeterGain(); }

    // --- channels and audio
    // The channel counts the host asks for; false (and stereo routing) for a layout other than
    // 1 in 1 out, 1 in 2 out or 2 in 2 out.
    bool setChannels(int inputs, int outputs);
    // One block; the second input or output is used when the layout has it and the host
    // connected it, otherwise the first stands in for it.
    template <typename Sample>
    void process(Sample** inputs, Sample** outputs, int32_t frames, bool secondInputConnected,
                 bool secondOutputConnected)
    {
        if (frames <= 0 || !inputs || !outputs || !inputs[0] || !outputs[0])
            return;
        Sample* in1 = inputs[0];
        Sample* out1 = outputs[0];
        Sample* in2 = secondInputConnected && useSecondInput && inputs[1] ? inputs[1] : in1;
        Sample* out2 = secondOutputConnected && useSecondOutput && outputs[1] ? outputs[1] : out1;
        engine.process(in1, in2, out1, out2, frames);
    }

    // The compressor; its inputs are set by setParameter.
    CCompressorEngine engine;

private:
    ProgramBank& bank;
    EffectListener* listener;
    // Channel routing chosen by setChannels; read by process.
    bool useSecondInput = true;
    bool useSecondOutput = true;
    // The glides' values after settle, where a restarted engine begins.
    double startDrive = 1.0;
    double startOutputGain = 1.0;
    // The last normalised value received per parameter (0..1); any thread writes them.
    std::atomic<float> parameterValue[kNumParams] = {};
};

}  // namespace core
