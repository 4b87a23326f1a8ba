#include "editor/controls/CAbout.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"

CAbout::CAbout(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CRect& toDisplay,
               const CPoint& offset)
    : CSplashScreen(size, listener, tag, background, toDisplay, offset)
{
    bitmapTransparency = 255;
    transparencyEnabled = false;
    setDirty(true);
}

CAbout::~CAbout() = default;

void CAbout::draw(CDrawContext*) {}

void CAbout::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!mouseEnabled)
        return;
    if (buttons == -1)
        buttons = getMouseButtons();
    if ((buttons & kModifierFlags) && listener && listener->controlModifierClicked(context, this, buttons) != 0)
        return;
    if (!(buttons & kLButton))
        return;
    setValue(getValue() == 0.0f ? 1.0f : 0.0f);
    if (getValue() == 0.0f)
        return;
    CSplashScreenMyView* view = new CSplashScreenMyView(toDisplay, this);
    if (parentFrame && parentFrame->setModalView(view)) {
        if (listener)
            listener->valueChanged(context, this);
    } else {
        // Refused (another modal view is up): nothing is shown, so nothing stays "shown".
        view->forget();
        setValue(0.0f);
    }
    setDirty(true);
}

CSplashScreenMyView::CSplashScreenMyView(const CRect& size, CAbout* owner) : CView(size), ownerControl(owner)
{
    transparencyEnabled = owner && owner->getTransparency();
    setBackground(owner ? owner->getBackground() : nullptr);
    setDirty(true);
}

CSplashScreenMyView::~CSplashScreenMyView() = default;

void CSplashScreenMyView::draw(CDrawContext* context)
{
    if (background && ownerControl) {
        const CPoint source = ownerControl->getOffset();
        if (!transparencyEnabled)
            background->draw(context, size, source);
        else if (ownerControl->getBitmapTransparency())
            background->drawAlphaBlend(context, size, source, ownerControl->getBitmapTransparency());
        else
            background->drawTransparent(context, size, source);
    }
    context->setFont(kNormalFont);
    context->setFontColor(kAboutTextColor);
    context->drawString(kAboutVersionText, kAboutVersionRect, false, kLeftText);
    setDirty(false);
}

void CSplashScreenMyView::mouse(CDrawContext*, CPoint&, long buttons)
{
    if (!(buttons & kLButton))
        return;
    CFrame* frame = parentFrame;
    if (ownerControl)
        ownerControl->unSplash();
    if (!frame)
        return;
    frame->setDirty(true);
    frame->setModalView(nullptr);
    forget(); // the reference the frame handed back; this destroys the view
}
