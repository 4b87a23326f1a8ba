// The editor window and its preset bar, driven through the headless window layer.
#include "editor/tests/EditorFixture.h"

namespace {

TEST_F(EditorTest, EveryControlSitsWhereTheTablesPutItInTheirOrder)
{
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->right, 400);
    EXPECT_EQ(rect->bottom, 309);

    // Meter, Process, Quality, Time, Compression, Output, Ratio, about area.
    const Box mainAreas[] = {{150, 66, 250, 109},  {262, 46, 368, 124},  {368, 84, 392, 132}, {28, 143, 142, 257},
                             {143, 143, 257, 257}, {258, 143, 372, 257}, {50, 50, 120, 120},  {96, 22, 304, 46}};
    const float defaults[] = {1.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f};
    ASSERT_EQ(std::size(kMainControls), std::size(mainAreas));
    std::vector<long> expectedOrder;
    for (size_t i = 0; i < std::size(kMainControls); ++i) {
        const MainControl& row = kMainControls[i];
        expectedOrder.push_back(row.tag);
        CControl* c = control(row.tag);
        ASSERT_NE(c, nullptr) << row.tag;
        EXPECT_EQ(c->getViewSize(), toRect(mainAreas[i])) << row.tag;
        if (row.kind != MainKind::about) {
            EXPECT_EQ(c->getDefaultValue(), defaults[i]) << row.tag;
        }
        if (row.kind == MainKind::knob) {
            EXPECT_EQ(static_cast<CAnimKnob3*>(c)->getDragScale(), row.dragScale) << row.tag;
        }
    }
    // The preset bar at the editor's height 309.
    const Box barAt309[] = {{138, 285, 251, 299}, {254, 285, 264, 299}, {269, 285, 300, 299}, {119, 294, 131, 308},
                            {55, 294, 67, 308},   {119, 278, 131, 292}, {55, 278, 67, 292},   {327, 278, 339, 292},
                            {327, 294, 339, 308}, {302, 278, 314, 292}, {302, 294, 314, 308}};
    for (size_t i = 0; i < std::size(kBarControls); ++i) {
        expectedOrder.push_back(kBarControls[i].tag);
        CControl* c = control(kBarControls[i].tag);
        ASSERT_NE(c, nullptr) << kBarControls[i].tag;
        EXPECT_EQ(c->getViewSize(), toRect(barAt309[i])) << kBarControls[i].tag;
    }
    CFrame* frame = editor->getFrame();
    ASSERT_EQ(frame->getNbViews(), static_cast<int>(expectedOrder.size()));
    for (int i = 0; i < frame->getNbViews(); ++i)
        EXPECT_EQ(static_cast<CControl*>(frame->getView(i))->getTag(), expectedOrder[i]) << i;

    auto* rocker = static_cast<CPSRockerSwitch*>(control(kRockerTag));
    EXPECT_EQ(rocker->getLeftHalf(), CRect(269, 285, 284, 299));
    EXPECT_EQ(rocker->getRightHalf(), CRect(284, 285, 300, 299));
    EXPECT_EQ(static_cast<CSaveLoadButton*>(control(kSavePresetTag))->getAction(), PresetFileAction::savePreset);
}

// Each control must be as large as one frame of its bitmap. The about area is left out of the size
// check but its tag still counts for uniqueness.
TEST(EditorLayoutTable, RectanglesAgreeWithTheBitmapsAndTagsAreUnique)
{
    std::vector<int> tags;
    for (const MainControl& row : kMainControls) {
        tags.push_back(row.tag);
        if (row.kind == MainKind::about)
            continue;
        const BitmapResource* resource = nullptr;
        for (const BitmapResource& r : kBitmapResources)
            if (r.id == row.bitmapId)
                resource = &r;
        ASSERT_NE(resource, nullptr) << row.tag;
        const Box area = mainRect(row);
        EXPECT_EQ(area.right - area.left, resource->width) << row.tag;
        // The bitmap stacks its frames vertically, so one frame is the total height divided by
        // their number.
        EXPECT_EQ(area.bottom - area.top, resource->height / resource->frames) << row.tag;
        // A frame count of 0 in the layout means there is none to compare.
        if (mainFrames(row)) {
            EXPECT_EQ(mainFrames(row), resource->frames) << row.tag;
        }
    }
    for (const BarControl& row : kBarControls)
        tags.push_back(row.tag);
    // adjacent_find sees only neighbours, so equal tags have to be brought together by sorting
    // first.
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(std::adjacent_find(tags.begin(), tags.end()), tags.end());
}

