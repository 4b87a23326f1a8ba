#include "gui/CFrame.h"
#include "gui/CFrameEditor.h"
#include "gui/DrawnDialogs.h"

#include "gui/CBitmap.h"
#include "gui/CControl.h"
#include "gui/TextEdit.h"

#include <algorithm>
#include <atomic>

CFrame::CFrame(const CRect& rect, void* systemWindow, CFrameEditor* editor, int zoomPercent)
    : CView(CRect(0, 0, rect.width(), rect.height())), systemWindow(systemWindow), editor(editor),
      screen(zoom::toDevice(rect.width(), isZoomLevel(zoomPercent) ? zoomPercent : 100),
             zoom::toDevice(rect.height(), isZoomLevel(zoomPercent) ? zoomPercent : 100), 0),
      zoomPercent(isZoomLevel(zoomPercent) ? zoomPercent : 100)
{
    window = guiPlatform::createWindow(systemWindow, screen.width(), screen.height(), this);
    if (window) {
        Canvas c = screen.canvas();
        window->setImage(c.pixels, c.width, c.height, c.stride);
    }
}

CFrame::~CFrame() { close(); }

void CFrame::close()
{
    if (closed)
        return;
    // A text being typed is kept, as when the user clicks elsewhere: the focus view's edit
    // ends while the views and their listener are still there.
    setFocusView(nullptr);
    closed = true;
    CView* modal = modalView;
    modalView = nullptr;
    removeAll(true);
    if (modal)
        modal->forget();  // the modal role's reference, which the view never got back
    // Closed from inside the window's own event handling (a mouse loop that gave the host
    // its idle call): the window goes once that handling has returned.
    if (pumpDepth == 0)
        window.reset();
    editor = nullptr;
}

bool CFrame::addView(CView* view)
{
    if (!view || closed || isChild(view))
        return false;
    views.push_back(view);
    view->attached(this);
    view->setDirty(true);
    return true;
}

bool CFrame::removeView(CView* view, bool withForget)
{
    auto found = std::find(views.begin(), views.end(), view);
    if (found == views.end())
        return false;
    views.erase(found);
    if (focusView == view)
        focusView = nullptr;
    if (modalView == view)
        modalView = nullptr;
    view->removed();
    setDirty(true);
    if (withForget)
        view->forget();
    return true;
}

bool CFrame::removeAll(bool withForget)
{
    focusView = nullptr;
    std::vector<CView*> all;
    all.swap(views);
    for (CView* view : all) {
        view->removed();
        if (withForget)
            view->forget();
    }
    return true;
}

bool CFrame::isChild(const CView* view) const { return std::find(views.begin(), views.end(), view) != views.end(); }

CView* CFrame::getView(int index) const
{
    return index >= 0 && index < getNbViews() ? views[static_cast<size_t>(index)] : nullptr;
}

bool CFrame::setModalView(CView* view)
{
    if (view) {
        if (modalView || closed)
            return false;
        if (!addView(view))
            return false;
        view->remember();
        modalView = view;
        return true;
    }
    if (!modalView)
        return true;
    CView* old = modalView;
    modalView = nullptr;
    // Drops the child reference; the modal role's reference goes back to the caller.
    removeView(old, true);
    return true;
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView)
        return;
    CView* old = focusView;
    focusView = view;
    if (old)
        old->looseFocus();
    if (focusView)
        focusView->takeFocus();
}

bool CFrame::requestZoom(int percent)
{
    if (!isZoomLevel(percent) || closed)
        return false;
    pendingZoom = percent;
    return true;
}

void CFrame::applyPendingZoom()
{
    const int percent = pendingZoom;
    pendingZoom = 0;
    if (percent == 0 || percent == zoomPercent)
        return;
    // A system text field sits on the old pixels: what was typed is kept.
    setFocusView(nullptr);
    zoomPercent = percent;
    screen = CanvasImage(zoom::toDevice(size.width(), percent), zoom::toDevice(size.height(), percent), 0);
    if (window) {
        window->resize(screen.width(), screen.height());
        Canvas c = screen.canvas();
        window->setImage(c.pixels, c.width, c.height, c.stride);
    }
    frameDirty.store(true, std::memory_order_relaxed);
}

void CFrame::idle()
{
    if (closed || drawing || !pumpWindowEvents())
        return;
    if (pendingZoom != 0 && mouseLoops == 0)
        applyPendingZoom();
    drawing = true;
    if (frameDirty.exchange(false, std::memory_order_relaxed))
        drawArea(CRect(0, 0, size.width(), size.height()));
    else
        redrawDirtyViews();
    drawing = false;
    if (window)
        window->present();
}

