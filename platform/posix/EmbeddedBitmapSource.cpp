// The embedded .bmp files without their 14-byte file header: the packed DIB that the
// Windows resource loader would hand out.
#include "platform/posix/EmbeddedBitmapSource.h"

#include "resources/EmbeddedBitmaps.h"

bool embeddedBitmapDib(int id, const unsigned char** dib, size_t* size)
{
    const unsigned char* data = nullptr;
    size_t length = 0;
    if (!embeddedBitmapData(id, &data, &length) || !data || length < 14 + 40 || data[0] != 'B' || data[1] != 'M')
        return false;
    *dib = data + 14;
    *size = length - 14;
    return true;
}
