/*
 * Turns an area of a canvas into packed RGB bytes and either stores them as a PNG or checks them
 * against a stored one. `matchesGolden` converts the area first, so both paths work on the same
 * bytes, then takes the rewrite path or loads the golden and counts the pixels that differ. Each
 * failed comparison leaves pictures in a folder relative to the working directory. The PNG code is
 * compiled into this source file with static linkage, so it cannot clash with another copy in the
 * program.
 */
#include "gui/tests/support/GoldenImage.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace guiTest {

namespace {

// The right and bottom edges of `area` are left out, and rows follow each other without padding:
// 20 x 10 pixels give 600 bytes. The row length of w * 3 in `writePng` and the index in the
// comparison depend on this layout.
std::vector<unsigned char> toRgb(const CanvasImage& image, const CRect& area)
{
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<size_t>(area.width()) * area.height() * 3);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t p = image.pixel(x, y);
            rgb.push_back(static_cast<unsigned char>(pixelRed(p)));
            rgb.push_back(static_cast<unsigned char>(pixelGreen(p)));
            rgb.push_back(static_cast<unsigned char>(pixelBlue(p)));
        }
    return rgb;
}

bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb)
{
    // The PNG writer does not create folders, so missing parent folders are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

}  // namespace

testing::AssertionResult matchesGolden(const std::string& directory, const std::string& name, const CanvasImage& image,
                                       const CRect& area)
{
    const std::string goldenPath = directory + "/" + name + ".png";
    const std::vector<unsigned char> actual = toRgb(image, area);
    const int w = area.width(), h = area.height();
    const char* update = std::getenv("MK_UPDATE_GOLDENS");
    // Just the exact value "1" rewrites; "0" or an empty value still compares. This comes before
    // loading, so it also works when there is no golden yet.
    if (update && std::string(update) == "1") {
        if (!writePng(goldenPath, w, h, actual))
            return testing::AssertionFailure() << "cannot write " << goldenPath;
        return testing::AssertionSuccess() << "rewrote " << goldenPath;
    }
    int gw = 0, gh = 0, channels = 0;
    // The last argument asks for three channels whatever the PNG contains, so the bytes line up
    // with those from `toRgb`; `channels` receives the file's own count.
    unsigned char* golden = stbi_load(goldenPath.c_str(), &gw, &gh, &channels, 3);
    const std::string failureDir = "golden-failures/";
    if (!golden) {
        writePng(failureDir + name + "_actual.png", w, h, actual);
        return testing::AssertionFailure()
               << "no golden picture " << goldenPath << " (run with MK_UPDATE_GOLDENS=1 to create it)";
    }
    int differing = 0;
    std::vector<unsigned char> diff(actual.size(), 0);
    // The loop indexes the golden by the size of the actual picture, so unequal sizes must not get
    // in here: it could read past the end of the golden.
    if (gw == w && gh == h) {
        for (size_t i = 0; i < actual.size(); i += 3) {
            const bool same =
                actual[i] == golden[i] && actual[i + 1] == golden[i + 1] && actual[i + 2] == golden[i + 2];
            if (!same) {
                ++differing;
                // Green and blue stay at the 0 that `diff` was filled with, which makes the pixel
                // pure red. A matching pixel is cut to a third instead, 240 becoming 80.
                diff[i] = 255;  // differing pixels red over a dimmed copy of the golden
            } else {
                diff[i] = diff[i + 1] = diff[i + 2] = static_cast<unsigned char>(golden[i] / 3);
            }
        }
    }
    // Only sizes and the count are needed from here on, so the picture is freed once, ahead of the
    // several returns.
    stbi_image_free(golden);
    // A wrong size is reported on its own and without a difference picture, since the pixels were
    // not compared.
    if (gw != w || gh != h) {
        writePng(failureDir + name + "_actual.png", w, h, actual);
        return testing::AssertionFailure()
               << name << ": size " << w << "x" << h << " but golden is " << gw << "x" << gh;
    }
    if (differing == 0)
        return testing::AssertionSuccess();
    writePng(failureDir + name + "_actual.png", w, h, actual);
    writePng(failureDir + name + "_diff.png", w, h, diff);
    return testing::AssertionFailure() << name << ": " << differing << " pixels differ from " << goldenPath
                                       << "; see golden-failures/" << name
                                       << "_{actual,diff}.png, or rerun with MK_UPDATE_GOLDENS=1 if the change is "
                                          "deliberate";
}

}  // namespace guiTest
