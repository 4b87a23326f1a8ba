#include "presets/CPresetSystemEffect.h"

// Placeholder bodies until the program bank lands.

CProgram::CProgram() : name{}, values{} {}
void CProgram::setName(const char*) {}
void CProgram::getName(char* text) { *text = 0; }
void CProgram::setValue(int32_t, float) {}
float CProgram::getValue(int32_t) { return 0.0f; }

CPresetSystemEffect::CPresetSystemEffect(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, 12) {}
CPresetSystemEffect::~CPresetSystemEffect() = default;
void CPresetSystemEffect::setParameter(VstInt32, float) {}
void CPresetSystemEffect::setProgram(VstInt32) {}
void CPresetSystemEffect::setProgramName(char*) {}
void CPresetSystemEffect::getProgramName(char* name) { *name = 0; }
bool CPresetSystemEffect::getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
VstInt32 CPresetSystemEffect::getSelectedProgram() { return selectedProgram; }
void CPresetSystemEffect::changeProgramName(const char*) {}
void CPresetSystemEffect::editorProgramNameChanged(const char*) {}
void CPresetSystemEffect::recallProgram(VstInt32) {}
void CPresetSystemEffect::automateParameter(VstInt32, float) {}
void CPresetSystemEffect::loadFactoryPresets() {}
CProgram* CPresetSystemEffect::getProgramRecord(VstInt32) { return nullptr; }
