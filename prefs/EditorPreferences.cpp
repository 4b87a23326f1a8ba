#include "prefs/EditorPreferences.h"

#include "prefs/MeterPreferences.h"

#include <cmath>
#include <cstring>

namespace prefs {

using namespace settings;

namespace {

// The 4-byte float below the preferences key of `scope`, or kMissingPreference.
float readZoomValue(SettingsStore& store, Scope scope)
{
    KeyHandle key;
    if (store.openKey(scope, kPreferencesPath, &key) != kOk)
        return kMissingPreference;
    float value = kMissingPreference;
    uint32_t size = sizeof value;
    const Status status = key->queryValue(kEditorZoomName, &value, &size, nullptr);
    key->close();
    return status == kOk && size == sizeof value ? value : kMissingPreference;
}

Status writeZoomValue(SettingsStore& store, Scope scope, float value)
{
    KeyHandle key;
    Status status = store.createKey(scope, kPreferencesPath, &key);
    if (status != kOk)
        return status;
    uint8_t bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);  // both targets are little-endian
    status = key->setValue(kEditorZoomName, kTypeBinary, bytes, sizeof bytes);
    const Status closed = key->close();
    return status != kOk ? status : closed;
}

int levelOf(float value, bool (*isLevel)(int percent))
{
    if (!std::isfinite(value) || value < 1.0f || value > 1000.0f)
        return 0;
    const int percent = static_cast<int>(std::lround(value));
    return static_cast<float>(percent) == value && isLevel && isLevel(percent) ? percent : 0;
}

}  // namespace

int loadEditorZoom(SettingsStore& store, bool (*isLevel)(int percent))
{
    // The user's copy, written where the machine's key could not be, comes first (as with
    // the memory slots); a value that is no level counts as none.
    if (const int user = levelOf(readZoomValue(store, Scope::kUser), isLevel))
        return user;
    return levelOf(readZoomValue(store, Scope::kMachine), isLevel);
}

Status storeEditorZoom(SettingsStore& store, int percent)
{
    const float value = static_cast<float>(percent);
    const Status machine = writeZoomValue(store, Scope::kMachine, value);
    if (machine != kOk)
        return writeZoomValue(store, Scope::kUser, value);  // an account that may not write there
    // A user's copy from such a time would still come first: it takes the new level too.
    if (readZoomValue(store, Scope::kUser) != kMissingPreference)
        return writeZoomValue(store, Scope::kUser, value);
    return kOk;
}

}  // namespace prefs
