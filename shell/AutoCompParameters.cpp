#include "shell/AutoComp.h"

// Placeholder bodies until the parameter set lands.

void AutoComp::setParameter(VstInt32 index, float value) { CPresetSystemEffect::setParameter(index, value); }
float AutoComp::getParameter(VstInt32) { return 0.0f; }
void AutoComp::getParameterName(VstInt32, char* text) { vstCopyString(text, " ", kVstMaxParamStrLen); }
void AutoComp::getParameterLabel(VstInt32, char* text) { vstCopyString(text, " ", kVstMaxParamStrLen); }
void AutoComp::getParameterDisplay(VstInt32, char* text) { vstCopyString(text, " ", kVstMaxParamStrLen); }
void AutoComp::suspend() {}
void AutoComp::resume() { AudioEffectX::resume(); }
void AutoComp::setSampleRate(float rate)
{
    AudioEffectX::setSampleRate(rate);
    setInitialDelay(0);
}
double AutoComp::getMeterGain() { return 1.0; }
