// The editor at every zoom level: its whole picture, the level it starts at, the zoom menu
// and its preference, the host's resize, and input in the editor's own units.
#include "editor/tests/EditorFixture.h"

#include "gui/Zoom.h"
#include "gui/tests/support/GoldenImage.h"
#include "prefs/EditorPreferences.h"
#include "prefs/MeterPreferences.h"

#include <cmath>
#include <limits>

namespace {

class EditorZoomTest : public EditorTest {
protected:
    // Closes the editor and opens it again (as a host does).
    void reopen()
    {
        editor->close();
        ASSERT_TRUE(editor->open(&parentWindow));
    }
    CFrame* frame() { return editor->getFrame(); }
    void idle() { editor->idle(); }
    ERect size()
    {
        ERect* rect = nullptr;
        EXPECT_TRUE(editor->getRect(&rect));
        return rect ? *rect : ERect{};
    }
    // The window's device size as the platform window has it.
    std::pair<int, int> windowSize()
    {
        int w = 0, h = 0;
        headlessGui::windowSize(window(), w, h);
        return {w, h};
    }
    // Right click at (x, y) in device pixels, the menu answering `index`.
    void pickFromMenu(int index, int x = 30, int y = 30)
    {
        headlessGui::answerPopup(index);
        click(CPoint(x, y), kRButton);
    }
    static int indexOf(int percent)
    {
        for (int i = 0; i < kNumZoomLevels; ++i)
            if (kZoomLevels[i] == percent)
                return i;
        return -1;
    }
};

// The whole editor at rest at every level: drawn from that level's artwork and lettering,
// compared with its golden picture (rewrite with MK_UPDATE_GOLDENS=1 after a deliberate change).
class EditorZoomGolden : public EditorZoomTest, public ::testing::WithParamInterface<int> { };

TEST_P(EditorZoomGolden, WholeEditorMatchesItsGoldenPicture)
{
    const int percent = GetParam();
    editor->close();
    headlessGui::setSystemScale(percent / 100.0);
    headlessGui::setCursor(5000, 5000);  // no highlight
    ASSERT_TRUE(editor->open(&parentWindow));
    idle();
    idle();
    const CanvasImage& screen = frame()->getScreenImage();
    ASSERT_EQ(screen.width(), zoom::toDevice(400, percent));
    ASSERT_EQ(screen.height(), zoom::toDevice(309, percent));
    EXPECT_EQ(windowSize(), std::make_pair(screen.width(), screen.height()));
    const ERect r = size();
    EXPECT_EQ(r.right - r.left, screen.width());
    EXPECT_EQ(r.bottom - r.top, screen.height());
    EXPECT_TRUE(guiTest::matchesGolden(MK_ZOOM_GOLDEN_DIR, "editor_" + std::to_string(percent), screen,
                                       CRect(0, 0, screen.width(), screen.height())));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, EditorZoomGolden, ::testing::ValuesIn(kZoomLevels));

// The largest level that does not exceed the system's scale (or the host's, which wins).
TEST_F(EditorZoomTest, StartsAtTheLargestLevelWithinTheSystemsOrTheHostsScale)
{
    const struct {
        double system, host;
        int expected;
    } cases[] = {
        {1.0, 0.0, 100}, {0.5, 0.0, 100}, {1.24, 0.0, 100}, {1.25, 0.0, 125}, {1.5, 0.0, 150},
        {1.9, 0.0, 175}, {2.0, 0.0, 200}, {2.49, 0.0, 200}, {3.0, 0.0, 300},  {4.0, 0.0, 300},
        {1.0, 2.0, 200}, {2.0, 1.0, 100}, {2.0, 1.5, 150},
    };
    for (const auto& c : cases) {
        editor->close();
        headlessGui::setSystemScale(c.system);
        editor->setHostScale(c.host);
        const ERect before = size();  // hosts ask before they open the editor
        ASSERT_TRUE(editor->open(&parentWindow));
        EXPECT_EQ(frame()->getZoom(), c.expected) << c.system << " " << c.host;
        EXPECT_EQ(before.right, zoom::toDevice(400, c.expected)) << c.system << " " << c.host;
        EXPECT_EQ(size().bottom, zoom::toDevice(309, c.expected));
    }
}

// 50 pixels of drag at 100 % are 100 pixels at 200 %: the same value, the same host calls.
TEST_F(EditorZoomTest, AKnobDragIsMeasuredInTheEditorsUnits)
{
    for (int percent : {100, 200, 300}) {
        editor->close();
        effect->setParameter(kCompressionTag, 0.0f);
        headlessGui::setSystemScale(percent / 100.0);
        ASSERT_TRUE(editor->open(&parentWindow));
        const CPoint down = zoom::toDevice(centre(control(kCompressionTag)->getViewSize()), percent);
        headlessGui::advanceTicks(5000);
        moveMouse(down);
        headlessGui::setButtons(kLButton);
        int turns = 0;
        headlessGui::setPollHook([&] {
            if (++turns == 3)
                moveMouse(CPoint(down.h, down.v - zoom::toDevice(50, percent)));
            if (turns == 8)
                headlessGui::setButtons(0);
        });
        click(down);
        headlessGui::setPollHook(nullptr);
        EXPECT_EQ(effect->getParameter(kCompressionTag), 8.0f / 40.0f) << percent;
    }
}

// The wheel, Ctrl+click to the default and the name field work on the controls where they
// are drawn at 200 %; the system's text field sits on the field's pixels in a font twice as high.
TEST_F(EditorZoomTest, WheelCtrlClickAndTheNameFieldAtTwoHundred)
{
    editor->close();
    headlessGui::setSystemScale(2.0);
    ASSERT_TRUE(editor->open(&parentWindow));
    const CRect knob = control(kRatioTag)->getViewSize();
    const CPoint at = zoom::toDevice(centre(knob), 200);
    const float before = control(kRatioTag)->getValue();
    EXPECT_TRUE(headlessGui::sendWheel(window(), at.h, at.v, 1.0f, 0));
    EXPECT_NE(control(kRatioTag)->getValue(), before);
    headlessGui::advanceTicks(5000);
    click(at, kLButton | kControl);
    EXPECT_EQ(control(kRatioTag)->getValue(), control(kRatioTag)->getDefaultValue());

    const CRect field = control(kNameFieldTag)->getViewSize();
    headlessGui::answerTextEdit("Wide Room");
    headlessGui::advanceTicks(5000);
    click(zoom::toDevice(centre(field), 200));
    const guiPlatform::TextEditRequest& request = headlessGui::lastTextEdit();
    EXPECT_EQ(request.left, field.left * 2);
    EXPECT_EQ(request.top, field.top * 2);
    EXPECT_EQ(request.right, field.right * 2);
    EXPECT_EQ(request.bottom, field.bottom * 2);
    EXPECT_EQ(request.fontHeight, 2 * fontHeight(kNormalFontSmall));
    EXPECT_EQ(nameField(), "Wide Room");
}

TEST_F(EditorZoomTest, TheMenuOffersTheLevelsAndAResizingHostResizesAtOnce)
{
    editorResizeHost().canResize = true;
    pickFromMenu(indexOf(200));
    const headlessGui::PopupRecord& menu = headlessGui::lastPopup();
    ASSERT_EQ(menu.items.size(), static_cast<size_t>(kNumZoomLevels));
    for (int i = 0; i < kNumZoomLevels; ++i) {
        EXPECT_EQ(menu.items[static_cast<size_t>(i)].text, "Zoom " + std::to_string(kZoomLevels[i]) + " %");
        EXPECT_EQ(menu.items[static_cast<size_t>(i)].checked, kZoomLevels[i] == 100);
    }
    EXPECT_EQ(menu.x, 30);
    EXPECT_EQ(menu.y, 30);
    ASSERT_EQ(editorResizeHost().requests.size(), 1u);
    EXPECT_EQ(editorResizeHost().requests[0], std::make_pair(800, 618));
    EXPECT_EQ(size().right, 800);
    EXPECT_EQ(size().bottom, 618);
    idle();
    EXPECT_EQ(frame()->getZoom(), 200);
    EXPECT_EQ(windowSize(), std::make_pair(800, 618));
    EXPECT_EQ(frame()->getScreenImage().width(), 800);
    // stored as the default for new editors, beside the meter settings
    EXPECT_EQ(prefs::loadEditorZoom(store, isZoomLevel), 200);
    EXPECT_EQ(prefs::readPreference(store, prefs::kEditorZoomName), 200.0f);

    // The menu at 200 % has the new level checked, and the menu's place is in device pixels.
    pickFromMenu(-1, 300, 100);
    EXPECT_TRUE(headlessGui::lastPopup().items[static_cast<size_t>(indexOf(200))].checked);
    EXPECT_EQ(headlessGui::lastPopup().x, 300);
    EXPECT_EQ(headlessGui::lastPopup().y, 100);
    EXPECT_EQ(editorResizeHost().requests.size(), 1u);  // nothing chosen, nothing asked

    // Shift+F10 (and the menu key, which the backends report as it) opens the same menu.
    const int shown = headlessGui::lastPopup().shown;
    headlessGui::answerPopup(indexOf(100));
    guiPlatform::KeyPress key;
    key.virtualKey = kVirtualKeyF10;
    key.modifiers = guiPlatform::kShiftKey;
    EXPECT_TRUE(headlessGui::sendKey(window(), key));
    EXPECT_EQ(headlessGui::lastPopup().shown, shown + 1);
    idle();
    EXPECT_EQ(frame()->getZoom(), 100);
    EXPECT_EQ(windowSize(), std::make_pair(400, 309));
}

// A host that cannot resize (or refuses): the window keeps its size, the menu says when the
// level applies, and the next opening takes it.
TEST_F(EditorZoomTest, AHostThatCannotOrWillNotResizeGetsTheLevelAtTheNextOpening)
{
    for (bool canDo : {false, true}) {
        editor->close();
        store.deleteKey(settings::Scope::kMachine, prefs::kPreferencesPath);
        editorResizeHost() = EditorResizeHost();
        editorResizeHost().canResize = canDo;
        editorResizeHost().accepts = false;
        EditorZoomTest::reopen();
        const int level = frame()->getZoom();
        const int wanted = level == 150 ? 175 : 150;
        pickFromMenu(indexOf(wanted));
        if (!canDo) {
            const auto& items = headlessGui::lastPopup().items;
            ASSERT_GT(items.size(), static_cast<size_t>(kNumZoomLevels));
            EXPECT_TRUE(items[static_cast<size_t>(kNumZoomLevels)].separator);
            EXPECT_NE(items.back().text.find("next opened"), std::string::npos);
            EXPECT_TRUE(editorResizeHost().requests.empty());
        } else {
            EXPECT_EQ(editorResizeHost().requests.size(), 1u);
        }
        idle();
        EXPECT_EQ(frame()->getZoom(), level) << canDo;
        EXPECT_EQ(size().right, zoom::toDevice(400, level)) << canDo;
        EXPECT_EQ(windowSize().first, zoom::toDevice(400, level)) << canDo;
        // The note chosen does nothing.
        if (!canDo) {
            pickFromMenu(static_cast<int>(headlessGui::lastPopup().items.size()) - 1);
            idle();
            EXPECT_EQ(frame()->getZoom(), level);
        }
        editor->close();
        EXPECT_EQ(size().right, zoom::toDevice(400, wanted)) << canDo;
        ASSERT_TRUE(editor->open(&parentWindow));
        EXPECT_EQ(frame()->getZoom(), wanted) << canDo;
    }
}

// The instance keeps its own choice while the host runs; a new instance takes the stored one.
TEST_F(EditorZoomTest, TheChoiceIsKeptByTheInstanceAndStoredForNewOnes)
{
    editorResizeHost().canResize = true;
    pickFromMenu(indexOf(150));
    idle();
    auto second = std::make_unique<EditorTestEffect>();
    int otherParent = 0;
    ASSERT_TRUE(second->adEditor()->open(&otherParent));
    EXPECT_EQ(second->adEditor()->getFrame()->getZoom(), 150);
    ASSERT_TRUE(second->adEditor()->chooseZoom(250));
    second->adEditor()->close();
    second.reset();
    // The first instance stays at its own choice; a third one starts at the last stored.
    reopen();
    EXPECT_EQ(frame()->getZoom(), 150);
    auto third = std::make_unique<EditorTestEffect>();
    ERect* rect = nullptr;
    ASSERT_TRUE(third->adEditor()->getRect(&rect));
    EXPECT_EQ(rect->right, 1000);
    EXPECT_EQ(rect->bottom, zoom::toDevice(309, 250));
}

// A stored value that is no level (edited by hand, damaged) is ignored: the system decides.
TEST_F(EditorZoomTest, AStoredValueThatIsNoLevelIsIgnored)
{
    headlessGui::setSystemScale(1.5);
    for (float stored : {110.0f, 0.0f, -5.0f, 175.5f, 1e9f, std::numeric_limits<float>::quiet_NaN()}) {
        ASSERT_EQ(prefs::writePreference(store, prefs::kEditorZoomName, stored), settings::kOk);
        reopen();
        EXPECT_EQ(frame()->getZoom(), 150) << stored;
    }
    ASSERT_EQ(prefs::writePreference(store, prefs::kEditorZoomName, 250.0f), settings::kOk);
    reopen();
    EXPECT_EQ(frame()->getZoom(), 250);
}

}  // namespace
