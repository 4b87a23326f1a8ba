#include "gui/TextEdit.h"

#include "gui/CFrame.h"
#include "gui/TextRenderer.h"

#include <cstring>

namespace {

// The selection of the toolkit's field: the colours of the system's field on Windows.
constexpr CColor kSelectionBackColor{0, 120, 215, 255};
constexpr CColor kSelectionTextColor{255, 255, 255, 255};
constexpr CColor kRefusedColor{200, 30, 30, 255};

}  // namespace

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* initial, CBitmap* background,
                     long style)
    : CControl(size, listener, tag, background), style(style)
{
    setText(initial);
}

CTextEdit::~CTextEdit() = default;

// Null counts as empty and long texts are cut to kMaxTextLength bytes. The listener is not called
// from here; finishEdit does that for a user's change.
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

// The buffer needs room for the text and its terminator, at most kMaxTextLength + 1 bytes.
void CTextEdit::getText(char* out) const
{
    if (!out)
        return;
    std::memcpy(out, text.c_str(), text.size() + 1);
}

void CTextEdit::draw(CDrawContext* context)
{
    if (drawnEdit) {
        drawEditing(context);
        setDirty(false);
        return;
    }
    // A background picture is drawn even with kNoDrawStyle; that style suppresses only the plain
    // fill and the frame.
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

int CTextEdit::editingTextLeft(const CRect& field, int margin, int width, int caretOffset) const
{
    const int room = field.width() - 2 * margin;
    if (width <= room) {
        if (horiTxtAlign == kLeftText)
            return field.left + margin;
        if (horiTxtAlign == kRightText)
            return field.right - margin - width;
        return field.left + (field.width() - width) / 2;
    }
    // Longer than the field: the start stays in view until the caret would leave it.
    return caretOffset <= room - margin ? field.left + margin : field.right - 2 * margin - caretOffset;
}

void CTextEdit::drawEditing(CDrawContext* context)
{
    // As the system's field shows itself: the back colour, the text, the selection and the
    // caret, nothing outside the field.
    // In canvas pixels, the lettering at the context's level.
    const CRect field = context->toCanvas(size);
    const CRect clip = context->getClipRect().intersected(field);
    const Canvas& canvas = context->canvas();
    ::fillRect(canvas, clip, field, backColor);
    const int height = context->canvasLength(fontHeight(font));
    const int margin = context->canvasLength(1);
    const TextMetrics metrics = textMetrics(height);
    const std::string& value = drawnEdit->text();
    const int caretOffset = textWidth(value.substr(0, drawnEdit->caret()).c_str(), height);
    const int left = editingTextLeft(field, margin, textWidth(value.c_str(), height), caretOffset);
    const int baseline = field.top + (field.height() - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent;
    drawText(canvas, clip, value.c_str(), left, baseline, height, fontColor);
    const size_t start = drawnEdit->selectionStart(), end = drawnEdit->selectionEnd();
    if (start < end) {
        const std::string selected = value.substr(start, end - start);
        const int from = left + textWidth(value.substr(0, start).c_str(), height);
        const CRect band(from, baseline - metrics.ascent, from + textWidth(selected.c_str(), height),
                         baseline + metrics.descent);
        ::fillRect(canvas, clip, band, kSelectionBackColor);
        drawText(canvas, clip.intersected(band), selected.c_str(), from, baseline, height, kSelectionTextColor);
    }
    const int caretX = left + caretOffset;
    ::fillRect(canvas, clip, CRect(caretX, baseline - metrics.ascent, caretX + margin, baseline + metrics.descent),
               fontColor);
    if (refusedCharacter) {
        // A red frame inside the field: the last key typed a character that names cannot hold.
        ::fillRect(canvas, clip, CRect(field.left, field.top, field.right, field.top + margin), kRefusedColor);
        ::fillRect(canvas, clip, CRect(field.left, field.bottom - margin, field.right, field.bottom), kRefusedColor);
        ::fillRect(canvas, clip, CRect(field.left, field.top, field.left + margin, field.bottom), kRefusedColor);
        ::fillRect(canvas, clip, CRect(field.right - margin, field.top, field.right, field.bottom), kRefusedColor);
    }
}

void CTextEdit::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesClick(context, buttons) || !parentFrame)
        return;
    if (drawnEdit) {
        // A click into the field being edited puts the caret at the nearest character (in
        // device pixels, where the characters are laid out).
        const int percent = context ? context->getZoom() : 100;
        const int height = zoom::scaleLength(fontHeight(font), percent);
        const std::string& value = drawnEdit->text();
        const int caretOffset = textWidth(value.substr(0, drawnEdit->caret()).c_str(), height);
        const int left = editingTextLeft(zoom::toDevice(size, percent), zoom::scaleLength(1, percent),
                                         textWidth(value.c_str(), height), caretOffset);
        const int clickX = zoom::toDevice(where.h, percent);
        size_t index = 0;
        while (index < value.size() && left + (textWidth(value.substr(0, index).c_str(), height) +
                                               textWidth(value.substr(0, index + 1).c_str(), height)) /
                                                   2 <
                                           clickX)
            ++index;
        drawnEdit->placeCaret(index);
        setDirty(true);
        return;
    }
    parentFrame->setFocusView(this);
}

