// Memory slots A and B: the twelve parameter values and the selected program's name,
// kept in the settings store outside any program.
//
// A slot is written machine-wide where that is allowed and under the current user
// otherwise, so that a store never silently does nothing; a recall prefers the user's
// copy, and a machine-wide store removes the user's copy, so the newest store wins.
#pragma once

#include "mk/Version.h"
#include "platform/SettingsStore.h"

#include <cstddef>

class CPresetSystemEffect;

namespace memo {

constexpr const char* kSlotAPath = MK_SETTINGS_ROOT "\\MemoA";
constexpr const char* kSlotBPath = MK_SETTINGS_ROOT "\\MemoB";
constexpr const char* kNameValue = "name";
// A recall reads the name into this many bytes, terminator included.
constexpr size_t kNameBufferSize = 64;

// "param%3d": "param  9", "param 10".
struct ParameterValueName {
    char text[16];
};
ParameterValueName parameterValueName(int index);

// Writes the effect's current values and selected program's name into the slot.
// Returns the status of the last step (0 when the slot was stored).
settings::Status storeSlot(CPresetSystemEffect& effect, settings::SettingsStore& store, const char* path);
// Applies the slot's values with automation and its name; changes nothing when there is
// no slot. Returns the status of the last step.
settings::Status recallSlot(CPresetSystemEffect& effect, settings::SettingsStore& store, const char* path);

}  // namespace memo
