// Points the plug-in's settings (memory slots, meter preferences) at a scratch directory for
// the life of the object, so fuzzing never touches the user's configuration. Must be created
// before the first effect, which is when the settings store reads XDG_CONFIG_HOME. Forked
// workers share it; only the process that made it removes it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

class CScratchConfig {
public:
    CScratchConfig()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/mk-robustness-XXXXXX";
        std::vector<char> writable(pattern.begin(), pattern.end());
        writable.push_back(0);
        if (mkdtemp(writable.data())) {
            directory = writable.data();
            setenv("XDG_CONFIG_HOME", directory.c_str(), 1);
        }
    }
    ~CScratchConfig()
    {
        std::error_code ignored;
        if (!directory.empty() && getpid() == owner)
            std::filesystem::remove_all(directory, ignored);
    }
    CScratchConfig(const CScratchConfig&) = delete;
    CScratchConfig& operator=(const CScratchConfig&) = delete;

private:
    std::string directory;
    pid_t owner = getpid();
};
