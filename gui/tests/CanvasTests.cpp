// The canvas primitives and the bitmap decoder: clipping at every edge, transparency,
// blending, lines and text placement.
#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"
#include "gui/tests/support/GoldenImage.h"
#include "gui/tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace {

uint32_t at(const CanvasImage& image, int x, int y) { return image.pixel(x, y); }

// Adds each comparison as 0 or 1, so the result is the number of pixels with exactly this value.
int countPixels(const CanvasImage& image, uint32_t p)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == p;
    return n;
}

struct FillCase {
    CRect rect;
    CRect clip;
    int expectedPixels;
};

// The expected count is the area left after cutting the rectangle to both the clip and the canvas.
class FillClipping : public testing::TestWithParam<FillCase> { };

TEST_P(FillClipping, PaintsOnlyInsideCanvasAndClip)
{
    CanvasImage image(10, 8, 0);
    fillRect(image.canvas(), GetParam().clip, GetParam().rect, kWhiteCColor);
    EXPECT_EQ(countPixels(image, 0xffffff), GetParam().expectedPixels);
}

// Right and bottom edges are exclusive: {2, 2, 5, 4} is 3 x 2 = 6 pixels. Off the top left, {-3,
// -3, 2, 2} keeps columns and rows 0 and 1, so 4; off the bottom right, columns 8 and 9 and rows 6
// and 7 remain, again 4.
INSTANTIATE_TEST_SUITE_P(Edges, FillClipping,
                         testing::Values(FillCase{{2, 2, 5, 4}, {0, 0, 10, 8}, 6},  // inside
                                         FillCase{{-3, -3, 2, 2}, {0, 0, 10, 8}, 4},  // off top-left
                                         FillCase{{8, 6, 20, 20}, {0, 0, 10, 8}, 4},  // off bottom-right
                                         FillCase{{0, 0, 10, 8}, {3, 3, 5, 5}, 4},  // clip rectangle
                                         FillCase{{5, 5, 5, 9}, {0, 0, 10, 8}, 0},  // empty
                                         FillCase{{6, 6, 2, 2}, {0, 0, 10, 8}, 0},  // inverted
                                         FillCase{{-50, 0, -40, 8}, {0, 0, 10, 8}, 0}));

TEST(CanvasCopy, ReadsOnlyExistingSourcePixelsAndMovesTheOriginWithTheClip)
{
    CanvasImage source(4, 4, 0);
    // Each source pixel carries its own position in red and green, so a copied pixel tells where
    // it came from.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.canvas().row(y)[x] = packPixel(x * 10, y * 10, 1);
    CanvasImage target(6, 6, 0x123456);
    // Destination starts off-canvas at (-1, -1); source offset (1, 2) leaves 3 x 2 pixels.
    copyRect(target.canvas(), target.canvas().bounds(), CRect(-1, -1, 5, 5), source.canvas(), CPoint(1, 2));
    // Target (0, 0) lies one pixel inside the destination corner, so it reads source (1 + 1, 2 +
    // 1) = (2, 3), which is red 20 and green 30.
    EXPECT_EQ(at(target, 0, 0), packPixel(20, 30, 1));
    EXPECT_EQ(at(target, 1, 0), packPixel(30, 30, 1));
    EXPECT_EQ(at(target, 2, 0), 0x123456u);  // source column 4 does not exist
    EXPECT_EQ(at(target, 0, 1), 0x123456u);  // source row 4 does not exist
}

TEST(CanvasCopy, KeyedCopyLeavesOutTheTransparentColourAndBlendMixes)
{
    CanvasImage source(2, 1, 0);
    // The first source pixel has the key colour, the second an ordinary one, so a single copy
    // shows both outcomes.
    source.canvas().row(0)[0] = packPixel(kTransparentKeyCColor);
    source.canvas().row(0)[1] = packPixel(200, 100, 0);
    CanvasImage target(2, 1, packPixel(0, 0, 100));
    copyRectKeyed(target.canvas(), target.canvas().bounds(), CRect(0, 0, 2, 1), source.canvas(), CPoint(),
                  packPixel(kTransparentKeyCColor));
    EXPECT_EQ(at(target, 0, 0), packPixel(0, 0, 100));
    EXPECT_EQ(at(target, 1, 0), packPixel(200, 100, 0));
    CanvasImage blended(2, 1, packPixel(0, 0, 100));
    // 128 is about half: red 200 over 0 gives 100, green 100 over 0 gives 50, and blue 0 over 100
    // gives 50.
    blendRect(blended.canvas(), blended.canvas().bounds(), CRect(0, 0, 2, 1), source.canvas(), CPoint(), 128);
    EXPECT_EQ(at(blended, 1, 0), packPixel(100, 50, 50));
}

