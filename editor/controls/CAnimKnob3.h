// The editor's film-strip knob: the frame follows the value; linear drags (up counts
// twice, right once), Shift for a four times finer drag, Ctrl+click or a double click
// restore the default; wheel and arrow keys as the toolkit knob.
#pragma once

#include "gui/Controls.h"

// Drag rule, without a window: the value for a drag distance, and the distance itself.
struct KnobDrag {
    // Pixels of drag distance that cover the whole range.
    static float range(double dragScale, bool fine) { return static_cast<float>((fine ? 4000.0 : 1000.0) * dragScale); }
    // down: the mouse-down point, first: the cursor read before the loop, now: the cursor.
    static int distance(const CPoint& down, const CPoint& first, const CPoint& now)
    {
        return (now.h - down.h) + (down.v - now.v) + (first.v - now.v);
    }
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
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    // The full range takes 1000 x scale pixels of drag (4000 x with Shift). No redraw.
    virtual void setDragScale(double scale) { dragScale = scale; }
    double getDragScale() const { return dragScale; }

protected:
    double dragScale = 1.0;
};
