// Effect base classes of the host-interface layer. The effect record's callbacks land
// in static trampolines that recover the object, check it and forward to the virtual
// operations below; a derived effect overrides only what it needs.
#pragma once

#include "vst/AEffEditor.h"
#include "vst/aeffect.h"

#include <cstddef>

// Copies at most maxChars characters and always terminates: writes maxChars + 1 bytes at most.
// The interface's buffer sizes (kVstMax...Len) count the terminator: pass the size minus one.
void vstCopyString(char* destination, const char* source, size_t maxChars);

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    AEffect* getAeffect() { return &cEffect; }
    // The effect behind a host's record, or null when the record is not one of ours.
    static AudioEffect* fromAeffect(AEffect* effect);

    // --- lifecycle, called through the dispatcher
    virtual void open() { }
    virtual void close() { }
    virtual void suspend() { }
    virtual void resume() { }
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }
    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }

    // --- programs
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName(char* name) { (void)name; }
    virtual void getProgramName(char* name) { *name = 0; }

    // --- parameters
    virtual void setParameter(VstInt32 index, float value)
    {
        (void)index;
        (void)value;
    }
    virtual float getParameter(VstInt32 index)
    {
        (void)index;
        return 0.0f;
    }
    virtual void getParameterLabel(VstInt32 index, char* label)
    {
        (void)index;
        *label = 0;
    }
    virtual void getParameterDisplay(VstInt32 index, char* text)
    {
        (void)index;
        *text = 0;
    }
    virtual void getParameterName(VstInt32 index, char* text)
    {
        (void)index;
        *text = 0;
    }
    // Sets the parameter and tells the host (audioMasterAutomate).
    virtual void setParameterAutomated(VstInt32 index, float value);

    // --- audio
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames)
    {
        (void)inputs;
        (void)outputs;
        (void)sampleFrames;
    }

    // --- identity set by the constructor of a derived effect
    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }

    // --- editor: attaching one announces it to the host through effFlagsHasEditor
    void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }

    // --- host callback wrappers
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    VstInt32 getMasterVersion();
    bool beginEdit(VstInt32 index);
    bool endEdit(VstInt32 index);
    bool updateDisplay();
    // A host answer of 0 means connected; without a callback every pin counts as connected.
    bool isInputConnected(VstInt32 input);
    bool isOutputConnected(VstInt32 output);
    audioMasterCallback getAudioMaster() const { return audioMaster; }

    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

protected:
    void setFlag(VstInt32 flag, bool state)
    {
        if (state)
            cEffect.flags |= flag;
        else
            cEffect.flags &= ~flag;
    }

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    AEffect cEffect;
};

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
        : AudioEffect(audioMaster, numPrograms, numParams)
    {
    }

    void resume() override;

    virtual bool getEffectName(char* name)
    {
        (void)name;
        return false;
    }
    virtual bool getVendorString(char* text)
    {
        (void)text;
        return false;
    }
    virtual bool getProductString(char* text)
    {
        (void)text;
        return false;
    }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    virtual VstPlugCategory getPlugCategory() { return kPlugCategUnknown; }
    // 1 yes, -1 no, 0 don't know.
    virtual VstInt32 canDo(const char* text)
    {
        (void)text;
        return 0;
    }
    virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties)
    {
        (void)index;
        (void)properties;
        return false;
    }
    virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties)
    {
        (void)index;
        (void)properties;
        return false;
    }
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
    {
        (void)input;
        (void)output;
        return false;
    }
    virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text)
    {
        (void)category;
        (void)index;
        (void)text;
        return false;
    }
    virtual bool canParameterBeAutomated(VstInt32 index)
    {
        (void)index;
        return true;
    }
    virtual bool string2parameter(VstInt32 index, char* text)
    {
        (void)index;
        (void)text;
        return false;
    }
    virtual bool setBypass(bool onOff)
    {
        (void)onOff;
        return false;
    }
    virtual VstInt32 getGetTailSize() { return 0; }
    virtual VstInt32 processEvents(void* events)
    {
        (void)events;
        return 0;
    }
    virtual bool setProcessPrecision(VstInt32 precision)
    {
        (void)precision;
        return false;
    }

    // Asks the host for MIDI events (obsolete audioMasterWantMidi).
    void wantEvents(VstInt32 filter = 1);

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
};
