// The text field: a line of text that the system's text field edits in place, or, where
// the system lends none (X11), the toolkit's own editing drawn in the same place.
#pragma once

#include "gui/CControl.h"
#include "gui/TextEditing.h"

#include <memory>
#include <string>

// A line of text; a click opens the system's text field over it (or starts the toolkit's
// own editing), and committing a changed text reports it through valueChanged.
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
    long onKeyDown(CKeyCode& key) override;
    bool isTypeOf(const char* type) const override;

    // The toolkit's own editing while it runs (null with the system's field, or idle).
    const CTextEditing* drawnEditing() const { return drawnEdit.get(); }

private:
    void finishEdit(bool committed, const std::string& newText);
    void drawEditing(CDrawContext* context);
    // Where the text starts (frame x) while the toolkit edits it: centred as shown when it
    // fits, else scrolled so that the caret stays inside.
    int editingTextLeft(const CRect& field, int margin, int textWidth, int caretOffset) const;

    std::string text;
    CColor backColor = kWhiteCColor;
    CColor fontColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CFont font = kSystemFont;
    CHoriTxtAlign horiTxtAlign = kCenterText;
    long style;
    bool editing = false;
    bool refusedCharacter = false;  // the toolkit's field refused the last key's character
    std::unique_ptr<CTextEditing> drawnEdit;
};
