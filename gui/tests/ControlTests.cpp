// The toolkit controls: value and dirty rules, the wheel and keys of the knob, the
// switch, the pop-up menu and the text field, driven through the headless window.
#include "gui/tests/support/GoldenImage.h"
#include "gui/tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using guiTest::Rig;

TEST(Control, StartsWithTheToolkitDefaults)
{
    Rig rig;
    // Set before the control is made, because the interval is checked right after construction.
    headlessGui::setDoubleClickTime(100);
    // A derived struct with inherited constructors reads out members for which the control is
    // asked no public getter here.
    struct Probe : CControl {
        using CControl::CControl;
        int ticks() const { return lastTicks; }
        int interval() const { return delta; }
    } control(CRect(0, 0, 10, 10));
    EXPECT_EQ(control.getDefaultValue(), 0.5f);
    EXPECT_EQ(control.getWheelInc(), 0.1f);
    EXPECT_EQ(control.ticks(), -1);
    EXPECT_EQ(control.interval(), 250);  // the system's 100 ms raised to the minimum
    EXPECT_EQ(control.getMin(), 0.0f);
    EXPECT_EQ(control.getMax(), 1.0f);
}

// A control compares its value with the one at the last clean, and an explicit mark counts as
// well. Starting from 0, a move to 0.25 makes it dirty and the return to 0 makes it clean again,
// without any drawing.
TEST(Control, IsDirtyWhenTheValueMovedSinceTheLastCleanOrWhenMarked)
{
    CControl control(CRect(0, 0, 10, 10));
    control.setDirty(false);
    EXPECT_FALSE(control.isDirty());
    control.setValue(0.25f);
    EXPECT_TRUE(control.isDirty());
    control.setValue(0.0f);  // back to the value at the last clean
    EXPECT_FALSE(control.isDirty());
    control.setDirty(true);
    EXPECT_TRUE(control.isDirty());
    control.setDirty(false);
    control.setValue(2.0f);
    // Brings the 2 back into the range, to the maximum of 1.
    control.bounceValue();
    EXPECT_EQ(control.getValue(), 1.0f);
}

// Adds a knob over (10, 10) to (30, 30) with a strip of 11 frames, each 20 x 20. The tests don't
// delete the knob, since it is handed to the frame. The default tag 5 is the number that appears
// in the host's "begin 5" and "end 5".
CAnimKnob* addKnob(Rig& rig, long tag = 5)
{
    CBitmap* strip = guiTest::loadSynthetic(7000, 20, 20 * 11, guiTest::makeStrip(20, 20, 11, 3));
    auto* knob = new CAnimKnob(CRect(10, 10, 30, 30), &rig.listener, tag, 11, 20, strip);
    strip->forget();
    rig.frame()->addView(knob);
    return knob;
}

// One step is 0.1, or 0.01 with Shift; `reports` is how often the listener must be called, which
// is 0 when the value can't move.
struct StepCase {
    bool wheel;
    float notches;  // wheel notches, or +1 / -1 for the arrow keys up / down
    bool shift;
    float start;
    float expected;
    int reports;
};

class KnobSteps : public testing::TestWithParam<StepCase> { };

TEST_P(KnobSteps, WheelAndArrowsStepByTheWheelIncrementAndReportOneGesture)
{
    Rig rig;
    CAnimKnob* knob = addKnob(rig);
    // Setting the start value is not a gesture, so it must add neither a report nor a host event.
    knob->setValue(GetParam().start);
    const StepCase& c = GetParam();
    if (c.wheel) {
        // For the wheel, Shift is read from the window's button state; for a key it travels in the
        // key press itself. The point (15, 15) lies inside the knob.
        headlessGui::setButtons(c.shift ? kShift : 0);
        headlessGui::sendWheel(rig.frame()->getPlatformWindow(), 15, 15, c.notches, 0);
    } else {
        // Keys go to the focused view, so the knob needs the focus first.
        rig.frame()->setFocusView(knob);
        // A negative step is sent as the left arrow.
        guiPlatform::KeyPress key{0, c.notches > 0 ? kVirtualKeyUp : kVirtualKeyLeft, c.shift ? kShift : 0};
        EXPECT_TRUE(headlessGui::sendKey(rig.frame()->getPlatformWindow(), key));
    }
    EXPECT_NEAR(knob->getValue(), c.expected, 1e-6);
    EXPECT_EQ(rig.listener.count(), c.reports);
    // A turn by several notches is still one begin and one end, and a step that changes nothing
    // leaves the host's log empty.
    if (c.reports)
        EXPECT_EQ(guiTest::hostLog().events, (std::vector<std::string>{"begin 5", "end 5"}));
    else
        EXPECT_TRUE(guiTest::hostLog().events.empty());
}

