// The editor's pictures at the zoom levels above 100 %, drawn at build time from the same
// vector sources as the 100 % bitmaps and built into every plug-in binary in a compact
// form (resources/art/zoomed.py describes it; gui/CBitmap.cpp reads it).
#pragma once

#include <cstddef>

// The picture of resource `id` at `levelPercent`; false for an id or level that has none.
bool zoomedBitmapData(int id, int levelPercent, const unsigned char** data, size_t* size);
