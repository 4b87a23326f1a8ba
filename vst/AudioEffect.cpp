/*
 * Connects the C record that a VST 2.4 host holds to a C++ effect object. The constructor fills
 * the record with callbacks and a pointer back to the object; each callback recovers the object
 * through fromAeffect and forwards the call to its methods. Opcodes go to
 * AudioEffectX::dispatcher, which handles the extended ones and passes the rest to
 * AudioEffect::dispatcher. Calls in the other direction go through callHost. The record is a
 * member of the effect, so its lifetime ends with effClose, when the callback deletes the object.
 */
#include "vst/AudioEffect.h"

#include <cstring>

// Copies at most maxChars characters and then adds a terminator, so destination needs room for
// maxChars + 1 bytes. With maxChars 8, "Threshold" becomes "Threshol" with the 0 in the ninth
// byte. A null source gives an empty string.
void vstCopyString(char* destination, const char* source, size_t maxChars)
{
    size_t length = source ? strnlen(source, maxChars) : 0;
    // Skipped for length 0, where source may be null and must not reach memcpy.
    if (length)
        memcpy(destination, source, length);
    destination[length] = 0;
}

namespace {

// The record's callbacks. Each one recovers the effect and checks it before forwarding,
// so a null or foreign record yields a neutral answer instead of a crash.

VstIntPtr VSTCALLBACK dispatchThunk(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    AudioEffect* effect = AudioEffect::fromAeffect(e);
    if (!effect)
        return 0;
    // The dispatcher runs close() while the object is still whole, and only then is it deleted.
    // The record goes with it, so the host must not use e again. The answer is 1 whatever the
    // dispatcher returned.
    if (opcode == effClose) {
        effect->dispatcher(opcode, index, value, ptr, opt);
        delete effect;
        return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
}

void VSTCALLBACK setParameterThunk(AEffect* e, VstInt32 index, float value)
{
    if (AudioEffect* effect = AudioEffect::fromAeffect(e))
        effect->setParameter(index, value);
}

// A record without a live effect reads as 0.
float VSTCALLBACK getParameterThunk(AEffect* e, VstInt32 index)
{
    AudioEffect* effect = AudioEffect::fromAeffect(e);
    return effect ? effect->getParameter(index) : 0.0f;
}

template <typename Sample> bool buffersUsable(Sample** inputs, Sample** outputs)
{
    // The arrays are tested before their first channels, because inputs[0] on a null array would
    // itself crash.
    return inputs && outputs && inputs[0] && outputs[0];
}

void VSTCALLBACK processReplacingThunk(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames)
{
    AudioEffect* effect = AudioEffect::fromAeffect(e);
    // A block with unusable buffers is dropped whole and its outputs are not written.
    if (effect && buffersUsable(inputs, outputs))
        effect->processReplacing(inputs, outputs, sampleFrames);
}

void VSTCALLBACK processDoubleReplacingThunk(AEffect* e, double** inputs, double** outputs, VstInt32 sampleFrames)
{
    AudioEffect* effect = AudioEffect::fromAeffect(e);
    if (effect && buffersUsable(inputs, outputs))
        effect->processDoubleReplacing(inputs, outputs, sampleFrames);
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    // Must come before the assignments below: it leaves each field not set here at zero.
    memset(&cEffect, 0, sizeof(cEffect));
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchThunk;
    // The obsolete accumulating call is served by the replacing one: 2.4 hosts do not use it.
    cEffect.process = processReplacingThunk;
    cEffect.setParameter = setParameterThunk;
    cEffect.getParameter = getParameterThunk;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    // Announces only the float replacing call. The double callback is filled in below, but its
    // capability flag is not set here.
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    // Stored as an AudioEffect pointer, because fromAeffect casts it back to exactly that type.
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode("NoEf");
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingThunk;
    cEffect.processDoubleReplacing = processDoubleReplacingThunk;
}

// Clears the record before the editor is deleted, so a call through it during the editor's
// destructor gets a neutral answer instead of reaching a half-destroyed effect. The effect owns
// its editor.
AudioEffect::~AudioEffect()
{
    cEffect.object = nullptr;
    cEffect.magic = 0;
    delete editor;
}

// Reads the magic number to recognise a record, so a pointer that is not null must at least point
// to readable memory.
AudioEffect* AudioEffect::fromAeffect(AEffect* effect)
{
    if (!effect || effect->magic != kEffectMagic)
        return nullptr;
    return static_cast<AudioEffect*>(effect->object);
}

// The effect's destructor deletes the editor set here; one it replaces is not deleted. The flag
// follows the pointer, so passing null also tells the host there is no editor.
void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

// Without a host callback each request answers 0, so callers must be able to live with 0 as a
// reply.
VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

// For changes that start inside the plug-in. Changes from the host arrive through
// setParameterThunk, which calls setParameter directly and so does not echo them back.
void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    setParameter(index, value);
    // The host records what the effect keeps (clamped), not what was asked.
    callHost(audioMasterAutomate, index, 0, nullptr, getParameter(index));
}

VstInt32 AudioEffect::getMasterVersion()
{
    // No callback and an answer of 0 both count as version 1; a host that answers 2400 is passed
    // on as 2400.
    VstInt32 version = audioMaster ? (VstInt32)callHost(audioMasterVersion) : 1;
    return version ? version : 1;
}

bool AudioEffect::beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffect::endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }

