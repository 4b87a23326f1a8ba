/*
 * Turns clicks, drags and wheel notches into a few fixed values and shows the matching image of a
 * vertical strip. The draw methods choose the image from the value and then clear the dirty mark.
 * The mouse methods report to the listener inside an edit gesture, by way of dragGesture,
 * followDrag or a loop of their own. The rocker and the kick button spring back to 0 when let go,
 * while the switch and the on/off button keep their value.
 */
#include "gui/Buttons.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"

#include <algorithm>

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                                     long heightOfOneImage, long iMaxPositions, CBitmap* background,
                                     const CPoint& offset)
    : CControl(size, listener, tag, background), subPixmaps(subPixmaps), heightOfOneImage(heightOfOneImage),
      iMaxPositions(std::max(iMaxPositions, 1L)), offset(offset)
{
    defaultValue = 0.0f;
}

long CHorizontalSwitch::positionForValue() const
{
    const float span = static_cast<float>(iMaxPositions - 1);
    const float v = std::clamp(getValue(), 0.0f, 1.0f);
    // Adding 0.5 before the cast rounds to the nearest position: with 4 positions a value of 0.5
    // gives 0.5 x 3 + 0.5 = 2, and 0.4 gives 1.7, cut to 1.
    return std::clamp(static_cast<long>(v * span + 0.5f), 0L, iMaxPositions - 1);
}

void CHorizontalSwitch::draw(CDrawContext* context)
{
    if (background) {
        // With fewer images than positions, the last image stands for all the higher positions.
        const long image = std::min(positionForValue(), std::max(subPixmaps - 1, 0L));
        drawBackgroundFrom(context, CPoint(offset.h, offset.v + static_cast<int>(image * heightOfOneImage)));
    }
    setDirty(false);
}

void CHorizontalSwitch::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    // At least 1, so a switch with a single position does not divide by zero.
    const float span = static_cast<float>(std::max(iMaxPositions - 1, 1L));
    // Whole pixels per position, and at least 1 for a control narrower than its number of
    // positions. A width of 100 with 3 positions gives 33, so the last pixel, 99 / 33 = 3, relies
    // on the clamp below to stay at position 2.
    const int step = std::max(size.width() / static_cast<int>(iMaxPositions), 1);
    dragGesture(context, where, buttons, [&](const CPoint& now) {
        const long position = std::clamp(static_cast<long>((now.h - size.left) / step), 0L, iMaxPositions - 1);
        setValue(iMaxPositions > 1 ? static_cast<float>(position) / span : 0.0f);
    });
}

bool CHorizontalSwitch::isTypeOf(const char* type) const
{
    return typeIs(type, "CHorizontalSwitch") || CControl::isTypeOf(type);
}

// ---------------------------------------------------------------- COnOffButton

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long style)
    : CControl(size, listener, tag, background), style(style)
{
}

void COnOffButton::draw(CDrawContext* context)
{
    if (background) {
        const int half = background->getHeight() / 2;
        drawBackgroundFrom(context, CPoint(0, getValue() == 0.0f ? 0 : half));
    }
    setDirty(false);
}

void COnOffButton::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!takesLeftClick(buttons))
        return;
    // Any value other than exactly 0 counts as on, here as in draw, so a value of 0.3 shows the
    // lower half and the next click turns it off.
    setValue(getValue() == 0.0f ? 1.0f : 0.0f);
    beginEdit();
    if (listener)
        listener->valueChanged(context, this);
    endEdit();
}

bool COnOffButton::isTypeOf(const char* type) const { return typeIs(type, "COnOffButton") || CControl::isTypeOf(type); }

// ---------------------------------------------------------------- CRockerSwitch

CRockerSwitch::CRockerSwitch(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                             CBitmap* background, const CPoint& offset, long style)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage), offset(offset), style(style)
{
    // The range is symmetric around the rest position, unlike the 0 to 1 of other controls, so 0
    // is both the default and the middle.
    vmin = -1.0f;
    vmax = 1.0f;
    defaultValue = 0.0f;
    setValue(0.0f);
}

void CRockerSwitch::draw(CDrawContext* context)
{
    if (background) {
        const float v = getValue();
        // Exact comparison works because mouse and onWheel store exactly -1, 0 or 1; anything in
        // between shows the rest image.
        const int image = v == -1.0f ? 0 : (v == 1.0f ? 2 : 1);
        drawBackgroundFrom(context, CPoint(offset.h, offset.v + image * static_cast<int>(heightOfOneImage)));
    }
    setDirty(false);
}

void CRockerSwitch::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesLeftClick(buttons))
        return;
    CMouseLoop loop(this);
    if (!loop.started())
        return;
    context = loop.drawContext(context);
    // The half is decided once, at the press; moving the cursor across the middle while holding
    // does not change it. With a width of 41 the middle is 20, so offset 19 is the first half and
    // 20 the second.
    const bool first =
        (style & kVertical) ? where.v < size.top + size.height() / 2 : where.h < size.left + size.width() / 2;
    beginEdit();
    setValue(first ? -1.0f : 1.0f);
    if (listener)
        listener->valueChanged(context, this);
    // The value stays put during the hold, so the loop only idles, which also lets the pressed
    // image appear. The window is checked after each idle turn because it can be closed from
    // there.
    do {
        doIdleStuff();
        if (!loop.windowOpen())
            break;
    } while (getMouseButtons() & kLButton);
    // The value returns to rest even if the window closed during the hold, but the listener is
    // told only while the window is open.
    setValue(0.0f);
    if (loop.windowOpen() && listener)
        listener->valueChanged(context, this);
    endEdit();
}

bool CRockerSwitch::onWheel(CDrawContext* context, const CPoint&, float distance)
{
    if (!mouseEnabled || distance == 0.0f)
        return false;
    beginEdit();
    // Only the sign of the distance matters; a large turn still counts as one press and release.
    setValue(distance > 0.0f ? 1.0f : -1.0f);
    if (listener)
        listener->valueChanged(context, this);
    setValue(0.0f);
    if (listener)
        listener->valueChanged(context, this);
    endEdit();
    return true;
}

bool CRockerSwitch::isTypeOf(const char* type) const
{
    return typeIs(type, "CRockerSwitch") || CControl::isTypeOf(type);
}

// ---------------------------------------------------------------- CKickButton

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage), offset(offset)
{
    defaultValue = 0.0f;
}

void CKickButton::draw(CDrawContext* context)
{
    const int image = getValue() > 0.5f ? 1 : 0;
    drawBackgroundFrom(context, CPoint(offset.h, offset.v + image * static_cast<int>(heightOfOneImage)));
    setDirty(false);
}

void CKickButton::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesLeftClick(buttons))
        return;
    CMouseLoop loop(this);
    if (!loop.started())
        return;
    context = loop.drawContext(context);
    beginEdit();
    // Sliding off the button reports 0 and sliding back on reports 1 again, since followDrag
    // reports each change.
    followDrag(context, where, loop, [&](const CPoint& now) { setValue(size.pointInside(now) ? 1.0f : 0.0f); });
    // Still 1 here means the button was let go over the control, so the return to 0 has yet to be
    // reported. Let go outside, the drag has already reported it.
    if (getValue() > 0.5f) {
        setValue(0.0f);
        if (loop.windowOpen() && listener)
            listener->valueChanged(context, this);
    }
    endEdit();
}

bool CKickButton::isTypeOf(const char* type) const { return typeIs(type, "CKickButton") || CControl::isTypeOf(type); }
