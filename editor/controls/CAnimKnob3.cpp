/*
 * Turns a knob's value into a film-strip frame and a mouse drag into a value. On mouse down a
 * KnobDragRule is built from the current value, and each cursor position of the gesture goes
 * through it to setValue; draw then picks the frame from the value.
 */
#include "editor/controls/CAnimKnob3.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/Knobs.h"

int knobFrameIndex(int subPixmaps, float value)
{
    // Written as a negation so that a NaN also gives frame 0.
    if (!(value > 0.0f))
        return 0;
    // The product in single precision, the half added in double precision.
    const float product = static_cast<float>(subPixmaps - 1) * value;
    // With 41 frames, 0.5 gives 20 + 0.5, cut to frame 20, and 1.0 gives frame 40, the last.
    return static_cast<int>(static_cast<double>(product) + 0.5);
}

KnobDragRule::KnobDragRule(float start, float minimum, float maximum, double dragScale, long buttons,
                           const CPoint& down)
    : minimum(minimum), maximum(maximum), dragScale(dragScale), down(down), buttons(buttons), entry(start),
      coef(rate(buttons))
{
}

float KnobDragRule::valueAt(const CPoint& now, long held)
{
    const int d = distance(down, now);
    if (held != buttons) {
        // New rate from here on; the value stays where it is.
        const float newCoef = rate(held);
        // For example, at 0.002 per pixel, entry 0.3 and d = 100 the value is 0.5; Shift makes the
        // rate 0.0005, entry rises by 0.15 to 0.45, and 0.45 + 0.05 is 0.5 again.
        entry += static_cast<float>(d) * (coef - newCoef);
        coef = newCoef;
        buttons = held;
    }
    const float value = entry + static_cast<float>(d) * coef;
    return value > maximum ? maximum : (value < minimum ? minimum : value);
}

CAnimKnob3::CAnimKnob3(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long subPixmaps,
                       long heightOfOneImage)
    : CAnimKnob(size, listener, tag, subPixmaps, heightOfOneImage, background, CPoint(0, 0))
{
    inset = 0;
    bInverseBitmap = false;
    lastDrawnPoint = CPoint(0, 0);
}

CAnimKnob3::~CAnimKnob3() = default;

void CAnimKnob3::draw(CDrawContext* context)
{
    if (background) {
        const int index = knobFrameIndex(static_cast<int>(subPixmaps), getValue());
        drawBackgroundFrom(context, CPoint(0, index * static_cast<int>(heightOfOneImage)));
    }
    setDirty(false);
}

void CAnimKnob3::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    buttons = readMouseButtons(buttons);
    KnobDragRule rule(getValue(), vmin, vmax, dragScale, buttons, where);
    dragGesture(
        context, where, buttons, [&](const CPoint& now) { setValue(rule.valueAt(now, getMouseButtons())); },
        CDefaultReset::ctrlClickOrDoubleClick);
}
