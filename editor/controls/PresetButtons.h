// The preset bar's buttons: memory buttons (CPSOnOffButton), the previous/next rocker
// (CPSRockerSwitch) and the file buttons (CSaveLoadButton). Each acts when the left button
// goes down and shows a highlight while the mouse is over it (setHover, driven by the
// preset bar's idle). Bitmaps are vertical strips of images as high as the control.
#pragma once

#include "editor/CPresetSystemListener.h"
#include "editor/PresetFileAction.h"
#include "gui/Controls.h"

// Images: 0 normal, 1 hovered, 2 pressed (a fourth is not shown). A click reports through
// valueChanged at once; the value stays 0.
class CPSOnOffButton : public COnOffButton {
public:
    CPSOnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background);
    ~CPSOnOffButton() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    virtual void setHover(bool state);

    bool isHovered() const { return hovered; }
    bool isPressed() const { return pressed; }

protected:
    bool hovered = false;
    bool pressed = false;
};

// Images: 0 normal, 1 mouse over the left half, 2 over the right half, 3 left half
// pressed, 4 right half pressed. The left half (midpoint column included) steps to the
// previous program, the right half to the next.
class CPSRockerSwitch : public CRockerSwitch {
public:
    CPSRockerSwitch(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage, CBitmap* background,
                    const CPoint& offset, long style, CPresetSystemListener* presetListener);
    ~CPSRockerSwitch() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    // `where`: the mouse in window coordinates.
    virtual void setHover(bool state, const CPoint& where);

    enum class HoverZone { none, leftHalf, rightHalf };
    HoverZone getHoverZone() const { return hoverZone; }
    const CRect& getLeftHalf() const { return leftHalf; }
    const CRect& getRightHalf() const { return rightHalf; }
    void setHalves(const CRect& left, const CRect& right)
    {
        leftHalf = left;
        rightHalf = right;
    }

protected:
    CPresetSystemListener* presetListener;
    HoverZone hoverZone = HoverZone::none;
    CRect leftHalf;
    CRect rightHalf;
};

// Images: 0 normal, 1 hovered, 2 pressed (value above 0.5). A click runs the file
// operation of `action` and shows the pressed image until the button is released.
class CSaveLoadButton : public CKickButton {
public:
    CSaveLoadButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage, CBitmap* background,
                    const CPoint& offset, PresetFileAction action, CPresetSystemListener* presetListener);
    ~CSaveLoadButton() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    virtual void setHover(bool state);

    bool isHovered() const { return hovered; }
    PresetFileAction getAction() const { return action; }

protected:
    bool hovered = false;
    PresetFileAction action;
    CPresetSystemListener* presetListener;
};

// Blocks until the left mouse button is up, polling its state (no messages are handled).
void waitForLeftButtonRelease();
