/*
 * Decodes the plug-in's pictures and chooses the pixels that a drawing call copies. The 100 %
 * picture comes from a DIB resource or from given pixels, and other zoom levels come from
 * compressed strips whose frames are inflated on first use and then kept. The three drawing calls
 * share one preparation step, which finds the destination, the source pixels and the offset in
 * them. When a level has no usable picture, that step falls back to an enlarged copy of the 100 %
 * one. Sources handed out are views into storage that the bitmap owns.
 */
#include "gui/CBitmap.h"

#include "gui/CDrawContext.h"
#include "platform/window.h"

// stb_image's inflater only (no image formats), private to this file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STBI_NO_STDIO
#define STBI_ONLY_PNG  // the PNG decoder brings the inflater; no other format is built
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstring>

namespace {

// The top byte is converted before the shift because p[3] would otherwise be a signed int, and
// 0x80 << 24 does not fit one.
uint32_t read32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr size_t kZoomedHeaderSize = 16;
constexpr int kMaxZoomedSide = 16384;

}  // namespace

// The 16-byte header holds the magic, width, frame height and frame count, followed by a table of
// eight bytes a frame. The three results are written only once everything has passed, so a refused
// header leaves them as they were.
bool readZoomedHeader(const unsigned char* data, size_t size, int& width, int& frameHeight, int& frames)
{
    if (!data || size < kZoomedHeaderSize || std::memcmp(data, "MKZ1", 4) != 0)
        return false;
    const uint32_t w = read32(data + 4), h = read32(data + 8), n = read32(data + 12);
    // The size is known to be at least 16 here, so the subtraction cannot wrap. Three frames need
    // 24 table bytes, so 40 bytes in all is the least accepted.
    if (w == 0 || h == 0 || n == 0 || w > kMaxZoomedSide || h > kMaxZoomedSide || n > 1024 ||
        (size - kZoomedHeaderSize) / 8 < n)
        return false;
    width = static_cast<int>(w);
    frameHeight = static_cast<int>(h);
    frames = static_cast<int>(n);
    return true;
}

// Frame 0 is stored whole, and each later one as differences from it, so the caller must supply
// the inflated first frame for any index above 0. On failure rgb may already have been
// overwritten.
bool inflateZoomedFrame(const unsigned char* data, size_t size, int index, const std::vector<uint8_t>* firstFrame,
                        std::vector<uint8_t>& rgb)
{
    int width = 0, frameHeight = 0, frames = 0;
    if (!readZoomedHeader(data, size, width, frameHeight, frames) || index < 0 || index >= frames)
        return false;
    const unsigned char* entry = data + kZoomedHeaderSize + 8 * static_cast<size_t>(index);
    const uint32_t offset = read32(entry), length = read32(entry + 4);
    // The offset is checked first so that size - offset cannot wrap. Adding offset and length
    // instead could overflow 32 bits and let a bad entry through.
    if (offset > size || length > size - offset || length > 0x7fffffffu)
        return false;
    // With both sides limited to 16384 this is at most 805306368, which fits the int that the
    // inflater takes.
    const size_t bytes = static_cast<size_t>(width) * frameHeight * 3;
    if (index > 0 && (!firstFrame || firstFrame->size() != bytes))
        return false;
    rgb.assign(bytes, 0);
    const int got = stbi_zlib_decode_buffer(reinterpret_cast<char*>(rgb.data()), static_cast<int>(bytes),
                                            reinterpret_cast<const char*>(data + offset), static_cast<int>(length));
    // The inflater returns -1 on failure and the byte count otherwise, so this refuses both a
    // broken stream and one that ends early.
    if (got != static_cast<int>(bytes))
        return false;
    // The sum wraps at 256, which lets one byte express a decrease: 200 with a stored 246 gives
    // 446 - 256 = 190.
    if (index > 0)
        for (size_t i = 0; i < bytes; ++i)
            rgb[i] = static_cast<uint8_t>(rgb[i] + (*firstFrame)[i]);
    return true;
}

// One zoom level of the picture. It keeps a pointer to the compressed data, not a copy, so that
// data must outlive it.
struct CBitmap::Level {
    int percent = 0;
    const unsigned char* data = nullptr;
    size_t size = 0;
    int width = 0, frameHeight = 0, frames = 0;
    bool valid = false;
    std::vector<uint8_t> firstFrame;
    std::vector<CanvasImage> frameImages;  // empty until shown

