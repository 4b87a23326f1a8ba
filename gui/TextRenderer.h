// Text of the toolkit: Liberation Sans (metric-compatible with Arial), embedded in the
// binary and rasterised with antialiasing, so text looks the same on every platform.
#pragma once

#include "gui/Canvas.h"

// Font metrics for a font of `pixelHeight` pixels (ascent + descent).
struct TextMetrics {
    int ascent = 0;  // pixels above the baseline
    int descent = 0;  // pixels below the baseline
};

TextMetrics textMetrics(int pixelHeight);
// Advance width of an 8-bit string (in the code page of names, platform/CodePage.h) in pixels,
// rounded up.
int textWidth(const char* text, int pixelHeight);
// Draws the string with its baseline at y and its pen starting at x.
void drawText(const Canvas& target, const CRect& clip, const char* text, int x, int baselineY, int pixelHeight,
              const CColor& color);
