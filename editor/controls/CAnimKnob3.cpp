#include "editor/controls/CAnimKnob3.h"

#include "gui/AEffGUIEditor.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"

int knobFrameIndex(int subPixmaps, float value)
{
    if (!(value > 0.0f))
        return 0;
    // The product in single precision, the half added in double precision.
    const float product = static_cast<float>(subPixmaps - 1) * value;
    return static_cast<int>(static_cast<double>(product) + 0.5);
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
    if (!takesLeftClick(buttons))
        return;
    CMouseLoop loop(this);
    if (!loop.started())
        return;  // another loop runs (or no frame): no second gesture
    context = loop.drawContext(context);

    if (listener)
        listener->valueChanged(context, this);

    auto resetToDefault = [&] {
        beginEdit();
        setValue(defaultValue);
        if (isDirty() && listener)
            listener->valueChanged(context, this);
        endEdit();
    };
    if (buttons == (kLButton | kControl)) {
        resetToDefault();
        return;
    }
    const int32_t ticks = static_cast<int32_t>(parentFrame ? parentFrame->getTicks() : 0);
    if (lastTicks > 0 && ticks < lastTicks + delta) {
        lastTicks = 0;
        resetToDefault();
        return;
    }
    lastTicks = ticks;

    float coef = (vmax - vmin) / KnobDrag::range(dragScale, (buttons & kShift) != 0);
    float entry = getValue();
    if (listener)
        listener->valueChanged(context, this);
    CPoint first;
    context->getMouseLocation(first);
    doIdleStuff();
    if (!loop.windowOpen())
        return;
    beginEdit();

    CPoint now = first;
    long previous = buttons;
    bool open = true;
    while (true) {
        const long state = getMouseButtons();
        const int d = KnobDrag::distance(where, first, now);
        if (state != previous) {
            // A modifier changed: new rate from here on, the value stays where it is.
            const float newCoef = (vmax - vmin) / KnobDrag::range(dragScale, (state & kShift) != 0);
            entry += static_cast<float>(d) * (coef - newCoef);
            coef = newCoef;
            previous = state;
        }
        setValue(entry + static_cast<float>(d) * coef);
        bounceValue();
        if (isDirty() && listener)
            listener->valueChanged(context, this);
        context->getMouseLocation(now);
        doIdleStuff();
        if (!loop.windowOpen()) {
            open = false;
            break;
        }
        if (!(state & kLButton))
            break;
    }
    if (open) {
        if (listener)
            listener->valueChanged(context, this);
        endEdit();
    } else {
        loop.endEditAfterClose(static_cast<VstInt32>(tag));
    }
}