    // Inflates a frame on first request and returns the kept image afterwards. A frame that fails
    // to inflate makes the whole level invalid, so later requests are refused without trying
    // again.
    const CanvasImage* frame(int index)
    {
        if (!valid || index < 0 || index >= frames)
            return nullptr;
        CanvasImage& out = frameImages[static_cast<size_t>(index)];
        if (out.width() > 0)
            return &out;
        std::vector<uint8_t> rgb;
        // A later frame may be asked for before frame 0, and its differences need the first
        // frame's bytes. They are kept so that each further frame inflates only its own stream.
        if (index > 0 && firstFrame.empty() && !inflateZoomedFrame(data, size, 0, nullptr, firstFrame)) {
            valid = false;
            return nullptr;
        }
        if (!inflateZoomedFrame(data, size, index, &firstFrame, rgb)) {
            valid = false;
            return nullptr;
        }
        if (index == 0)
            firstFrame = rgb;
        out = CanvasImage(width, frameHeight);
        Canvas c = out.canvas();
        const uint8_t* p = rgb.data();
        for (int y = 0; y < frameHeight; ++y) {
            uint32_t* row = c.row(y);
            for (int x = 0; x < width; ++x, p += 3)
                row[x] = packPixel(p[0], p[1], p[2]);
        }
        return &out;
    }
};

// All checks come before the image is assigned, so a refused DIB leaves it unchanged.
bool decodeDib(const unsigned char* dib, size_t size, CanvasImage& image)
{
    if (!dib || size < 40)
        return false;
    const uint32_t headerSize = read32(dib);
    const int32_t width = static_cast<int32_t>(read32(dib + 4));
    const int32_t rawHeight = static_cast<int32_t>(read32(dib + 8));
    const int bits = read16(dib + 14);
    const uint32_t compression = read32(dib + 16);
    const uint32_t coloursUsed = read32(dib + 32);
    if (headerSize < 40 || headerSize > size || width <= 0 || rawHeight == 0 || (bits != 24 && bits != 32))
        return false;
    if (compression != 0 && !(compression == 3 && bits == 32))
        return false;
    const bool bottomUp = rawHeight > 0;
    // A negative height marks rows stored from the top down. The negation is done in 64 bits
    // because the lowest int32_t has no positive counterpart in 32.
    const int64_t height = bottomUp ? rawHeight : -static_cast<int64_t>(rawHeight);
    if (width > 16384 || height > 65536)
        return false;
    size_t offset = headerSize + static_cast<size_t>(coloursUsed) * 4;
    if (compression == 3 && headerSize == 40)
        offset += 12;  // the three channel masks follow the short header
    // DIB rows are padded to a multiple of four bytes: five pixels of 24 bits take 15 bytes and
    // are stored in 16.
    const size_t rowBytes = (static_cast<size_t>(width) * (bits / 8) + 3) & ~size_t(3);
    if (offset > size || rowBytes * static_cast<size_t>(height) > size - offset)
        return false;
    image = CanvasImage(width, static_cast<int>(height));
    Canvas c = image.canvas();
    for (int y = 0; y < c.height; ++y) {
        // In a bottom-up picture the first stored row is the lowest one, so row 0 of the canvas is
        // read from the last.
        const unsigned char* row = dib + offset + rowBytes * static_cast<size_t>(bottomUp ? c.height - 1 - y : y);
        uint32_t* out = c.row(y);
        for (int x = 0; x < c.width; ++x) {
            const unsigned char* p = row + static_cast<size_t>(x) * (bits / 8);
            out[x] = packPixel(p[2], p[1], p[0]);
        }
    }
    return true;
}

CBitmap::CBitmap(int resourceId) : resourceId(resourceId)
{
    const unsigned char* dib = nullptr;
    size_t size = 0;
    if (guiPlatform::bitmapResource(resourceId, &dib, &size) && !decodeDib(dib, size, image))
        image = CanvasImage();
}

CBitmap::CBitmap(int width, int height, const uint32_t* pixels) : image(width, height)
{
    Canvas c = image.canvas();
    if (pixels)
        for (int y = 0; y < c.height; ++y)
            std::copy(pixels + static_cast<size_t>(y) * width, pixels + static_cast<size_t>(y + 1) * width, c.row(y));
}

