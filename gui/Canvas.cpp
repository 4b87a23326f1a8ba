/*
 * Draws into 32-bit pixel windows in software: fills, copies, keyed copies, blends, coverage maps
 * and lines. A Canvas only points at pixels, so sub-canvases share memory with their parent and
 * must not outlive it. The rectangle primitives first pass through clipBlit, which shrinks the
 * destination and shifts the source origin to match; after that the inner loops index rows without
 * further checks. drawLine reaches it through fillRect, one square for each step.
 */
#include "gui/Canvas.h"

#include <cstdlib>

// Negative sizes count as 0, in the storage as well as in w and h, so a bad size gives an empty
// image instead of a huge allocation.
CanvasImage::CanvasImage(int width, int height, uint32_t fill)
    : storage(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), fill),
      w(std::max(width, 0)), h(std::max(height, 0))
{
}

Canvas subCanvas(const Canvas& canvas, const CRect& rect)
{
    // Clipping first keeps the row pointer below inside the parent's pixels; the stride stays the
    // parent's, because rows are still that far apart in memory.
    CRect r = rect.intersected(canvas.bounds());
    if (r.isEmpty())
        return Canvas{canvas.pixels, 0, 0, canvas.stride};
    return Canvas{canvas.row(r.top) + r.left, r.width(), r.height(), canvas.stride};
}

// Frame 2 of 30-pixel frames covers rows 60 to 89; in a strip only 80 rows high the result is cut
// to 20 rows, and an index past the end gives an empty canvas.
Canvas filmStripFrame(const Canvas& strip, int frameHeight, int index)
{
    return subCanvas(strip, CRect(0, index * frameHeight, strip.width, (index + 1) * frameHeight));
}

// On false, `dest` and `sourceOrigin` are left untouched. Example: a 12x10 source drawn from (0,
// 0) to dest (-5, 0, 15, 10) in a 100x100 target covers -5 to 7 across, so dest becomes (0, 0, 7,
// 10) and the origin moves to (5, 0).
bool clipBlit(const Canvas& target, const CRect& clip, CRect& dest, CPoint* sourceOrigin, const Canvas* source)
{
    CRect limit = target.bounds().intersected(clip);
    if (source && sourceOrigin) {
        // The source pixels that exist, placed where they would land in the target.
        CRect sourceInTarget(dest.left - sourceOrigin->h, dest.top - sourceOrigin->v,
                             dest.left - sourceOrigin->h + source->width, dest.top - sourceOrigin->v + source->height);
        limit = limit.intersected(sourceInTarget);
    }
    CRect clipped = dest.intersected(limit);
    if (clipped.isEmpty())
        return false;
    // Must run before `dest` is overwritten, as the shift is measured from its old corner.
    if (sourceOrigin)
        sourceOrigin->offset(clipped.left - dest.left, clipped.top - dest.top);
    dest = clipped;
    return true;
}

void fillRect(const Canvas& target, const CRect& clip, CRect rect, const CColor& color)
{
    if (!clipBlit(target, clip, rect))
        return;
    const uint32_t p = packPixel(color);
    const int a = color.alpha;
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint32_t* row = target.row(y);
        for (int x = rect.left; x < rect.right; ++x) {
            if (a == 255) {
                row[x] = p;
            } else {
                uint32_t d = row[x];
                // Adding 127 before dividing by 255 rounds to the nearest value: 200 over 100 at
                // alpha 128 gives (25600 + 12700 + 127) / 255 = 150. The weights add up to 255, so
                // the result stays within a byte.
                row[x] = packPixel((color.red * a + pixelRed(d) * (255 - a) + 127) / 255,
                                   (color.green * a + pixelGreen(d) * (255 - a) + 127) / 255,
                                   (color.blue * a + pixelBlue(d) * (255 - a) + 127) / 255);
            }
        }
    }
}

void copyRect(const Canvas& target, const CRect& clip, CRect dest, const Canvas& source, CPoint sourceOrigin)
{
    if (!clipBlit(target, clip, dest, &sourceOrigin, &source))
        return;
    for (int y = 0; y < dest.height(); ++y) {
        const uint32_t* from = source.row(sourceOrigin.v + y) + sourceOrigin.h;
        uint32_t* to = target.row(dest.top + y) + dest.left;
        // std::copy runs forwards, so a destination row must not start inside the source row it is
        // copied from.
        std::copy(from, from + dest.width(), to);
    }
}

