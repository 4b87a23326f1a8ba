// A picture loaded from the plug-in library's bitmap resources (24-bit DIBs), held as a
// canvas so that it draws the same on every platform. Its size and the offsets given to
// draw it are in editor units (the 100 % picture); a context at another zoom level is
// drawn from the picture made for that level, inflated a frame at a time when first shown.
#pragma once

#include "gui/CReferenceCounter.h"
#include "gui/Canvas.h"

#include <memory>
#include <vector>

class CDrawContext;

class CBitmap : public CReferenceCounter {
public:
    // Loads resource `resourceId`; isLoaded() tells whether it was found and readable.
    explicit CBitmap(int resourceId);
    // A bitmap of the given picture (tests, generated images).
    CBitmap(int width, int height, const uint32_t* pixels);
    ~CBitmap() override;

    bool isLoaded() const { return image.width() > 0 && image.height() > 0; }
    int getResourceId() const { return resourceId; }
    int getWidth() const { return image.width(); }
    int getHeight() const { return image.height(); }
    const Canvas canvas() const { return image.canvas(); }

    // Copies the picture from `offset` into `rect` of the context (opaque).
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
    // As draw, leaving out pixels of the transparent colour (kTransparentKeyCColor).
    void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0));
    // Mixes the picture over the context with opacity alpha (255 opaque).
    void drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                        unsigned char alpha = 128);

    void setTransparentColor(const CColor& color) { transparentColor = color; }
    CColor getTransparentColor() const { return transparentColor; }

    // Whether the library holds this picture drawn for `zoomPercent` (100 always has it).
    bool hasLevel(int zoomPercent);
    // The device pixels that a context at `zoomPercent` draws from for the unit offset
    // `offset` (frame `offset.v / frame height` of a strip), and where in them the offset
    // lies; false when the level has no picture of its own.
    bool levelSource(int zoomPercent, const CPoint& offset, Canvas& source, CPoint& sourceOffset);

private:
    struct Level;
    // Where `rect` of the context goes and which pixels fill it from `offset`.
    bool prepare(CDrawContext* context, const CRect& rect, const CPoint& offset, CRect& dest, Canvas& source,
                 CPoint& sourceOffset);
    Level* level(int zoomPercent);

    int resourceId = 0;
    CanvasImage image;
    CColor transparentColor = kTransparentKeyCColor;
    std::vector<std::unique_ptr<Level>> levels;
    // A picture without one of its own at a level (made in a test) is enlarged pixel by
    // pixel into this copy.
    CanvasImage enlarged;
    int enlargedZoom = 0;
};

// Reads a picture of the zoom levels' form (resources/art/zoomed.py): width, frame height
// and frames; false when the header is not of that form or the table lies outside `size`.
bool readZoomedHeader(const unsigned char* data, size_t size, int& width, int& frameHeight, int& frames);
// Inflates frame `index` (its own stream; later frames add the first frame's bytes) into `image`.
bool inflateZoomedFrame(const unsigned char* data, size_t size, int index, const std::vector<uint8_t>* firstFrame,
                        std::vector<uint8_t>& rgb);

// Reads a packed 24- or 32-bit uncompressed DIB (header followed by pixels) into an image.
bool decodeDib(const unsigned char* dib, size_t size, CanvasImage& image);