TEST_F(EditorTest, ProcessSwitchShowsValveLeftClearMiddleOffRight)
{
    auto* processSwitch = static_cast<CHorizontalSwitch*>(control(kProcessTag));
    EXPECT_EQ(processSwitch->getValue(), 0.0f);  // factory program: Valve
    // The switch runs against its parameter: parameter 1 is position 0 on the left, and parameter
    // 0 is position 2 on the right.
    const struct {
        float parameter;
        long position;
    } cases[] = {{1.0f, 0}, {0.5f, 1}, {0.0f, 2}};
    for (const auto& c : cases) {
        effect->setParameter(kProcessTag, c.parameter);
        editor->idle();
        EXPECT_EQ(processSwitch->getValue(), 1.0f - c.parameter);
        EXPECT_EQ(processSwitch->positionForValue(), c.position) << c.parameter;
    }
    // Ctrl+click restores the switch's default 0: Valve.
    click(kProcessTag, kLButton | kControl);
    // The switch goes to its default 0, and the effect must receive the converted 1.
    EXPECT_EQ(effect->getParameter(kProcessTag), 1.0f);
    bool automated = false;
    // The host has to be told the parameter's value, 1, and not the switch's 0.
    for (const EditorHostEvent& event : editorHostEvents())
        automated |= event.opcode == audioMasterAutomate && event.index == kProcessTag && event.opt == 1.0f;
    EXPECT_TRUE(automated);
}

// The Quality toggle: down for Normal, up for High; each click flips it in one edit gesture of
// parameter 1; host values show as the step they stand for.
TEST_F(EditorTest, QualityToggleFlipsBetweenNormalAndHigh)
{
    CControl* toggle = control(kQualityTag);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isTypeOf("COnOffButton"));
    EXPECT_EQ(toggle->getValue(), 0.0f);  // factory program: Normal
    const struct {
        float parameter, shown;
    } cases[] = {{1.0f, 1.0f}, {0.3f, 0.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        effect->setParameter(kQualityTag, c.parameter);
        editor->idle();
        EXPECT_EQ(toggle->getValue(), c.shown) << c.parameter;
    }
    click(kQualityTag);
    EXPECT_EQ(effect->getParameter(kQualityTag), 1.0f);
    click(kQualityTag);
    EXPECT_EQ(effect->getParameter(kQualityTag), 0.0f);
    int automations = 0, begins = 0;
    for (const EditorHostEvent& event : editorHostEvents()) {
        automations += event.opcode == audioMasterAutomate && event.index == kQualityTag;
        begins += event.opcode == audioMasterBeginEdit && event.index == kQualityTag;
    }
    EXPECT_EQ(automations, 2);
    EXPECT_EQ(begins, 2);
}

TEST_F(EditorTest, KnobsSetParametersOnTheirFrameGridAndSnapToIt)
{
    CControl* time = control(kTimeTag);
    // Setting the value and calling valueChanged by hand is what a drag amounts to for the editor.
    // 0.37 * 20 = 7.4 rounds to frame 7, and the knob itself is moved to 7/20 as well, so that
    // knob and parameter agree.
    time->setValue(0.37f);
    editor->valueChanged(nullptr, time);
    EXPECT_EQ(effect->getParameter(kTimeTag), 7.0f / 20.0f);
    EXPECT_EQ(time->getValue(), 7.0f / 20.0f);

    CControl* ratio = control(kRatioTag);
    for (int step = 0; step <= 100; ++step) {
        ratio->setValue(step / 100.0f);
        editor->valueChanged(nullptr, ratio);
        const float k = effect->getParameter(kRatioTag) * 6.0f;
        // Compared with a small tolerance, since multiplying a float sixth by 6 need not give an
        // exact whole number.
        EXPECT_NEAR(k, static_cast<float>(static_cast<int>(k + 0.5f)), 1e-5f) << step;
    }
    // A click on the meter or the about area changes no parameter.
    const size_t before = editorHostEvents().size();
    click(kMeterTag);
    // Called directly instead of clicking, which would open the about screen.
    editor->valueChanged(nullptr, control(kAboutTag));
    EXPECT_EQ(editorHostEvents().size(), before);
}

