// The bitmap resources built into the native plug-in, which has no resource section:
// the complete bytes of each 24-bit .bmp file of the resource table, the same files that
// the Windows build compiles into the DLL's bitmap resources.
#pragma once

#include <cstddef>

// Finds the file of a resource id. Returns false for an id that is not in the table;
// either pointer may be null when the caller needs only the other answer.
bool embeddedBitmapData(int id, const unsigned char** data, size_t* size);
