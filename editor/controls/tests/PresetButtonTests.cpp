// The preset bar's buttons: memory buttons, the previous/next rocker and the file
// buttons; what a click does, when, and which image shows.
#include "editor/controls/PresetButtons.h"
#include "gui/tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using guiTest::Rig;

// Keeps the two ways a button can report apart: control changes land in changed by tag, preset
// operations in calls by name. A test can then tell not only that something happened but by which
// route.
class RecordingPresetListener : public CPresetSystemListener {
public:
    void valueChanged(CDrawContext*, CControl* control) override { changed.push_back(control->getTag()); }
    void loadBank() override { act("loadBank"); }
    void saveBank() override { act("saveBank"); }
    void loadPreset() override { act("loadPreset"); }
    void savePreset() override { act("savePreset"); }
    void stepProgram(bool up) override { act(up ? "next" : "previous"); }
    // The name is recorded before the hook runs, so a hook that reads calls already finds the
    // running operation there. The second-click test depends on that: it sees a size of 1 inside
    // the first operation.
    void act(const std::string& what)
    {
        calls.push_back(what);
        if (during)
            during();
    }
    std::vector<long> changed;
    std::vector<std::string> calls;
    // Runs inside the operation, while the button that started it is still handling its click.
    // Empty unless a test sets it, which is why act checks it first: calling an empty
    // std::function throws.
    std::function<void()> during;
};

// A frame holding one memory button, the rocker and one file button, plus the pixel strips their
// bitmaps were made from, so a test can compare what is on screen with an exact frame.
class BarRig : public Rig {
public:
    BarRig()
    {
        // Strip and bitmap sizes have to agree: four frames of 12 by 14 make the 56 rows of the
        // button bitmaps, and five of 31 by 14 the 70 rows of the rocker's.
        buttonStrip = guiTest::makeStrip(12, 14, 4, 21);
        rockerStrip = guiTest::makeStrip(31, 14, 5, 33);
        CBitmap* memory = guiTest::loadSynthetic(19995, 12, 56, buttonStrip);
        CBitmap* file = guiTest::loadSynthetic(19993, 12, 56, buttonStrip);
        CBitmap* rockerBitmap = guiTest::loadSynthetic(19997, 31, 70, rockerStrip);
        store = new CPSOnOffButton(CRect(302, 278, 314, 292), &presets, 52, memory);
        rocker = new CPSRockerSwitch(CRect(269, 285, 300, 299), &presets, 44, 14, rockerBitmap, CPoint(0, 0),
                                     kHorizontal, &presets);
        loadBank = new CSaveLoadButton(CRect(119, 294, 131, 308), &presets, 45, 14, file, CPoint(0, 0),
                                       PresetFileAction::loadBank, &presets);
        for (CView* v : std::initializer_list<CView*>{store, rocker, loadBank})
            frame()->addView(v);
        // Gives up the rig's own references. The controls still draw from these bitmaps in the
        // tests, so this has to come after they are constructed.
        memory->forget();
        file->forget();
        rockerBitmap->forget();
        // Draws the first picture, so a test can read the screen straight away. The log is emptied
        // last, so a test that expects no host events sees only those it causes itself.
        idle();
        guiTest::hostLog().clear();
    }
    std::vector<uint32_t> image(const CRect& area) const { return guiTest::crop(screen(), area); }
    // Frames are stacked downwards, 14 rows each: frame 2 is rows 28 to 42, the lower bound
    // excluded.
    std::vector<uint32_t> buttonImage(int k) const
    {
        return guiTest::crop(buttonStrip, 12, CRect(0, 14 * k, 12, 14 * k + 14));
    }
    std::vector<uint32_t> rockerImage(int k) const
    {
        return guiTest::crop(rockerStrip, 31, CRect(0, 14 * k, 31, 14 * k + 14));
    }

    RecordingPresetListener presets;
    CPSOnOffButton* store;
    CPSRockerSwitch* rocker;
    CSaveLoadButton* loadBank;
    std::vector<uint32_t> buttonStrip, rockerStrip;
};

