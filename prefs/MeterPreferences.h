// The four meter settings kept machine-wide in the settings store. Each is a 4-byte
// float below SOFTWARE\Quillfen\ZRKMK1\Preferences; a missing one is written back with
// its default at the next load, so the store soon holds a complete set a user can edit.
#pragma once

#include "mk/Version.h"
#include "platform/SettingsStore.h"

namespace prefs {

constexpr const char* kPreferencesPath = MK_SETTINGS_ROOT "\\Preferences";
// Every read starts from this value, so it marks "could not be read" and is never a setting.
constexpr float kMissingPreference = -1000.0f;

struct MeterPreference {
    const char* name;
    float defaultValue;
};

// In the order in which they are loaded.
constexpr MeterPreference kVUreference{"VUreference", -14.0f};  // level in dB
constexpr MeterPreference kVUtimeConst{"VUtimeConst", 0.6f};
constexpr MeterPreference kPPMrelease{"PPMrelease", 0.6f};
constexpr MeterPreference kPPMhold{"PPMhold", 1.0f};

// The value's four bytes as a float, or kMissingPreference when they cannot be read.
float readPreference(settings::SettingsStore& store, const char* name);
// Stores the float as 4 bytes of binary data; returns the store's status.
settings::Status writePreference(settings::SettingsStore& store, const char* name, float value);
// The stored value, or the default (written back first) when none can be read.
float loadPreference(settings::SettingsStore& store, const char* name, float defaultValue);
inline float loadPreference(settings::SettingsStore& store, const MeterPreference& preference)
{
    return loadPreference(store, preference.name, preference.defaultValue);
}

// What the effect holds after its construction.
struct MeterSettings {
    double vuReferenceFactor = 0.0;  // linear factor of the VU reference level
    double vuTimeConst = 0.0;
    double ppmRelease = 0.0;
    double ppmHold = 0.0;
};

// Loads the four settings in the order above, completing the store with defaults.
MeterSettings loadMeterSettings(settings::SettingsStore& store);

}  // namespace prefs
