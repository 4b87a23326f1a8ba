// Points the plug-in's settings (memory slots, meter preferences) at a scratch directory for
// the life of the object, so fuzzing never touches the user's configuration. Must be created
// before the first effect, which is when the settings store reads XDG_CONFIG_HOME. Forked
// workers share it; only the process that made it removes it. (The Windows build keeps its
// settings in the registry of the test's own Wine prefix, so there it does nothing.)
#pragma once

#include <string>

class CScratchConfig {
public:
    CScratchConfig();
    ~CScratchConfig();
    CScratchConfig(const CScratchConfig&) = delete;
    CScratchConfig& operator=(const CScratchConfig&) = delete;

private:
    std::string directory;
    long owner = 0;
};
