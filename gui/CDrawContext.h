// Drawing into a canvas. Every operation takes coordinates as the views use them (frame
// coordinates, in editor units), adds the drawing offset and maps the result to canvas
// pixels at the context's zoom level (gui/Zoom.h); the clip rectangle is in canvas pixels.
#pragma once

#include "gui/CGeometry.h"
#include "gui/Canvas.h"
#include "gui/Zoom.h"

class CFrame;

// The standard fonts: all Liberation Sans (Arial's metrics), heights in pixels in fontHeight().
enum CFont {
    kSystemFont = 0,
    kNormalFontVeryBig,
    kNormalFontBig,
    kNormalFont,  // "Arial", 12 pixels, normal weight
    kNormalFontSmall,  // 11 pixels
    kNormalFontSmaller,
    kNormalFontVerySmall,
    kSymbolFont,
    kNumStandardFonts
};

enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

enum CTxtFace { kNormalFace = 0, kBoldFace = 1, kItalicFace = 2, kUnderlineFace = 4 };

// Height in pixels of a standard font.
int fontHeight(CFont font);

class CDrawContext {
public:
    // Draws into `target`; `screenOffset` is where the target's (0, 0) lies on the screen.
    CDrawContext(CFrame* frame, const Canvas& target, const CPoint& screenOffset = CPoint(0, 0));
    virtual ~CDrawContext() = default;

    CFrame* getFrame() const { return frame; }
    const Canvas& canvas() const { return target; }

    // The zoom level in percent: canvas pixels per 100 editor units.
    int getZoom() const { return zoomPercent; }
    void setZoom(int percent) { zoomPercent = percent > 0 ? percent : 100; }
    // A rectangle or point of the views' coordinates (offset added) in canvas pixels.
    CRect toCanvas(const CRect& rect) const;
    CPoint toCanvas(const CPoint& point) const;
    // A length (line width, font height) in canvas pixels.
    int canvasLength(int units) const { return zoom::scaleLength(units, zoomPercent); }

    // Added to every coordinate drawn.
    CPoint offset;
    void setScreenOffset(const CPoint& screen) { screenOffset = screen; }
    const CPoint& getScreenOffset() const { return screenOffset; }

    void setClipRect(const CRect& canvasRect) { clip = canvasRect.intersected(target.bounds()); }
    void resetClipRect() { clip = target.bounds(); }
    const CRect& getClipRect() const { return clip; }

    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& color) { fillColor = color; }
    CColor getFillColor() const { return fillColor; }
    void setLineWidth(int width) { lineWidth = width < 1 ? 1 : width; }
    int getLineWidth() const { return lineWidth; }

    void moveTo(const CPoint& point);
    // A line in the frame colour from the pen to `point` (the end pixel is left out).
    void lineTo(const CPoint& point);
    CPoint getPenLocation() const { return pen; }
    void drawRect(const CRect& rect);  // outline, frame colour
    void fillRect(const CRect& rect);  // fill colour

    // size 0 takes the font's standard height; the font is kept when nothing changed.
    void setFont(CFont font, int size = 0, int style = 0);
    CFont getFont() const { return font; }
    int getFontSize() const { return fontSize; }
    int getFontStyle() const { return fontStyle; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }
    // In editor units (the text's width at the context's level, rounded up).
    int getStringWidth(const char* text) const;
    // One line of text in `rect`, vertically centred; left and right alignment keep a one
    // pixel margin. `opaque` fills the rectangle with the fill colour first.
    void drawString(const char* text, const CRect& rect, bool opaque = false, CHoriTxtAlign align = kCenterText);

    // Buttons and modifiers held now (toolkit flags, left and right as the user sees them).
    long getMouseButtons() const;
    // The cursor in the coordinates of this context (screen position minus screen offset).
    void getMouseLocation(CPoint& point) const;

protected:
    CFrame* frame;
    Canvas target;
    CRect clip;
    CPoint screenOffset;
    CPoint pen;
    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kWhiteCColor;
    int lineWidth = 1;
    CFont font = kSystemFont;
    int fontSize = 12;
    int fontStyle = 0;
    int zoomPercent = 100;
};

// A private picture to draw into and then copy to another context.
class COffscreenContext : public CDrawContext {
public:
    // A width x height image (editor units, at the frame's zoom level) that starts filled
    // with `background`.
    COffscreenContext(CFrame* frame, int width, int height, const CColor& background = kBlackCColor);

    int getWidth() const { return image.width(); }
    int getHeight() const { return image.height(); }
    // Copies this image from `sourceOffset` into `destRect` of `dest` (plus dest's offset);
    // both in editor units, the two contexts at the same level.
    void copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& sourceOffset = CPoint(0, 0));

private:
    CanvasImage image;
};
