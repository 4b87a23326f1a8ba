// The native build's bitmap resources: the images embedded in the library, as packed DIBs.
#pragma once

#include <cstddef>

bool embeddedBitmapDib(int id, const unsigned char** dib, size_t* size);
