/*
 * Opens a picture over the window on a click and takes it away on a left click on that picture.
 * CAbout draws nothing itself and hands a new CSplashScreenMyView to the frame as the modal view.
 * That view goes back to its owner for the picture, the transparency and the closing call.
 */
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

void CAbout::draw(CDrawContext*) { }

void CAbout::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!takesClick(context, buttons))
        return;
    // The value is the shown flag: 0 turns to 1 and goes on to open the picture, while 1 turns to
    // 0 and returns below without a view.
    setValue(getValue() == 0.0f ? 1.0f : 0.0f);
    if (getValue() == 0.0f)
        return;
    // A view the frame refuses (another modal view is up) leaves nothing "shown".
    showModal(context, new CSplashScreenMyView(toDisplay, this));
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
    // Without an owner the picture is left out, but the version text is still drawn.
    if (background && ownerControl)
        ownerControl->drawPicture(context, background, size, transparencyEnabled);
    context->setFont(kNormalFont);
    context->setFontColor(kAboutTextColor);
    context->drawString(kAboutVersionText, kAboutVersionRect, false, kLeftText);
    setDirty(false);
}

void CSplashScreenMyView::mouse(CDrawContext*, CPoint&, long buttons)
{
    if (buttons & kLButton)
        dismissSplashView(this, ownerControl);
}
