#include "gui/TextEdit.h"

#include "gui/CFrame.h"

#include <cstring>

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* initial, CBitmap* background,
                     long style)
    : CControl(size, listener, tag, background), style(style)
{
    setText(initial);
}

CTextEdit::~CTextEdit() = default;

void CTextEdit::setText(const char* newText)
{
    std::string t = newText ? newText : "";
    if (t.size() > static_cast<size_t>(kMaxTextLength))
        t.resize(kMaxTextLength);
    if (t != text) {
        text = t;
        setDirty(true);
    }
}

void CTextEdit::getText(char* out) const
{
    if (!out)
        return;
    std::memcpy(out, text.c_str(), text.size() + 1);
}

void CTextEdit::draw(CDrawContext* context)
{
    if (background)
        drawBackgroundFrom(context, backOffset);
    else if (!(style & kNoDrawStyle)) {
        context->setFillColor(backColor);
        context->fillRect(size);
    }
    if (!(style & kNoFrame) && !(style & kNoDrawStyle)) {
        context->setFrameColor(frameColor);
        context->drawRect(size);
    }
    if (!(style & kNoTextStyle)) {
        context->setFont(font);
        context->setFontColor(fontColor);
        // A text wider than the field keeps its start in view rather than losing both ends.
        const bool tooWide = context->getStringWidth(text.c_str()) > size.width();
        context->drawString(text.c_str(), size, false, tooWide ? kLeftText : horiTxtAlign);
    }
    setDirty(false);
}

void CTextEdit::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!takesClick(context, buttons) || !parentFrame)
        return;
    parentFrame->setFocusView(this);
}

void CTextEdit::takeFocus()
{
    if (editing || !parentFrame || !parentFrame->getPlatformWindow())
        return;
    guiPlatform::TextEditRequest request;
    request.left = size.left;
    request.top = size.top;
    request.right = size.right;
    request.bottom = size.bottom;
    request.text = text;
    request.fontHeight = fontHeight(font);
    request.textColor = packPixel(fontColor);
    request.backColor = packPixel(backColor);
    request.alignment = horiTxtAlign == kLeftText ? 0 : (horiTxtAlign == kRightText ? 2 : 1);
    editing = true;
    remember();  // kept alive until the field reports back
    parentFrame->getPlatformWindow()->beginTextEdit(
        request, [this](bool committed, const std::string& result) { finishEdit(committed, result); });
}

void CTextEdit::looseFocus()
{
    if (editing && parentFrame && parentFrame->getPlatformWindow())
        parentFrame->getPlatformWindow()->endTextEdit();
}

void CTextEdit::finishEdit(bool committed, const std::string& result)
{
    editing = false;
    CFrame* frame = parentFrame;
    if (committed && frame && !frame->isClosed()) {
        const std::string before = text;
        setText(result.c_str());
        setDirty(true);
        if (text != before && listener) {
            CDrawContext context = frame->createDrawContext();
            listener->valueChanged(&context, this);
        }
    }
    if (frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    forget();
}

bool CTextEdit::isTypeOf(const char* type) const
{
    return typeIs(type, "CTextEdit") || typeIs(type, "CParamDisplay") || CControl::isTypeOf(type);
}
