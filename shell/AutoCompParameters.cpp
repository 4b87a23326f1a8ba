#include "shell/AutoComp.h"

#include <cstring>

namespace {
// Names are written in full ("Compression" is 11 characters): hosts pass buffers larger than
// the nominal 8 characters.
constexpr size_t kMaxNameLength = 31;
}  // namespace

// The core keeps the value, sets the engine, stores it into the bank and tells the editor.
void AutoComp::setParameter(VstInt32 index, float value) { core.setParameter(index, value); }

float AutoComp::getParameter(VstInt32 index) { return core.parameter(index); }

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
    displayParameter(*info, core.parameter(index), text);
}

void AutoComp::suspend() { core.suspend(); }

void AutoComp::resume()
{
    AudioEffectX::resume();
    // Whatever ran before the host suspended, the engine starts again as this effect's new one
    // (its glides from the first program's values): a host that suspends and resumes (an LV2
    // host that deactivates and activates) hears what a new instance with the same settings plays.
    core.restartEngine(getSampleRate());
    setProgram(curProgram);
}

void AutoComp::setSampleRate(float rate)
{
    AudioEffectX::setSampleRate(rate);
    // The host is told that the effect adds no latency, whatever the rate.
    setInitialDelay(0);
}

double AutoComp::getMeterGain() { return core.meterGain(); }
