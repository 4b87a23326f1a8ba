// Used while the library embeds no images: every lookup fails.
#include "platform/posix/EmbeddedBitmapSource.h"

bool embeddedBitmapDib(int, const unsigned char**, size_t*) { return false; }
