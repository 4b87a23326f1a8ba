// The plug-in library under test, loaded as a host loads it (the host's own loader) and
// reached through its exported VSTPluginMain. Kept loaded for the life of the object.
#pragma once

#include "host/PluginLibrary.h"
#include "vst/aeffect.h"

#include <memory>
#include <string>

typedef AEffect* (*PluginEntryProc)(audioMasterCallback audioMaster);

class CPluginUnderTest {
public:
    explicit CPluginUnderTest(const std::string& path);

    bool isLoaded() const { return entry != nullptr; }
    PluginEntryProc getEntry() const { return entry; }
    // Why loading failed (the loader's message), empty when loaded.
    const std::string& getError() const { return error; }

private:
    std::string error;  // before the library: its loader writes into it
    std::unique_ptr<CPluginLibrary> library;
    PluginEntryProc entry = nullptr;
};
