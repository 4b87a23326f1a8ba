/*
 * Forwards each lookup of a bitmap at a zoom level to zoomedBitmapData, unchanged.
 */
#include "platform/window.h"
#include "resources/ZoomedBitmaps.h"

namespace guiPlatform {

bool zoomedBitmapResource(int id, int levelPercent, const unsigned char** data, size_t* size)
{
    return zoomedBitmapData(id, levelPercent, data, size);
}

}  // namespace guiPlatform
