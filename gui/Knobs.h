// Knobs: the rotary knob with a handle line and the film-strip knob.
#pragma once

#include "gui/CControl.h"

// Knob modes (setKnobMode); the toolkit knob follows linear drags in kLinearMode.
enum CKnobMode { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

// A rotary knob: background picture and a handle line; vertical drags in kLinearMode.
// The wheel and the arrow keys step the value by wheelInc (a tenth of it with Shift).
class CKnob : public CControl {
public:
    CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset = CPoint(0, 0));
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    long onKeyDown(CKeyCode& key) override;
    bool isTypeOf(const char* type) const override;

    virtual void setInsetValue(int value) { inset = value; }
    virtual void setHandleBitmap(CBitmap* bitmap);
    virtual void setColorHandle(const CColor& color) { colorHandle = color; }
    virtual void valueToPoint(CPoint& point) const;

    // The knob mode of all knobs (a CKnobMode; the host sets it through the editor).
    static void setKnobMode(int mode) { knobMode = mode; }
    static int getKnobMode() { return knobMode; }

protected:
    // Adds `step` (a tenth of it with Shift) and reports a change as one edit gesture.
    void stepValue(float step, bool fine);

    CBitmap* handle = nullptr;
    CPoint offset;
    int inset = 3;
    CColor colorHandle{255, 255, 255, 255};
    float startAngle = 3.14159265f * 1.25f;
    float rangeAngle = 3.14159265f * 1.5f;
    static int knobMode;
};

// A film-strip knob: frame value x (subPixmaps - 1), rounded, of a vertical strip.
class CAnimKnob : public CKnob {
public:
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps, long heightOfOneImage,
              CBitmap* background, const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* type) const override;
    void setInverseBitmap(bool state) { bInverseBitmap = state; }

protected:
    long subPixmaps;
    long heightOfOneImage;
    bool bInverseBitmap = false;
    CPoint lastDrawnPoint;
};
