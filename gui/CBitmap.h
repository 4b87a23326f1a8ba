// A picture loaded from the plug-in library's bitmap resources (24-bit DIBs), held as a
// canvas so that it draws the same on every platform.
#pragma once

#include "gui/CReferenceCounter.h"
#include "gui/Canvas.h"

class CDrawContext;

class CBitmap : public CReferenceCounter {
public:
    // Loads resource `resourceId`; isLoaded() tells whether it was found and readable.
    explicit CBitmap(int resourceId);
    // A bitmap of the given picture (tests, generated images).
    CBitmap(int width, int height, const uint32_t* pixels);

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

private:
    int resourceId = 0;
    CanvasImage image;
    CColor transparentColor = kTransparentKeyCColor;
};

// Reads a packed 24- or 32-bit uncompressed DIB (header followed by pixels) into an image.
bool decodeDib(const unsigned char* dib, size_t size, CanvasImage& image);
