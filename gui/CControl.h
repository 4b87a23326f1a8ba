// Controls: views with a value between vmin and vmax (0 to 1 by default), a tag and a
// listener that hears about every change made by the user.
#pragma once

#include "gui/CView.h"

#include <atomic>
#include <cstdint>

// Control styles (CTextEdit, COptionMenu, CRockerSwitch).
enum CControlStyle : long {
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kShadowText = 1 << 2,
    k3DIn = 1 << 3,
    k3DOut = 1 << 4,
    kPopupStyle = 1 << 5,
    kCheckStyle = 1 << 6,  // the pop-up marks the current entry
    kMultipleCheckStyle = 1 << 7,
    kNoTextStyle = 1 << 8,
    kNoDrawStyle = 1 << 9,  // the control draws nothing (the picture below shows)
    kDoubleClickStyle = 1 << 10,
    kNoFrame = 1 << 11,
};

class CControl;

// Which clicks of a drag gesture restore the default value.
enum class CDefaultReset {
    ctrlClick,  // exactly left button and Control
    ctrlClickOrDoubleClick,  // also a second mouse-down within the double-click interval
};

class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
    // A click with a modifier; non-zero swallows the click.
    virtual long controlModifierClicked(CDrawContext* context, CControl* control, long button)
    {
        (void)context;
        (void)control;
        (void)button;
        return 0;
    }
};

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0, CBitmap* background = nullptr);

    // setValue stores only; the frame's idle redraws because the control is then dirty.
    // Safe to call from another thread than the window's.
    virtual void setValue(float newValue) { value.store(newValue, std::memory_order_relaxed); }
    virtual float getValue() const { return value.load(std::memory_order_relaxed); }
    virtual void setMin(float v) { vmin = v; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float v) { vmax = v; }
    virtual float getMax() const { return vmax; }
    virtual void setDefaultValue(float v) { defaultValue = v; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setOldValue(float v) { oldValue = v; }
    virtual float getOldValue() const { return oldValue; }
    // Clamps the value into [vmin, vmax].
    virtual void bounceValue();

    // Dirty when the value differs from the value at the last setDirty(false), or marked.
    bool isDirty() const override;
    void setDirty(bool state = true) override;

    virtual void setListener(CControlListener* newListener) { listener = newListener; }
    CControlListener* getListener() const { return listener; }
    void setTag(long newTag) { tag = newTag; }
    long getTag() const { return tag; }
    void setWheelInc(float v) { wheelInc = v; }
    float getWheelInc() const { return wheelInc; }
    // Where in the background picture the control's rectangle starts.
    void setBackOffset(const CPoint& offset) { backOffset = offset; }
    const CPoint& getBackOffset() const { return backOffset; }

    // An edit gesture: makes this control the frame's focus view (keys go to it) and tells
    // the host (audioMasterBeginEdit / audioMasterEndEdit for the tag).
    virtual void beginEdit();
    virtual void endEdit();

    // Ctrl+left click: sets the default value, reports it if that changed it, and returns true.
    virtual bool checkDefaultValue(CDrawContext* context, long button);
    // Whether this mouse-down comes within the double-click interval of the last one that
    // started a drag; that one is then used up, so a third click drags again.
    bool checkDoubleClick();
    // Whether a mouse handler of a control with a listener for modifier clicks goes on: the
    // mouse is enabled, the listener did not swallow a click with a modifier
    // (controlModifierClicked), and the left button is down (buttons -1: read them now).
    bool takesClick(CDrawContext* context, long& buttons);

    bool isTypeOf(const char* type) const override;

protected:
    // One edit gesture that sets the default value, reported only when that changed it.
    void resetToDefault(CDrawContext* context);

    // Follows a drag until the left button is let go or the window closes: `step(now)`
    // sets the value for each cursor position, and only a change is reported, so a press
    // and release without movement (or a mouse held still) reports nothing.
    template <typename Step> void followDrag(CDrawContext* context, const CPoint& where, CMouseLoop& loop, Step step)
    {
        CPoint now = where;
        do {
            const float before = getValue();
            step(now);
            if (getValue() != before && listener)
                listener->valueChanged(context, this);
        } while (loop.next(context, now));
    }

    // The whole gesture of a left click that drags a value: Ctrl+click (and with
    // ctrlClickOrDoubleClick a double click) restores the default; otherwise the drag is
    // followed (followDrag) between beginEdit and endEdit. A mouse-down while another
    // gesture runs is ignored.
    template <typename Step>
    void dragGesture(CDrawContext* context, const CPoint& where, long buttons, Step step,
                     CDefaultReset reset = CDefaultReset::ctrlClick)
    {
        if (!takesLeftClick(buttons))
            return;
        CMouseLoop loop(this);
        if (!loop.started())
            return;
        context = loop.drawContext(context);
        if (checkDefaultValue(context, buttons))
            return;
        if (reset == CDefaultReset::ctrlClickOrDoubleClick && checkDoubleClick()) {
            resetToDefault(context);
            return;
        }
        beginEdit();
        followDrag(context, where, loop, step);
        if (loop.windowOpen())
            endEdit();
        else
            loop.endEditAfterClose(static_cast<int32_t>(tag));
    }

    CControlListener* listener;
    long tag;
    float oldValue = 1.0f;
    float defaultValue = 0.5f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float wheelInc = 0.1f;
    int32_t lastTicks = -1;
    int32_t delta;  // double-click interval in ms: the system's, at least 250
    CPoint backOffset;

private:
    std::atomic<float> value{0.0f};
};