TEST(MemoryButton, ReportsAtOnceKeepsValueZeroAndShowsPressedUntilReleased)
{
    BarRig rig;
    bool pressedWhileHeld = false;
    size_t reportsWhileHeld = 0;
    headlessGui::setCursor(305, 280);
    headlessGui::setButtons(kLButton);
    // The press is tracked inside sendMouseDown, which returns only after the release, so the held
    // state can be seen only from the poll hook. The hook lets go at the third poll; without that
    // the press would not end. The two values kept are those of the last poll.
    int polls = 0;
    headlessGui::setPollHook([&] {
        pressedWhileHeld = rig.store->isPressed();
        reportsWhileHeld = rig.presets.changed.size();
        if (++polls == 3)
            headlessGui::setButtons(0);
    });
    headlessGui::sendMouseDown(rig.frame()->getPlatformWindow(), 305, 280, kLButton);
    headlessGui::setPollHook(nullptr);
    EXPECT_TRUE(pressedWhileHeld);
    EXPECT_EQ(reportsWhileHeld, 1u);  // before the release
    // Still the single report made while the button was held: the release adds none.
    EXPECT_EQ(rig.presets.changed, std::vector<long>{52});
    EXPECT_FALSE(rig.store->isPressed());
    EXPECT_EQ(rig.store->getValue(), 0.0f);
    EXPECT_TRUE(guiTest::hostLog().events.empty());
}

TEST(MemoryButton, ShowsNormalHoveredAndPressedImages)
{
    BarRig rig;
    const CRect area(302, 278, 314, 292);
    EXPECT_EQ(rig.image(area), rig.buttonImage(0));
    rig.store->setHover(true);
    EXPECT_TRUE(rig.store->isDirty());
    // Redraws and clears the dirty mark. Without it the check after the second setHover(true)
    // would find the mark left by the first.
    rig.idle();
    EXPECT_EQ(rig.image(area), rig.buttonImage(1));
    rig.store->setHover(true);  // no change, no redraw needed
    EXPECT_FALSE(rig.store->isDirty());
    rig.store->setHover(false);
    rig.idle();
    EXPECT_EQ(rig.image(area), rig.buttonImage(0));
}

struct RockerCase {
    int x, y;
    const char* call;  // nullptr: nothing
};

class RockerClick : public testing::TestWithParam<RockerCase> { };

TEST_P(RockerClick, LeftHalfIncludingTheMidpointStepsBackRightHalfForward)
{
    BarRig rig;
    CDrawContext context = rig.frame()->createDrawContext();
    CPoint where(GetParam().x, GetParam().y);
    // Calls the handler directly instead of going through the window, so points outside the rocker
    // reach it as well and it has to turn them away itself.
    rig.rocker->mouse(&context, where, kLButton);
    if (GetParam().call)
        EXPECT_EQ(rig.presets.calls, std::vector<std::string>{GetParam().call});
    else
        EXPECT_TRUE(rig.presets.calls.empty());
    EXPECT_EQ(rig.rocker->getValue(), 0.0f);
    EXPECT_TRUE(rig.presets.changed.empty());  // the rocker never reports through valueChanged
}

// The rocker covers 269 to 300 by 285 to 299, and its midpoint in whole pixels is 269 + 31 / 2 =
// 284. The corner (300, 299) still counts, while column 301 and row 284 lie one pixel outside.
INSTANTIATE_TEST_SUITE_P(Points, RockerClick,
                         testing::Values(RockerCase{269, 290, "previous"}, RockerCase{283, 290, "previous"},
                                         RockerCase{284, 290, "previous"},  // midpoint column: left
                                         RockerCase{285, 290, "next"}, RockerCase{300, 299, "next"},  // edges count
                                         RockerCase{301, 290, nullptr}, RockerCase{280, 284, nullptr}));

// The two half rectangles meet in column 284, and a point in that column belongs to the left half.
// In the strip, frame 1 is the left half hovered and frame 2 the right.
TEST(Rocker, HalvesAreSplitAtTheMidpointAndTheHoverFollowsTheMouse)
{
    BarRig rig;
    EXPECT_EQ(rig.rocker->getLeftHalf(), CRect(269, 285, 284, 299));
    EXPECT_EQ(rig.rocker->getRightHalf(), CRect(284, 285, 300, 299));
    const CRect area(269, 285, 300, 299);
    rig.rocker->setHover(true, CPoint(284, 290));
    EXPECT_EQ(rig.rocker->getHoverZone(), CPSRockerSwitch::HoverZone::leftHalf);
    rig.idle();
    EXPECT_EQ(rig.image(area), rig.rockerImage(1));
    // Leaving sets the zone back to none, whatever point is passed, so the right half is entered
    // afresh.
    rig.rocker->setHover(false, CPoint());
    rig.rocker->setHover(true, CPoint(290, 290));
    EXPECT_EQ(rig.rocker->getHoverZone(), CPSRockerSwitch::HoverZone::rightHalf);
    rig.idle();
    EXPECT_EQ(rig.image(area), rig.rockerImage(2));
    rig.rocker->setHover(true, CPoint(10, 10));  // outside both: keeps the zone
    EXPECT_EQ(rig.rocker->getHoverZone(), CPSRockerSwitch::HoverZone::rightHalf);
    rig.rocker->setHover(false, CPoint(290, 290));
    EXPECT_EQ(rig.rocker->getHoverZone(), CPSRockerSwitch::HoverZone::none);
}

