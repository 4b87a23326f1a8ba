/*
 * Holds the text, caret and selection of a field and changes them key by key, leaving drawing and
 * committing to the owner. The selection is the span between anchor and caret, so equal positions
 * mean none. Each key goes through key(), whose result tells the owner whether to redraw, finish
 * or pass the key on.
 */
#include "gui/TextEditing.h"

#include "platform/CodePage.h"

#include <algorithm>

// The anchor at 0 and the caret at the end select the whole text, so the first typed character
// replaces it.
CTextEditing::CTextEditing(const std::string& text, size_t maxLength)
    : value(text.substr(0, maxLength)), maxLength(maxLength), caretAt(value.size()), anchor(0)
{
}

void CTextEditing::eraseSelection()
{
    const size_t start = selectionStart();
    value.erase(start, selectionEnd() - start);
    caretAt = anchor = start;
}

void CTextEditing::moveCaret(size_t to, bool extend)
{
    caretAt = std::min(to, value.size());
    if (!extend)
        anchor = caretAt;
}

void CTextEditing::placeCaret(size_t index) { moveCaret(index, false); }

CTextEditing::KeyResult CTextEditing::key(const CKeyCode& code)
{
    const bool shift = (code.modifiers & kShift) != 0;
    const bool control = (code.modifiers & kControl) != 0;
    switch (code.virtualKey) {
    case kVirtualKeyReturn:
    case kVirtualKeyEnter:
        return KeyResult::commit;
    case kVirtualKeyEscape:
        return KeyResult::cancel;
    case kVirtualKeyBack:
        // Without a selection, one character is selected first, so both cases share
        // eraseSelection. In "abc" with the caret at 2, the anchor moves to 1 and "b" goes. At
        // position 0 nothing is erased.
        if (selectionStart() == selectionEnd() && caretAt > 0)
            anchor = caretAt - 1;
        eraseSelection();
        return KeyResult::edited;
    case kVirtualKeyDelete:
        if (selectionStart() == selectionEnd() && caretAt < value.size())
            anchor = caretAt + 1;
        eraseSelection();
        return KeyResult::edited;
    case kVirtualKeyHome:
        moveCaret(0, shift);
        return KeyResult::edited;
    case kVirtualKeyEnd:
        moveCaret(value.size(), shift);
        return KeyResult::edited;
    case kVirtualKeyLeft:
        // Without Shift, an existing selection collapses to its left edge instead of moving the
        // caret one further.
        if (!shift && selectionStart() != selectionEnd())
            moveCaret(selectionStart(), false);
        else
            moveCaret(caretAt > 0 ? caretAt - 1 : 0, shift);
        return KeyResult::edited;
    case kVirtualKeyRight:
        if (!shift && selectionStart() != selectionEnd())
            moveCaret(selectionEnd(), false);
        else
            moveCaret(caretAt + 1, shift);
        return KeyResult::edited;
    case kVirtualKeySpace:
        break;  // typed as a character below
    case 0:
        break;
    default:
        return KeyResult::unused;
    }
    const int character = code.virtualKey == kVirtualKeySpace ? ' ' : code.character;
    if (control) {
        if (character == 'a' || character == 'A') {
            anchor = 0;
            caretAt = value.size();
            return KeyResult::edited;
        }
        return KeyResult::unused;
    }
    // Tested before the selection is erased, so a refused character leaves text and selection
    // untouched.
    if (character == guiPlatform::kCharacterNotInCodePage ||
        (character >= 0x80 && character <= 0xff && codePage::toUnicode(static_cast<unsigned char>(character)) == 0))
        return KeyResult::refused;
    if (character < 0x20 || character > 0xff || character == 0x7f)
        return KeyResult::unused;
    eraseSelection();
    // The length is checked after erasing, so typing over a selection works even in a full field.
    if (value.size() >= maxLength)
        return KeyResult::edited;  // full: the key is taken, as the system's field does
    value.insert(value.begin() + static_cast<std::ptrdiff_t>(caretAt), static_cast<char>(character));
    anchor = ++caretAt;
    return KeyResult::edited;
}
