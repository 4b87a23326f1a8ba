#include "tests/robustness/ScratchConfig.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <unistd.h>

CScratchConfig::CScratchConfig() : owner((long)getpid())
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

CScratchConfig::~CScratchConfig()
{
    std::error_code ignored;
    if (!directory.empty() && (long)getpid() == owner)
        std::filesystem::remove_all(directory, ignored);
}
