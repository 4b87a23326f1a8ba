/*
 * Loads a plug-in library and hands it out as an object that frees the module when it is
 * destroyed. CPluginLibrary::open turns away missing paths and folders with their own messages,
 * then loads the module and wraps it; on failure it returns null and fills in the error. Addresses
 * from findSymbol lie in the module, so they must not be used once the object is gone.
 */
#include "host/PluginLibrary.h"

#include <windows.h>

#include <cstdio>

namespace {

class CWin32Library : public CPluginLibrary {
public:
    explicit CWin32Library(HMODULE module) : module(module) { }
    ~CWin32Library() override { FreeLibrary(module); }
    void* findSymbol(const char* name) override { return reinterpret_cast<void*>(GetProcAddress(module, name)); }

private:
    HMODULE module;
};

}  // namespace

std::unique_ptr<CPluginLibrary> CPluginLibrary::open(const std::string& path, std::string& error)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = "no such file: " + path;
        return nullptr;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = "not a regular file: " + path;
        return nullptr;
    }
    // No "missing DLL" message boxes: a bad file is reported here, not in a dialog.
    UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The altered search path (the plug-in's own folder first) needs a full path.
    char fullPath[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof fullPath, fullPath, nullptr);
    // When the buffer is too small the call returns the size it needs, so a length beyond the
    // buffer means fullPath is not usable.
    const char* loadPath = length > 0 && length < sizeof fullPath ? fullPath : path.c_str();
    HMODULE module = LoadLibraryExA(loadPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Read before the error mode is put back, as a later system call may overwrite the code.
    DWORD code = GetLastError();
    SetErrorMode(previousMode);
    if (!module) {
        char reason[32];
        std::snprintf(reason, sizeof reason, " (error %lu)", (unsigned long)code);
        error = "not a loadable plug-in library: " + path + reason;
        return nullptr;
    }
    return std::make_unique<CWin32Library>(module);
}