TEST_F(EditorTest, DraggingTheCompressionKnobAutomatesParameterFiveOnItsGrid)
{
    const CPoint down = centre(control(kCompressionTag)->getViewSize());
    moveMouse(down);
    // Must be set before the click: the knob polls the buttons while it tracks, and the drag lasts
    // as long as the left one is down.
    headlessGui::setButtons(kLButton);
    int turns = 0;
    // Plays the user during the drag, since click below returns only after the release: move at
    // the third poll, let go at the eighth.
    headlessGui::setPollHook([&] {
        ++turns;
        if (turns == 3)
            moveMouse(CPoint(down.h, down.v - 50));  // up counts twice: 100 px of a 500 px range
        if (turns == 8)
            headlessGui::setButtons(0);
    });
    editorHostEvents().clear();
    click(down);
    headlessGui::setPollHook(nullptr);
    // The knob starts at 0.5 and the drag adds 100/500 = 0.2. 0.7 * 40 = 28, so it rests on step
    // 28 of 40.
    EXPECT_EQ(effect->getParameter(kCompressionTag), 28.0f / 40.0f);
    EXPECT_EQ(control(kCompressionTag)->getValue(), 28.0f / 40.0f);
    // At least a begin, one value and an end. The checks below need the gesture to enclose
    // everything sent.
    ASSERT_GE(editorHostEvents().size(), 3u);
    EXPECT_EQ(editorHostEvents().front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(editorHostEvents().front().index, kCompressionTag);
    EXPECT_EQ(editorHostEvents().back().opcode, audioMasterEndEdit);
    EXPECT_EQ(editorHostEvents().back().index, kCompressionTag);
}

// A press and release without movement leaves an off-grid value and the host alone, and a
// knob held still sends nothing more: only a value that changes goes to the host.
TEST_F(EditorTest, AClickWithoutMovementOrAKnobHeldStillSendsNothing)
{
    // Off the grid on purpose: 0.37 * 20 = 7.4, so any snapping on press or release would change
    // it to 0.35 and show up below.
    effect->setParameter(kTimeTag, 0.37f);  // host automation, off the knob's grid
    editor->idle();
    const CPoint down = centre(control(kTimeTag)->getViewSize());
    editorHostEvents().clear();
    headlessGui::advanceTicks(5000);
    moveMouse(down);
    headlessGui::setButtons(kLButton);
    int turns = 0;
    headlessGui::setPollHook([&] {
        // Fifty polls with the button down and no movement, so a knob that sent its value at each
        // poll would be caught.
        if (++turns == 50)
            headlessGui::setButtons(0);
    });
    click(down);
    EXPECT_EQ(effect->getParameter(kTimeTag), 0.37f);
    EXPECT_EQ(control(kTimeTag)->getValue(), 0.37f);
    EXPECT_EQ(automateCount(), 0);

    // 25 pixels up (0.1 of the range), then held still for many turns: one value sent.
    headlessGui::advanceTicks(5000);
    moveMouse(down);
    headlessGui::setButtons(kLButton);
    turns = 0;
    headlessGui::setPollHook([&] {
        if (++turns == 3)
            moveMouse(CPoint(down.h, down.v - 25));
        if (turns == 200)
            headlessGui::setButtons(0);
    });
    click(down);
    headlessGui::setPollHook(nullptr);
    // The drag starts from the unsnapped value: 0.37 + 0.1 = 0.47, and 0.47 * 20 = 9.4 rounds to
    // 9.
    EXPECT_EQ(effect->getParameter(kTimeTag), 9.0f / 20.0f);
    // One value for some two hundred polls: the turns after the movement find the same grid step
    // and send nothing.
    EXPECT_EQ(automateCount(), 1);
    EXPECT_EQ(editorHostEvents().back().opcode, audioMasterEndEdit);
}

// Host automation that arrived since the last idle is where a gesture starts: a click
// right after it sends nothing, and a drag carries on from the host's value.
TEST_F(EditorTest, AGestureRightAfterAHostChangeStartsFromTheHostsValue)
{
    const CPoint down = centre(control(kTimeTag)->getViewSize());
    for (const bool drag : {false, true}) {
        effect->setParameter(kTimeTag, 0.37f);  // no idle in between
        editorHostEvents().clear();
        headlessGui::advanceTicks(5000);
        moveMouse(down);
        headlessGui::setButtons(kLButton);
        int turns = 0;
        headlessGui::setPollHook([&] {
            if (++turns == 3 && drag)
                moveMouse(CPoint(down.h, down.v - 25));  // 0.1 of the range
            if (turns == 10)
                headlessGui::setButtons(0);
        });
        click(down);
        headlessGui::setPollHook(nullptr);
        if (drag) {
            EXPECT_EQ(effect->getParameter(kTimeTag), 9.0f / 20.0f);  // 0.47 on the grid
            EXPECT_EQ(automateCount(), 1);
        } else {
            EXPECT_EQ(effect->getParameter(kTimeTag), 0.37f);
            EXPECT_EQ(control(kTimeTag)->getValue(), 0.37f);
            EXPECT_EQ(automateCount(), 0);
        }
    }
}

// While the user holds a knob, the gesture owns it: host changes of its parameter from
// another thread neither move it nor get an answer; at release it shows the last value.
TEST_F(EditorTest, AKnobHeldStillNeitherFollowsNorAnswersHostChanges)
{
    effect->setParameter(kTimeTag, 0.25f);
    editor->idle();
    const CPoint down = centre(control(kTimeTag)->getViewSize());
    editorHostEvents().clear();
    headlessGui::advanceTicks(5000);
    moveMouse(down);
    headlessGui::setButtons(kLButton);
    int turns = 0;
    std::vector<float> shown;
    headlessGui::setPollHook([&] {
        ++turns;
        if (turns >= 10 && turns < 19) {
            const float hostValue = 0.05f * static_cast<float>(turns - 9);
            std::thread([&] { effect->setParameter(kTimeTag, hostValue); }).join();
        }
        headlessGui::advanceTicks(100);  // lets the loop's idle step run
        shown.push_back(control(kTimeTag)->getValue());
        if (turns == 30)
            headlessGui::setButtons(0);
    });
    click(down);
    headlessGui::setPollHook(nullptr);
    for (float value : shown)
        EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(automateCount(), 0);
    const float last = 0.05f * 9.0f;
    EXPECT_EQ(effect->getParameter(kTimeTag), last);
    EXPECT_EQ(control(kTimeTag)->getValue(), last);
}

TEST_F(EditorTest, AHostProgramChangeMovesAllFiveControlsAtTheNextIdle)
{
    CProgram* current = effect->getProgramRecord(0);
    const float values[kNumParams] = {0.0f, 0.3f, 1.0f, 0.0f, 0.2f, 0.8f, 0.4f};
    for (int i = 0; i < kNumParams; ++i)
        current->setValue(i, values[i]);
    effect->getAeffect()->dispatcher(effect->getAeffect(), effSetProgram, 0, 0, nullptr, 0.0f);
    // The notifications only recorded the values: the controls move on the window thread.
    EXPECT_EQ(control(kCompressionTag)->getValue(), 0.5f);
    editor->idle();
    EXPECT_EQ(control(kProcessTag)->getValue(), 1.0f);
    EXPECT_EQ(control(kRatioTag)->getValue(), 1.0f);
    EXPECT_EQ(control(kTimeTag)->getValue(), 0.2f);
    EXPECT_EQ(control(kCompressionTag)->getValue(), 0.8f);
    EXPECT_EQ(control(kOutputTag)->getValue(), 0.4f);
    EXPECT_EQ(control(kQualityTag)->getValue(), 0.0f);  // 0.3: Normal
}

TEST_F(EditorTest, MeterFollowsTheGainAndFreezesWhileTheAboutScreenShows)
{
    EXPECT_EQ(control(kMeterTag)->getValue(), 0.0f);  // at rest from the start
    // The needle shows 1 - gain, so 0.5 reads 0.5 here and the 0.1 further down reads 0.9.
    effect->meterGain = 0.5;
    editor->idle();
    EXPECT_EQ(control(kMeterTag)->getValue(), 0.5f);

    click(kAboutTag);
    ASSERT_EQ(control(kAboutTag)->getValue(), 1.0f);
    // A changed gain while the about screen is up: the idle must leave the needle at the earlier
    // 0.5.
    effect->meterGain = 0.1;
    editor->idle();
    EXPECT_EQ(control(kMeterTag)->getValue(), 0.5f);

    // This point also lies within the Compression knob's area, 143 to 257 each way, so the open
    // picture has to take the click before the knob does.
    click(CPoint(200, 150));  // on the picture: closes it
    EXPECT_EQ(control(kAboutTag)->getValue(), 0.0f);
    editor->idle();
    EXPECT_FLOAT_EQ(control(kMeterTag)->getValue(), 0.9f);
}

// The exception to the freeze tested above: the return to rest after a suspend does not wait for
// the about screen to close.
TEST_F(EditorTest, SuspendDropsTheNeedleToRestEvenWhileTheAboutScreenShows)
{
    effect->meterGain = 0.5;
    editor->idle();
    click(kAboutTag);
    effect->suspend();
    editor->idle();
    EXPECT_EQ(control(kMeterTag)->getValue(), 0.0f);
}

// With program 5 chosen, a rename has to reach five places: the field, the menu entries of
// programs 5 and 0, and both programs in the bank. The 30 characters typed are cut to the same 24
// in each.
TEST_F(EditorTest, RenamingKeepsTwentyFourCharactersInFieldMenuAndBank)
{
    headlessGui::answerPopup(menuEntryForProgram(5));
    click(kProgramMenuTag);
    headlessGui::answerTextEdit("A name of thirty characters!!!");
    click(kNameFieldTag);
    const std::string kept = "A name of thirty charact";
    EXPECT_EQ(nameField(), kept);
    EXPECT_EQ(menuEntry(menuEntryForProgram(5)), kept);
    EXPECT_EQ(menuEntry(0), kept);
    EXPECT_EQ(effect->programName(5), kept);
    EXPECT_EQ(effect->programName(0), kept);
}

// Closing the window while a name is being typed keeps the name, as clicking elsewhere does.
TEST_F(EditorTest, ANameBeingTypedIsKeptWhenTheWindowClosesOrTheUserClicksElsewhere)
{
    headlessGui::answerPopup(menuEntryForProgram(5));
    click(kProgramMenuTag);
    click(kNameFieldTag);  // no scripted answer: the field stays open
    // Fatal, since the steps that follow mean nothing unless a field is open to type into.
    ASSERT_TRUE(headlessGui::typeIntoOpenTextEdit("Typed then closed"));
    // The typed text has to be taken over before the controls go. After the close it can be read
    // only from the effect.
    editor->close();
    EXPECT_EQ(effect->programName(5), "Typed then closed");
    EXPECT_EQ(effect->programName(0), "Typed then closed");

    ASSERT_TRUE(editor->open(&parentWindow));
    // Read from newly built controls, so the name came back from the effect and not from the old
    // field.
    EXPECT_EQ(nameField(), "Typed then closed");
    click(kNameFieldTag);
    ASSERT_TRUE(headlessGui::typeIntoOpenTextEdit("Typed then clicked away"));
    // The click goes to another control. Ending the edit must store the name under program 5,
    // which is still the selected one.
    click(kTimeTag);
    EXPECT_EQ(effect->programName(5), "Typed then clicked away");
    EXPECT_EQ(menuEntry(menuEntryForProgram(5)), "Typed then clicked away");
}

// A name wider than the field shows its start: two such names that begin alike look alike
// at the field's left end, however long they are (centred, each would lose its start).
TEST_F(EditorTest, ANameTooLongForTheFieldKeepsItsStartVisible)
{
    const CRect box = control(kNameFieldTag)->getViewSize();
    // Renames through the field, redraws and returns the pixels of its leftmost 25 columns. Each
    // call sets the name first, so an earlier call does not influence a later one.
    auto leftEnd = [&](const char* name) {
        headlessGui::answerTextEdit(name);
        click(kNameFieldTag);
        editor->idle();
        const CanvasImage& screen = editor->getFrame()->getScreenImage();
        std::vector<uint32_t> pixels;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.left + 25; ++x)
                pixels.push_back(screen.pixel(x, y));
        return pixels;
    };
    // An empty name gives the bare background, the reference for both "something is drawn here"
    // and "nothing is drawn here".
    const std::vector<uint32_t> field = leftEnd("");
    const std::vector<uint32_t> wide = leftEnd("Abcdefghijklmnopqrstuvwx");
    EXPECT_NE(wide, field);  // the start shows
    // Same first six letters, then much wider ones. Centred text would start further left and
    // change these columns; text that keeps its start gives the same pixels.
    EXPECT_EQ(leftEnd("AbcdefWWWWWWWWWWWWWWWWWW"), wide);
    // A short name stays centred: the field's left end stays empty.
    EXPECT_EQ(leftEnd("Abc"), field);
}

