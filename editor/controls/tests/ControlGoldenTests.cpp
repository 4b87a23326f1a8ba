// Golden pictures of each control in its main states, drawn from fixed synthetic artwork
// (committed in goldens/). Rewrite them after a deliberate change with
// MK_UPDATE_GOLDENS=1 ctest -R golden.
#include "editor/controls/CAbout.h"
#include "editor/controls/CAnimKnob3.h"
#include "editor/controls/COldVuMeter2.h"
#include "editor/controls/PresetButtons.h"
#include "gui/tests/support/GoldenImage.h"
#include "gui/tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using guiTest::Rig;

// Fixed artwork for the pictures: a dial face with ticks, a needle-meter face, and so on.
std::vector<uint32_t> dialStrip(int size, int frames) { return guiTest::makeStrip(size, size, frames, 17); }

// The rig the golden tests draw on. It adds one step to the base rig: bring the screen up to date,
// then compare part of it with a stored picture.
class GoldenRig : public Rig {
public:
    // Runs an idle turn first, because setValue and setHover only take effect on the screen at the
    // next redraw. A mismatch is a non-fatal failure, so the remaining states of the same test are
    // still compared.
    void expectGolden(const std::string& name, const CRect& area)
    {
        idle();
        EXPECT_TRUE(guiTest::matchesGolden(MK_GOLDEN_DIR, name, screen(), area));
    }
};

// With 41 images the three values select images 0, 20 and 40, the first, middle and last of the
// strip.
TEST(golden, KnobAtZeroHalfAndFull)
{
    GoldenRig rig;
    CBitmap* strip = guiTest::loadSynthetic(12171, 114, 114 * 41, dialStrip(114, 41));
    auto* knob = new CAnimKnob3(CRect(143, 143, 257, 257), &rig.listener, 5, strip, 41, 114);
    // Gives up the test's own reference. The knob still draws from the strip in the loop below, so
    // it has to hold one itself.
    strip->forget();
    rig.frame()->addView(knob);
    for (auto [value, name] : {std::pair{0.0f, "knob_0"}, std::pair{0.5f, "knob_half"}, std::pair{1.0f, "knob_1"}}) {
        knob->setValue(value);
        rig.expectGolden(name, CRect(143, 143, 257, 257));
    }
}

// The compared area is larger than the meter's own rectangle (150, 66, 250, 109), so needle or
// cover pixels painted outside the face would also show up as a difference.
TEST(golden, MeterAtRestHalfAndFull)
{
    GoldenRig rig;
    auto face = guiTest::makePicture(100, 43, [](int x, int y) {
        const bool tick = y < 12 && (x == 8 || x == 31 || x == 50 || x == 72 || x == 88);
        return tick ? packPixel(20, 20, 20) : packPixel(230, 220 - y, 190);
    });
    auto cover = guiTest::makePicture(113, 46, [](int x, int) { return packPixel(60, 62, 66 + x % 3); });
    CBitmap* faceBitmap = guiTest::loadSynthetic(12151, 100, 43, face);
    CBitmap* coverBitmap = guiTest::loadSynthetic(12152, 113, 46, cover);
    auto* meter = new COldVuMeter2(CRect(150, 66, 250, 109), &rig.listener, 14, faceBitmap, coverBitmap,
                                   CPoint(143, 110), CPoint(200, 155), 3.0f, 86.0f);
    faceBitmap->forget();
    coverBitmap->forget();
    rig.frame()->addView(meter);
    for (auto [value, name] : {std::pair{0.0f, "meter_0"}, std::pair{0.5f, "meter_half"}, std::pair{1.0f, "meter_1"}}) {
        meter->setValue(value);
        rig.expectGolden(name, CRect(140, 60, 260, 160));
    }
}

// Only the part of the picture around the version text is compared. The click must come first,
// since the picture is not on screen until the modal view is up; the idle turn in expectGolden
// then draws it.
TEST(golden, AboutScreenWithVersionText)
{
    GoldenRig rig;
    CBitmap* picture = guiTest::loadSynthetic(12200, 400, 276, guiTest::makePicture(400, 276, [](int x, int y) {
                                                  return packPixel(24 + y / 12, 26 + y / 12, 30 + x / 20);
                                              }));
    auto* about = new CAbout(CRect(96, 22, 304, 46), &rig.listener, 13, picture, CRect(0, 0, 400, 276), CPoint(0, 0));
    picture->forget();
    rig.frame()->addView(about);
    rig.click(200, 30, kLButton);
    rig.expectGolden("about_shown", CRect(280, 60, 360, 90));
}

// Hover and value are set directly and no click is sent, so the file button and the rocker can do
// without a preset listener.
TEST(golden, PresetButtonsInTheirStates)
{
    GoldenRig rig;
    // Four images of 14 rows make the height of 56. The memory and file buttons share this strip,
    // so it is released only after both are built.
    CBitmap* buttons = guiTest::loadSynthetic(19991, 12, 56, guiTest::makeStrip(12, 14, 4, 40));
    CBitmap* rockerBitmap = guiTest::loadSynthetic(19997, 31, 70, guiTest::makeStrip(31, 14, 5, 41));
    auto* memory = new CPSOnOffButton(CRect(327, 278, 339, 292), &rig.listener, 50, buttons);
    auto* file = new CSaveLoadButton(CRect(119, 278, 131, 292), &rig.listener, 47, 14, buttons, CPoint(0, 0),
                                     PresetFileAction::loadPreset, nullptr);
    auto* rocker = new CPSRockerSwitch(CRect(269, 285, 300, 299), &rig.listener, 44, 14, rockerBitmap, CPoint(0, 0),
                                       kHorizontal, nullptr);
    buttons->forget();
    rockerBitmap->forget();
    for (CView* v : std::initializer_list<CView*>{memory, file, rocker})
        rig.frame()->addView(v);
    const CRect bar(110, 276, 345, 301);
    rig.expectGolden("bar_normal", bar);
    memory->setHover(true);
    file->setHover(true);
    // The rocker spans x 269 to 300 with its middle near 284, so 275 falls in the left half and
    // 295, used further down, in the right half.
    rocker->setHover(true, CPoint(275, 290));
    rig.expectGolden("bar_hover_left", bar);
    rocker->setHover(true, CPoint(295, 290));
    // The file button is still hovered here, so the picture also records that a value above 0.5
    // shows the pressed image in preference to the hovered one.
    file->setValue(1.0f);
    rig.expectGolden("bar_hover_right_file_pressed", bar);
}

}  // namespace
