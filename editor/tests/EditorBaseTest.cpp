// The editor base at the toolkit's edge: its attachment to the effect, the idle pacing of
// mouse loops, and the host's keys as the toolkit's keys.
#include "editor/HostKeys.h"
#include "gui/tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using guiTest::Rig;

// A view that counts its drawings.
class CountingView : public CView {
public:
    using CView::CView;
    // Counts instead of painting, so a test can tell how often the frame asked for a redraw.
    void draw(CDrawContext*) override { ++draws; }
    int draws = 0;
};

TEST(EditorBase, AttachesToTheEffectAndDetachesWhenDestroyed)
{
    guiTest::TestEffect effect;
    EXPECT_FALSE(effect.getAeffect()->flags & effFlagsHasEditor);
    {
        // The inner scope ends the editor before the effect, so the effect can still be asked
        // afterwards whether it let go of the editor.
        guiTest::TestEditor editor(&effect, 400, 309);
        EXPECT_EQ(effect.getEditor(), &editor);
        EXPECT_TRUE(effect.getAeffect()->flags & effFlagsHasEditor);
        ERect* rect = nullptr;
        ASSERT_TRUE(editor.getRect(&rect));
        EXPECT_EQ(rect->right, 400);
        EXPECT_EQ(rect->bottom, 309);
    }
    EXPECT_EQ(effect.getEditor(), nullptr);
}

TEST(EditorBase, IdleStuffSleepsAlwaysAndRunsIdleAndTheHostNowAndThen)
{
    Rig rig;
    const int sleepsBefore = headlessGui::sleepCount();
    for (int i = 0; i < 100; ++i)
        rig.editor.doIdleStuff();  // 100 x 2 ms of sleep
    // Each call sleeps exactly once, whether or not it also runs an idle turn.
    EXPECT_EQ(headlessGui::sleepCount() - sleepsBefore, 100);
    const int turns = rig.editor.idleCalls;
    // The expected number of turns is the total sleep divided by the idle interval; one turn
    // either way is allowed because the calls need not start on an interval boundary.
    EXPECT_GE(turns, 100 * AEffGUIEditor::kIdleSleepMs / AEffGUIEditor::kIdleIntervalMs - 1);
    EXPECT_LE(turns, 100 * AEffGUIEditor::kIdleSleepMs / AEffGUIEditor::kIdleIntervalMs + 1);
    // The host gets its idle call once for each turn of the editor's own idle.
    EXPECT_EQ(guiTest::hostLog().idleCalls, turns);
}

TEST(EditorBase, IdleStuffDoesNotNestAndEditorIdleSkipsTheFrameInsideIt)
{
    Rig rig;
    auto* view = new CountingView(CRect(0, 0, 10, 10));
    rig.frame()->addView(view);
    int nested = 0;
    // Runs from inside the outer doIdleStuff and calls it again; if nesting were allowed, this
    // callback would be entered a second time and `nested` would pass 1.
    rig.editor.onIdle = [&] {
        EXPECT_TRUE(rig.editor.isInIdleStuff());
        // Moves the clock far enough that the inner call would be due by time, which leaves the
        // nesting guard as the only thing that can hold it back.
        headlessGui::advanceTicks(1000);
        rig.editor.doIdleStuff();  // e.g. a host that calls back into us from audioMasterIdle
        ++nested;
    };
    headlessGui::advanceTicks(1000);
    rig.editor.doIdleStuff();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(view->draws, 1);  // drawn once, by the toolkit's own idle
}

TEST(EditorBase, HostKeysReachTheFocusViewAsTheToolkitsKeys)
{
    struct Case {
        const char* what;
        VstKeyCode host;
        bool delivered;
        CKeyCode expected;
    };
    const Case cases[] = {
        {"a character", {'k', 0, 0}, true, {'k', 0, 0}},
        {"an arrow", {0, 14, 0}, true, {0, kVirtualKeyDown, 0}},
        {"Return", {0, 4, 0}, true, {0, kVirtualKeyReturn, 0}},
        {"Delete", {0, 22, 0}, true, {0, kVirtualKeyDelete, 0}},
        {"Shift and Control", {'a', 0, 1 | 8}, true, {'a', 0, kShift | kControl}},
        {"Alternate and Command", {0, 11, 2 | 4}, true, {0, kVirtualKeyLeft, kAlt | kApple}},
        {"a key the toolkit does not know (F1)", {0, 50, 0}, false, {}},
    };
    // A fresh rig and view per case, so `seen` holds only the keys of that case.
    for (const Case& c : cases) {
        Rig rig;
        struct KeyView : CView {
            using CView::CView;
            long onKeyDown(CKeyCode& key) override
            {
                seen.push_back(key);
                // A nonzero result says the key was taken, which is what onKeyDown passes back to
                // the host as true.
                return 1;
            }
            std::vector<CKeyCode> seen;
        };
        auto* view = new KeyView(CRect(0, 0, 10, 10));
        rig.frame()->addView(view);
        // Keys go to the focus view, so without this line no case would be delivered.
        rig.frame()->setFocusView(view);
        // The case is const, so the editor is handed a copy of its own.
        VstKeyCode host = c.host;
        EXPECT_EQ(rig.editor.onKeyDown(host), c.delivered) << c.what;
        // An assertion, because the checks below read seen[0]. For virtual key 50 toolkitKey has
        // no row and returns false, so the view must have seen nothing.
        ASSERT_EQ(view->seen.size(), c.delivered ? 1u : 0u) << c.what;
        if (c.delivered) {
            EXPECT_EQ(view->seen[0].character, c.expected.character) << c.what;
            EXPECT_EQ(view->seen[0].virtualKey, c.expected.virtualKey) << c.what;
            EXPECT_EQ(view->seen[0].modifiers, c.expected.modifiers) << c.what;
        }
    }
}

}  // namespace
