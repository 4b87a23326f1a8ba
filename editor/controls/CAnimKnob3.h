// The editor's film-strip knob: the frame follows the value; linear drags (up counts
// twice, right once), Shift for a four times finer drag, Ctrl+click or a double click
// restore the default; wheel and arrow keys as the toolkit knob.
#pragma once

#include "gui/Controls.h"

// The knob's drag rule, without a window: the value for each cursor position and button
// state of one drag. Moving up counts twice, moving right once; the full range takes
// 1000 x dragScale pixels of that distance, 4000 x with Shift. When the buttons or
// modifiers change mid-drag, the start is moved so that the value carries on from where it
// is at the new rate. The value is held to the range, the start is not: after an overshoot
// the mouse comes back by the overshoot before the value leaves the end stop.
class KnobDragRule {
public:
    KnobDragRule(float start, float minimum, float maximum, double dragScale, long buttons, const CPoint& down);

    // The value for the cursor at `now` with `buttons` held.
    float valueAt(const CPoint& now, long buttons);

    // Pixels of drag distance that cover the whole range.
    static float range(double dragScale, bool fine) { return static_cast<float>((fine ? 4000.0 : 1000.0) * dragScale); }
    // The drag distance from the mouse-down point to `now`, in pixels.
    static int distance(const CPoint& down, const CPoint& now) { return (now.h - down.h) + 2 * (down.v - now.v); }

private:
    float rate(long buttons) const { return (maximum - minimum) / range(dragScale, (buttons & kShift) != 0); }

    float minimum, maximum;
    double dragScale;
    CPoint down;
    long buttons;
    float entry;  // the value at distance 0 at the current rate
    float coef;  // value per pixel
};

// Frame shown for a value: (subPixmaps - 1) x value rounded half up; 0 for values <= 0.
int knobFrameIndex(int subPixmaps, float value);

class CAnimKnob3 : public CAnimKnob {
public:
    // size: one frame's rectangle; background: the strip of subPixmaps frames stacked
    // vertically, each heightOfOneImage pixels high.
    CAnimKnob3(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long subPixmaps,
               long heightOfOneImage);
    ~CAnimKnob3() override;

    void draw(CDrawContext* context) override;
    // A drag by the rule above on the toolkit's drag gesture; Ctrl+click and a double click
    // restore the default. A click without movement changes and reports nothing.
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    // The full range takes 1000 x scale pixels of drag (4000 x with Shift). No redraw.
    virtual void setDragScale(double scale) { dragScale = scale; }
    double getDragScale() const { return dragScale; }

protected:
    double dragScale = 1.0;
};
