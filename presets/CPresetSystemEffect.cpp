#include "presets/CPresetSystemEffect.h"

CPresetSystemEffect::CPresetSystemEffect(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, 12) {}

CPresetSystemEffect::~CPresetSystemEffect() = default;
