// The editing state of a text field that the toolkit draws itself (where the system lends
// no field, see guiPlatform::Window::hasSystemControls): the text, the caret and the
// selection, and what each key does to them, as the Windows field does it.
#pragma once

#include "gui/CView.h"

#include <string>

class CTextEditing {
public:
    enum class KeyResult {
        unused,  // not a key of the field
        edited,  // the text, caret or selection changed (or might have)
        commit,  // Return
        cancel,  // Escape
        refused,  // a character that names cannot hold: the text stays as it was
    };

    // Starts with `text` (cut to `maxLength`) selected whole, the caret at its end.
    CTextEditing(const std::string& text, size_t maxLength);

    KeyResult key(const CKeyCode& code);
    // Puts the caret before character `index` and clears the selection.
    void placeCaret(size_t index);

    const std::string& text() const { return value; }
    size_t caret() const { return caretAt; }
    // The selection as [start, end); empty when start == end.
    size_t selectionStart() const { return caretAt < anchor ? caretAt : anchor; }
    size_t selectionEnd() const { return caretAt < anchor ? anchor : caretAt; }

private:
    void eraseSelection();
    void moveCaret(size_t to, bool extend);

    std::string value;
    size_t maxLength;
    size_t caretAt = 0;
    size_t anchor = 0;
};
