/*
 * Turns drawing calls given in editor units into pixels on a canvas. Each shape or text box passes
 * through toCanvas, which applies the offset and then the zoom, and the free drawing functions
 * paint it inside the clip, which is already in canvas pixels. Colours, font and pen are state
 * kept between calls, so callers set them before drawing. The offscreen variant draws the same way
 * into its own image, which copyFrom then puts on another context.
 */
#include "gui/CDrawContext.h"

#include "gui/CFrame.h"
#include "gui/TextRenderer.h"
#include "platform/window.h"

namespace {

struct StandardFont {
    CFont font;
    int height;
};
// One row per standard font; all share the embedded face.
constexpr StandardFont kStandardFonts[] = {
    {kSystemFont, 12},      {kNormalFontVeryBig, 18}, {kNormalFontBig, 14},      {kNormalFont, 12},
    {kNormalFontSmall, 11}, {kNormalFontSmaller, 10}, {kNormalFontVerySmall, 9}, {kSymbolFont, 12},
};

}  // namespace

int fontHeight(CFont font)
{
    for (const StandardFont& f : kStandardFonts)
        if (f.font == font)
            return f.height;
    // Reached only for a value without a row, such as kNumStandardFonts.
    return 12;
}

CDrawContext::CDrawContext(CFrame* frame, const Canvas& target, const CPoint& screenOffset)
    : frame(frame), target(target), clip(target.bounds()), screenOffset(screenOffset)
{
}

CRect CDrawContext::toCanvas(const CRect& rect) const
{
    // The offset is in editor units, so it is added before scaling: left 10 with offset 5 at 200
    // percent gives pixel 30.
    CRect r = rect;
    r.offset(offset.h, offset.v);
    return zoomPercent == 100 ? r : zoom::toDevice(r, zoomPercent);
}

CPoint CDrawContext::toCanvas(const CPoint& point) const
{
    CPoint p = point;
    p.offset(offset.h, offset.v);
    return zoomPercent == 100 ? p : zoom::toDevice(p, zoomPercent);
}

// The pen is stored in canvas pixels, so a later change of offset or zoom does not move it.
void CDrawContext::moveTo(const CPoint& point) { pen = toCanvas(point); }

void CDrawContext::lineTo(const CPoint& point)
{
    const CPoint end = toCanvas(point);
    drawLine(target, clip, pen, end, frameColor, canvasLength(lineWidth));
    // The next lineTo starts here and paints the end pixel that this line left out.
    pen = end;
}

void CDrawContext::drawRect(const CRect& rect)
{
    const CRect r = toCanvas(rect);
    if (r.isEmpty())
        return;
    const CColor c = frameColor;
    // One editor unit thick whatever lineWidth says; the four strips lie inside the rectangle.
    const int t = canvasLength(1);
    ::fillRect(target, clip, CRect(r.left, r.top, r.right, r.top + t), c);
    ::fillRect(target, clip, CRect(r.left, r.bottom - t, r.right, r.bottom), c);
    ::fillRect(target, clip, CRect(r.left, r.top, r.left + t, r.bottom), c);
    ::fillRect(target, clip, CRect(r.right - t, r.top, r.right, r.bottom), c);
}

void CDrawContext::fillRect(const CRect& rect) { ::fillRect(target, clip, toCanvas(rect), fillColor); }

void CDrawContext::setFont(CFont newFont, int size, int style)
{
    const int height = size > 0 ? size : fontHeight(newFont);
    if (newFont == font && height == fontSize && style == fontStyle)
        return;
    font = newFont;
    fontSize = height;
    fontStyle = style;
}

int CDrawContext::getStringWidth(const char* text) const
{
    const int pixels = textWidth(text, canvasLength(fontSize));
    // Rounds up so that the text fits the reported width: 100 pixels at 150 percent give 67 units,
    // not 66.
    return zoomPercent == 100 ? pixels : (pixels * 100 + zoomPercent - 1) / zoomPercent;
}

void CDrawContext::drawString(const char* text, const CRect& rect, bool opaque, CHoriTxtAlign align)
{
    if (!text)
        return;
    // Laid out at the canvas's size: the lettering comes from the outlines at each level.
    const CRect r = toCanvas(rect);
    if (opaque)
        ::fillRect(target, clip, r, fillColor);
    const int pixelHeight = canvasLength(fontSize);
    const int margin = canvasLength(1);
    const TextMetrics metrics = textMetrics(pixelHeight);
    const int width = textWidth(text, pixelHeight);
    int x = r.left + margin;
    if (align == kCenterText)
        x = r.left + (r.width() - width) / 2;
    else if (align == kRightText)
        x = r.right - margin - width;
    // Centres ascent plus descent: in a 20 pixel box with ascent 11 and descent 3 the baseline is
    // 3 + 11 = 14 below the top.
    const int baseline = r.top + (r.height() - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent;
    // Text wider than the rectangle is cut at its edges.
    drawText(target, clip.intersected(r), text, x, baseline, pixelHeight, fontColor);
}

long CDrawContext::getMouseButtons() const { return guiPlatform::mouseButtons(); }

void CDrawContext::getMouseLocation(CPoint& point) const
{
    int x = 0, y = 0;
    guiPlatform::cursorPosition(x, y);
    // The drawing offset is not subtracted, so the result is in frame coordinates when
    // screenOffset is the window's origin.
    point = zoom::toUnits(CPoint(x - screenOffset.h, y - screenOffset.v), zoomPercent);
}

namespace {
int frameZoom(const CFrame* frame) { return frame ? frame->getZoom() : 100; }
}  // namespace

COffscreenContext::COffscreenContext(CFrame* frame, int width, int height, const CColor& background)
    : CDrawContext(frame, Canvas{}),
      image(zoom::toDevice(width, frameZoom(frame)), zoom::toDevice(height, frameZoom(frame)), packPixel(background))
{
    // The base class is constructed before the image exists, so it starts with an empty canvas;
    // target and then clip are set here.
    target = image.canvas();
    clip = target.bounds();
    setZoom(frameZoom(frame));
}

void COffscreenContext::copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& sourceOffset)
{
    if (!dest)
        return;
    copyRect(dest->canvas(), dest->getClipRect(), dest->toCanvas(destRect), image.canvas(),
             zoom::toDevice(sourceOffset, zoomPercent));
}