// Two notches down give 0.5 - 0.2 = 0.3, and Shift gives 0.5 + 0.01 = 0.51. From 0.95 a full step
// would reach 1.05 and is held at 1. The cases starting at 1.0 and at 0.0 push against an end, so
// they expect no report.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnobSteps,
    testing::Values(StepCase{true, 1, false, 0.5f, 0.6f, 1}, StepCase{true, -2, false, 0.5f, 0.3f, 1},
                    StepCase{true, 1, true, 0.5f, 0.51f, 1}, StepCase{true, 1, false, 0.95f, 1.0f, 1},
                    StepCase{true, 1, false, 1.0f, 1.0f, 0},  // at the end stop
                    StepCase{false, 1, false, 0.2f, 0.3f, 1}, StepCase{false, -1, true, 0.2f, 0.19f, 1},
                    StepCase{false, -1, false, 0.0f, 0.0f, 0}));

TEST(HorizontalSwitch, TakesThePositionUnderTheMouseAndCtrlClickRestoresTheDefault)
{
    Rig rig;
    CBitmap* strip = guiTest::loadSynthetic(7001, 90, 90, guiTest::makeStrip(90, 30, 3, 9));
    auto* sw = new CHorizontalSwitch(CRect(100, 100, 190, 130), &rig.listener, 0, 3, 30, 3, strip);
    strip->forget();
    rig.frame()->addView(sw);
    sw->setValue(0.5f);
    // The switch starts at x 100 and each position is 30 wide: 185 - 100 = 85 falls into position
    // 2, the last of three, which is value 1.
    rig.click(185, 110, kLButton);
    EXPECT_EQ(sw->getValue(), 1.0f);
    EXPECT_EQ(sw->positionForValue(), 2);
    rig.click(101, 110, kLButton);
    EXPECT_EQ(sw->getValue(), 0.0f);
    sw->setValue(1.0f);
    // Without Ctrl this click, 50 pixels in, would pick the middle position; the value 0 shows
    // that the default was restored instead.
    rig.click(150, 110, kLButton | kControl);
    EXPECT_EQ(sw->getValue(), 0.0f);  // the switch's default
    // Three clicks make three gestures; the setValue() calls between them add none.
    EXPECT_EQ(guiTest::hostLog().events,
              (std::vector<std::string>{"begin 0", "end 0", "begin 0", "end 0", "begin 0", "end 0"}));
    rig.idle();
    // The image of position 0 is shown.
    EXPECT_EQ(guiTest::crop(rig.screen(), CRect(100, 100, 190, 130)),
              guiTest::crop(guiTest::makeStrip(90, 30, 3, 9), 90, CRect(0, 0, 90, 30)));
}

// Entries are numbered in two ways, with separators counted or left out, and the flag of
// setCurrent() and getCurrent() picks which. The list becomes "zero", separator, "two", "-Init-",
// "-".
TEST(OptionMenu, CountsEntriesWithOrWithoutSeparators)
{
    COptionMenu menu(CRect(0, 0, 10, 10), nullptr, 49);
    menu.addEntry("zero");
    menu.addEntry("two");
    menu.addSeparator(1);  // inserted between
    menu.addEntry("-Init-");  // a name, not a separator
    menu.addEntry("-");  // a name too: only addSeparator separates
    ASSERT_EQ(menu.getNbEntries(), 5);
    EXPECT_TRUE(menu.isSeparator(1));
    EXPECT_FALSE(menu.isSeparator(3));
    EXPECT_FALSE(menu.isSeparator(4));
    ASSERT_TRUE(menu.setCurrent(2, false));  // the third entry that is not a separator
    char text[256];
    // The same entry is number 3 with the separator counted and number 2 without it.
    EXPECT_EQ(menu.getCurrent(text, true), 3);
    EXPECT_STREQ(text, "-Init-");
    EXPECT_EQ(menu.getCurrent(nullptr, false), 2);
    EXPECT_FALSE(menu.setCurrent(1));  // a separator cannot be current
    // Only four entries remain when the separator is left out, so 9 is out of range.
    EXPECT_FALSE(menu.setCurrent(9, false));
    EXPECT_TRUE(menu.setEntry(0, "renamed"));
    menu.getEntry(0, text);
    EXPECT_STREQ(text, "renamed");
    EXPECT_FALSE(menu.setEntry(1, "x"));  // a separator stays one
    EXPECT_TRUE(menu.setEntry(2, "-"));
    EXPECT_FALSE(menu.isSeparator(2));
    EXPECT_TRUE(menu.setCurrent(3, false));  // "-" counts as the fourth entry
    // The last entry, number 3 without the separator, is number 4 with it.
    EXPECT_EQ(menu.getCurrent(nullptr, true), 4);
    EXPECT_FALSE(menu.setEntry(5, "x"));
}

