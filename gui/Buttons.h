// Buttons and switches: controls of a few fixed positions chosen by a click or a drag.
#pragma once

#include "gui/CControl.h"

// A switch of iMaxPositions positions side by side; image = value x (positions - 1), rounded.
class CHorizontalSwitch : public CControl {
public:
    CHorizontalSwitch(const CRect& size, CControlListener* listener, long tag, long subPixmaps, long heightOfOneImage,
                      long iMaxPositions, CBitmap* background, const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    // Ctrl+click restores the default; otherwise the position under the mouse is taken
    // while the button is held.
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    bool isTypeOf(const char* type) const override;
    // Position (0 to iMaxPositions - 1) shown for the current value.
    long positionForValue() const;

protected:
    long subPixmaps;
    long heightOfOneImage;
    long iMaxPositions;
    CPoint offset;
};

// A two-state button: upper half of the bitmap off, lower half on; a click toggles.
class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long style = 0);
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    bool isTypeOf(const char* type) const override;

protected:
    long style;
};

// A rocker: value -1 while its left (upper) half is held, +1 for the other, 0 at rest.
// Images: 0 for -1, 1 at rest, 2 for +1.
class CRockerSwitch : public CControl {
public:
    CRockerSwitch(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0), long style = kHorizontal);
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    // One notch: +1 or -1 reported, then 0 reported.
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    bool isTypeOf(const char* type) const override;

protected:
    long heightOfOneImage;
    CPoint offset;
    long style;
};

// A push button: value 1 while held over it, 0 otherwise; image 1 while pressed.
class CKickButton : public CControl {
public:
    CKickButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage, CBitmap* background,
                const CPoint& offset = CPoint(0, 0));
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    bool isTypeOf(const char* type) const override;

protected:
    long heightOfOneImage;
    CPoint offset;
};
