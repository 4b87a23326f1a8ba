/*
 * Answers the host's VST 2 calls for the effect. The factory checks the host and builds the
 * object, whose constructor declares the fixed properties, loads starting values into the core,
 * then creates the editor. Identity queries read the constants in namespace identity, while
 * channel counts and audio blocks go on to the core.
 */
#include "shell/AutoComp.h"

#include "shell/Identity.h"

#include <cstdio>
#include <cstring>
#include <new>

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    // A host older than VST 2 answers 0 to the version question: no effect is created.
    if (!audioMaster || !audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f))
        return nullptr;
    // Failed allocation gives null instead of an exception, and VSTPluginMain passes that null on
    // to the host.
    return new (std::nothrow) AutoComp(audioMaster);
}

AutoComp::AutoComp(audioMasterCallback audioMaster) : CPresetSystemEffect(audioMaster)
{
    setNumInputs(identity::kNumInputs);
    setNumOutputs(identity::kNumOutputs);
    canProcessReplacing();
    canDoubleReplacing();
    setUniqueID(identity::kUniqueId);

    // The engine values, from the first program (the table's values while the bank is empty).
    for (VstInt32 index = 0; index < kNumParams; ++index)
        setParameter(index, core.startValue(index));
    // Follows the parameter loop: setParameter notifies the editor only if one exists, so the
    // starting values are not sent to it as changes.
    createEditor();
    core.settle();
    // Last, once everything else exists.
    meterSettings = prefs::loadMeterSettings(settings::settingsStore());
}

AutoComp::~AutoComp() = default;

bool AutoComp::getEffectName(char* name)
{
    vstCopyString(name, identity::kEffectName, kVstMaxEffectNameLen - 1);
    return true;
}

bool AutoComp::getProductString(char* text)
{
    vstCopyString(text, identity::kProductString, kVstMaxProductStrLen - 1);
    return true;
}

bool AutoComp::getVendorString(char* text)
{
    vstCopyString(text, identity::kVendorString, kVstMaxVendorStrLen - 1);
    return true;
}

VstInt32 AutoComp::getVendorVersion() { return identity::kVendorVersion; }

VstPlugCategory AutoComp::getPlugCategory() { return identity::kCategory; }

VstInt32 AutoComp::canDo(const char* text)
{
    // The match is exact and case-sensitive, so "2in2out" gives 1 and "2In2Out" gives 0.
    for (const char* known : identity::kCanDo)
        if (strcmp(text, known) == 0)
            return 1;
    return 0;
}

namespace {

// Rejects an index outside 0 to answered - 1 and leaves properties untouched. The inputs answer
// four pins though the effect declares two: index 3 is filled, index 4 is refused.
bool fillPin(VstInt32 index, VstInt32 answered, const char* format, VstPinProperties* properties)
{
    if (index < 0 || index >= answered)
        return false;
    // Host indices start at 0 and labels at 1, so index 0 reads "1 In" after the product name;
    // snprintf cuts a label that is too long.
    snprintf(properties->label, sizeof properties->label, format, (int)index + 1);
    properties->flags = identity::kPinFlags;
    return true;
}

}  // namespace

bool AutoComp::getInputProperties(VstInt32 index, VstPinProperties* properties)
{
    return fillPin(index, identity::kNumInputPinsAnswered, identity::kInputPinLabel, properties);
}

bool AutoComp::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    return fillPin(index, identity::kNumOutputPinsAnswered, identity::kOutputPinLabel, properties);
}

bool AutoComp::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    // Only the channel counts matter here, not the speaker types, and the core decides whether the
    // pair is accepted.
    return core.setChannels(input->numChannels, output->numChannels);
}

// One body for float and double blocks, so both precisions take the same route into the core.
template <typename Sample> void AutoComp::processAny(Sample** inputs, Sample** outputs, VstInt32 sampleFrames)
{
    // Both questions are asked on every block, before the routing is looked at.
    const bool secondInputConnected = isInputConnected(1);
    const bool secondOutputConnected = isOutputConnected(1);
    core.process(inputs, outputs, sampleFrames, secondInputConnected, secondOutputConnected);
}

void AutoComp::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    processAny(inputs, outputs, sampleFrames);
}

void AutoComp::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames)
{
    processAny(inputs, outputs, sampleFrames);
}
