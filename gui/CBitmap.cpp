/*
 * Decodes a DIB in memory into a canvas image and paints it in one of three ways: opaque, with a
 * key colour left out, or blended. decodeDib checks the header and the extent of the pixel data
 * before it creates the image, so a rejected DIB leaves the caller's image untouched. The three
 * draw methods differ only in the canvas routine they end in, and do nothing without a context.
 */
#include "gui/CBitmap.h"

#include "gui/CDrawContext.h"
#include "platform/window.h"

namespace {

// Bytes are joined lowest first, whatever the machine's byte order. The top byte is widened to
// unsigned before the shift, as it could otherwise reach the sign bit of an int.
uint32_t read32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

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
    // A negative height marks rows stored top to bottom. It is widened to 64 bits before the sign
    // change because the lowest 32-bit value has no positive counterpart.
    const int64_t height = bottomUp ? rawHeight : -static_cast<int64_t>(rawHeight);
    if (width > 16384 || height > 65536)
        return false;
    size_t offset = headerSize + static_cast<size_t>(coloursUsed) * 4;
    if (compression == 3 && headerSize == 40)
        offset += 12;  // the three channel masks follow the short header
    // DIB rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, rounded up
    // to 16.
    const size_t rowBytes = (static_cast<size_t>(width) * (bits / 8) + 3) & ~size_t(3);
    // The order matters: once offset is known not to exceed size, size - offset cannot wrap
    // around.
    if (offset > size || rowBytes * static_cast<size_t>(height) > size - offset)
        return false;
    image = CanvasImage(width, static_cast<int>(height));
    Canvas c = image.canvas();
    for (int y = 0; y < c.height; ++y) {
        // In a bottom-up picture the first stored row is the lowest, so for a height of 10 canvas
        // row 0 reads stored row 9.
        const unsigned char* row = dib + offset + rowBytes * static_cast<size_t>(bottomUp ? c.height - 1 - y : y);
        uint32_t* out = c.row(y);
        for (int x = 0; x < c.width; ++x) {
            const unsigned char* p = row + static_cast<size_t>(x) * (bits / 8);
            // Pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored.
            out[x] = packPixel(p[2], p[1], p[0]);
        }
    }
    return true;
}

CBitmap::CBitmap(int resourceId) : resourceId(resourceId)
{
    const unsigned char* dib = nullptr;
    size_t size = 0;
    // A resource that is not found or not readable leaves the image empty, which is what
    // isLoaded() reports.
    if (guiPlatform::bitmapResource(resourceId, &dib, &size) && !decodeDib(dib, size, image))
        image = CanvasImage();
}

CBitmap::CBitmap(int width, int height, const uint32_t* pixels) : image(width, height)
{
    Canvas c = image.canvas();
    // The source rows lie directly after one another, while each target row is looked up through
    // the canvas.
    if (pixels)
        for (int y = 0; y < c.height; ++y)
            std::copy(pixels + static_cast<size_t>(y) * width, pixels + static_cast<size_t>(y + 1) * width, c.row(y));
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    if (!context)
        return;
    CRect dest = rect;
    // The rectangle is relative to the context's offset, so a copy is shifted: a left edge of 10
    // with an offset of 30 lands at 40.
    dest.offset(context->offset.h, context->offset.v);
    copyRect(context->canvas(), context->getClipRect(), dest, image.canvas(), offset);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset)
{
    if (!context)
        return;
    CRect dest = rect;
    dest.offset(context->offset.h, context->offset.v);
    copyRectKeyed(context->canvas(), context->getClipRect(), dest, image.canvas(), offset, packPixel(transparentColor));
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, unsigned char alpha)
{
    if (!context)
        return;
    CRect dest = rect;
    dest.offset(context->offset.h, context->offset.v);
    blendRect(context->canvas(), context->getClipRect(), dest, image.canvas(), offset, alpha);
}
