/*
 * Makes a fresh temporary directory, points XDG_CONFIG_HOME at it, and removes the whole tree
 * again in the process that made it.
 */
#include "tests/robustness/ScratchConfig.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <unistd.h>

CScratchConfig::CScratchConfig() : owner((long)getpid())
{
    // Memory-backed when there is one: the settings store syncs every write.
    const char* base = getenv("TMPDIR");
    if (!base || !*base)
        base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/mk-robustness-XXXXXX";
    std::vector<char> writable(pattern.begin(), pattern.end());
    writable.push_back(0);
    if (mkdtemp(writable.data())) {
        directory = writable.data();
        setenv("XDG_CONFIG_HOME", directory.c_str(), 1);
    }
}

CScratchConfig::~CScratchConfig()
{
    // With an error_code, remove_all reports a failed removal instead of throwing, which would end
    // the program from a destructor.
    std::error_code ignored;
    if (!directory.empty() && (long)getpid() == owner)
        std::filesystem::remove_all(directory, ignored);
}
