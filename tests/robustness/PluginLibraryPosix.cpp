/*
 * Loads a shared object with dlopen and looks up VSTPluginMain, leaving the reason in error when
 * either step fails.
 */
#include "tests/robustness/PluginLibrary.h"

#include <dlfcn.h>

CPluginLibrary::CPluginLibrary(const std::string& path)
{
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, which a std::string cannot take.
        const char* message = dlerror();
        error = message ? message : "dlopen failed";
        return;
    }
    entry = reinterpret_cast<PluginEntryProc>(dlsym(handle, "VSTPluginMain"));
    if (!entry)
        error = "no VSTPluginMain in " + path;
}

CPluginLibrary::~CPluginLibrary()
{
    if (handle)
        dlclose(handle);
}
