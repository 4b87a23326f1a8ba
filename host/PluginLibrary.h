// A loaded plug-in library: the one place the host touches dlopen / LoadLibrary.
// CMake picks the implementation for the platform (posix/ or win32/).
#pragma once

#include <memory>
#include <string>

class CPluginLibrary {
public:
    virtual ~CPluginLibrary() = default;
    // The address of an exported name, or null when the library has none.
    virtual void* findSymbol(const char* name) = 0;

    // Loads the library at path; on failure returns null and says why in error.
    static std::unique_ptr<CPluginLibrary> open(const std::string& path, std::string& error);
};
