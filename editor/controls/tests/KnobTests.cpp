// The film-strip knob: frame for a value, linear drags with the fine mode, resets by
// Ctrl+click and double click, its reports and the host's edit gestures.
#include "editor/controls/CAnimKnob3.h"
#include "gui/tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using guiTest::Rig;

// One row of the frame table: the number of images in the strip, the knob's value and the
// zero-based image expected for it.
struct FrameCase {
    int frames;
    float value;
    int expected;
};

class KnobFrame : public testing::TestWithParam<FrameCase> { };

// The expected image is value * (frames - 1), rounded: 21 images at 0.37 give 7.4, so image 7, and
// 7 images at 0.08 give 0.48, so image 0. A value of -0.25 would land at -1.5, before the start of
// the strip, and has to give image 0 instead.
TEST_P(KnobFrame, RoundsHalfUpAndShowsFrameZeroForValuesAtOrBelowZero)
{
    EXPECT_EQ(knobFrameIndex(GetParam().frames, GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, KnobFrame,
                         testing::Values(FrameCase{41, 0.0f, 0}, FrameCase{41, 1.0f, 40}, FrameCase{7, 0.5f, 3},
                                         FrameCase{7, 1.0f / 12.0f, 1},  // exactly half a frame goes up
                                         FrameCase{7, 0.08f, 0}, FrameCase{7, -0.25f, 0}, FrameCase{21, 0.37f, 7},
                                         FrameCase{61, 1.0f, 60}, FrameCase{61, 0.5f, 30}));

// The drag rule alone: a start value, the buttons at the mouse-down at (100, 100), then
// cursor positions with the buttons held at each and the value expected there.
struct RuleStep {
    CPoint now;
    long buttons;
    // Depends on the earlier steps of the same case too, because a change of Shift moves the point
    // from which later movement is measured.
    float expected;
};
// One drag from start to finish. Pixels to the right count once and pixels up twice; the full
// range takes 1000 * dragScale of these units, so at 0.5 a move of 25 px up is 50 / 500 = 0.1.
struct RuleCase {
    const char* what;
    float start;
    double dragScale;
    long buttons;
    std::vector<RuleStep> steps;
};

class KnobRule : public testing::TestWithParam<RuleCase> { };

// One rule object serves all steps of a case, so the steps must run in order. The case's text and
// the step number are printed on failure, since the parameter alone would not tell which position
// was wrong.
TEST_P(KnobRule, GivesTheValueForEachPositionAndRebasesWhenTheModifiersChange)
{
    const RuleCase& c = GetParam();
    KnobDragRule rule(c.start, 0.0f, 1.0f, c.dragScale, c.buttons, CPoint(100, 100));
    for (size_t i = 0; i < c.steps.size(); ++i)
        EXPECT_NEAR(rule.valueAt(c.steps[i].now, c.steps[i].buttons), c.steps[i].expected, 1e-5) << c.what << " " << i;
}

constexpr long L = kLButton;
constexpr long LS = kLButton | kShift;

// The Shift cases use a range four times longer: 100 px up is 200 / 2000 = 0.1. When Shift
// changes, the first step repeats the old position to show that the value stays put, and the next
// one moves on from there. In the end stop case, y = 400 takes the unclamped value to 0.8 - 1.2 =
// -0.4; going back to 350 only brings it to -0.2, so the result is still 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnobRule,
    testing::Values(
        RuleCase{
            "no movement keeps an off-grid value", 0.37f, 0.5, L, {{{100, 100}, L, 0.37f}, {{100, 100}, L, 0.37f}}},
        RuleCase{"up counts twice, right once", 0.0f, 0.5, L, {{{100, 75}, L, 0.1f}, {{150, 75}, L, 0.2f}}},
        RuleCase{"down and left count negative", 0.5f, 0.5, L, {{{100, 125}, L, 0.4f}, {{50, 125}, L, 0.3f}}},
        RuleCase{"Shift from the start is four times finer", 0.0f, 0.5, LS, {{{100, 0}, LS, 0.1f}}},
        RuleCase{"Shift pressed mid-drag: no jump, then the fine rate",
                 0.0f,
                 0.5,
                 L,
                 {{{100, 50}, L, 0.2f}, {{100, 50}, LS, 0.2f}, {{100, 0}, LS, 0.25f}}},
        RuleCase{"Shift released mid-drag: no jump, then the normal rate",
                 0.0f,
                 0.5,
                 LS,
                 {{{100, 0}, LS, 0.1f}, {{100, 0}, L, 0.1f}, {{100, -25}, L, 0.2f}}},
        RuleCase{"Control pressed mid-drag changes nothing",
                 0.0f,
                 0.5,
                 L,
                 {{{100, 50}, L, 0.2f}, {{100, 50}, L | kControl, 0.2f}, {{100, 25}, L | kControl, 0.3f}}},
        RuleCase{"held at the end stop until the overshoot is walked back",
                 0.8f,
                 0.5,
                 L,
                 {{{100, 50}, L, 1.0f}, {{100, 75}, L, 0.9f}, {{100, 400}, L, 0.0f}, {{100, 350}, L, 0.0f}}},
        RuleCase{"the drag scale sets the range", 0.0f, 0.25, L, {{{100, 50}, L, 0.4f}, {{100, -25}, L, 1.0f}}}));

// A window with one knob of 70 by 70 pixels at (50, 50), which the tests press at (80, 80). Its
// tag is 2, the number seen in the "begin 2" and "end 2" entries of the host log.
class KnobRig : public Rig {
public:
    static constexpr int kFrames = 7;
    static constexpr int kSize = 70;
    explicit KnobRig(float value = 0.0f, double dragScale = 0.5)
    {
        strip = guiTest::makeStrip(kSize, kSize, kFrames, 5);
        CBitmap* bitmap = guiTest::loadSynthetic(12181, kSize, kSize * kFrames, strip);
        knob = new CAnimKnob3(CRect(50, 50, 50 + kSize, 50 + kSize), &listener, 2, bitmap, kFrames, kSize);
        bitmap->forget();
        // The default differs from the start values of the reset tests, so a reset to it can be
        // told from a value left alone.
        knob->setDefaultValue(0.5f);
        knob->setValue(value);
        knob->setDragScale(dragScale);
        frame()->addView(knob);
        idle();
        // Comes last, so that the tests can compare the whole log without entries from the set-up.
        guiTest::hostLog().clear();
    }
    // Belongs to the frame once it is added, so it must not be used after the editor has been
    // closed.
    CAnimKnob3* knob;
    std::vector<uint32_t> strip;
};

// Compares the knob's rectangle on screen with the matching piece of the strip. At 0.5 the image
// is number 3, which is rows 210 to 280.
TEST(KnobDraw, ShowsTheFrameOfItsValueAndIsTypedAsAToolkitKnob)
{
    for (float value : {0.0f, 0.5f, 1.0f}) {
        KnobRig rig(value);
        const int index = knobFrameIndex(KnobRig::kFrames, value);
        EXPECT_EQ(guiTest::crop(rig.screen(), CRect(50, 50, 120, 120)),
                  guiTest::crop(rig.strip, KnobRig::kSize,
                                CRect(0, index * KnobRig::kSize, KnobRig::kSize, (index + 1) * KnobRig::kSize)))
            << value;
        for (const char* type : {"CAnimKnob", "CKnob", "CControl", "CView"})
            EXPECT_TRUE(rig.knob->isTypeOf(type)) << type;
    }
}

struct DragCase {
    double dragScale;
    long flags;
    int dx, dy;  // mouse movement, screen directions (dy < 0 is up)
    float start;
    float expected;
};

class KnobDragDistance : public testing::TestWithParam<DragCase> { };

// Drives real mouse handling through the window, where the KnobRule cases test the arithmetic
// alone. For the move down and left, -100 across and -200 for the 100 px down make -300 / 500 =
// -0.6, taking 0.8 to 0.2.
TEST_P(KnobDragDistance, FullRangeTakesAThousandTimesTheDragScaleFourTimesWithShift)
{
    const DragCase& c = GetParam();
    KnobRig rig(c.start, c.dragScale);
    std::vector<CPoint> path;
    // The integer division cuts the points in between (a tenth of -125 becomes -12), but the tenth
    // step lands exactly on dx, dy. The result is therefore exact as long as the knob measures
    // from the start of the drag and does not add up steps.
    for (int step = 1; step <= 10; ++step)
        path.push_back(CPoint(80 + c.dx * step / 10, 80 + c.dy * step / 10));
    rig.drag(CPoint(80, 80), path, c.flags);
    EXPECT_NEAR(rig.knob->getValue(), c.expected, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnobDragDistance,
                         testing::Values(DragCase{0.5, kLButton, 0, -250, 0.0f, 1.0f},  // up counts twice
                                         DragCase{0.5, kLButton, 500, 0, 0.0f, 1.0f},  // right counts once
                                         DragCase{0.5, kLButton, 0, -125, 0.0f, 0.5f},
                                         DragCase{0.5, kLButton | kShift, 0, -1000, 0.0f, 1.0f},  // fine
                                         DragCase{0.5, kLButton | kShift, 0, -500, 0.0f, 0.5f},
                                         DragCase{0.5, kLButton | kControl | kShift, 0, -500, 0.0f,
                                                  0.5f},  // Ctrl+Shift drags
                                         DragCase{0.5, kLButton | kAlt, 0, -125, 0.0f, 0.5f},  // Alt changes nothing
                                         DragCase{0.25, kLButton, 0, -100, 0.2f, 1.0f},  // clamped at the end
                                         DragCase{0.5, kLButton, -100, 100, 0.8f, 0.2f},  // down and left
                                         DragCase{0.5, kLButton, 0, 400, 0.5f, 0.0f}));

// The drag has to remember the unclamped position. If it went on from the clamped value, coming
// back 50 px would already give 0.8 instead of 1.0.
TEST(KnobDrag, OvershootMustBeWalkedBackBeforeTheValueLeavesTheEndStop)
{
    KnobRig rig(0.0f, 0.5);
    // 300 px up overshoots by 50 px (0.2); coming back 50 px leaves it at 1.0, 75 px at 0.9.
    rig.drag(CPoint(80, 80), {CPoint(80, -220), CPoint(80, -170)}, kLButton);
    EXPECT_FLOAT_EQ(rig.knob->getValue(), 1.0f);
    headlessGui::advanceTicks(5000);  // not a double click
    // The second drag needs the same start as the first, because the value at the press is the
    // base of the movement.
    rig.knob->setValue(0.0f);
    rig.drag(CPoint(80, 80), {CPoint(80, -220), CPoint(80, -145)}, kLButton);
    EXPECT_NEAR(rig.knob->getValue(), 0.9f, 1e-5);
}

// Without a new base at each Shift change the whole distance would be counted at the new rate:
// pressing Shift after 50 px would drop the value from 0.2 to 100 / 2000 = 0.05, a step larger
// than the 0.1 allowed below.
TEST(KnobDrag, ShiftPressedOrReleasedMidDragChangesTheRateWithoutAJump)
{
    KnobRig rig(0.0f, 0.5);
    std::vector<float> seen;
    rig.editor.onIdle = [&] { seen.push_back(rig.knob->getValue()); };
    // 50 px up normally (0.2), Shift pressed: the value stays, then 100 px more add 0.1;
    // Shift released: 25 px more add 0.1 again.
    const std::vector<CPoint> path = {CPoint(80, 55),  CPoint(80, 30),  CPoint(80, 30),
                                      CPoint(80, -70), CPoint(80, -70), CPoint(80, -95)};
    // Runs parallel to path, one entry for each point. Both changes of Shift fall on a repeated
    // point, so the modifier changes there without any movement.
    const std::vector<long> flags = {kLButton, kLButton, kLButton | kShift, kLButton | kShift, kLButton, kLButton};
    std::vector<float> values;
    rig.listener.reports.clear();
    rig.drag(CPoint(80, 80), path, kLButton, flags);
    for (const auto& r : rig.listener.reports)
        values.push_back(r.value);
    EXPECT_NEAR(rig.knob->getValue(), 0.4f, 1e-5);
    // No report ever jumped by more than the largest single step of the path (0.1).
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LE(std::fabs(values[i] - values[i - 1]), 0.1f + 1e-5f) << i;
    // Stops the test before front() is called on an empty vector, which would be undefined.
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.front(), 0.1f, 1e-6);  // the first report is the first step's
}

// With 7 images, 0.37 lies between images 2 and 3. A knob that took its value back from the image
// shown would move it to 2 / 6 = 0.333, which this test would catch.
TEST(KnobClick, WithoutMovementReportsNothingAndKeepsTheValue)
{
    KnobRig rig(0.37f);  // off every frame position
    rig.click(80, 80, kLButton, 3);
    EXPECT_EQ(rig.listener.count(), 0);
    EXPECT_FLOAT_EQ(rig.knob->getValue(), 0.37f);
    // Held still after a move: one report for the move, none for the turns after it.
    headlessGui::advanceTicks(5000);  // not a double click
    rig.drag(CPoint(80, 80), {CPoint(80, 55), CPoint(80, 55), CPoint(80, 55), CPoint(80, 55)}, kLButton);
    EXPECT_EQ(rig.listener.count(), 1);
    EXPECT_NEAR(rig.knob->getValue(), 0.47f, 1e-5);
    rig.knob->setValue(0.3f);
    // Drops the gestures of the first click and the drag, so that the check at the end sees just
    // the last click. That click changes nothing and still has to open and close one gesture.
    guiTest::hostLog().clear();
    headlessGui::advanceTicks(5000);
    rig.click(80, 80, kLButton, 3);
    EXPECT_FLOAT_EQ(rig.knob->getValue(), 0.3f);
    EXPECT_EQ(guiTest::hostLog().events, (std::vector<std::string>{"begin 2", "end 2"}));
}

// The reset is made with Ctrl alone; together with Shift, Ctrl starts a fine drag, as the distance
// cases show.
TEST(KnobClick, CtrlClickRestoresTheDefaultInOneGesture)
{
    KnobRig rig(0.9f);
    rig.click(80, 80, kLButton | kControl);
    EXPECT_FLOAT_EQ(rig.knob->getValue(), 0.5f);
    EXPECT_EQ(rig.listener.count(), 1);  // the reset
    EXPECT_EQ(guiTest::hostLog().events, (std::vector<std::string>{"begin 2", "end 2"}));
    EXPECT_EQ(rig.frame()->getFocusView(), rig.knob);  // keys now go to this knob
}

TEST(KnobDrag, ACallerWithoutADrawContextStillDrags)
{
    KnobRig rig(0.0f);
    // The knob is called directly here, so the test sets up the cursor and button itself. With the
    // origin at 0, 0, screen and window coordinates are the same.
    headlessGui::setScreenOrigin(0, 0);
    headlessGui::setCursor(80, 80);
    headlessGui::setButtons(kLButton);
    int turn = 0;
    // Stands in for the user while the knob polls the mouse inside mouse(). The cursor climbs 25
    // px a turn to y = -20 on turn 4, then returns to y = 5, and the button goes up on turn 6.
    // Without that release the drag would not end.
    headlessGui::setPollHook([&] {
        ++turn;
        headlessGui::setCursor(80, turn < 5 ? 80 - 25 * turn : 5);
        if (turn >= 6)
            headlessGui::setButtons(0);
    });
    CPoint where(80, 80);
    rig.knob->mouse(nullptr, where, kLButton);
    // The hook holds references to local variables of this test, so it must be removed before they
    // go out of scope.
    headlessGui::setPollHook(nullptr);
    EXPECT_NEAR(rig.knob->getValue(), 0.3f, 1e-5);  // 75 pixels up
}

TEST(KnobClick, RightClickDoesNothing)
{
    KnobRig rig(0.9f);
    CPoint where(80, 80);
    rig.knob->mouse(nullptr, where, kRButton);  // returns before the context is used
    EXPECT_EQ(rig.listener.count(), 0);
}

// Starts at 0.9 so that the plain first click and the reset to 0.5 give different values. The
// waits of 100 ticks lie within the double click interval and the wait of 5000 lies outside it.
TEST(KnobClick, SecondClickWithinTheIntervalResetsAndAThirdDragsAgain)
{
    KnobRig rig(0.9f);
    rig.click(80, 80, kLButton);
    EXPECT_FLOAT_EQ(rig.knob->getValue(), 0.9f);
    headlessGui::advanceTicks(100);
    rig.click(80, 80, kLButton);
    EXPECT_FLOAT_EQ(rig.knob->getValue(), 0.5f);  // double click: default
    headlessGui::advanceTicks(100);
    // This press comes just as soon after the second click as that one came after the first. The
    // double click must therefore use up the stored click, or this would be another reset and the
    // value would stay at 0.5.
    rig.drag(CPoint(80, 80), {CPoint(80, 55)}, kLButton);  // a drag, not another reset
    EXPECT_NEAR(rig.knob->getValue(), 0.6f, 1e-5);
    headlessGui::advanceTicks(5000);
    rig.click(80, 80, kLButton);  // much later: a plain click
    EXPECT_NEAR(rig.knob->getValue(), 0.6f, 1e-5);
    EXPECT_EQ(guiTest::hostLog().events.size(), 8u);  // four gestures, each begin and end
}

// From 2^31 on, a tick count held in a signed 32-bit number is negative. The time between the
// clicks has to come out as 100 all the same.
TEST(KnobClick, DoubleClickStillWorksAfterTheSystemClockPassedTwoToThe31)
{
    KnobRig rig(0.9f);
    headlessGui::setTicks(0x90000000u);  // 28 days of uptime
    rig.click(80, 80, kLButton);
    headlessGui::advanceTicks(100);
    rig.click(80, 80, kLButton);
    EXPECT_FLOAT_EQ(rig.knob->getValue(), 0.5f);
}

// The button is never released, so only the closing of the window can end the loop. The close
// happens while the knob's mouse() is still running, and that call must still send the end of its
// gesture.
TEST(KnobDrag, WindowClosingMidDragStopsTheLoopAndBalancesTheGesture)
{
    KnobRig rig(0.0f);
    int turn = 0;
    headlessGui::setCursor(80, 80);
    headlessGui::setButtons(kLButton);
    headlessGui::setPollHook([&] {
        headlessGui::setCursor(80, 80 - 10 * ++turn);
        if (turn == 20)
            rig.editor.close();  // e.g. the host closes the editor from its idle call
    });
    // Returns only when the drag is over, since the hook runs inside this call. The knob is gone
    // by then, so the checks below look at the counter, the editor and the log.
    headlessGui::sendMouseDown(rig.frame()->getPlatformWindow(), 80, 80, kLButton);
    headlessGui::setPollHook(nullptr);
    // Closing happens on turn 20, which leaves room for one more poll before the loop notices.
    EXPECT_LE(turn, 21);  // stopped at once, button still held
    EXPECT_EQ(rig.editor.getFrame(), nullptr);
    ASSERT_FALSE(guiTest::hostLog().events.empty());
    EXPECT_EQ(guiTest::hostLog().events.front(), "begin 2");
    EXPECT_EQ(guiTest::hostLog().events.back(), "end 2");
}

// The second press arrives while the first is still inside the knob's loop. If it started a drag
// of its own, the log would show a second begin and end.
TEST(KnobDrag, ASecondMouseDownDuringADragIsIgnored)
{
    KnobRig rig(0.0f);
    bool sent = false;
    headlessGui::setCursor(80, 80);
    headlessGui::setButtons(kLButton);
    int turn = 0;
    headlessGui::setPollHook([&] {
        if (++turn == 3 && !sent) {
            sent = true;  // a host pumping messages inside our idle delivers another click
            headlessGui::sendMouseDown(rig.frame()->getPlatformWindow(), 80, 80, kLButton);
        }
        if (turn == 6)
            headlessGui::setButtons(0);
    });
    headlessGui::sendMouseDown(rig.frame()->getPlatformWindow(), 80, 80, kLButton);
    headlessGui::setPollHook(nullptr);
    // Shows that the drag reached turn 3 and the second press was really sent; otherwise the log
    // check would pass without testing anything.
    EXPECT_TRUE(sent);
    EXPECT_EQ(guiTest::hostLog().events, (std::vector<std::string>{"begin 2", "end 2"}));
}

}  // namespace
