/*
 * Gives views their default behaviour: a view paints its background if it has one, takes clicks
 * inside its mouse area and leaves the wheel and keys unused. The guard for modal drags is here
 * too. Built on a view, it claims the frame's mouse loop and holds a reference to both; the caller
 * checks started(), calls next() once a turn, and the destructor gives everything back.
 */
#include "gui/CView.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/CFrameEditor.h"
#include "platform/window.h"

#include <cstring>

long getMouseButtons() { return guiPlatform::mouseButtons(); }

CView::CView(const CRect& size) : size(size), mouseableArea(size) { }

CView::~CView()
{
    if (background)
        background->forget();
}

void CView::draw(CDrawContext* context)
{
    if (!background)
        return;
    if (transparencyEnabled)
        background->drawTransparent(context, size);
    else
        background->draw(context, size);
}

void CView::mouse(CDrawContext*, CPoint&, long) { }

bool CView::onWheel(CDrawContext*, const CPoint&, float) { return false; }

long CView::onKeyDown(CKeyCode&) { return -1; }

bool CView::hitTest(const CPoint& where, long) { return mouseableArea.pointInside(where); }

bool typeIs(const char* type, const char* name) { return std::strcmp(type, name) == 0; }

bool CView::isTypeOf(const char* type) const { return typeIs(type, "CView"); }

void CView::doIdleStuff()
{
    if (parentFrame && parentFrame->getEditor())
        parentFrame->getEditor()->doIdleStuff();
}

bool CView::takesLeftClick(long& buttons) const
{
    if (!mouseEnabled)
        return false;
    buttons = readMouseButtons(buttons);
    return (buttons & kLButton) != 0;
}

void CView::drawBackgroundFrom(CDrawContext* context, const CPoint& source)
{
    if (!background)
        return;
    if (transparencyEnabled)
        background->drawTransparent(context, size, source);
    else
        background->draw(context, size, source);
}

void CView::setBackground(CBitmap* bitmap)
{
    // Without this return, setting the same bitmap again could delete it: forget() might drop the
    // last reference before remember() takes a new one.
    if (bitmap == background)
        return;
    if (background)
        background->forget();
    background = bitmap;
    if (background)
        background->remember();
    setDirty(true);
}

CMouseLoop::CMouseLoop(CView* view) : view(view)
{
    CFrame* f = view ? view->getFrame() : nullptr;
    // beginMouseLoop() is asked last, so a loop is claimed only when it will run; frame stays null
    // otherwise and the destructor then releases nothing.
    if (!f || f->isClosed() || !f->beginMouseLoop())
        return;
    frame = f;
    editor = f->getEditor();
    view->remember();
    frame->remember();
}

CMouseLoop::~CMouseLoop()
{
    if (!frame)
        return;
    // The loop is ended while the frame is still held, since either forget() may delete its
    // object.
    frame->endMouseLoop();
    view->forget();
    frame->forget();
}

bool CMouseLoop::windowOpen() const { return frame && !frame->isClosed() && view->getFrame() == frame; }

void CMouseLoop::endEditAfterClose(int32_t index)
{
    if (editor)
        editor->endEdit(index);
}

CDrawContext* CMouseLoop::drawContext(CDrawContext* given)
{
    if (given)
        return given;
    if (!ownContext)
        ownContext.emplace(frame->createDrawContext());
    return &*ownContext;
}

bool CMouseLoop::next(CDrawContext* context, CPoint& now)
{
    // The buttons before the cursor: the position read last, where the button was let go,
    // is still followed.
    const bool held = (getMouseButtons() & kLButton) != 0;
    context->getMouseLocation(now);
    // The idle step can let the window close, so windowOpen() is asked after it.
    view->doIdleStuff();
    return windowOpen() && held;
}