bool CFrame::pumpWindowEvents()
{
    if (!window)
        return !closed;
    remember();
    ++pumpDepth;
    window->pumpEvents();
    --pumpDepth;
    const bool open = !closed;
    if (!open && pumpDepth == 0)
        window.reset();
    forget();  // the last reference when the editor let go of a frame closed meanwhile
    return open;
}

void CFrame::redrawDirtyViews()
{
    // The areas are taken first: views mark themselves clean when they draw, also when
    // only a part of them lay in another view's area.
    std::vector<CRect> areas;
    for (CView* view : views)
        if (view->isDirty())
            areas.push_back(view->getViewSize());
    for (const CRect& area : areas)
        drawArea(area);
}

void CFrame::draw(CDrawContext* context)
{
    drawArea(CRect(0, 0, size.width(), size.height()));
    if (context && context->canvas().pixels != screen.canvas().pixels)
        copyRect(context->canvas(), context->getClipRect(), screen.canvas().bounds(), screen.canvas(), CPoint(0, 0));
}

void CFrame::drawArea(const CRect& area)
{
    const CRect region = area.intersected(CRect(0, 0, size.width(), size.height()));
    if (region.isEmpty() || closed)
        return;
    CDrawContext context = createDrawContext();
    const CRect pixels = zoom::toDevice(region, zoomPercent);
    context.setClipRect(pixels);
    if (background)
        background->draw(&context, CRect(0, 0, size.width(), size.height()));
    else
        ::fillRect(context.canvas(), pixels, pixels, kBlackCColor);
    // Views may be removed by their own drawing in theory; walk a copy.
    const std::vector<CView*> order = views;
    for (CView* view : order) {
        if (!view->getViewSize().rectOverlap(region))
            continue;
        // The value is taken before drawing so that a value stored by another thread
        // meanwhile still counts as a change at the next idle.
        CControl* control = dynamic_cast<CControl*>(view);
        const float drawnValue = control ? control->getValue() : 0.0f;
        context.offset = CPoint(0, 0);
        context.setClipRect(pixels);
        view->draw(&context);
        // Only a view drawn whole counts as clean; one cut by the region keeps its state.
        const CRect visible = view->getViewSize().intersected(CRect(0, 0, size.width(), size.height()));
        if (visible.intersected(region) == visible) {
            view->setDirty(false);
            if (control)
                control->setOldValue(drawnValue);
        }
    }
    if (window)
        window->invalidate(pixels.left, pixels.top, pixels.right, pixels.bottom);
}

void CFrame::updateNow()
{
    if (window)
        window->updateNow();
}

namespace {
// The toolkit's first reading of the system's count, plus 2^32 once taken. (Not a
// function-local static: that is guarded by the C++ runtime's thread support, which
// allocates on first use and is never given back when the DLL is unloaded.)
std::atomic<uint64_t> firstTickReading{0};
}  // namespace

long CFrame::getTicks() const
{
    // Counted from the toolkit's first reading (plus one, so never 0 or negative): the
    // system's count passes 2^31 after 24.8 days of uptime, and controls keep tick
    // counts in 32-bit signed integers that must stay positive.
    uint64_t first = firstTickReading.load(std::memory_order_relaxed);
    if (first == 0) {
        const uint64_t taken = (uint64_t(1) << 32) | guiPlatform::tickCount();
        if (firstTickReading.compare_exchange_strong(first, taken, std::memory_order_relaxed))
            first = taken;
    }
    const uint32_t start = static_cast<uint32_t>(first);
    return static_cast<long>(static_cast<int32_t>((guiPlatform::tickCount() - start) & 0x7fffffffu) + 1);
}

CPoint CFrame::getScreenOrigin() const
{
    int x = 0, y = 0;
    if (window)
        window->screenOrigin(x, y);
    return CPoint(x, y);
}

bool CFrame::getCurrentLocation(CPoint& where) const
{
    int x = 0, y = 0;
    guiPlatform::cursorPosition(x, y);
    const CPoint origin = getScreenOrigin();
    where = zoom::toUnits(CPoint(x - origin.h, y - origin.v), zoomPercent);
    return true;
}

CView* CFrame::getCurrentView() const
{
    CPoint where;
    getCurrentLocation(where);
    if (!CRect(0, 0, size.width(), size.height()).pointInsideWithEdges(where))
        return nullptr;
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->getViewSize().pointInsideWithEdges(where))
            return *it;
    return nullptr;
}