void copyRectKeyed(const Canvas& target, const CRect& clip, CRect dest, const Canvas& source, CPoint sourceOrigin,
                   uint32_t key)
{
    if (!clipBlit(target, clip, dest, &sourceOrigin, &source))
        return;
    for (int y = 0; y < dest.height(); ++y) {
        const uint32_t* from = source.row(sourceOrigin.v + y) + sourceOrigin.h;
        uint32_t* to = target.row(dest.top + y) + dest.left;
        // The top byte is masked off the source pixel only, so `key` has to be given with a zero
        // top byte to match anything.
        for (int x = 0; x < dest.width(); ++x)
            if ((from[x] & 0xffffff) != key)
                to[x] = from[x];
    }
}

void blendRect(const Canvas& target, const CRect& clip, CRect dest, const Canvas& source, CPoint sourceOrigin,
               int alpha)
{
    alpha = std::clamp(alpha, 0, 255);
    // Full opacity needs no mixing and becomes a plain copy; zero opacity returns below without
    // touching the target.
    if (alpha == 255) {
        copyRect(target, clip, dest, source, sourceOrigin);
        return;
    }
    if (alpha == 0 || !clipBlit(target, clip, dest, &sourceOrigin, &source))
        return;
    for (int y = 0; y < dest.height(); ++y) {
        const uint32_t* from = source.row(sourceOrigin.v + y) + sourceOrigin.h;
        uint32_t* to = target.row(dest.top + y) + dest.left;
        for (int x = 0; x < dest.width(); ++x) {
            uint32_t s = from[x];
            uint32_t d = to[x];
            to[x] = packPixel((pixelRed(s) * alpha + pixelRed(d) * (255 - alpha) + 127) / 255,
                              (pixelGreen(s) * alpha + pixelGreen(d) * (255 - alpha) + 127) / 255,
                              (pixelBlue(s) * alpha + pixelBlue(d) * (255 - alpha) + 127) / 255);
        }
    }
}

void blendCoverage(const Canvas& target, const CRect& clip, int x, int y, const uint8_t* coverage, int width,
                   int height, int coverageStride, const CColor& color)
{
    CRect dest(x, y, x + width, y + height);
    CPoint origin(0, 0);
    // No source canvas is passed because the map is exactly as large as the unclipped `dest`;
    // shrinking that rectangle and moving the origin with it cannot leave the map.
    if (!clipBlit(target, clip, dest, &origin))
        return;
    for (int row = 0; row < dest.height(); ++row) {
        const uint8_t* cov = coverage + static_cast<std::ptrdiff_t>(origin.v + row) * coverageStride + origin.h;
        uint32_t* to = target.row(dest.top + row) + dest.left;
        for (int col = 0; col < dest.width(); ++col) {
            // Coverage and colour opacity multiply: 128 with alpha 128 gives 64. The division
            // truncates, so a faint product such as 1 * 128 / 255 becomes 0 and the pixel is
            // skipped.
            int a = cov[col] * color.alpha / 255;
            if (a == 0)
                continue;
            uint32_t d = to[col];
            to[col] = packPixel((color.red * a + pixelRed(d) * (255 - a) + 127) / 255,
                                (color.green * a + pixelGreen(d) * (255 - a) + 127) / 255,
                                (color.blue * a + pixelBlue(d) * (255 - a) + 127) / 255);
        }
    }
}

// Steps from pixel to pixel with an integer error term, stamping a square at each position. Equal
// end points draw nothing. From (0, 0) to (4, 2) it visits (0, 0), (1, 1), (2, 1) and (3, 2).
void drawLine(const Canvas& target, const CRect& clip, CPoint from, CPoint to, const CColor& color, int width)
{
    width = std::max(width, 1);
    // Pixels left of and above the path: width 3 puts one on either side, while width 2 puts its
    // extra pixel to the right and below.
    const int before = (width - 1) / 2;
    int x = from.h, y = from.v;
    const int dx = std::abs(to.h - x), sx = x < to.h ? 1 : -1;
    const int dy = -std::abs(to.v - y), sy = y < to.v ? 1 : -1;
    int error = dx + dy;
    while (x != to.h || y != to.v) {
        fillRect(target, clip, CRect(x - before, y - before, x - before + width, y - before + width), color);
        // Taken once, so both tests judge the error as it was before this step; when both pass,
        // the step is diagonal. dy is kept negative for these comparisons.
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
}
