/*
 * Shows a picture on top of the frame when an invisible area is clicked, and takes it away when
 * the picture is clicked. The control's value is 1 while the picture is up and 0 otherwise.
 * showModal hands a new view to the frame; dismissSplashView resets the owner through unSplash,
 * then takes the view back from the frame and releases it.
 */
#include "gui/SplashScreen.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                             const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), toDisplay(toDisplay), offset(offset)
{
}

void CSplashScreen::draw(CDrawContext*) { setDirty(false); }

bool CSplashScreen::hitTest(const CPoint& where, long buttons)
{
    return mouseableArea.pointInside(where) && (readMouseButtons(buttons) & kLButton);
}

void CSplashScreen::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    (void)where;
    if (!takesClick(context, buttons))
        return;
    // The value is set before showModal, so the listener called from there already reads 1.
    setValue(getValue() == 0.0f ? 1.0f : 0.0f);
    if (getValue() != 0.0f && parentFrame)
        showModal(context, new CSplashScreenView(toDisplay, this));
    setDirty(true);
}

void CSplashScreen::showModal(CDrawContext* context, CView* view)
{
    if (parentFrame && parentFrame->setModalView(view)) {
        if (listener)
            listener->valueChanged(context, this);
    } else {
        // The frame did not take the view, so the reference from its creation is released here and
        // the listener is not called.
        view->forget();
        setValue(0.0f);
    }
}

void CSplashScreen::drawPicture(CDrawContext* context, CBitmap* picture, const CRect& rect, bool transparent) const
{
    if (!transparent)
        picture->draw(context, rect, offset);
    else if (bitmapTransparency)
        picture->drawAlphaBlend(context, rect, offset, bitmapTransparency);
    else
        picture->drawTransparent(context, rect, offset);
}

void CSplashScreen::unSplash()
{
    // With the value already 0 there is nothing to report, so a second call does not reach the
    // listener again.
    if (getValue() == 0.0f)
        return;
    setValue(0.0f);
    if (listener) {
        CDrawContext context = parentFrame ? parentFrame->createDrawContext() : CDrawContext(nullptr, Canvas{});
        listener->valueChanged(&context, this);
    }
}

bool CSplashScreen::isTypeOf(const char* type) const
{
    return typeIs(type, "CSplashScreen") || CControl::isTypeOf(type);
}

CSplashScreenView::CSplashScreenView(const CRect& size, CSplashScreen* owner) : CView(size), owner(owner)
{
    setBackground(owner ? owner->getBackground() : nullptr);
    // Read once at construction: a later change of the owner's transparency flag does not reach a
    // view already shown, whereas drawPicture reads offset and alpha at each draw.
    transparencyEnabled = owner && owner->getTransparency();
}

void CSplashScreenView::draw(CDrawContext* context)
{
    if (background && owner)
        owner->drawPicture(context, background, size, transparencyEnabled);
    setDirty(false);
}

void CSplashScreenView::mouse(CDrawContext*, CPoint&, long buttons)
{
    // Nothing may touch the view after this call, which can destroy it.
    if (buttons & kLButton)
        dismissSplashView(this, owner);
}

void dismissSplashView(CView* view, CSplashScreen* owner)
{
    CFrame* frame = view->getFrame();
    if (owner)
        owner->unSplash();
    if (frame) {
        // Repaints what the picture covered. The frame must let go of the view before the
        // reference is released, or it would keep a pointer to a destroyed view.
        frame->setDirty(true);
        frame->setModalView(nullptr);
        view->forget();  // the modal reference handed back by the frame; this destroys the view
    }
}