// The needle starts at the engine's reading (rest, with nothing playing), with no flash to
// full reduction before the first idle.
TEST_F(EditorTest, TheNeedleStartsAtRestBeforeTheFirstIdle)
{
    // SetUp opens the window without an idle, so this is the value set by open itself.
    EXPECT_EQ(control(kMeterTag)->getValue(), 0.0f);
    editor->close();
    effect->meterGain = 0.5;  // the window opens while the compressor works
    ASSERT_TRUE(editor->open(&parentWindow));
    // Again read before any idle: a gain of 0.5 must already show as 0.5 in the window just built.
    EXPECT_EQ(control(kMeterTag)->getValue(), 0.5f);
}

// With program 0 selected there is no second program behind the current one, so a rename stops at
// entry 0. Program 1 keeps its name, whereas after choosing program 5 both 5 and 0 are renamed.
TEST_F(EditorTest, RenamingWithProgramZeroSelectedWritesEntryZeroOnly)
{
    headlessGui::answerTextEdit("Live");
    click(kNameFieldTag);
    EXPECT_EQ(menuEntry(0), "Live");
    EXPECT_EQ(menuEntry(menuEntryForProgram(1)), "Default");
    EXPECT_EQ(effect->programName(0), "Live");
    EXPECT_EQ(effect->programName(1), "Default");
}

