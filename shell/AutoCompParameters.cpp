#include "shell/AutoComp.h"

#include "engine/GainCurves.h"

#include <cstring>

// The engine's ranges are the parameters' positions: one fact seen from both sides.
static_assert(kParameterTable[kRatio].steps + 1 == kNumCurves, "one gain curve per Ratio position");
static_assert(kParameterTable[kProcess].steps == CCompressorEngine::kValve && CCompressorEngine::kOff == 0,
              "the Process positions are the engine's modes Off, Clear, Valve");

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
// Names are written in full ("Compression" is 11 characters): hosts pass buffers larger than
// the nominal 8 characters.
constexpr size_t kMaxNameLength = 31;
}  // namespace

void AutoComp::setParameter(VstInt32 index, float value)
{
    const ParameterInfo* info = parameterInfo(index);
    if (!info)
        return;  // an index outside the table changes nothing
    const float clamped = clampParameterValue(value);
    parameterValue[index].store(clamped, kRelaxed);
    if (info->toEngine)
        engine.setInput(info->target, info->toEngine(clamped));
    // Into the selected program and program 0 (unless a program is being applied).
    CPresetSystemEffect::setParameter(index, clamped);
    notifyEditorOfParameter(index, clamped);
}

float AutoComp::getParameter(VstInt32 index)
{
    if (!parameterInfo(index))
        return 0.0f;
    return clampParameterValue(parameterValue[index].load(kRelaxed));
}

void AutoComp::getParameterName(VstInt32 index, char* text)
{
    const ParameterInfo* info = parameterInfo(index);
    vstCopyString(text, info ? info->name : " ", kMaxNameLength);
}

void AutoComp::getParameterLabel(VstInt32 index, char* text)
{
    const ParameterInfo* info = parameterInfo(index);
    vstCopyString(text, info ? info->label : " ", kVstMaxParamStrLen - 1);
}

void AutoComp::getParameterDisplay(VstInt32 index, char* text)
{
    const ParameterInfo* info = parameterInfo(index);
    if (!info) {
        vstCopyString(text, " ", kVstMaxParamStrLen - 1);
        return;
    }
    displayParameter(*info, parameterValue[index].load(kRelaxed), text);
}

void AutoComp::suspend()
{
    engine.suspend();
    restEditorMeter();
}

void AutoComp::resume()
{
    AudioEffectX::resume();
    // Whatever ran before the host suspended, the engine starts again as this effect's new one
    // (its glides from the first program's values): a host that suspends and resumes (an LV2
    // host that deactivates and activates) hears what a new instance with the same settings plays.
    engine.restart(startDrive, startOutputGain);
    engine.resume(getSampleRate());
    setProgram(curProgram);
}

void AutoComp::setSampleRate(float rate)
{
    AudioEffectX::setSampleRate(rate);
    setInitialDelay(0);
}

double AutoComp::getMeterGain() { return engine.getMeterGain(); }
