// A plug-in with the faults the host-call fuzzer exists to find, so its test can show that
// each one is reported: a parameter label longer than the host's buffer, parameter values
// stored unclamped (NaN and 7.5 come back), and a gain taken from that value, so NaN reaches
// the audio from finite input. Written against the bare effect record.
#include "vst/aeffect.h"

#include <cstring>

namespace {

struct CFlawed {
    AEffect effect;  // first: the host's record is the plug-in's address
    float value = 0.5f;
};

CFlawed* flawed(AEffect* e) { return reinterpret_cast<CFlawed*>(e); }

VstIntPtr VSTCALLBACK dispatch(AEffect* e, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode) {
    case effClose:
        delete flawed(e);
        return 1;
    case effGetParamLabel:
        if (ptr)
            strcpy(static_cast<char*>(ptr), "far more than eight characters");
        return 0;
    default:
        return 0;
    }
}

void VSTCALLBACK setParameter(AEffect* e, VstInt32, float value) { flawed(e)->value = value; }
float VSTCALLBACK getParameter(AEffect* e, VstInt32) { return flawed(e)->value; }

template <typename Sample> void processAny(AEffect* e, Sample** inputs, Sample** outputs, VstInt32 frames)
{
    for (int c = 0; c < 2; ++c)
        if (inputs[c] && outputs[c])
            for (VstInt32 i = 0; i < frames; ++i)
                outputs[c][i] = inputs[c][i] * (Sample)flawed(e)->value;
}

void VSTCALLBACK process(AEffect* e, float** in, float** out, VstInt32 frames) { processAny(e, in, out, frames); }
void VSTCALLBACK processDouble(AEffect* e, double** in, double** out, VstInt32 frames)
{
    processAny(e, in, out, frames);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback)
{
    auto* plugin = new CFlawed();
    AEffect& e = plugin->effect;
    e.magic = kEffectMagic;
    e.dispatcher = dispatch;
    e.process = process;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numPrograms = 1;
    e.numParams = 1;
    e.numInputs = 2;
    e.numOutputs = 2;
    e.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
    e.object = plugin;
    e.uniqueID = fourCharCode("Flaw");
    e.version = 1;
    e.processReplacing = process;
    e.processDoubleReplacing = processDouble;
    return &e;
}
