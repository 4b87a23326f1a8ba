// The needle meter: the strokes of the needle for a reading, what reaches the screen,
// and its click.
#include "editor/controls/COldVuMeter2.h"
#include "gui/tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using guiTest::Rig;

// One row of the needle table: a reading, not limited to 0..1, and the five strokes expected for
// it. They are compared by index, so their order counts.
struct NeedleCase {
    float value;
    std::array<NeedleStroke, 5> strokes;  // expected, worked out by hand for pivot (200, 155), radii 3 and 86
};

class Needle : public testing::TestWithParam<NeedleCase> { };

// The angle is 120 - 60 * value degrees. At 0 the outer end lies at x = 200 - 43 = 157 and y = 155
// - 74.48 = 80.52, cut to (157, 80), which is stroke 1. The others are the same line moved before
// cutting: by one pixel right, by one both ways, by one down, and by half a pixel both ways.
TEST_P(Needle, StrokesFollowTheLinearAngleAndAreTruncated)
{
    // The expected strokes hold for this pivot and these radii only; changing any of them means
    // working out the whole table again.
    const auto strokes = needleStrokes(GetParam().value, CPoint(200, 155), 3.0f, 86.0f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(strokes[i].from, GetParam().strokes[i].from) << "stroke " << i;
        EXPECT_EQ(strokes[i].to, GetParam().strokes[i].to) << "stroke " << i;
    }
}

NeedleStroke s(int x0, int y0, int x1, int y1) { return NeedleStroke{CPoint(x0, y0), CPoint(x1, y1)}; }

// The outer ends for 1.5 and -0.5 are not exact mirror images: y is 112 for one and 111 for the
// other. The exact result is 112 for both, but cutting turns a computed value just below it into
// 111.
INSTANTIATE_TEST_SUITE_P(Readings, Needle,
                         testing::Values(
                             // 0: 120 degrees, over the 0 mark
                             NeedleCase{0.0f,
                                        {s(199, 152, 158, 80), s(198, 152, 157, 80), s(199, 153, 158, 81),
                                         s(198, 153, 157, 81), s(199, 152, 157, 81)}},
                             // 0.5: upright
                             NeedleCase{0.5f,
                                        {s(201, 152, 201, 69), s(200, 152, 200, 69), s(201, 153, 201, 70),
                                         s(200, 153, 200, 70), s(200, 152, 200, 69)}},
                             // 1: 60 degrees
                             NeedleCase{1.0f,
                                        {s(202, 152, 244, 80), s(201, 152, 243, 80), s(202, 153, 244, 81),
                                         s(201, 153, 243, 81), s(202, 152, 243, 81)}},
                             // out of range, not clamped by the meter: 1.5 gives 30 degrees, -0.5 gives 150
                             NeedleCase{1.5f,
                                        {s(203, 153, 275, 112), s(202, 153, 274, 112), s(203, 154, 275, 113),
                                         s(202, 154, 274, 113), s(203, 154, 274, 112)}},
                             NeedleCase{-0.5f,
                                        {s(198, 153, 126, 111), s(197, 153, 125, 111), s(198, 154, 126, 112),
                                         s(197, 154, 125, 112), s(197, 154, 126, 112)}}));

// A window with one meter at reading 1.0, already drawn. The pivot and radii are those of the
// needle table, so its end points also tell where the needle appears on screen.
class MeterRig : public Rig {
public:
    MeterRig()
    {
        // Red grows with x and green with y, so the colour of a face pixel tells which point of
        // the bitmap it came from.
        face = guiTest::makePicture(100, 43, [](int x, int y) { return packPixel(30 + x, 20 + y, 10); });
        cover = guiTest::makePicture(113, 46, [](int x, int y) { return packPixel(5, 60 + (x + y) % 9, 90); });
        CBitmap* faceBitmap = guiTest::loadSynthetic(12151, 100, 43, face);
        CBitmap* coverBitmap = guiTest::loadSynthetic(12152, 113, 46, cover);
        meter = new COldVuMeter2(CRect(150, 66, 250, 109), &listener, 14, faceBitmap, coverBitmap, CPoint(143, 110),
                                 CPoint(200, 155), 3.0f, 86.0f);
        // One reference is the test's and one the meter's, so the bitmap outlives the release on
        // the next line.
        EXPECT_EQ(faceBitmap->getNbReference(), 2);
        faceBitmap->forget();
        coverBitmap->forget();
        meter->setDefaultValue(1.0f);
        meter->setValue(1.0f);
        frame()->addView(meter);
        idle();
    }
    COldVuMeter2* meter;
    std::vector<uint32_t> face, cover;
};

// Counts pixels that match the needle colour exactly. The right and bottom edges of the area are
// not included.
int needlePixels(const CanvasImage& image, const CRect& area)
{
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            n += image.pixel(x, y) == packPixel(COldVuMeter2::kNeedleColor);
    return n;
}

// At 1.0 the needle ends near (243, 80), inside rightTip, and at 0 near (157, 80), inside leftTip.
// The pivot at y = 155 lies below the face, which ends at 109, so the lower part of the needle has
// to be cut off.
TEST(Meter, NeedleIsDrawnOverTheFaceAndClippedToIt)
{
    MeterRig rig;
    const CRect rightTip(228, 78, 250, 100), leftTip(150, 78, 172, 100);
    EXPECT_GT(needlePixels(rig.screen(), rightTip), 20);  // value 1.0 leans right
    EXPECT_EQ(needlePixels(rig.screen(), leftTip), 0);
    EXPECT_EQ(needlePixels(rig.screen(), CRect(0, 0, 400, 66)), 0);  // nothing above the face
    // Screen point (200, 80) less the meter's corner (150, 66) is face pixel (50, 14).
    EXPECT_EQ(rig.screen().pixel(200, 80), packPixel(30 + 50, 20 + 14, 10));  // face elsewhere
    // Below the face the editor's background shows, not the offscreen cover.
    EXPECT_EQ(rig.screen().pixel(150, 120), packPixel(90, 90 + (120 % 7), 80 + (150 % 5)));
    // A new value only marks the meter dirty; the idle turn draws it. The old needle must vanish
    // too, so the face has to be painted again under the new one.
    rig.meter->setValue(0.0f);
    EXPECT_TRUE(rig.meter->isDirty());
    rig.idle();
    EXPECT_FALSE(rig.meter->isDirty());
    EXPECT_GT(needlePixels(rig.screen(), leftTip), 20);
    EXPECT_EQ(needlePixels(rig.screen(), rightTip), 0);
}

// The click leaves the reading at 1.0 and reports it as it stands. Unlike the knob, the meter
// opens no edit gesture, so the host log stays empty.
TEST(Meter, ALeftClickOnlyReportsItselfAndIsTypedAsAPlainControl)
{
    MeterRig rig;
    rig.click(200, 90, kRButton);
    EXPECT_EQ(rig.listener.count(), 0);
    rig.click(200, 90, kLButton);
    ASSERT_EQ(rig.listener.count(), 1);
    EXPECT_EQ(rig.listener.reports[0].value, 1.0f);
    EXPECT_TRUE(rig.meter->isTypeOf("CControl"));
    EXPECT_FALSE(rig.meter->isTypeOf("CKnob"));
    EXPECT_TRUE(guiTest::hostLog().events.empty());
}

}  // namespace
