// Reads the generated .bmp files for the tests (24-bit, bottom-up rows, as the generator
// writes them).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/ResourceTable.h"

// A file that cannot be opened yields an empty vector, because the stream iterator starts at its
// end.
inline std::vector<unsigned char> readBitmapFile(const BitmapResource& resource)
{
    std::ifstream in(std::string(MK_BITMAP_DIR) + "/" + resource.name + ".bmp", std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// BMP rows are padded to a multiple of four bytes: width 113 needs 339 bytes and takes 340, width
// 12 needs 36 and stays 36.
inline size_t bmpRowBytes(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3); }

// Pixels top-down as 0xRRGGBB; empty when the file is not the table's 24-bit size.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    static Picture load(const BitmapResource& resource)
    {
        Picture p;
        const std::vector<unsigned char> file = readBitmapFile(resource);
        const size_t row = bmpRowBytes(resource.width);
        // A missing or truncated file also ends here, so callers see width 0, and the loops below
        // stay inside the buffer.
        if (file.size() != 54 + row * resource.height)
            return p;
        p.width = resource.width;
        p.height = resource.height;
        p.pixels.resize(static_cast<size_t>(p.width) * p.height);
        for (int y = 0; y < p.height; ++y) {
            // File rows run bottom-up, so y = 0 reads the last stored row.
            const unsigned char* src = file.data() + 54 + row * (p.height - 1 - y);
            for (int x = 0; x < p.width; ++x) {
                // Bytes are stored blue, green, red.
                p.pixels[static_cast<size_t>(y) * p.width + x] =
                    src[3 * x + 2] << 16 | src[3 * x + 1] << 8 | src[3 * x];
            }
        }
        return p;
    }
};
