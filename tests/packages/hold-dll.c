/* A stand-in for an audio host that has the plug-in loaded (tests only): loads the DLL, writes
 * READY_FILE, and keeps the DLL loaded until RELEASE_FILE exists (at most two minutes).
 * Usage: hold-dll.exe DLL READY_FILE RELEASE_FILE */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: hold-dll.exe DLL READY_FILE RELEASE_FILE\n");
        return 2;
    }
    HMODULE plugin = LoadLibraryW(argv[1]);
    if (!plugin) {
        fprintf(stderr, "hold-dll: cannot load the DLL (error %lu)\n", GetLastError());
        return 1;
    }
    HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (ready != INVALID_HANDLE_VALUE)
        CloseHandle(ready);
    for (int waited = 0; waited < 1200 && GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES; ++waited)
        Sleep(100);
    FreeLibrary(plugin);
    return 0;
}
