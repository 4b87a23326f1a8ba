// The editor fixture: a small effect with its editor, opened in a headless window, and
// helpers that click and move the mouse as a user would.
#pragma once

#include "editor/tests/EditorTestEffect.h"

#include "editor/ControlMapping.h"
#include "editor/EditorLayout.h"
#include "editor/controls/CAnimKnob3.h"
#include "editor/controls/PresetButtons.h"
#include "platform/MemorySettingsStore.h"
#include "platform/headless/HeadlessFileDialogs.h"
#include "platform/headless/HeadlessWindow.h"
#include "presets/PresetFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

using namespace editorLayout;

inline CRect toRect(const Box& box) { return CRect(box.left, box.top, box.right, box.bottom); }

// The midpoint is taken per axis: a span of 143 to 257 gives 200.
inline CPoint centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Each test starts with a fresh effect whose editor is already open.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // State in the headless layers and the host event list outlives a test, so it is cleared
        // before the effect is built.
        headlessGui::reset();
        platform::headless::reset();
        editorHostEvents().clear();
        editorResizeHost() = EditorResizeHost();
        previousStore = settings::replaceSettingsStore(&store);  // memory slots in memory
        effect = std::make_unique<EditorTestEffect>();
        editor = effect->adEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->open(&parentWindow));
    }
    void TearDown() override
    {
        // The effect goes while the in-memory store is still installed, and its open window must
        // go with it for the count below to be zero.
        effect.reset();
        settings::replaceSettingsStore(previousStore);
        EXPECT_EQ(headlessGui::windowCount(), 0);
    }

    CControl* control(long tag) { return editor->getControl(tag); }
    guiPlatform::Window* window() { return editor->getFrame()->getPlatformWindow(); }
    void click(const CPoint& where, int flags = kLButton)
    {
        // Only the press is sent. A drag test sets the cursor, buttons and poll hook beforehand,
        // because the hook moves and releases the mouse while this call is still running.
        headlessGui::sendMouseDown(window(), where.h, where.v, flags);
    }
    void click(long tag, int flags = kLButton) { click(centre(control(tag)->getViewSize()), flags); }
    // The headless screen sits at (0, 0): window and screen coordinates agree.
    void moveMouse(const CPoint& where) { headlessGui::setCursor(where.h, where.v); }
    // The index counts menu entries, not programs: 0 is the current program and 1 the separator,
    // so callers convert with menuEntryForProgram.
    std::string menuEntry(long index)
    {
        char text[COptionMenu::kMaxEntryLength + 1] = {};
        static_cast<COptionMenu*>(control(kProgramMenuTag))->getEntry(index, text);
        return text;
    }
    std::string nameField() { return static_cast<CTextEdit*>(control(kNameFieldTag))->getText(); }
    // Counts automation of every parameter since the list was last cleared.
    int automateCount()
    {
        int count = 0;
        for (const EditorHostEvent& event : editorHostEvents())
            count += event.opcode == audioMasterAutomate;
        return count;
    }

    int parentWindow = 0;
    // Declared before the effect, so it is destroyed after it.
    settings::MemorySettingsStore store;
    settings::SettingsStore* previousStore = nullptr;
    std::unique_ptr<EditorTestEffect> effect;
    ADEditor* editor = nullptr;
};