long CTextEdit::onKeyDown(CKeyCode& key)
{
    if (!drawnEdit)
        return -1;
    const CTextEditing::KeyResult result = drawnEdit->key(key);
    if (refusedCharacter != (result == CTextEditing::KeyResult::refused)) {
        refusedCharacter = !refusedCharacter;
        setDirty(true);
    }
    switch (result) {
    case CTextEditing::KeyResult::unused:
        return -1;
    case CTextEditing::KeyResult::refused:  // the field shows it until the next key
    case CTextEditing::KeyResult::edited:
        setDirty(true);
        return 1;
    case CTextEditing::KeyResult::commit:
        finishEdit(true, drawnEdit->text());
        return 1;
    case CTextEditing::KeyResult::cancel:
        finishEdit(false, std::string());
        return 1;
    }
    return -1;
}

void CTextEdit::takeFocus()
{
    if (editing || !parentFrame || !parentFrame->getPlatformWindow())
        return;
    if (!parentFrame->getPlatformWindow()->hasSystemControls()) {
        // The toolkit's own field: the keys come through the frame to this focus view.
        editing = true;
        remember();  // kept alive until the editing ends
        drawnEdit = std::make_unique<CTextEditing>(text, kMaxTextLength);
        refusedCharacter = false;
        setDirty(true);
        return;
    }
    // The system's field sits on the view's device pixels, its font at the frame's level.
    const int percent = parentFrame->getZoom();
    const CRect field = zoom::toDevice(size, percent);
    guiPlatform::TextEditRequest request;
    request.left = field.left;
    request.top = field.top;
    request.right = field.right;
    request.bottom = field.bottom;
    request.text = text;
    request.fontHeight = zoom::scaleLength(fontHeight(font), percent);
    request.textColor = packPixel(fontColor);
    request.backColor = packPixel(backColor);
    request.alignment = horiTxtAlign == kLeftText ? 0 : (horiTxtAlign == kRightText ? 2 : 1);
    editing = true;
    remember();  // kept alive until the field reports back
    parentFrame->getPlatformWindow()->beginTextEdit(
        request, [this](bool committed, const std::string& result) { finishEdit(committed, result); });
}

// The drawn field commits at once. The system's field is only told to end; its text comes back
// through the callback given in takeFocus.
void CTextEdit::looseFocus()
{
    if (drawnEdit)
        finishEdit(true, drawnEdit->text());  // focus loss commits, as with the system's field
    else if (editing && parentFrame && parentFrame->getPlatformWindow())
        parentFrame->getPlatformWindow()->endTextEdit();
}

void CTextEdit::finishEdit(bool committed, const std::string& editedText)
{
    // Lets each edit finish once. The flag falls before the listener and the focus change run, so
    // a looseFocus caused by either finds no edit open and does nothing.
    if (!editing)
        return;
    const std::string result = editedText;  // may be the drawn field's own text, which goes now
    editing = false;
    if (drawnEdit) {
        drawnEdit.reset();
        setDirty(true);
    }
    CFrame* frame = parentFrame;
    // A cancelled edit, or one whose frame is gone or closed, leaves the stored text as it was.
    if (committed && frame && !frame->isClosed()) {
        const std::string before = text;
        setText(result.c_str());
        setDirty(true);
        // Compared after setText, so an edit that ends with the same text is not reported.
        if (text != before && listener) {
            CDrawContext context = frame->createDrawContext();
            listener->valueChanged(&context, this);
        }
    }
    // Gives up the focus only if this control still has it; when the edit ended because another
    // view took it, that view keeps it.
    if (frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    // Balances the remember() in takeFocus and must stay last, as the control may be destroyed
    // here.
    forget();
}

bool CTextEdit::isTypeOf(const char* type) const
{
    return typeIs(type, "CTextEdit") || typeIs(type, "CParamDisplay") || CControl::isTypeOf(type);
}
