// The one picture type of the toolkit: a window of 0x00RRGGBB pixels. Bitmaps, the frame's
// screen image, offscreen images and film-strip frames are all canvases or sub-views of one.
// Every primitive clips through clipBlit, so off-edge and empty rectangles are handled once.
#pragma once

#include "gui/CGeometry.h"

#include <cstdint>
#include <vector>

struct Canvas {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // pixels per row

    uint32_t* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
    CRect bounds() const { return CRect(0, 0, width, height); }
};

// A canvas that owns its pixels.
class CanvasImage {
public:
    CanvasImage() = default;
    CanvasImage(int width, int height, uint32_t fill = 0);
    Canvas canvas() { return Canvas{storage.data(), w, h, w}; }
    Canvas canvas() const { return Canvas{const_cast<uint32_t*>(storage.data()), w, h, w}; }
    int width() const { return w; }
    int height() const { return h; }
    uint32_t pixel(int x, int y) const { return storage[static_cast<size_t>(y) * w + x]; }

private:
    std::vector<uint32_t> storage;
    int w = 0;
    int h = 0;
};

inline uint32_t packPixel(const CColor& c) { return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue; }
inline uint32_t packPixel(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }
inline int pixelRed(uint32_t p) { return (p >> 16) & 0xff; }
inline int pixelGreen(uint32_t p) { return (p >> 8) & 0xff; }
inline int pixelBlue(uint32_t p) { return p & 0xff; }

// The part of `canvas` inside `rect` as a canvas of its own (clipped to the canvas).
Canvas subCanvas(const Canvas& canvas, const CRect& rect);
// Frame `index` of a vertical film strip whose frames are `frameHeight` pixels high.
Canvas filmStripFrame(const Canvas& strip, int frameHeight, int index);

// Clips `dest` to the canvas and to `clip`; moves `sourceOrigin` (if given) by the same
// amount and, with a source, clips further so that only existing source pixels are read.
// Returns false when nothing is left to draw.
bool clipBlit(const Canvas& target, const CRect& clip, CRect& dest, CPoint* sourceOrigin = nullptr,
              const Canvas* source = nullptr);

void fillRect(const Canvas& target, const CRect& clip, CRect rect, const CColor& color);
// Copies source pixels from sourceOrigin into dest.
void copyRect(const Canvas& target, const CRect& clip, CRect dest, const Canvas& source, CPoint sourceOrigin);
// As copyRect, leaving out source pixels of the key colour.
void copyRectKeyed(const Canvas& target, const CRect& clip, CRect dest, const Canvas& source, CPoint sourceOrigin,
                   uint32_t key);
// Mixes source pixels over the target with opacity alpha (0 to 255).
void blendRect(const Canvas& target, const CRect& clip, CRect dest, const Canvas& source, CPoint sourceOrigin,
               int alpha);
// Mixes color into the target through an 8-bit coverage map (glyphs), top-left at (x, y).
void blendCoverage(const Canvas& target, const CRect& clip, int x, int y, const uint8_t* coverage, int width,
                   int height, int coverageStride, const CColor& color);
// A line of `width` pixels from `from` towards `to`; the end point itself is not drawn, so
// joined lines do not paint their joints twice.
void drawLine(const Canvas& target, const CRect& clip, CPoint from, CPoint to, const CColor& color, int width);
