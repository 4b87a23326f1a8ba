// The frame: view ownership, modal views, the view under the mouse, what idle redraws and
// where keys go.
#include "gui/tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using guiTest::Rig;

// A view that counts its drawings and its destruction.
class CountingView : public CView {
public:
    // The counter is optional and belongs to the test; it has to outlive the view, because the
    // destructor writes to it.
    CountingView(const CRect& size, int* destroyed = nullptr) : CView(size), destroyed(destroyed) { }
    ~CountingView() override
    {
        if (destroyed)
            ++*destroyed;
    }
    void draw(CDrawContext* context) override
    {
        ++draws;
        context->setFillColor(CColor{10, 200, 10, 255});
        context->fillRect(size);
    }
    int draws = 0;
    int* destroyed;
};

TEST(Frame, AddViewTakesOverTheReferenceAndCloseReleasesEveryView)
{
    Rig rig;
    int destroyed = 0;
    auto* a = new CountingView(CRect(0, 0, 10, 10), &destroyed);
    auto* b = new CountingView(CRect(5, 5, 20, 20), &destroyed);
    ASSERT_TRUE(rig.frame()->addView(a));
    ASSERT_TRUE(rig.frame()->addView(b));
    // The refused second add must leave the reference count alone, which the next check confirms:
    // the count is still the 1 that the view was created with.
    EXPECT_FALSE(rig.frame()->addView(a));  // already a child
    EXPECT_EQ(a->getNbReference(), 1);
    EXPECT_EQ(a->getFrame(), rig.frame());
    // The frame holds the sole reference, so removing the view destroys it at once, and `a` must
    // not be used after this line.
    rig.frame()->removeView(a);
    EXPECT_EQ(destroyed, 1);
    rig.editor.close();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(rig.editor.getFrame(), nullptr);
}

TEST(Frame, ModalViewIsRefusedWhileOneIsSetAndGetsAllClicks)
{
    Rig rig;
    int destroyed = 0;
    auto* below = new CountingView(CRect(0, 0, 400, 309));
    rig.frame()->addView(below);
    auto* first = new CountingView(CRect(0, 0, 100, 100), &destroyed);
    auto* second = new CountingView(CRect(0, 0, 50, 50), &destroyed);
    ASSERT_TRUE(rig.frame()->setModalView(first));
    EXPECT_FALSE(rig.frame()->setModalView(second));
    EXPECT_EQ(rig.frame()->getModalView(), first);
    EXPECT_EQ(rig.frame()->getView(rig.frame()->getNbViews() - 1), first);  // on top
    // A refused view stays the caller's, so the test has to release it itself.
    second->forget();
    // Removing the modal view hands its reference back: the caller's forget ends it.
    ASSERT_TRUE(rig.frame()->setModalView(nullptr));
    EXPECT_EQ(rig.frame()->getModalView(), nullptr);
    EXPECT_EQ(destroyed, 1);  // `second`
    first->forget();
    EXPECT_EQ(destroyed, 2);
}

TEST(Frame, ClosingWithAModalViewShownDestroysIt)
{
    Rig rig;
    int destroyed = 0;
    // The test keeps no pointer and never calls forget: the frame's reference is the one that
    // closing must drop.
    ASSERT_TRUE(rig.frame()->setModalView(new CountingView(CRect(0, 0, 10, 10), &destroyed)));
    rig.editor.close();
    EXPECT_EQ(destroyed, 1);
}

// The mouse position is in window coordinates; the test adds the screen origin before it moves the
// cursor.
struct LocationCase {
    CPoint mouse;
    int expectedView;  // index into the views added, -1 for none
};

class CurrentView : public testing::TestWithParam<LocationCase> { };

TEST_P(CurrentView, IsTheLastAddedViewHoldingTheMouseEdgesIncluded)
{
    Rig rig;
    headlessGui::setScreenOrigin(300, 200);
    // The rig already opened its editor, so it is closed and opened again to have the frame
    // created with the new screen origin in place.
    rig.editor.close();
    rig.editor.open(&rig.parentWindow);
    CView* views[] = {new CView(CRect(10, 10, 30, 30)), new CView(CRect(20, 20, 40, 40))};
    for (CView* v : views)
        rig.frame()->addView(v);
    // The cursor is set in screen coordinates: the case {15, 15} becomes (315, 215), and the frame
    // has to convert it back to (15, 15).
    headlessGui::setCursor(300 + GetParam().mouse.h, 200 + GetParam().mouse.v);
    CView* expected = GetParam().expectedView < 0 ? nullptr : views[GetParam().expectedView];
    EXPECT_EQ(rig.frame()->getCurrentView(), expected);
    CPoint where;
    rig.frame()->getCurrentLocation(where);
    EXPECT_EQ(where, GetParam().mouse);
}

