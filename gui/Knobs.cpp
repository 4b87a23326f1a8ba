#include "gui/Knobs.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"

#include <algorithm>
#include <cmath>

int CKnob::knobMode = kCircularMode;

CKnob::CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CBitmap* handleBitmap,
             const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset)
{
    // The handle is still null here, so nothing is released and only the new bitmap's reference is
    // taken.
    setHandleBitmap(handleBitmap);
}

CKnob::~CKnob()
{
    if (handle)
        handle->forget();
}

void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    if (handle)
        handle->forget();
    handle = bitmap;
    if (handle)
        handle->remember();
}

// Expects a value from 0 to 1 and gives a point relative to the control's top left corner. The
// angle runs from lower left over the top to lower right; v subtracts the sine because it grows
// downwards. A 40 x 40 knob with inset 3 has radius 17, and value 0.5 gives (20, 3).
void CKnob::valueToPoint(CPoint& point) const
{
    const float angle = startAngle - rangeAngle * getValue();
    const float radius = (size.width() / 2.0f) - static_cast<float>(inset);
    point.h = static_cast<int>(size.width() / 2.0f + std::cos(angle) * radius + 0.5f);
    point.v = static_cast<int>(size.height() / 2.0f - std::sin(angle) * radius + 0.5f);
}

void CKnob::draw(CDrawContext* context)
{
    drawBackgroundFrom(context, offset);
    CPoint tip;
    valueToPoint(tip);
    tip.offset(size.left, size.top);
    context->setFrameColor(colorHandle);
    context->setLineWidth(1);
    context->moveTo(CPoint(size.left + size.width() / 2, size.top + size.height() / 2));
    context->lineTo(tip);
    setDirty(false);
}

void CKnob::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    // Linear: 200 pixels up cover the range (four times as many with Shift).
    const float entry = getValue();
    const CPoint down = where;
    dragGesture(context, where, buttons, [&](const CPoint& now) {
        // The distance counts from the press, not from the last move, so Shift rescales the whole
        // drag: 100 pixels up add 0.5 of the range without it, 0.125 with it.
        const float range = (getMouseButtons() & kShift) ? 800.0f : 200.0f;
        setValue(entry + (vmax - vmin) * static_cast<float>(down.v - now.v) / range);
        bounceValue();
    });
}

void CKnob::stepValue(float step, bool fine)
{
    const float before = getValue();
    setValue(before + step * (fine ? 0.1f : 1.0f));
    bounceValue();
    // A step that leaves the value where it was, as at a limit, opens no edit and tells the
    // listener nothing.
    if (getValue() == before)
        return;
    beginEdit();
    if (listener) {
        CDrawContext context = parentFrame ? parentFrame->createDrawContext() : CDrawContext(nullptr, Canvas{});
        listener->valueChanged(&context, this);
    }
    endEdit();
}

bool CKnob::onWheel(CDrawContext*, const CPoint&, float distance)
{
    if (!mouseEnabled)
        return false;
    stepValue(distance * wheelInc, (getMouseButtons() & kShift) != 0);
    return true;
}

long CKnob::onKeyDown(CKeyCode& key)
{
    const bool fine = (key.modifiers & kShift) != 0;
    switch (key.virtualKey) {
    case kVirtualKeyUp:
    case kVirtualKeyRight:
        stepValue(wheelInc, fine);
        return 1;
    case kVirtualKeyDown:
    case kVirtualKeyLeft:
        stepValue(-wheelInc, fine);
        return 1;
    default:
        return -1;
    }
}

bool CKnob::isTypeOf(const char* type) const { return typeIs(type, "CKnob") || CControl::isTypeOf(type); }

// ---------------------------------------------------------------- CAnimKnob

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps, long heightOfOneImage,
                     CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage)
{
    inset = 0;
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (background && subPixmaps > 0) {
        float v = bInverseBitmap ? 1.0f - getValue() : getValue();
        // Adding 0.5 rounds to the nearest frame: 64 frames at value 0.5 give 31.5 + 0.5, so frame
        // 32. The clamp below holds values outside 0 to 1 on the strip.
        long index = static_cast<long>(v * static_cast<float>(subPixmaps - 1) + 0.5f);
        index = std::clamp(index, 0L, subPixmaps - 1);
        drawBackgroundFrom(context, CPoint(offset.h, offset.v + static_cast<int>(index * heightOfOneImage)));
    }
    setDirty(false);
}

bool CAnimKnob::isTypeOf(const char* type) const { return typeIs(type, "CAnimKnob") || CKnob::isTypeOf(type); }