CDrawContext CFrame::createDrawContext()
{
    CDrawContext context(this, screen.canvas(), getScreenOrigin());
    context.setZoom(zoomPercent);
    return context;
}

void CFrame::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (closed || mouseLoops > 0)
        return;
    if (buttons == -1)
        buttons = getMouseButtons();
    if (editor)
        editor->beforeInput();
    if (closed)
        return;
    if (window)
        window->endTextEdit();  // a click anywhere ends typing in a text field
    // A right click anywhere on the panel offers the editor's menu (the controls take
    // the left button only).
    if ((buttons & kRButton) && !modalView && editor) {
        if (focusView && focusView->isTypeOf("CTextEdit"))
            setFocusView(nullptr);
        CPoint at = where;
        if (editor->openContextMenu(at))
            return;
    }
    CView* target = nullptr;
    if (modalView) {
        if (modalView->getMouseEnabled() && modalView->hitTest(where, buttons))
            target = modalView;
    } else {
        for (auto it = views.rbegin(); it != views.rend(); ++it)
            if ((*it)->getMouseEnabled() && (*it)->hitTest(where, buttons)) {
                target = *it;
                break;
            }
    }
    // A click outside the text field that the toolkit draws commits it (one inside moves
    // its caret), as a click beside the system's field does.
    if (focusView && focusView != target && focusView->isTypeOf("CTextEdit") &&
        static_cast<CTextEdit*>(focusView)->drawnEditing())
        setFocusView(nullptr);
    if (!target || closed)
        return;
    target->remember();
    target->mouse(context, where, buttons);
    target->forget();
}

bool CFrame::onWheel(CDrawContext* context, const CPoint& where, float distance)
{
    if (closed || mouseLoops > 0)
        return false;
    if (editor)
        editor->beforeInput();
    if (modalView) {
        if (!modalView->getViewSize().pointInside(where))
            return false;
        return modalView->onWheel(context, where, distance);
    }
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->getMouseEnabled() && (*it)->getViewSize().pointInside(where)) {
            CView* view = *it;
            view->remember();
            bool used = view->onWheel(context, where, distance);
            view->forget();
            return used;
        }
    return false;
}

long CFrame::onKeyDown(CKeyCode& key)
{
    if (closed || !focusView || modalView)
        return -1;
    if (editor)
        editor->beforeInput();
    if (closed || !focusView)
        return -1;
    CView* view = focusView;
    view->remember();
    long result = view->onKeyDown(key);
    view->forget();
    return result;
}

bool CFrame::isTypeOf(const char* type) const { return typeIs(type, "CFrame") || CView::isTypeOf(type); }

bool CFrame::beginMouseLoop()
{
    if (mouseLoops > 0)
        return false;
    ++mouseLoops;
    return true;
}

void CFrame::endMouseLoop()
{
    if (mouseLoops > 0)
        --mouseLoops;
}

void CFrame::windowFocusLost()
{
    // A text field that the toolkit draws commits when the keyboard goes elsewhere, as
    // the system's field does.
    if (focusView && focusView->isTypeOf("CTextEdit"))
        setFocusView(nullptr);
}

void CFrame::windowPaint()
{
    remember();
    idle();
    forget();
}

void CFrame::windowMouseDown(int x, int y, int flags)
{
    setDrawnDialogZoom(zoomPercent);  // a dialog opened by this click grows with this window
    remember();
    CDrawContext context = createDrawContext();
    CPoint where = zoom::toUnits(CPoint(x, y), zoomPercent);
    mouse(&context, where, flags);
    forget();
}

bool CFrame::windowWheel(int x, int y, float notches, int flags)
{
    (void)flags;
    remember();
    CDrawContext context = createDrawContext();
    const bool used = onWheel(&context, zoom::toUnits(CPoint(x, y), zoomPercent), notches);
    forget();
    return used;
}

bool CFrame::windowKeyDown(const guiPlatform::KeyPress& key)
{
    setDrawnDialogZoom(zoomPercent);
    // Shift+F10 (and the menu key, which the backends report as it) opens the panel's
    // menu, as the system's own windows do, unless a text is being typed.
    const bool typing = focusView && focusView->isTypeOf("CTextEdit");
    if (key.virtualKey == kVirtualKeyF10 && (key.modifiers & guiPlatform::kShiftKey) && !typing && !modalView &&
        editor && !closed) {
        remember();
        const bool shown = editor->openContextMenu(CPoint(size.width() / 2, size.height() / 2));
        forget();
        return shown;
    }
    CKeyCode code = key;
    code.modifiers &= kModifierFlags;
    remember();
    long result = onKeyDown(code);
    forget();
    return result == 1;
}
