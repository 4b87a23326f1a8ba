/*
 * Holds what controls share: change tracking, edit notifications, reset to default, and the first
 * tests on a click. An edit is reported to the frame's editor as a begin and an end around the
 * change, with the listener told in between. Without a parent frame the edit calls do nothing, so
 * a control can change its value before it is attached.
 */
#include "gui/CControl.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/CFrameEditor.h"
#include "platform/window.h"

#include <algorithm>

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* bitmap)
    : CView(size), listener(listener), tag(tag), delta(std::max(250, guiPlatform::doubleClickTime()))
{
    if (bitmap) {
        background = bitmap;
        background->remember();
    }
}

void CControl::bounceValue()
{
    const float v = getValue();
    if (v > vmax)
        setValue(vmax);
    else if (v < vmin)
        setValue(vmin);
}

// The value counts as changed until setDirty(false) records it in oldValue, so a plain setValue is
// enough to make the control dirty.
bool CControl::isDirty() const { return oldValue != getValue() || CView::isDirty(); }

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    if (!state)
        oldValue = getValue();
}

void CControl::beginEdit()
{
    if (!parentFrame)
        return;
    parentFrame->setFocusView(this);
    if (parentFrame->getEditor())
        parentFrame->getEditor()->beginEdit(static_cast<int32_t>(tag));
}

void CControl::endEdit()
{
    if (parentFrame && parentFrame->getEditor())
        parentFrame->getEditor()->endEdit(static_cast<int32_t>(tag));
}

// The buttons must match exactly, so Ctrl+click with a further modifier held is not taken as a
// reset.
bool CControl::checkDefaultValue(CDrawContext* context, long button)
{
    if (button != (kControl | kLButton))
        return false;
    resetToDefault(context);
    return true;
}

// The listener hears of the reset only if the value really moved, while the begin and end of the
// edit are sent either way.
void CControl::resetToDefault(CDrawContext* context)
{
    beginEdit();
    const float before = getValue();
    setValue(defaultValue);
    if (getValue() != before && listener)
        listener->valueChanged(context, this);
    endEdit();
}

// A recognised double click clears lastTicks, so a third quick click starts a new pair instead of
// counting as another double.
bool CControl::checkDoubleClick()
{
    const int32_t ticks = static_cast<int32_t>(parentFrame ? parentFrame->getTicks() : 0);
    if (lastTicks > 0 && ticks < lastTicks + delta) {
        lastTicks = 0;
        return true;
    }
    lastTicks = ticks;
    return false;
}

// The caller's buttons are replaced by the state read here. With a modifier held the listener is
// asked first, and a nonzero answer means it has dealt with the click.
bool CControl::takesClick(CDrawContext* context, long& buttons)
{
    if (!mouseEnabled)
        return false;
    buttons = readMouseButtons(buttons);
    if ((buttons & kModifierFlags) && listener && listener->controlModifierClicked(context, this, buttons) != 0)
        return false;
    return (buttons & kLButton) != 0;
}

bool CControl::isTypeOf(const char* type) const { return typeIs(type, "CControl") || CView::isTypeOf(type); }
