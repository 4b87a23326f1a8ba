/*
 * Loads a DLL and looks up VSTPluginMain, leaving the reason in error when either step fails.
 */
#include "tests/robustness/PluginLibrary.h"

#include <windows.h>

CPluginLibrary::CPluginLibrary(const std::string& path)
{
    HMODULE module = LoadLibraryA(path.c_str());
    handle = module;
    if (!module) {
        error = "LoadLibrary failed with error " + std::to_string(GetLastError()) + " for " + path;
        return;
    }
    // Going through void* avoids the warning for a direct cast between unlike function pointer
    // types.
    entry = reinterpret_cast<PluginEntryProc>(reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")));
    if (!entry)
        error = "no VSTPluginMain in " + path;
}

CPluginLibrary::~CPluginLibrary()
{
    if (handle)
        FreeLibrary(static_cast<HMODULE>(handle));
}