TEST(CanvasLine, LeavesOutTheEndPointAndClips)
{
    CanvasImage image(8, 8, 0);
    drawLine(image.canvas(), CRect(0, 0, 8, 8), CPoint(1, 1), CPoint(5, 1), kWhiteCColor, 1);
    // From x 1 to 5 the line covers columns 1 to 4.
    EXPECT_EQ(countPixels(image, 0xffffff), 4);
    EXPECT_EQ(at(image, 5, 1), 0u);
    drawLine(image.canvas(), CRect(0, 0, 8, 8), CPoint(-20, 7), CPoint(20, 7), kWhiteCColor, 1);
    // The second line runs far past both sides and is cut to the 8 columns of row 7, which adds 8
    // to the 4 pixels already there.
    EXPECT_EQ(countPixels(image, 0xffffff), 12);
}

TEST(FilmStrip, FrameIsASubViewOfTheStrip)
{
    CanvasImage strip(3, 12, 0);
    // With frames 4 rows high, row 8 is the first row of frame 2, so this pixel must appear in the
    // frame's row 0.
    strip.canvas().row(8)[1] = 0xabcdef;
    Canvas frame = filmStripFrame(strip.canvas(), 4, 2);
    EXPECT_EQ(frame.width, 3);
    EXPECT_EQ(frame.height, 4);
    EXPECT_EQ(frame.row(0)[1], 0xabcdefu);
    EXPECT_EQ(filmStripFrame(strip.canvas(), 4, 3).height, 0);  // past the end: empty
}

// Builds an uncompressed bitmap in memory: a 40-byte header, then the rows, without a palette. A
// negative height marks rows stored top first. Each pixel holds its column in blue, its stored row
// in green and 0x80 in red, so a test can tell which stored row was read.
std::vector<unsigned char> dib(int width, int height, int bits, uint32_t compression = 0)
{
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes, and (9 + 3) & ~3
    // is 12.
    const int rowBytes = (width * bits / 8 + 3) & ~3;
    std::vector<unsigned char> d(40 + static_cast<size_t>(rowBytes) * std::abs(height), 0);
    // Header numbers are stored lowest byte first, whatever the byte order of the machine running
    // the test.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            d[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    // A negative height becomes its two's complement here, which reads back as negative when taken
    // as signed.
    put32(8, static_cast<uint32_t>(height));
    d[12] = 1;
    d[14] = static_cast<unsigned char>(bits);
    put32(16, compression);
    for (int y = 0; y < std::abs(height); ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = d.data() + 40 + static_cast<size_t>(y) * rowBytes + x * bits / 8;
            const unsigned char bgr[3] = {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 0x80};
            for (int c = 0; c < bits / 8 && c < 3; ++c)  // an 8-bit pixel has one byte
                p[c] = bgr[c];
        }
    return d;
}

TEST(DibDecoder, ReadsBottomUpRowsWithPaddingAndTopDownRows)
{
    CanvasImage image;
    auto bottomUp = dib(3, 2, 24);  // rows of 9 bytes padded to 12
    ASSERT_TRUE(decodeDib(bottomUp.data(), bottomUp.size(), image));
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.height(), 2);
    // The picture's top row is the last one stored, row 1, hence green 1.
    EXPECT_EQ(image.pixel(2, 0), packPixel(0x80, 1, 2));  // stored last row first
    auto topDown = dib(3, -2, 24);
    ASSERT_TRUE(decodeDib(topDown.data(), topDown.size(), image));
    // With height -2 the top row is the first one stored, hence green 0. The same image object is
    // decoded into again and takes the new content.
    EXPECT_EQ(image.pixel(2, 0), packPixel(0x80, 0, 2));
}

