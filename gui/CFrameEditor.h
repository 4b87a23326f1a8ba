// What the frame and its views need from the editor that owns them: the edit gestures of
// a control (towards whoever keeps the values) and the idle step that keeps the editor and
// its host going while a modal loop (a drag, a menu) holds the thread.
#pragma once

#include "gui/CGeometry.h"

#include <cstdint>

class CFrameEditor {
public:
    // A control's edit gesture (its tag) begins or ends.
    virtual void beginEdit(int32_t tag) = 0;
    virtual void endEdit(int32_t tag) = 0;
    // Called on every turn of a modal loop; paces itself.
    virtual void doIdleStuff() = 0;
    // Called before the mouse, the wheel or a key acts on a view: the editor brings what
    // changed outside it (host automation) into its controls first, so that input starts
    // from the values the host holds, not from those of the last idle.
    virtual void beforeInput() { }
    // The panel's context menu: a right click at `where` (editor units) or the keyboard's
    // Shift+F10 or menu key; true when the editor showed one.
    virtual bool openContextMenu(const CPoint& where)
    {
        (void)where;
        return false;
    }

protected:
    ~CFrameEditor() = default;
};
