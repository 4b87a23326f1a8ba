// The splash screen: a click area that puts a picture up as the frame's modal view.
#pragma once

#include "gui/CControl.h"

// An invisible click area that shows a picture (toDisplay) as the frame's modal view; a
// click on the picture hides it again.
class CSplashScreen : public CControl {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CRect& toDisplay,
                  const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    // Inside the control and with the left button down.
    bool hitTest(const CPoint& where, long buttons = -1) override;
    // Value back to 0 and valueChanged, when the picture was shown.
    virtual void unSplash();
    bool isTypeOf(const char* type) const override;

    void setBitmapTransparency(unsigned char alpha) { bitmapTransparency = alpha; }
    unsigned char getBitmapTransparency() const { return bitmapTransparency; }
    const CRect& getDisplayRect() const { return toDisplay; }
    const CPoint& getOffset() const { return offset; }
    // Draws `picture` from the offset on into `rect`: plainly, or when `transparent`
    // alpha-blended with the bitmap transparency (keyed transparency where that is 0).
    void drawPicture(CDrawContext* context, CBitmap* picture, const CRect& rect, bool transparent) const;

protected:
    // Puts `view` up as the frame's modal view and reports the change; when the frame
    // refuses it (or there is none), the view is dropped and the value goes back to 0.
    void showModal(CDrawContext* context, CView* view);

    CRect toDisplay;
    CPoint offset;
    unsigned char bitmapTransparency = 255;
};

// A click on a shown picture view: its owner goes back to "not shown" and the frame drops
// the view, which destroys it.
void dismissSplashView(CView* view, CSplashScreen* owner);

// The picture view CSplashScreen puts on top.
class CSplashScreenView : public CView {
public:
    CSplashScreenView(const CRect& size, CSplashScreen* owner);
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

protected:
    CSplashScreen* owner;
};
