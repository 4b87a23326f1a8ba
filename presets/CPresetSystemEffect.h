// The preset-system layer of the effect: the bank of programs behind the host's single
// program. (Grows with the program bank; for now only the base with its host counts.)
#pragma once

#include "vst/AudioEffect.h"

class CPresetSystemEffect : public AudioEffectX {
public:
    // The host sees one program and twelve parameters.
    explicit CPresetSystemEffect(audioMasterCallback audioMaster);
    ~CPresetSystemEffect() override;
};
