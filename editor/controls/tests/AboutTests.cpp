// The about screen: opened as the frame's modal view by a click on the title area,
// closed by a click on the picture, with a full redraw.
#include "editor/controls/CAbout.h"
#include "gui/tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using guiTest::Rig;

class AboutRig : public Rig {
public:
    AboutRig()
    {
        picture = guiTest::makePicture(400, 276, [](int x, int y) { return packPixel(40, 30 + y % 50, 60 + x % 40); });
        aboutBitmap = guiTest::loadSynthetic(12200, 400, 276, picture);
        about = new CAbout(CRect(96, 22, 304, 46), &listener, 13, aboutBitmap, CRect(0, 0, 400, 276), CPoint(0, 0));
        frame()->addView(about);
        // A control below the picture's area.
        below = new CControl(CRect(300, 290, 320, 305), &listener, 50);
        frame()->addView(below);
        idle();
    }
    ~AboutRig() { aboutBitmap->forget(); }
    CBitmap* aboutBitmap;
    CAbout* about;
    CControl* below;
    std::vector<uint32_t> picture;
};

TEST(About, ClickOpensThePictureAsModalViewWithTheVersionText)
{
    AboutRig rig;
    const int referencesBefore = rig.aboutBitmap->getNbReference();
    rig.click(200, 30, kLButton);
    EXPECT_EQ(rig.about->getValue(), 1.0f);
    ASSERT_NE(rig.frame()->getModalView(), nullptr);
    EXPECT_EQ(rig.frame()->getModalView()->getViewSize(), CRect(0, 0, 400, 276));
    EXPECT_EQ(rig.listener.count(), 1);
    EXPECT_EQ(rig.aboutBitmap->getNbReference(), referencesBefore + 1);  // the view holds the picture
    rig.idle();
    EXPECT_EQ(rig.screen().pixel(10, 10), rig.picture[10 * 400 + 10]);
    // Some pixels of the version text are lit in its rectangle.
    int textPixels = 0;
    for (int y = 70; y < 81; ++y)
        for (int x = 298; x < 340; ++x)
            textPixels += rig.screen().pixel(x, y) != rig.picture[static_cast<size_t>(y) * 400 + x];
    EXPECT_GT(textPixels, 20);
}

TEST(About, WhileShownOnlyThePictureTakesClicksAndAClickClosesItWithAFullRedraw)
{
    AboutRig rig;
    rig.click(200, 30, kLButton);
    rig.idle();
    const int referencesShown = rig.aboutBitmap->getNbReference();
    rig.listener.reports.clear();
    rig.click(310, 300, kLButton);  // below the picture
    EXPECT_EQ(rig.listener.count(), 0);
    EXPECT_NE(rig.frame()->getModalView(), nullptr);
    rig.click(5, 270, kLButton);  // anywhere on the picture
    EXPECT_EQ(rig.frame()->getModalView(), nullptr);
    EXPECT_EQ(rig.about->getValue(), 0.0f);
    ASSERT_EQ(rig.listener.count(), 1);  // unSplash reports the value 0
    EXPECT_EQ(rig.listener.reports[0].control, rig.about);
    EXPECT_EQ(rig.listener.reports[0].value, 0.0f);
    EXPECT_EQ(rig.aboutBitmap->getNbReference(), referencesShown - 1);  // the view is gone
    EXPECT_TRUE(rig.frame()->isDirty());  // everything is redrawn at the next idle
    rig.idle();
    EXPECT_EQ(rig.screen().pixel(10, 10), packPixel(90, 90 + 10 % 7, 80 + 10 % 5));
}

TEST(About, RightClickDoesNothingAndModifiersOpenLikeAPlainClick)
{
    AboutRig rig;
    rig.click(200, 30, kRButton);
    EXPECT_EQ(rig.frame()->getModalView(), nullptr);
    EXPECT_EQ(rig.about->getValue(), 0.0f);
    rig.click(200, 30, kLButton | kShift);
    EXPECT_NE(rig.frame()->getModalView(), nullptr);
    rig.click(200, 30, kLButton);
    rig.click(200, 30, kLButton | kControl);
    EXPECT_NE(rig.frame()->getModalView(), nullptr);
}

TEST(About, AListenerThatSwallowsModifierClicksKeepsItClosed)
{
    AboutRig rig;
    rig.listener.swallowModifiers = true;
    rig.click(200, 30, kLButton | kShift);
    EXPECT_EQ(rig.frame()->getModalView(), nullptr);
    rig.click(200, 30, kLButton);
    EXPECT_NE(rig.frame()->getModalView(), nullptr);
}

TEST(About, IsRefusedWhileAnotherModalViewIsUpAndThenStaysHidden)
{
    AboutRig rig;
    CView* other = new CView(CRect(0, 0, 10, 10));
    ASSERT_TRUE(rig.frame()->setModalView(other));
    CDrawContext context = rig.frame()->createDrawContext();
    CPoint where(200, 30);
    const int references = rig.aboutBitmap->getNbReference();
    rig.about->mouse(&context, where, kLButton);
    EXPECT_EQ(rig.frame()->getModalView(), other);
    EXPECT_EQ(rig.about->getValue(), 0.0f);  // not left "shown", so the meter keeps running
    EXPECT_EQ(rig.aboutBitmap->getNbReference(), references);  // the refused view was released
    EXPECT_EQ(rig.listener.count(), 0);
    rig.frame()->setModalView(nullptr);
    other->forget();
}

TEST(About, ClosingTheWindowWhileShownTakesTheViewDown)
{
    AboutRig rig;
    const int references = rig.aboutBitmap->getNbReference();
    rig.click(200, 30, kLButton);
    rig.editor.close();
    EXPECT_EQ(rig.aboutBitmap->getNbReference(), references - 1);  // CAbout and its view both gone
}

TEST(About, TypeTestsFollowTheSplashScreen)
{
    AboutRig rig;
    for (const char* type : {"CSplashScreen", "CControl", "CView"})
        EXPECT_TRUE(rig.about->isTypeOf(type)) << type;
    EXPECT_FALSE(rig.about->isTypeOf("CKnob"));
}

}  // namespace
