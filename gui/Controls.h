// The toolkit's controls, used as they are or as bases of the editor's own.
#pragma once

#include "gui/CControl.h"

#include <string>
#include <vector>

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
    long onKeyDown(VstKeyCode& keyCode) override;
    bool isTypeOf(const char* type) const override;

    virtual void setInsetValue(int value) { inset = value; }
    virtual void setHandleBitmap(CBitmap* bitmap);
    virtual void setColorHandle(const CColor& color) { colorHandle = color; }
    virtual void valueToPoint(CPoint& point) const;

    // The knob mode of all knobs (AEffGUIEditor::setKnobMode).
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

// An invisible click area that shows a picture (toDisplay) as the frame's modal view; a
// click on the picture hides it again.
class CSplashScreen : public CControl {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CRect& toDisplay,
                  const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    // Inside the control and with the left button down.
    bool hitTest(const CPoint& where, long buttons = -1) override;
    // Value back to 0 and valueChanged, when the picture was shown.
    virtual void unSplash();
    bool isTypeOf(const char* type) const override;

    void setBitmapTransparency(unsigned char alpha) { bitmapTransparency = alpha; }
    unsigned char getBitmapTransparency() const { return bitmapTransparency; }
    const CRect& getDisplayRect() const { return toDisplay; }
    const CPoint& getOffset() const { return offset; }
    // Draws `picture` from the offset on into `rect`: plainly, or when `transparent`
    // alpha-blended with the bitmap transparency (keyed transparency where that is 0).
    void drawPicture(CDrawContext* context, CBitmap* picture, const CRect& rect, bool transparent) const;

protected:
    // Puts `view` up as the frame's modal view and reports the change; when the frame
    // refuses it (or there is none), the view is dropped and the value goes back to 0.
    void showModal(CDrawContext* context, CView* view);

    CRect toDisplay;
    CPoint offset;
    unsigned char bitmapTransparency = 255;
};

// A click on a shown picture view: its owner goes back to "not shown" and the frame drops
// the view, which destroys it.
void dismissSplashView(CView* view, CSplashScreen* owner);

// The picture view CSplashScreen puts on top.
class CSplashScreenView : public CView {
public:
    CSplashScreenView(const CRect& size, CSplashScreen* owner);
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

protected:
    CSplashScreen* owner;
};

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

// A line of text; a click opens the system's text field over it, and committing a changed
// text reports it through valueChanged.
class CTextEdit : public CControl {
public:
    static constexpr int kMaxTextLength = 255;

    CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* text = nullptr,
              CBitmap* background = nullptr, long style = 0);
    ~CTextEdit() override;

    void setText(const char* text);
    // Copies the text (at most kMaxTextLength characters and the end byte) into `text`.
    void getText(char* text) const;
    const char* getText() const { return text.c_str(); }

    void setBackColor(const CColor& color)
    {
        backColor = color;
        setDirty(true);
    }
    CColor getBackColor() const { return backColor; }
    void setFontColor(const CColor& color)
    {
        fontColor = color;
        setDirty(true);
    }
    CColor getFontColor() const { return fontColor; }
    void setFrameColor(const CColor& color)
    {
        frameColor = color;
        setDirty(true);
    }
    CColor getFrameColor() const { return frameColor; }
    void setFont(CFont newFont)
    {
        font = newFont;
        setDirty(true);
    }
    CFont getFont() const { return font; }
    void setHoriAlign(CHoriTxtAlign align)
    {
        horiTxtAlign = align;
        setDirty(true);
    }
    void setStyle(long newStyle)
    {
        style = newStyle;
        setDirty(true);
    }
    long getStyle() const { return style; }
    bool isEditing() const { return editing; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    void takeFocus() override;
    void looseFocus() override;
    bool isTypeOf(const char* type) const override;

private:
    void finishEdit(bool committed, const std::string& newText);

    std::string text;
    CColor backColor = kWhiteCColor;
    CColor fontColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CFont font = kSystemFont;
    CHoriTxtAlign horiTxtAlign = kCenterText;
    long style;
    bool editing = false;
};

// A pop-up list of entries; "-" is a separator. The value is the current entry's index.
class COptionMenu : public CControl {
public:
    COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr,
                CBitmap* backgroundWhenClicked = nullptr, long style = 0);
    ~COptionMenu() override;

    // Inserts at `index` (appends for -1 or an index past the end); false when full.
    bool addEntry(const char* text, long index = -1);
    bool setEntry(long index, const char* text);
    bool getEntry(long index, char* text) const;
    bool removeEntry(long index);
    bool removeAllEntry();
    long getNbEntries() const { return static_cast<long>(entries.size()); }
    bool isSeparator(long index) const;

    // countSeparator false: `index` counts the entries without the separators.
    bool setCurrent(long index, bool countSeparator = true);
    // The current entry (counted with or without separators); its text into `text` if given.
    long getCurrent(char* text = nullptr, bool countSeparator = true) const;

    void setNbItemsPerColumn(long count) { itemsPerColumn = count; }
    long getNbItemsPerColumn() const { return itemsPerColumn; }
    void setStyle(long newStyle)
    {
        style = newStyle;
        setDirty(true);
    }
    long getStyle() const { return style; }
    void setFontColor(const CColor& color) { fontColor = color; }
    void setBackColor(const CColor& color) { backColor = color; }
    void setFont(CFont newFont) { font = newFont; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    bool isTypeOf(const char* type) const override;

    static constexpr long kMaxEntries = 1024;
    static constexpr int kMaxEntryLength = 255;

private:
    std::vector<std::string> entries;
    long current = 0;
    long itemsPerColumn = -1;
    long style;
    CBitmap* backgroundWhenClicked;
    CColor fontColor = kBlackCColor;
    CColor backColor = kWhiteCColor;
    CFont font = kSystemFont;
};