// Frames 3 and 4 of the strip are the left and right half pressed. They can be seen only during
// the step, so the screen is read from within stepProgram.
TEST(Rocker, ShowsThePressedHalfWhileStepping)
{
    BarRig rig;
    std::vector<uint32_t> seen;
    rig.presets.during = [&] {
        rig.idle();  // what the window would show while the program changes
        seen = rig.image(CRect(269, 285, 300, 299));
    };
    headlessGui::advanceTicks(1000);
    rig.click(290, 290, kLButton);
    EXPECT_EQ(seen, rig.rockerImage(4));
    rig.click(270, 290, kLButton);
    EXPECT_EQ(seen, rig.rockerImage(3));
}

// The wheel takes the other route from a click: it reaches valueChanged and not stepProgram. The
// rocker's value is back at 0 afterwards, as it is after a click.
TEST(Rocker, WheelReportsToTheListenerButStepsNoProgram)
{
    BarRig rig;
    headlessGui::sendWheel(rig.frame()->getPlatformWindow(), 290, 290, 1.0f, 0);
    EXPECT_TRUE(rig.presets.calls.empty());
    EXPECT_FALSE(rig.presets.changed.empty());
    EXPECT_EQ(rig.rocker->getValue(), 0.0f);
}

struct FileCase {
    PresetFileAction action;
    const char* call;
};

class FileButton : public testing::TestWithParam<FileCase> { };

TEST_P(FileButton, RunsItsOperationWhilePressedAndReturnsToNormalAfterRelease)
{
    BarRig rig;
    // Built without a bitmap: this test looks at calls and values only, and the button has to work
    // with no image to draw.
    auto* button = new CSaveLoadButton(CRect(55, 278, 67, 292), &rig.presets, 48, 14, nullptr, CPoint(0, 0),
                                       GetParam().action, &rig.presets);
    rig.frame()->addView(button);
    // Starts outside the button's 0 and 1, so a hook that never ran shows as -1 in the failure.
    float valueDuring = -1.0f;
    rig.presets.during = [&] { valueDuring = button->getValue(); };
    rig.click(60, 280, kLButton, 2);
    EXPECT_EQ(rig.presets.calls, std::vector<std::string>{GetParam().call});
    EXPECT_EQ(valueDuring, 1.0f);
    EXPECT_EQ(button->getValue(), 0.0f);
    // The operation arrives through its own call, so the listener hears of no value change
    // although the value went to 1 and back.
    EXPECT_TRUE(rig.presets.changed.empty());
    EXPECT_TRUE(guiTest::hostLog().events.empty());  // no end-of-edit for a gesture never begun
}

INSTANTIATE_TEST_SUITE_P(Actions, FileButton,
                         testing::Values(FileCase{PresetFileAction::loadBank, "loadBank"},
                                         FileCase{PresetFileAction::saveBank, "saveBank"},
                                         FileCase{PresetFileAction::loadPreset, "loadPreset"},
                                         FileCase{PresetFileAction::savePreset, "savePreset"}));

TEST(FileButtonImages, PressedWhileTheDialogIsOpenThenHoverAfterRelease)
{
    BarRig rig;
    const CRect area(119, 294, 131, 308);
    std::vector<uint32_t> duringDialog;
    rig.presets.during = [&] {
        guiPlatform::Window* window = rig.frame()->getPlatformWindow();
        headlessGui::sendPaint(window);  // the dialog's message loop repaints the editor
        duringDialog = rig.image(area);
    };
    // Set before the click, so that after the release the hovered frame 1 is due and not the
    // normal frame 0. Frame 2 is the pressed one.
    rig.loadBank->setHover(true);
    rig.click(120, 300, kLButton);
    EXPECT_EQ(duringDialog, rig.buttonImage(2));
    rig.idle();
    EXPECT_EQ(rig.image(area), rig.buttonImage(1));  // still under the mouse
    rig.loadBank->setHover(false);
    rig.idle();
    EXPECT_EQ(rig.image(area), rig.buttonImage(0));
}

TEST(FileButtonImages, ASecondClickWhileTheDialogIsOpenOpensNoSecondDialog)
{
    BarRig rig;
    rig.presets.during = [&] {
        // Only the first operation sends the nested click. If the button did start a second one,
        // calls would hold 2 entries and the nesting would stop there instead of recursing without
        // end.
        if (rig.presets.calls.size() == 1)
            headlessGui::sendMouseDown(rig.frame()->getPlatformWindow(), 120, 300, kLButton);
    };
    rig.click(120, 300, kLButton);
    EXPECT_EQ(rig.presets.calls.size(), 1u);
}

}  // namespace
