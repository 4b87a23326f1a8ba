/*
 * Connects the host's single program with the bank the editor works on. A recall sends each value
 * through automateParameter, which stores it and informs the host, and then copies values and name
 * to program 0, the one whose name the host reads. Renames come from two sides, and each informs
 * the other: a host's rename refreshes the view, an editor's rename the host's display.
 */
#include "presets/CPresetSystemEffect.h"

// The bank starts with the factory programs.
CPresetSystemEffect::CPresetSystemEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, 1, kProgramValueCount)
{
}

CPresetSystemEffect::~CPresetSystemEffect() = default;

void CPresetSystemEffect::setParameter(VstInt32 index, float value) { storeValue(index, value); }

// Applies the values only: it doesn't itself change the selection or a name, and sends no automate
// messages, unlike recallProgram.
void CPresetSystemEffect::setProgram(VstInt32 program)
{
    if (!isProgramIndex(program))
        return;
    for (VstInt32 p = 0; p < kProgramValueCount; ++p)
        setParameter(p, programs[program].getValue(p));
}

void CPresetSystemEffect::setProgramName(char* name) { changeProgramName(name); }

void CPresetSystemEffect::getProgramName(char* name)
{
    if (!name)
        return;
    if (programs)
        copyHostProgramName(name);
    else
        *name = 0;
}

bool CPresetSystemEffect::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text)
{
    (void)category;
    if (index != 0 || !programs || !text)
        return false;
    copyHostProgramName(text);
    return true;
}

void CPresetSystemEffect::copyHostProgramName(char* text)
{
    // A name keeps 24 characters, but the host's buffer holds 24 bytes with the terminator.
    char name[kProgramNameLength + 1];
    // This reads program 0 unchecked, so a caller must first make sure that the bank exists, as
    // both callers here do.
    programs[0].getName(name);
    vstCopyString(text, name, kVstMaxProgNameLen - 1);
}

VstInt32 CPresetSystemEffect::getSelectedProgram() { return selectedProgram.load(std::memory_order_relaxed); }

void CPresetSystemEffect::changeProgramName(const char* name)
{
    if (!programs || !name)
        return;
    renameSelectedAndCurrent(name);
    if (presetView) {
        char shown[kProgramNameLength + 1];
        programs[0].getName(shown);
        presetView->updateProgramName(shown);
    }
}

void CPresetSystemEffect::editorProgramNameChanged(const char* name)
{
    if (!programs || !name)
        return;
    renameSelectedAndCurrent(name);
    updateDisplay();
}

void CPresetSystemEffect::recallProgram(VstInt32 index)
{
    if (!isProgramIndex(index))
        return;
    recallInProgress.store(true, std::memory_order_relaxed);
    // The selection changes before the first value is stored, because edits go to the selected
    // program; with the old selection they could land in the program being left.
    selectedProgram.store(index, std::memory_order_relaxed);
    CProgram& recalled = programs[index];
    for (VstInt32 p = 0; p < kProgramValueCount; ++p) {
        const float value = recalled.getValue(p);
        automateParameter(p, value);
        programs[0].setValue(p, value);
    }
    // The name passes through a local buffer because setName clears its bytes before it copies,
    // and for index 0 source and target are the same program.
    char name[kProgramNameLength + 1];
    recalled.getName(name);
    programs[0].setName(name);
    recallInProgress.store(false, std::memory_order_relaxed);
    updateDisplay();
}

void CPresetSystemEffect::automateParameter(VstInt32 index, float value)
{
    // The value is stored before the test for a host callback, so it takes effect even when there
    // is no host to inform.
    setParameter(index, value);
    if (!audioMaster)
        return;
    // Hosts see two automate messages per parameter: the effect's value, then the one passed.
    beginEdit(index);
    callHost(audioMasterAutomate, index, 0, nullptr, getParameter(index));
    callHost(audioMasterAutomate, index, 0, nullptr, value);
    endEdit(index);
}

void CPresetSystemEffect::loadFactoryPresets() { loadFactoryPrograms(); }

CProgram* CPresetSystemEffect::getProgramRecord(VstInt32 index) { return record(index); }