TEST(OptionMenu, PopsUpTheEntriesAndReportsTheChoice)
{
    Rig rig;
    auto* menu = new COptionMenu(CRect(254, 285, 264, 299), &rig.listener, 49);
    for (const char* name : {"Live", "First", "Second", "Third"})
        menu->addEntry(name);
    // Goes in after "Live", which moves "First" to place 2 of the pop-up and "Third" to place 4.
    menu->addSeparator(1);
    menu->setNbItemsPerColumn(16);
    menu->setStyle(kCheckStyle | kNoDrawStyle);
    menu->setCurrent(1, false);  // "First"
    rig.frame()->addView(menu);
    // The answer has to be ready before the click, because the click opens the menu and takes the
    // choice at once. It counts the separator, so 4 means "Third".
    headlessGui::answerPopup(4);
    rig.click(256, 290, kLButton);
    const auto& popup = headlessGui::lastPopup();
    ASSERT_EQ(popup.items.size(), 5u);
    EXPECT_TRUE(popup.items[1].separator);
    EXPECT_TRUE(popup.items[2].checked);
    EXPECT_FALSE(popup.items[0].checked);
    EXPECT_EQ(popup.itemsPerColumn, 16);
    // The pop-up opens at the menu's lower left corner, (254, 299).
    EXPECT_EQ(popup.x, 254);
    EXPECT_EQ(popup.y, 299);
    ASSERT_EQ(rig.listener.count(), 1);
    // The separator is not counted here, so "Third" is 3.
    EXPECT_EQ(menu->getCurrent(nullptr, false), 3);
    headlessGui::answerPopup(-1);  // dismissed
    rig.click(256, 290, kLButton);
    // Dismissing the pop-up must not report again.
    EXPECT_EQ(rig.listener.count(), 1);
    // kNoDrawStyle: the background shows through.
    rig.idle();
    // The pixel is compared before and after a forced full redraw, so anything the menu painted on
    // its own would show.
    const uint32_t before = rig.screen().pixel(256, 290);
    rig.frame()->setDirty(true);
    rig.idle();
    EXPECT_EQ(rig.screen().pixel(256, 290), before);
}

TEST(TextEdit, ReportsACommittedChangeOnlyAndCutsLongTexts)
{
    Rig rig;
    auto* field = new CTextEdit(CRect(138, 285, 251, 299), &rig.listener, 43, "Init");
    rig.frame()->addView(field);
    // Scripts the answer first; the click then opens the field and finishes the edit in one go.
    headlessGui::answerTextEdit("Warm Bus");
    rig.click(140, 290, kLButton);
    EXPECT_STREQ(field->getText(), "Warm Bus");
    EXPECT_EQ(rig.listener.count(), 1);
    // The field must have been opened with the old text.
    EXPECT_EQ(headlessGui::lastTextEdit().text, "Init");
    EXPECT_EQ(rig.frame()->getFocusView(), nullptr);
    headlessGui::cancelTextEdit();
    rig.click(140, 290, kLButton);
    headlessGui::answerTextEdit("Warm Bus");  // unchanged
    rig.click(140, 290, kLButton);
    // Neither the cancelled edit nor the one that returned the same text adds to the first report.
    EXPECT_EQ(rig.listener.count(), 1);
    // 300 characters are cut to 255, and the copy below needs one more byte for the end.
    field->setText(std::string(300, 'x').c_str());
    EXPECT_EQ(std::string(field->getText()).size(), static_cast<size_t>(CTextEdit::kMaxTextLength));
    char copy[CTextEdit::kMaxTextLength + 1];
    field->getText(copy);
    EXPECT_EQ(std::string(copy), std::string(field->getText()));
}

