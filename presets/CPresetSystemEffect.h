// The preset-system layer of the VST 2 effect: the host's single program, the editor's program
// and memory operations, over the bank of 33 programs (core/ProgramBank.h). Program 0 mirrors
// the live settings; edits go to the selected program and to program 0.
#pragma once

#include "core/ProgramBank.h"
#include "presets/CProgram.h"
#include "presets/PresetSystemView.h"
#include "vst/AudioEffect.h"

class CPresetSystemEffect : public AudioEffectX, public core::ProgramBank {
public:
    // The host sees one program and twelve parameters.
    explicit CPresetSystemEffect(audioMasterCallback audioMaster);
    ~CPresetSystemEffect() override;

    // --- host side
    void setParameter(VstInt32 index, float value) override;  // base storing into the bank
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override = 0;

    // --- preset-system side, in this order
    virtual VstInt32 getSelectedProgram();
    virtual void changeProgramName(const char* name);
    virtual void editorProgramNameChanged(const char* name);
    virtual void recallProgram(VstInt32 index);
    // Memory slots A and B; each returns the status of its last settings-store step (0 ok).
    virtual long storeMemoA();
    virtual long storeMemoB();
    virtual long recallMemoA();
    virtual long recallMemoB();
    virtual void automateParameter(VstInt32 index, float value);
    virtual void loadFactoryPresets();

    // The program record at `index`, or null outside 0..32 or without a bank.
    CProgram* getProgramRecord(VstInt32 index);
    void setPresetSystemView(PresetSystemView* view) { presetView = view; }
    PresetSystemView* getPresetSystemView() const { return presetView; }

protected:
    // Program 0's name into a host's program name buffer.
    void copyHostProgramName(char* text);

    PresetSystemView* presetView = nullptr;
};
