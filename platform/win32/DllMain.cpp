#include "platform/module.h"

#include <windows.h>

// The C++ runtime is linked into the DLL. At start it takes a reserve for exceptions thrown
// when memory runs out (about 73 kB) and never gives it back: hosts that load and unload the
// plug-in on every scan would lose that much each time. This releases it.
namespace __gnu_cxx {
void __freeres();
}  // namespace __gnu_cxx

// Stores the module handle for every reason; bitmaps and window classes need it.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    hInstance = module;
    // Only for FreeLibrary (reserved is null): at process exit the heap goes anyway, and other
    // threads may have been stopped anywhere.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr)
        __gnu_cxx::__freeres();
    return TRUE;
}
