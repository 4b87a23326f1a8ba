/*
 * Reads and writes single float preferences and assembles the meter settings from them.
 * loadMeterSettings calls loadPreference for each value, which reads it and, if that yields the
 * sentinel, writes the default back.
 */
#include "prefs/MeterPreferences.h"

#include <cmath>
#include <cstring>

namespace prefs {

using namespace settings;

float readPreference(SettingsStore& store, const char* name)
{
    float value = kMissingPreference;
    KeyHandle key;
    if (store.openKey(Scope::kMachine, kPreferencesPath, &key) != kOk)
        return kMissingPreference;
    // Goes in as the buffer's capacity and comes back as the stored length. The type is not
    // requested, so any four-byte value is accepted.
    uint32_t size = sizeof value;
    const Status status = key->queryValue(name, &value, &size, nullptr);
    key->close();
    // Fewer than four bytes would leave part of the sentinel in the float: unreadable too.
    if (status != kOk || size != sizeof value)
        return kMissingPreference;
    return value;
}

Status writePreference(SettingsStore& store, const char* name, float value)
{
    KeyHandle key;
    Status status = store.createKey(Scope::kMachine, kPreferencesPath, &key);
    if (status != kOk)
        return status;
    uint8_t bytes[sizeof value];
    memcpy(bytes, &value, sizeof value);  // both targets are little-endian
    status = key->setValue(name, kTypeBinary, bytes, sizeof bytes);
    const Status closed = key->close();
    // The key is closed even after a failed write, whose status then takes precedence.
    return status != kOk ? status : closed;
}

float loadPreference(SettingsStore& store, const char* name, float defaultValue)
{
    const float value = readPreference(store, name);
    // A stored -1000 also counts as missing, while NaN compares unequal and is returned as it is.
    if ((double)value == (double)kMissingPreference) {
        // The status is ignored: without write access the default still applies.
        writePreference(store, name, defaultValue);
        return defaultValue;
    }
    return value;
}

MeterSettings loadMeterSettings(SettingsStore& store)
{
    MeterSettings loaded;
    // Decibels to an amplitude factor: -14 dB gives 10^-0.7, about 0.2.
    loaded.vuReferenceFactor = std::pow(10.0, (double)loadPreference(store, kVUreference) * 0.05);
    loaded.vuTimeConst = loadPreference(store, kVUtimeConst);
    loaded.ppmRelease = loadPreference(store, kPPMrelease);
    loaded.ppmHold = loadPreference(store, kPPMhold);
    return loaded;
}

}  // namespace prefs
