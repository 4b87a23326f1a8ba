/*
 * Opens the library, then looks up its entry point, keeping the reason for whichever step failed.
 */
#include "tests/robustness/PluginLibrary.h"

CPluginUnderTest::CPluginUnderTest(const std::string& path) : library(CPluginLibrary::open(path, error))
{
    if (!library)
        return;
    entry = reinterpret_cast<PluginEntryProc>(library->findSymbol("VSTPluginMain"));
    if (!entry)
        error = "no VSTPluginMain in " + path;
}
