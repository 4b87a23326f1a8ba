// The VST 2 effect: identity, host queries and the VST 2 calls, each handed to the effect's
// format-neutral core (core/EffectCore.h), which holds the parameters, the engine and its routing.
#pragma once

#include "core/EffectCore.h"
#include "engine/CCompressorEngine.h"
#include "params/Parameters.h"
#include "prefs/MeterPreferences.h"
#include "presets/CPresetSystemEffect.h"

#include <atomic>

class AutoComp : public CPresetSystemEffect {
public:
    explicit AutoComp(audioMasterCallback audioMaster);
    ~AutoComp() override;

    // --- identity and host queries
    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    bool getVendorString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstPlugCategory getPlugCategory() override;
    VstInt32 canDo(const char* text) override;
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override;

    // --- parameters (shell/AutoCompParameters.cpp)
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;

    // --- engine state
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    // The smoothed gain the meter shows; 1.0 means no gain reduction.
    double getMeterGain();

    // --- editor (shell/AutoCompEditor.cpp)
    // Creates the editor, which attaches itself: from then on the effect reports effFlagsHasEditor.
    void createEditor();
    // Tells the editor about a parameter's new (clamped) value; any thread.
    void notifyEditorOfParameter(VstInt32 index, float value);
    // Tells the editor that the engine's meter went back to rest (suspend).
    void restEditorMeter();

    // --- meter preferences (shell/AutoCompPreferences.cpp), in this order
    virtual double getVUreference();
    virtual double getVUtimeConst();
    virtual double getPPMrelease();
    virtual double getPPMhold();
    virtual void setVUreference(double value);
    virtual void setVUtimeConst(double value);
    virtual void setPPMrelease(double value);
    virtual void setPPMhold(double value);
    // The settings as loaded at construction (the set operations do not change them).
    const prefs::MeterSettings& getMeterSettings() const { return meterSettings; }

    // --- audio
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;

    // The parameters, the engine and its routing, over this effect's program bank.
    core::EffectCore& effectCore() { return core; }

private:
    // The core's hooks, answered by the editor's side of the effect.
    class EditorHooks : public core::EffectListener {
    public:
        explicit EditorHooks(AutoComp& effect) : effect(effect) { }
        void parameterChanged(int32_t index, float value) override { effect.notifyEditorOfParameter(index, value); }
        void meterRested() override { effect.restEditorMeter(); }

    private:
        AutoComp& effect;
    };
    EditorHooks editorHooks{*this};
    core::EffectCore core{*this, &editorHooks};

public:
    // The compressor (the core's); its engine values are set by setParameter.
    CCompressorEngine& engine = core.engine;

private:
    prefs::MeterSettings meterSettings;

    template <typename Sample> void processAny(Sample** inputs, Sample** outputs, VstInt32 sampleFrames);
};

// Creates the effect for a host, or null when the host is older than VST 2.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