// Defined here because destroying the levels needs the complete Level type, which the header only
// declares.
CBitmap::~CBitmap() = default;

// A level that was not found is stored too, marked invalid, so its resource is looked up only
// once. Levels are held by pointer, so their addresses stay good when the vector grows.
CBitmap::Level* CBitmap::level(int zoomPercent)
{
    for (auto& l : levels)
        if (l->percent == zoomPercent)
            return l->valid ? l.get() : nullptr;
    auto made = std::make_unique<Level>();
    made->percent = zoomPercent;
    if (resourceId != 0 && guiPlatform::zoomedBitmapResource(resourceId, zoomPercent, &made->data, &made->size) &&
        readZoomedHeader(made->data, made->size, made->width, made->frameHeight, made->frames)) {
        made->valid = true;
        made->frameImages.resize(static_cast<size_t>(made->frames));
    }
    levels.push_back(std::move(made));
    return levels.back()->valid ? levels.back().get() : nullptr;
}

bool CBitmap::hasLevel(int zoomPercent) { return zoomPercent == 100 || level(zoomPercent) != nullptr; }

// The 100 % picture is a vertical strip with as many frames as the level. With a height of 120 and
// 4 frames, each is 30 units high, so offset.v 65 selects frame 2 and leaves 5 units to scale. The
// height check above keeps the frame height from being zero, and the clamp takes offsets beyond
// the strip to the first or last frame.
bool CBitmap::levelSource(int zoomPercent, const CPoint& offset, Canvas& source, CPoint& sourceOffset)
{
    Level* l = level(zoomPercent);
    if (!l || image.height() < l->frames)
        return false;
    const int unitFrameHeight = image.height() / l->frames;
    const int index = std::clamp(offset.v / unitFrameHeight, 0, l->frames - 1);
    const CanvasImage* frame = l->frame(index);
    if (!frame)
        return false;
    source = frame->canvas();
    sourceOffset =
        CPoint(zoom::toDevice(offset.h, zoomPercent), zoom::toDevice(offset.v - index * unitFrameHeight, zoomPercent));
    return true;
}

bool CBitmap::prepare(CDrawContext* context, const CRect& rect, const CPoint& offset, CRect& dest, Canvas& source,
                      CPoint& sourceOffset)
{
    if (!context)
        return false;
    const int percent = context->getZoom();
    dest = context->toCanvas(rect);
    if (percent == 100) {
        source = image.canvas();
        sourceOffset = offset;
        return true;
    }
    if (levelSource(percent, offset, source, sourceOffset))
        return true;
    // No picture of this level (one made in a test): each pixel repeated.
    if (enlargedZoom != percent) {
        // Only one enlarged copy is kept, so drawing at another such zoom replaces it.
        enlarged = CanvasImage(zoom::toDevice(image.width(), percent), zoom::toDevice(image.height(), percent));
        Canvas to = enlarged.canvas();
        // The std::min calls keep the last row and column inside the picture when converting back
        // to units rounds past its edge.
        for (int y = 0; y < to.height; ++y)
            for (int x = 0; x < to.width; ++x)
                to.row(y)[x] = image.pixel(std::min(zoom::toUnits(x, percent), image.width() - 1),
                                           std::min(zoom::toUnits(y, percent), image.height() - 1));
        enlargedZoom = percent;
    }
    source = enlarged.canvas();
    sourceOffset = zoom::toDevice(offset, percent);
    return true;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    CRect dest;
    Canvas source;
    CPoint from;
    if (prepare(context, rect, offset, dest, source, from))
        copyRect(context->canvas(), context->getClipRect(), dest, source, from);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    CRect dest;
    Canvas source;
    CPoint from;
    if (prepare(context, rect, offset, dest, source, from))
        copyRectKeyed(context->canvas(), context->getClipRect(), dest, source, from, packPixel(transparentColor));
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, unsigned char alpha)
{
    CRect dest;
    Canvas source;
    CPoint from;
    if (prepare(context, rect, offset, dest, source, from))
        blendRect(context->canvas(), context->getClipRect(), dest, source, from, alpha);
}
