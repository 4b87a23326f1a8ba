#include "prefs/EditorPreferences.h"

#include "prefs/MeterPreferences.h"

#include <cmath>

namespace prefs {

int loadEditorZoom(settings::SettingsStore& store, bool (*isLevel)(int percent))
{
    const float value = readPreference(store, kEditorZoomName);
    if (!std::isfinite(value) || value < 1.0f || value > 1000.0f)
        return 0;
    const int percent = static_cast<int>(std::lround(value));
    return static_cast<float>(percent) == value && isLevel && isLevel(percent) ? percent : 0;
}

settings::Status storeEditorZoom(settings::SettingsStore& store, int percent)
{
    return writePreference(store, kEditorZoomName, static_cast<float>(percent));
}

}  // namespace prefs
