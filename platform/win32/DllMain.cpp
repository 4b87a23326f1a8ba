#include "platform/module.h"

#include <windows.h>

// Stores the module handle for every reason; bitmaps and window classes need it.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    (void)reason;
    (void)reserved;
    hInstance = module;
    return TRUE;
}