TEST(DibDecoder, RejectsWhatItCannotReadSafely)
{
    CanvasImage image;
    auto truncated = dib(3, 2, 24);
    // Takes one byte off the 64; it is only padding of the last row, yet the data must still be
    // refused.
    truncated.resize(truncated.size() - 1);
    auto eightBit = dib(4, 2, 8);
    auto compressed = dib(3, 2, 24, 1);
    auto zeroWidth = dib(3, 2, 24);
    // Clears the low byte of the width, which turns 3 into 0.
    zeroWidth[4] = 0;
    for (auto* bad : {&truncated, &eightBit, &compressed, &zeroWidth})
        EXPECT_FALSE(decodeDib(bad->data(), bad->size(), image));
    EXPECT_FALSE(decodeDib(nullptr, 0, image));
}

TEST(Bitmap, MissingResourceLoadsEmptyAndDrawsNothing)
{
    headlessGui::reset();
    // The resource table has no entry with this number.
    CBitmap* missing = new CBitmap(4711);
    EXPECT_FALSE(missing->isLoaded());
    // The fill value 7 shows that drawing the empty bitmap leaves the canvas as it was.
    CanvasImage image(4, 4, 7);
    CDrawContext context(nullptr, image.canvas());
    missing->draw(&context, CRect(0, 0, 4, 4));
    EXPECT_EQ(image.pixel(1, 1), 7u);
    missing->forget();
}

TEST(DrawContext, OffsetMovesEveryPrimitive)
{
    CanvasImage image(10, 10, 0);
    CDrawContext context(nullptr, image.canvas());
    context.offset = CPoint(3, 4);
    context.setFillColor(kWhiteCColor);
    context.fillRect(CRect(0, 0, 1, 1));
    EXPECT_EQ(image.pixel(3, 4), 0xffffffu);
    context.setFrameColor(kRedCColor);
    context.moveTo(CPoint(0, 2));
    context.lineTo(CPoint(2, 2));
    // The offset (3, 4) moves the line to run from (3, 6) to (5, 6); the end point is left out, so
    // columns 3 and 4 are lit.
    EXPECT_EQ(image.pixel(3, 6), 0xff0000u);
    EXPECT_EQ(image.pixel(4, 6), 0xff0000u);
}

TEST(DrawContext, StringAlignmentKeepsOnePixelMarginAndCentres)
{
    CanvasImage image(120, 16, 0);
    CDrawContext context(nullptr, image.canvas());
    context.setFont(kNormalFont);
    context.setFontColor(kWhiteCColor);
    const int width = context.getStringWidth("Hl");
    ASSERT_GT(width, 4);
    // Scans column by column from the left and returns -1 for an empty image, which the lower
    // bound below would catch.
    auto firstLitColumn = [&]() {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != 0)
                    return x;
        return -1;
    };
    context.drawString("Hl", CRect(0, 0, 120, 16), false, kLeftText);
    EXPECT_GE(firstLitColumn(), 1);
    EXPECT_LE(firstLitColumn(), 3);  // margin plus the glyph's own side bearing
    // The second string needs an empty image, and a new context made from that image's canvas.
    image = CanvasImage(120, 16, 0);
    CDrawContext centred(nullptr, image.canvas());
    centred.setFont(kNormalFont);
    centred.setFontColor(kWhiteCColor);
    centred.drawString("Hl", CRect(0, 0, 120, 16), false, kCenterText);
    // The tolerance of 2 leaves room for rounding and for the space before the first glyph.
    EXPECT_NEAR(firstLitColumn(), (120 - width) / 2, 2);
}

TEST(golden, TextInTheStandardFonts)
{
    CanvasImage image(160, 40, packPixel(20, 24, 30));
    CDrawContext context(nullptr, image.canvas());
    context.setFontColor(CColor{200, 200, 200, 255});
    context.setFont(kNormalFont);
    context.drawString("v. 1.1.1 Compression", CRect(0, 0, 160, 20), false, kLeftText);
    context.setFont(kNormalFontSmall);
    context.setFontColor(CColor{76, 76, 72, 255});
    context.setFillColor(CColor{207, 222, 235, 255});
    context.drawString("Program 12 - Vocal", CRect(0, 20, 160, 40), true, kCenterText);
    // Compares the whole image with the stored picture, so a change in font, metrics, blending or
    // alignment shows up here.
    EXPECT_TRUE(guiTest::matchesGolden(MK_GOLDEN_DIR, "text_fonts", image, CRect(0, 0, 160, 40)));
}

}  // namespace
