/*
 * Turns drawing calls made in view coordinates into pixel operations on a canvas. The drawing
 * methods copy their argument, add the offset, and hand the result to free functions together with
 * the clip and the current colours. The offscreen context draws into an image of its own, which
 * copyFrom then places in another context under that context's offset and clip.
 */
#include "gui/CDrawContext.h"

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
    // Reached for a value without a row in the table, such as kNumStandardFonts.
    return 12;
}

CDrawContext::CDrawContext(CFrame* frame, const Canvas& target, const CPoint& screenOffset)
    : frame(frame), target(target), clip(target.bounds()), screenOffset(screenOffset)
{
}

void CDrawContext::moveTo(const CPoint& point)
{
    // The pen is stored with the offset already added, so changing the offset before lineTo moves
    // the end of the line but not its start.
    pen = point;
    pen.offset(offset.h, offset.v);
}

void CDrawContext::lineTo(const CPoint& point)
{
    CPoint end = point;
    end.offset(offset.h, offset.v);
    drawLine(target, clip, pen, end, frameColor, lineWidth);
    pen = end;
}

void CDrawContext::drawRect(const CRect& rect)
{
    CRect r = rect;
    r.offset(offset.h, offset.v);
    // Without this return a rectangle of zero width would still paint a one pixel column at its
    // left edge.
    if (r.isEmpty())
        return;
    // The edges are one pixel strips inside the rectangle, whatever the line width: for (0, 0, 10,
    // 5) the bottom row is y = 4 and the right column x = 9.
    const CColor c = frameColor;
    ::fillRect(target, clip, CRect(r.left, r.top, r.right, r.top + 1), c);
    ::fillRect(target, clip, CRect(r.left, r.bottom - 1, r.right, r.bottom), c);
    ::fillRect(target, clip, CRect(r.left, r.top, r.left + 1, r.bottom), c);
    ::fillRect(target, clip, CRect(r.right - 1, r.top, r.right, r.bottom), c);
}

void CDrawContext::fillRect(const CRect& rect)
{
    CRect r = rect;
    r.offset(offset.h, offset.v);
    ::fillRect(target, clip, r, fillColor);
}

void CDrawContext::setFont(CFont newFont, int size, int style)
{
    const int height = size > 0 ? size : fontHeight(newFont);
    if (newFont == font && height == fontSize && style == fontStyle)
        return;
    font = newFont;
    fontSize = height;
    fontStyle = style;
}

int CDrawContext::getStringWidth(const char* text) const { return textWidth(text, fontSize); }

void CDrawContext::drawString(const char* text, const CRect& rect, bool opaque, CHoriTxtAlign align)
{
    if (!text)
        return;
    CRect r = rect;
    r.offset(offset.h, offset.v);
    if (opaque)
        ::fillRect(target, clip, r, fillColor);
    const TextMetrics metrics = textMetrics(fontSize);
    const int width = textWidth(text, fontSize);
    // For a rectangle from 10 to 110 and text 40 wide, x is 11 at the left, 40 centred and 69 at
    // the right.
    int x = r.left + 1;
    if (align == kCenterText)
        x = r.left + (r.width() - width) / 2;
    else if (align == kRightText)
        x = r.right - 1 - width;
    // Centres ascent plus descent, then steps down to the baseline: height 20, ascent 11 and
    // descent 3 put it 14 below the top.
    const int baseline = r.top + (r.height() - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent;
    drawText(target, clip.intersected(r), text, x, baseline, fontSize, fontColor);
}

long CDrawContext::getMouseButtons() const { return guiPlatform::mouseButtons(); }

void CDrawContext::getMouseLocation(CPoint& point) const
{
    int x = 0, y = 0;
    guiPlatform::cursorPosition(x, y);
    point = CPoint(x - screenOffset.h, y - screenOffset.v);
}

COffscreenContext::COffscreenContext(CFrame* frame, int width, int height, const CColor& background)
    : CDrawContext(frame, Canvas{}), image(width, height, packPixel(background))
{
    // The base is constructed before the image exists, so it starts on an empty canvas; target and
    // clip must be set again here.
    target = image.canvas();
    clip = target.bounds();
}

void COffscreenContext::copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& sourceOffset)
{
    if (!dest)
        return;
    // Only the destination offset is applied; sourceOffset counts in pixels of this image, and
    // this context's own offset plays no part.
    CRect r = destRect;
    r.offset(dest->offset.h, dest->offset.v);
    copyRect(dest->canvas(), dest->getClipRect(), r, image.canvas(), sourceOffset);
}