// The point (25, 25) lies in both views, and the one added last wins. At (41, 40) the mouse is one
// pixel past the right edge of the second view, so no view is found.
INSTANTIATE_TEST_SUITE_P(Points, CurrentView,
                         testing::Values(LocationCase{{15, 15}, 0}, LocationCase{{25, 25}, 1},
                                         LocationCase{{30, 12}, 0},  // right edge of the first
                                         LocationCase{{40, 40}, 1},  // bottom-right corner
                                         LocationCase{{41, 40}, -1}, LocationCase{{-5, 15}, -1},
                                         LocationCase{{500, 15}, -1}));

TEST(FrameIdle, RedrawsOnlyDirtyViewsOrEverythingWhenTheFrameIsDirty)
{
    Rig rig;
    auto* a = new CountingView(CRect(0, 0, 10, 10));
    auto* b = new CountingView(CRect(100, 100, 110, 110));
    rig.frame()->addView(a);
    rig.frame()->addView(b);
    // Newly added views count as changed, so the first idle draws both without a setDirty call.
    rig.idle();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 1);
    rig.idle();
    EXPECT_EQ(a->draws, 1);  // nothing changed
    a->setDirty(true);
    rig.idle();
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(b->draws, 1);
    rig.frame()->setDirty(true);
    rig.idle();
    EXPECT_EQ(a->draws, 3);
    EXPECT_EQ(b->draws, 2);
    // The pixel lies inside `b`, so it shows that the drawing reached the screen image and was not
    // just counted.
    EXPECT_EQ(rig.screen().pixel(105, 105), packPixel(10, 200, 10));
}

TEST(FrameIdle, RedrawingOneViewRepaintsWhatLiesOverIt)
{
    Rig rig;
    auto* under = new CountingView(CRect(0, 0, 20, 20));
    auto* over = new CountingView(CRect(10, 10, 30, 30));
    rig.frame()->addView(under);
    rig.frame()->addView(over);
    rig.idle();
    // Only the lower view is marked. The two share the square from 10 to 20, so without repainting
    // the upper one its corner would be covered.
    under->setDirty(true);
    rig.idle();
    EXPECT_EQ(over->draws, 2);  // drawn again on top of the redrawn area
}

TEST(Keys, GoToTheFocusViewOnly)
{
    Rig rig;
    struct KeyView : CView {
        using CView::CView;
        // Returning 1 reports the key as handled, and that is what makes sendKey return true
        // below.
        long onKeyDown(CKeyCode& key) override
        {
            last = key.virtualKey;
            return 1;
        }
        int last = 0;
    };
    auto* view = new KeyView(CRect(0, 0, 10, 10));
    rig.frame()->addView(view);
    guiPlatform::KeyPress up{0, kVirtualKeyUp, 0};
    // No view has the focus yet, so the key goes unhandled although the frame has a child.
    EXPECT_FALSE(headlessGui::sendKey(rig.frame()->getPlatformWindow(), up));
    rig.frame()->setFocusView(view);
    EXPECT_TRUE(headlessGui::sendKey(rig.frame()->getPlatformWindow(), up));
    EXPECT_EQ(view->last, kVirtualKeyUp);
}

}  // namespace

namespace {

TEST(FrameThreads, ValuesStoredFromAnotherThreadAreDrawnByTheNextIdle)
{
    guiTest::Rig rig;
    // Eleven frames of 20 x 20 stacked in one picture 220 pixels high. The test gives up its own
    // reference two lines further on, as the knob still draws from the strip afterwards.
    CBitmap* strip = guiTest::loadSynthetic(7100, 20, 20 * 11, guiTest::makeStrip(20, 20, 11, 8));
    auto* knob = new CAnimKnob(CRect(10, 10, 30, 30), nullptr, 5, 11, 20, strip);
    strip->forget();
    rig.frame()->addView(knob);
    std::atomic<bool> done{false};
    // As a host that automates the parameter from its audio thread: the editor stores
    // the value and marks the frame dirty, nothing else.
    std::thread automation([&] {
        for (int i = 0; i <= 2000; ++i) {
            // Steps through 0.0, 0.1 and so on to 1.0, one value per frame of the strip, while the
            // main thread keeps drawing.
            knob->setValue(static_cast<float>(i % 11) / 10.0f);
            rig.frame()->setDirty(true);
        }
        knob->setValue(0.3f);
        rig.frame()->setDirty(true);
        // Set last, after the final value and its dirty mark, so that a reader who sees it true
        // knows that nothing more will be stored.
        done = true;
    });
    while (!done)
        rig.idle();
    automation.join();
    // The last idle of the loop may have run before the final value was stored, so one more is
    // needed after the join. The value 0.3 picks frame 3 of 0 to 10, which covers rows 60 to 80 of
    // the strip.
    rig.idle();
    EXPECT_EQ(guiTest::crop(rig.screen(), CRect(10, 10, 30, 30)),
              guiTest::crop(guiTest::makeStrip(20, 20, 11, 8), 20, CRect(0, 60, 20, 80)));
}

}  // namespace