bool AudioEffect::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

// The host's answer is inverted: 0 means connected. A host that ignores the opcode, or no host at
// all, therefore leaves the pin in use. The value argument is 0 for inputs and 1 for outputs.
bool AudioEffect::isInputConnected(VstInt32 input) { return callHost(audioMasterPinConnected, input, 0) == 0; }

bool AudioEffect::isOutputConnected(VstInt32 output) { return callHost(audioMasterPinConnected, output, 1) == 0; }

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    // The range is checked on the pointer-sized value before it is narrowed. On a 64-bit build
    // 4294967297 would otherwise shrink to 1 and select a real program.
    case effSetProgram:
        // Only programs the host was told about; a negative number is no program at all.
        if (value >= 0 && value < numPrograms)
            setProgram((VstInt32)value);
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        // Text opcodes with a null buffer are ignored, here and in the cases below.
        if (text)
            setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text)
            getProgramName(text);
        return 0;
    case effGetParamLabel:
        if (text)
            getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (text)
            getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (text)
            getParameterName(index, text);
        return 0;
    // The rate travels in the float argument, while the block size below travels in value.
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize((VstInt32)value);
        return 0;
    case effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        if (editor && ptr)
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        return 0;
    case effEditOpen:
        return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor)
            editor->idle();
        return 0;
    case effIdentify:
        return fourCharCode("NvEf");
    default:
        return 0;
    }
}

// Asks the host for events only when canDo answers exactly 1, so 0 for unknown and negative
// answers for no both leave them off.
void AudioEffectX::resume()
{
    if (canDo("receiveVstMidiEvent") == 1)
        wantEvents();
}

void AudioEffectX::wantEvents(VstInt32 filter) { callHost(audioMasterWantMidi, 0, filter); }

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effProcessEvents:
        return processEvents(ptr);
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        return text && string2parameter(index, text) ? 1 : 0;
    case effGetProgramNameIndexed:
        return text && getProgramNameIndexed((VstInt32)value, index, text) ? 1 : 0;
    case effGetInputProperties:
        return ptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return ptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    // Two pointers are needed but there is one ptr argument, so the input arrangement arrives as
    // an integer in value.
    case effSetSpeakerArrangement: {
        auto* input = reinterpret_cast<VstSpeakerArrangement*>(value);
        auto* output = static_cast<VstSpeakerArrangement*>(ptr);
        if (!input || !output)
            return 0;
        return setSpeakerArrangement(input, output) ? 1 : 0;
    }
    case effSetBypass:
        return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return text && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return text && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo:
        // Passed on as a number, not reduced to 1 or 0, because canDo has more answers than yes
        // and no.
        return text ? canDo(text) : 0;
    case effGetTailSize:
        return getGetTailSize();
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
        if (editor) {
            // The key is spread over three arguments: the character in index, the virtual key in
            // value and the modifier bits in opt, where 2.0 becomes 2.
            VstKeyCode key{index, (unsigned char)value, (unsigned char)opt};
            bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
            return used ? 1 : 0;
        }
        return 0;
    case effSetEditKnobMode:
        return editor && editor->setKnobMode((VstInt32)value) ? 1 : 0;
    case effSetProcessPrecision:
        return setProcessPrecision((VstInt32)value) ? 1 : 0;
    default:
        // Opcodes not listed above, effClose among them, fall to the base class, which answers 0
        // to those it does not know either.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