TEST_F(EditorTest, ChoosingAProgramInTheMenuRecallsIt)
{
    headlessGui::answerPopup(menuEntryForProgram(5));
    click(kProgramMenuTag);
    const headlessGui::PopupRecord& popup = headlessGui::lastPopup();
    // Entry 0 is program 0 and entry 1 the separator, which leaves 32 entries for programs 1 to
    // 32.
    ASSERT_EQ(popup.items.size(), 34u);
    EXPECT_TRUE(popup.items[1].separator);
    EXPECT_TRUE(popup.items[0].checked);  // program 0 was the current entry
    EXPECT_EQ(popup.itemsPerColumn, kMenuItemsPerColumn);

    EXPECT_EQ(effect->getSelectedProgram(), 5);
    EXPECT_EQ(nameField(), "CompressMed2");
    EXPECT_EQ(menuEntry(0), "CompressMed2");
    EXPECT_EQ(effect->programName(0), "CompressMed2");
    // Recalling copies the chosen program into program 0, the one in use, so the two records must
    // agree value by value and in name, while the selection still says 5.
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(effect->getProgramRecord(0)->getValue(i), effect->getProgramRecord(5)->getValue(i)) << i;
}

// The menu's separator is the editor's own: a program named "-" is an entry like any other,
// and every entry still recalls its own program.
TEST_F(EditorTest, AProgramNamedLikeTheSeparatorIsAnEntryLikeAnyOther)
{
    headlessGui::answerPopup(menuEntryForProgram(5));
    click(kProgramMenuTag);
    headlessGui::answerTextEdit("-");
    click(kNameFieldTag);
    EXPECT_EQ(effect->programName(5), "-");
    // The last program, one in the middle, the renamed one and the one before the last. An entry
    // wrongly taken for a separator would shift or lose the choices around it.
    for (int program : {32, 9, 5, 31}) {
        headlessGui::answerPopup(menuEntryForProgram(program));
        click(kProgramMenuTag);
        const headlessGui::PopupRecord& popup = headlessGui::lastPopup();
        ASSERT_EQ(popup.items.size(), 34u);
        // Looks at all entries and not just the renamed one, so a second separator or a moved one
        // is caught too.
        for (size_t i = 0; i < popup.items.size(); ++i)
            EXPECT_EQ(popup.items[i].separator, i == kMenuSeparatorEntry) << i;
        EXPECT_EQ(popup.items[menuEntryForProgram(5)].text, "-");
        EXPECT_EQ(effect->getSelectedProgram(), program);
        EXPECT_EQ(nameField(), effect->programName(program));
    }
    // The last program keeps its own name after all these recalls, since a recall writes to
    // program 0 and not to the program chosen.
    EXPECT_EQ(effect->programName(32), "Bus Comp 3");
}

