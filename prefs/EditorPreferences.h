// The editor's zoom level chosen by the user, kept machine-wide beside the meter settings
// (the same key, the same 4-byte float form and the same store); on an account that may not
// write there, under the same path for the user, as the memory slots are. It is the level of
// every editor opened later; none stored means that the editor follows the system's scale.
#pragma once

#include "platform/SettingsStore.h"

namespace prefs {

constexpr const char* kEditorZoomName = "EditorZoom";

// The stored level in percent, or 0 when none is stored or the value is not one of the
// levels that `isLevel` accepts (a hand-edited or damaged value is ignored, not used).
int loadEditorZoom(settings::SettingsStore& store, bool (*isLevel)(int percent));
// Stores the level (the machine's key, else the user's); returns the store's status.
settings::Status storeEditorZoom(settings::SettingsStore& store, int percent);

}  // namespace prefs
