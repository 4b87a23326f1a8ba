/*
 * Measures and draws 8-bit strings with one embedded font through stb_truetype. The font is parsed
 * once into a static object, and the functions below fetch it through a pointer that is null if
 * parsing failed. Measuring and drawing walk the bytes alike: map the byte to a Unicode character,
 * scale its advance, then add kerning with the next byte. The two loops have to stay in step, or
 * text would no longer fit the width measured for it.
 */
#include "gui/TextRenderer.h"

#include "platform/CodePage.h"

// stb_truetype's implementation lives here, private to this file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <vector>

extern const unsigned char mkEmbeddedSansFont[];

namespace {

// Read once when the library starts (one thread, before any call): a function-local static or
// std::call_once would take the C++ runtime's thread support, which allocates on first use
// and is never given back when the DLL is unloaded.
struct SansFont {
    SansFont()
    {
        valid = stbtt_InitFont(&info, mkEmbeddedSansFont, stbtt_GetFontOffsetForIndex(mkEmbeddedSansFont, 0)) != 0;
    }
    // Points into the embedded font bytes rather than copying them, so those bytes must stay in
    // place as long as this object is used.
    stbtt_fontinfo info{};
    bool valid = false;
};
const SansFont embeddedSans;

const stbtt_fontinfo* sansFont() { return embeddedSans.valid ? &embeddedSans.info : nullptr; }

// The font's character for a byte of the code page of names.
int glyphOf(unsigned char byte) { return static_cast<int>(codePage::toUnicode(byte)); }

float scaleFor(const stbtt_fontinfo* font, int pixelHeight)
{
    return stbtt_ScaleForPixelHeight(font, static_cast<float>(pixelHeight));
}

}  // namespace

TextMetrics textMetrics(int pixelHeight)
{
    TextMetrics m;
    const stbtt_fontinfo* font = sansFont();
    if (!font || pixelHeight <= 0)
        return m;
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(font, &ascent, &descent, &lineGap);
    const float scale = scaleFor(font, pixelHeight);
    m.ascent = static_cast<int>(std::lround(ascent * scale));
    // Taken as the remainder, not from the font's own descent, so that both parts add up to
    // pixelHeight despite rounding: at height 12, an ascent of 10.8 rounds to 11 and leaves 1.
    m.descent = pixelHeight - m.ascent;
    return m;
}

int textWidth(const char* text, int pixelHeight)
{
    const stbtt_fontinfo* font = sansFont();
    if (!font || !text || pixelHeight <= 0)
        return 0;
    const float scale = scaleFor(font, pixelHeight);
    float pen = 0.0f;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(font, glyphOf(*c), &advance, &bearing);
        pen += advance * scale;
        // The last character is followed by the terminator, which must not be kerned against.
        if (c[1])
            pen += scale * stbtt_GetCodepointKernAdvance(font, glyphOf(c[0]), glyphOf(c[1]));
    }
    return static_cast<int>(std::ceil(pen));
}

void drawText(const Canvas& target, const CRect& clip, const char* text, int x, int baselineY, int pixelHeight,
              const CColor& color)
{
    const stbtt_fontinfo* font = sansFont();
    if (!font || !text || pixelHeight <= 0)
        return;
    const float scale = scaleFor(font, pixelHeight);
    float pen = static_cast<float>(x);
    std::vector<unsigned char> coverage;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        const int whole = static_cast<int>(std::floor(pen));
        // The fraction goes to the rasteriser so that spacing is not rounded per letter: a pen at
        // 12.75 gives pixel 12 and shift 0.75. With floor, a pen at -0.25 gives pixel -1 and the
        // same shift.
        const float shift = pen - static_cast<float>(whole);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBoxSubpixel(font, glyphOf(*c), scale, scale, shift, 0.0f, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        // Characters without ink, such as the space, have an empty box and just move the pen.
        if (w > 0 && h > 0) {
            coverage.assign(static_cast<size_t>(w) * h, 0);
            stbtt_MakeCodepointBitmapSubpixel(font, coverage.data(), w, h, w, scale, scale, shift, 0.0f, glyphOf(*c));
            blendCoverage(target, clip, whole + x0, baselineY + y0, coverage.data(), w, h, w, color);
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(font, glyphOf(*c), &advance, &bearing);
        pen += advance * scale;
        if (c[1])
            pen += scale * stbtt_GetCodepointKernAdvance(font, glyphOf(c[0]), glyphOf(c[1]));
    }
}