// Edit gestures reach the host only for the five parameters: the wheel over the rocker,
// the meter, the name field, the menu and the buttons send none, and nothing at all goes
// out for an index that is no parameter.
TEST_F(EditorTest, ControlsThatAreNoParametersSendNoEditGestures)
{
    // The about area has to stay last: clicking it opens the about picture, and a later tag's
    // click could land on that picture.
    const long tags[] = {kMeterTag,    kNameFieldTag,  kProgramMenuTag, kRockerTag,  kLoadBankTag,
                         kSaveBankTag, kLoadPresetTag, kSavePresetTag,  kRecallATag, kRecallBTag,
                         kStoreATag,   kStoreBTag,     kAboutTag};
    for (long tag : tags) {
        // Cleared for each tag, so that a failure names the control that sent the event.
        editorHostEvents().clear();
        const CPoint where = centre(control(tag)->getViewSize());
        for (float notches : {1.0f, -1.0f, 3.0f})
            headlessGui::sendWheel(window(), where.h, where.v, notches, 0);
        click(where);
        if (tag != kRecallATag && tag != kRecallBTag && tag != kRockerTag) {
            // (a recall and a step of the rocker apply a program's parameters)
            EXPECT_TRUE(editorHostEvents().empty()) << tag;
        }
        // Holds for the recall buttons and the rocker as well: they may send events, but only with
        // the index of a parameter.
        for (const EditorHostEvent& event : editorHostEvents())
            EXPECT_LT(event.index, kNumParams) << tag << " opcode " << event.opcode;
    }
    editorHostEvents().clear();
    const CPoint rocker = centre(control(kRockerTag)->getViewSize());
    for (float notches : {1.0f, -1.0f})
        headlessGui::sendWheel(window(), rocker.h, rocker.v, notches, 0);
    EXPECT_TRUE(editorHostEvents().empty());
    // Checked on its own because a step could change the program without any edit event being
    // noticed above.
    EXPECT_EQ(effect->getSelectedProgram(), 0);  // the wheel over the rocker stepped nothing
}

