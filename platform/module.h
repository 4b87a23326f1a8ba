// The plug-in library's module handle (the Windows HINSTANCE of the DLL; null in the
// native build). Stored once when the library is loaded, read by whatever loads the
// library's own resources.
#pragma once

extern void* hInstance;