TEST(TextEdit, AnOpenFieldIsCommittedByAClickElsewhereAndSurvivesTheWindowClosing)
{
    Rig rig;
    auto* field = new CTextEdit(CRect(10, 10, 100, 24), &rig.listener, 43, "Init");
    rig.frame()->addView(field);
    rig.click(12, 12, kLButton);  // no scripted answer: the field stays open
    EXPECT_TRUE(field->isEditing());
    // This point is outside the field, which ends the edit and keeps its text.
    rig.click(300, 200, kLButton);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(rig.listener.count(), 0);  // committed unchanged
    rig.click(12, 12, kLButton);
    EXPECT_TRUE(field->isEditing());
    rig.editor.close();  // the field goes away with the window, nothing is reported
    EXPECT_EQ(rig.listener.count(), 0);
}

TEST(KickButton, IsOneWhileHeldAndReportsPressAndRelease)
{
    Rig rig;
    CBitmap* strip = guiTest::loadSynthetic(7002, 12, 28, guiTest::makeStrip(12, 14, 2, 4));
    auto* button = new CKickButton(CRect(10, 10, 22, 24), &rig.listener, 46, 14, strip);
    strip->forget();
    rig.frame()->addView(button);
    rig.click(12, 12, kLButton, 3);
    // One click gives two reports, the press with 1 and the release with 0. The count is asserted
    // first, because the lines below index into the list.
    ASSERT_EQ(rig.listener.count(), 2);
    EXPECT_EQ(rig.listener.reports[0].value, 1.0f);
    EXPECT_EQ(rig.listener.reports[1].value, 0.0f);
}

}  // namespace

namespace {

TEST(golden, TextFieldOverItsPieceOfTheBackground)
{
    guiTest::Rig rig;
    // The colour changes with both x and y, so a piece taken from the wrong place would differ
    // from the stored picture.
    auto panel = guiTest::makePicture(400, 309, [](int x, int y) { return packPixel(200 - y / 3, 210 - x / 4, 225); });
    CBitmap* background = guiTest::loadSynthetic(7200, 400, 309, panel);
    auto* field = new CTextEdit(CRect(138, 285, 251, 299), &rig.listener, 43, "Tape Glue - Mix Bus", background, 0);
    background->forget();
    // The offset equals the field's own corner, so the field shows the part of the picture that
    // belongs at its place.
    field->setBackOffset(CPoint(138, 285));
    field->setFont(kNormalFontSmall);
    field->setFontColor(CColor{76, 76, 72, 255});
    field->setFrameColor(CColor{76, 76, 72, 255});
    field->setHoriAlign(kCenterText);
    rig.frame()->addView(field);
    rig.idle();
    // The compared area reaches 4 pixels beyond the field on each side, so drawing outside its
    // edges is caught too.
    EXPECT_TRUE(guiTest::matchesGolden(MK_GOLDEN_DIR, "text_field", rig.screen(), CRect(134, 281, 255, 303)));
}

TEST(golden, SwitchInItsThreePositions)
{
    guiTest::Rig rig;
    // The strip holds three images, each 78 high, 234 in all.
    CBitmap* strip = guiTest::loadSynthetic(7201, 106, 234, guiTest::makeStrip(106, 78, 3, 12));
    auto* sw = new CHorizontalSwitch(CRect(262, 46, 368, 124), &rig.listener, 0, 3, 78, 3, strip);
    strip->forget();
    rig.frame()->addView(sw);
    // One switch goes through the values 0, 0.5 and 1 in turn, so each picture also depends on the
    // switch redrawing after setValue(); idle() has to run before the screen is compared.
    for (auto [value, name] :
         {std::pair{0.0f, "switch_left"}, std::pair{0.5f, "switch_middle"}, std::pair{1.0f, "switch_right"}}) {
        sw->setValue(value);
        rig.idle();
        EXPECT_TRUE(guiTest::matchesGolden(MK_GOLDEN_DIR, name, rig.screen(), CRect(262, 46, 368, 124)));
    }
}

}  // namespace
