// Loads the plug-in library the way a Linux VST 2 host does: dlopen and the
// exported VSTPluginMain. Kept loaded for the life of the object.
#pragma once

#include "vst/aeffect.h"

#include <string>

typedef AEffect* (*PluginEntryProc)(audioMasterCallback audioMaster);

class CPluginLibrary {
public:
    explicit CPluginLibrary(const std::string& path);
    ~CPluginLibrary();
    CPluginLibrary(const CPluginLibrary&) = delete;
    CPluginLibrary& operator=(const CPluginLibrary&) = delete;

    bool isLoaded() const { return entry != nullptr; }
    PluginEntryProc getEntry() const { return entry; }
    // Why loading failed (the loader's message), empty when loaded.
    const std::string& getError() const { return error; }

private:
    void* handle = nullptr;
    PluginEntryProc entry = nullptr;
    std::string error;
};