TEST_F(EditorTest, TheWheelOverAKnobIsOneEditGestureOfItsParameter)
{
    editorHostEvents().clear();
    const CPoint where = centre(control(kTimeTag)->getViewSize());
    headlessGui::sendWheel(window(), where.h, where.v, 1.0f, 0);
    // One notch is exactly three events, begin, value and end, all for the same parameter, so a
    // host records it as one complete gesture.
    ASSERT_EQ(editorHostEvents().size(), 3u);
    EXPECT_EQ(editorHostEvents()[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(editorHostEvents()[1].opcode, audioMasterAutomate);
    EXPECT_EQ(editorHostEvents()[2].opcode, audioMasterEndEdit);
    for (const EditorHostEvent& event : editorHostEvents())
        EXPECT_EQ(event.index, kTimeTag);
}

TEST_F(EditorTest, RockerStepsAndStaysAtBothEndsReapplyingTheProgram)
{
    auto* rocker = static_cast<CPSRockerSwitch*>(control(kRockerTag));
    const CPoint left = centre(rocker->getLeftHalf()), right = centre(rocker->getRightHalf());
    click(right);
    EXPECT_EQ(effect->getSelectedProgram(), 1);
    EXPECT_EQ(nameField(), "Default");
    // Two steps back from program 1: the first reaches 0, and the second has to stay there and not
    // wrap round to the last program.
    click(left);
    click(left);
    EXPECT_EQ(effect->getSelectedProgram(), 0);
    EXPECT_EQ(static_cast<COptionMenu*>(control(kProgramMenuTag))->getCurrent(nullptr, false), 0);

    headlessGui::answerPopup(menuEntryForProgram(32));
    click(kProgramMenuTag);
    // Empties the list after the menu choice, which applies a program too, so that the count below
    // belongs to the rocker's step alone.
    editorHostEvents().clear();
    click(right);
    EXPECT_EQ(effect->getSelectedProgram(), 32);
    EXPECT_EQ(nameField(), "Bus Comp 3");
    // Program and name look the same before and after, so only this count shows that the step at
    // the end applied the program again.
    EXPECT_EQ(automateCount(), 2 * kNumParams);  // program 32 applied again
}

TEST_F(EditorTest, LoadingABankRefreshesTheMenuAndTheNameField)
{
    CProgram bank[kNumPrograms];
    for (int i = 0; i < kNumPrograms; ++i)
        bank[i].setName(("Loaded " + std::to_string(i)).c_str());
    const std::vector<uint8_t> bytes = encodeBank(bank);
    const std::string path = ::testing::TempDir() + "editor-test-bank.zrb";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and complete before the load.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    // Moves the selection away from 0 first. Otherwise the checks at the end could not show that
    // loading a bank selects program 0.
    effect->recallProgram(7);
    editor->idle();
    // The answer must be waiting before the click, because the dialog opens and is answered while
    // the click is being handled.
    platform::headless::answerNextDialog(path);
    click(kLoadBankTag);
    for (int i = 0; i < kNumPrograms; ++i)
        EXPECT_EQ(menuEntry(menuEntryForProgram(i)), "Loaded " + std::to_string(i)) << i;
    EXPECT_EQ(static_cast<COptionMenu*>(control(kProgramMenuTag))->getCurrent(nullptr, false), 0);
    EXPECT_EQ(nameField(), "Loaded 0");
    EXPECT_EQ(effect->getSelectedProgram(), 0);
    std::remove(path.c_str());
}

TEST_F(EditorTest, ErrorBoxesBelongToTheEditorsWindowAsTheDialogsDo)
{
    const std::string path = ::testing::TempDir() + "editor-test-not-a-preset.zrk";
    // Content that cannot be read as a preset, so the load ends in an error box after the file
    // dialog.
    std::ofstream(path, std::ios::binary) << "not a preset";
    platform::headless::answerNextDialog(path);
    click(kLoadPresetTag);
    ASSERT_EQ(platform::headless::takeShownMessages().size(), 1u);
    const std::vector<platform::headless::ShownDialog> dialogs = platform::headless::takeShownDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    // The owner is the handle the host passed to open, here the address of parentWindow. The error
    // box must have the same owner as the file dialog before it.
    EXPECT_EQ(dialogs[0].owner, static_cast<void*>(&parentWindow));
    EXPECT_EQ(platform::headless::lastMessageOwner(), static_cast<void*>(&parentWindow));
    std::remove(path.c_str());
}

TEST_F(EditorTest, MemoryButtonsStoreAndRecallTheSlotsAtOnce)
{
    headlessGui::answerPopup(menuEntryForProgram(9));  // "FastLim"
    click(kProgramMenuTag);
    click(kStoreATag);
    // Changes Time after the store. The recall must bring back 0.2 from the slot, and a slot that
    // followed the live program would give 0.9.
    effect->setParameter(kTimeTag, 0.9f);
    headlessGui::answerPopup(menuEntryForProgram(2));
    click(kProgramMenuTag);
    editor->idle();
    // Program 2 is in use by now, so the name and Time checked below can only have come from the
    // slot.
    click(kRecallATag);
    EXPECT_EQ(effect->getParameter(kTimeTag), 0.2f);  // FastLim's, as stored
    EXPECT_EQ(nameField(), "FastLim");  // shown before the next idle
    EXPECT_EQ(menuEntry(0), "FastLim");
    // The button reports its click without keeping a value, so the same button can be used again
    // at once.
    EXPECT_EQ(control(kRecallATag)->getValue(), 0.0f);
    // The name and the menu are refreshed by the click itself, but the knobs follow at the next
    // idle, as with other parameter changes.
    editor->idle();
    EXPECT_EQ(control(kTimeTag)->getValue(), 0.2f);
}

// A store that the settings refuse (another process holds them, or they cannot be written) is
// told to the user, in the editor's window; one that works says nothing.
TEST_F(EditorTest, AMemoryStoreThatFailsIsToldToTheUser)
{
    class RefusingStore : public settings::SettingsStore {
    public:
        settings::Status createKey(settings::Scope, const char*, settings::KeyHandle*) override { return 170; }
        settings::Status openKey(settings::Scope, const char*, settings::KeyHandle*) override
        {
            return settings::kNotFound;
        }
        settings::Status deleteKey(settings::Scope, const char*) override { return 170; }
    } refusing;
    settings::replaceSettingsStore(&refusing);
    for (long tag : {kStoreATag, kStoreBTag}) {
        click(tag);
        const std::vector<std::string> messages = platform::headless::takeShownMessages();
        ASSERT_EQ(messages.size(), 1u) << tag;
        EXPECT_EQ(messages[0], kMemoryStoreFailedMessage);
        EXPECT_EQ(platform::headless::lastMessageOwner(), static_cast<void*>(&parentWindow));
    }
    settings::replaceSettingsStore(&store);
    click(kStoreATag);
    EXPECT_TRUE(platform::headless::takeShownMessages().empty());
}

TEST_F(EditorTest, HoverHighlightFollowsTheMouseBetweenControls)
{
    auto* loadBank = static_cast<CSaveLoadButton*>(control(kLoadBankTag));
    auto* rocker = static_cast<CPSRockerSwitch*>(control(kRockerTag));
    auto* storeA = static_cast<CPSOnOffButton*>(control(kStoreATag));
    // Only places the cursor and sends the window no event. The idle that follows finds which
    // control lies under it and moves the highlight.
    moveMouse(centre(loadBank->getViewSize()));
    editor->idle();
    EXPECT_TRUE(loadBank->isHovered());
    EXPECT_EQ(rocker->getHoverZone(), CPSRockerSwitch::HoverZone::none);

    moveMouse(centre(rocker->getRightHalf()));
    editor->idle();
    // One idle both clears the old highlight and sets the new one, so two controls are not lit
    // together.
    EXPECT_FALSE(loadBank->isHovered());
    EXPECT_EQ(rocker->getHoverZone(), CPSRockerSwitch::HoverZone::rightHalf);
    moveMouse(CPoint(284, 290));  // the midpoint column belongs to the left half
    editor->idle();
    EXPECT_EQ(rocker->getHoverZone(), CPSRockerSwitch::HoverZone::leftHalf);

    moveMouse(centre(storeA->getViewSize()));
    editor->idle();
    EXPECT_EQ(rocker->getHoverZone(), CPSRockerSwitch::HoverZone::none);
    EXPECT_TRUE(storeA->isHovered());

    // With no control under the cursor the last highlight must go too, though no other control
    // takes it over.
    moveMouse(CPoint(-20, -20));  // outside the window
    editor->idle();
    EXPECT_FALSE(storeA->isHovered());
}

TEST_F(EditorTest, ANotificationWhileClosedIsShownByTheNextOpen)
{
    editor->close();
    EXPECT_EQ(control(kCompressionTag), nullptr);
    effect->setParameter(kCompressionTag, 0.9f);
    effect->suspend();
    editor->idle();  // closed: nothing to do
    ASSERT_TRUE(editor->open(&parentWindow));
    EXPECT_EQ(control(kCompressionTag)->getValue(), 0.9f);
    EXPECT_EQ(control(kMeterTag)->getValue(), 0.0f);  // the engine's reading: at rest after the suspend
    EXPECT_EQ(editor->getFrame()->getNbViews(), 19);
}

TEST_F(EditorTest, OpeningWithoutAParentBuildsNothing)
{
    // SetUp has already opened a window, so it has to go first for the count of 0 below to say
    // anything about the refused open.
    editor->close();
    EXPECT_FALSE(editor->open(nullptr));
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(headlessGui::windowCount(), 0);
}

TEST_F(EditorTest, AThousandOpenCloseCyclesLeaveOneWindowAndNoLeak)
{
    for (int cycle = 0; cycle < 1000; ++cycle) {
        editor->close();
        // Changed while closed and different from the cycle before, so each open has a new value
        // to pick up. The last cycle gives 999 % 61 = 23 and so 23/60.
        effect->setParameter(kOutputTag, (cycle % 61) / 60.0f);
        ASSERT_TRUE(editor->open(&parentWindow)) << cycle;
        editor->idle();
    }
    // Only the last window is open. One left behind by any of the thousand closes would raise the
    // count.
    EXPECT_EQ(headlessGui::windowCount(), 1);
    EXPECT_EQ(control(kOutputTag)->getValue(), (999 % 61) / 60.0f);
}

}  // namespace
