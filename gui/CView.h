// Views: rectangles of the frame that draw themselves and take mouse, wheel and keys.
#pragma once

#include "gui/CDrawContext.h"
#include "gui/CGeometry.h"
#include "gui/CReferenceCounter.h"
#include "platform/window.h"

#include <atomic>
#include <cstdint>
#include <optional>

class CBitmap;
class CFrame;
class CFrameEditor;

// Mouse button and modifier flags. Left and right follow the system's swapped-button
// setting. A mouse handler given -1 reads the state itself (getMouseButtons()).
// They are also the modifier bits of a key (CKeyCode::modifiers).
enum CButton {
    kLButton = guiPlatform::kLeftButton,
    kMButton = guiPlatform::kMiddleButton,
    kRButton = guiPlatform::kRightButton,
    kShift = guiPlatform::kShiftKey,
    kControl = guiPlatform::kControlKey,
    kAlt = guiPlatform::kAltKey,
    kApple = guiPlatform::kAppleKey,
};
inline constexpr long kModifierFlags = kShift | kControl | kAlt | kApple;

// Buttons and modifiers held now.
long getMouseButtons();
// The buttons a mouse handler was given, or those held now when it was given -1.
inline long readMouseButtons(long buttons) { return buttons == -1 ? getMouseButtons() : buttons; }

// A key for the focus view: a character (of the code page of names) or a virtual key, with CButton
// modifier bits.
using CKeyCode = guiPlatform::KeyPress;

// Virtual keys of CKeyCode::virtualKey.
enum CVirtualKey {
    kVirtualKeyBack = guiPlatform::kKeyBack,
    kVirtualKeyTab = guiPlatform::kKeyTab,
    kVirtualKeyReturn = guiPlatform::kKeyReturn,
    kVirtualKeyEscape = guiPlatform::kKeyEscape,
    kVirtualKeySpace = guiPlatform::kKeySpace,
    kVirtualKeyEnd = guiPlatform::kKeyEnd,
    kVirtualKeyHome = guiPlatform::kKeyHome,
    kVirtualKeyLeft = guiPlatform::kKeyLeft,
    kVirtualKeyUp = guiPlatform::kKeyUp,
    kVirtualKeyRight = guiPlatform::kKeyRight,
    kVirtualKeyDown = guiPlatform::kKeyDown,
    kVirtualKeyPageUp = guiPlatform::kKeyPageUp,
    kVirtualKeyPageDown = guiPlatform::kKeyPageDown,
    kVirtualKeyEnter = guiPlatform::kKeyEnter,
    kVirtualKeyDelete = guiPlatform::kKeyDelete,
    kVirtualKeyF10 = guiPlatform::kKeyF10,
};

// Whether `type` is `name` (the isTypeOf tests).
bool typeIs(const char* type, const char* name);

class CView : public CReferenceCounter {
public:
    explicit CView(const CRect& size);
    ~CView() override;

    // Draws the view (base: its background bitmap, if any). The frame marks it clean after.
    virtual void draw(CDrawContext* context);
    // A button went down at `where` (frame coordinates); buttons -1 means read them now.
    virtual void mouse(CDrawContext* context, CPoint& where, long buttons = -1);
    // The wheel turned by `distance` notches over the view; true when it was used.
    virtual bool onWheel(CDrawContext* context, const CPoint& where, float distance);
    // A key for the focus view: 1 when used, -1 when not.
    virtual long onKeyDown(CKeyCode& key);
    // Whether a click at `where` goes to this view (inside its mouse area).
    virtual bool hitTest(const CPoint& where, long buttons = -1);

    virtual bool isDirty() const { return dirty.load(std::memory_order_relaxed); }
    virtual void setDirty(bool state = true) { dirty.store(state, std::memory_order_relaxed); }
    // True for "CView" and the names of the classes this one derives from.
    virtual bool isTypeOf(const char* type) const;

    virtual void attached(CFrame* frame) { parentFrame = frame; }
    virtual void removed() { parentFrame = nullptr; }
    virtual void takeFocus() { }
    virtual void looseFocus() { }

    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setTransparency(bool state) { transparencyEnabled = state; }
    bool getTransparency() const { return transparencyEnabled; }

    const CRect& getViewSize() const { return size; }
    void getViewSize(CRect& rect) const { rect = size; }
    virtual void setViewSize(const CRect& rect) { size = mouseableArea = rect; }
    const CRect& getMouseableArea() const { return mouseableArea; }
    void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    int getWidth() const { return size.width(); }
    int getHeight() const { return size.height(); }

    CFrame* getFrame() const { return parentFrame; }
    // Runs the editor's idle step (CFrameEditor::doIdleStuff) if the view is in a frame.
    void doIdleStuff();

    // Background picture; the view keeps one reference.
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

protected:
    // Whether a mouse handler goes on: the mouse is enabled and the left button is down
    // (buttons -1 is replaced by the buttons held now).
    bool takesLeftClick(long& buttons) const;
    // The background picture from `source` on into the view's rectangle, drawn
    // transparently when the view is set so.
    void drawBackgroundFrom(CDrawContext* context, const CPoint& source);

    CRect size;
    CRect mouseableArea;
    CFrame* parentFrame = nullptr;
    CBitmap* background = nullptr;
    bool mouseEnabled = true;
    bool transparencyEnabled = false;
    std::atomic<bool> dirty{true};
};

// Held by a modal mouse loop for its whole run. It refuses a loop while another one runs
// (a host that pumps messages during our idle call can deliver a second mouse-down), and it
// keeps the view and its frame alive when the window is closed in the middle of the loop;
// the loop then stops at once without reporting anything (windowOpen() turns false).
class CMouseLoop {
public:
    explicit CMouseLoop(CView* view);
    ~CMouseLoop();
    CMouseLoop(const CMouseLoop&) = delete;
    CMouseLoop& operator=(const CMouseLoop&) = delete;

    // False when another loop runs or the view is in no frame: return without tracking.
    bool started() const { return frame != nullptr; }
    // False once the frame was closed (or the view removed from it).
    bool windowOpen() const;
    // Ends the host's edit gesture of `index` after the window closed mid-gesture, so the
    // host still sees a balanced begin/end pair.
    void endEditAfterClose(int32_t index);

    // The caller's draw context, or one of the frame's when the caller had none, so that
    // the cursor is still read in frame coordinates. Only for a started loop.
    CDrawContext* drawContext(CDrawContext* given);
    // One turn of a drag: reads the buttons, the cursor into `now` and runs the idle step;
    // true while the window is open and the left button was held before the cursor was read.
    bool next(CDrawContext* context, CPoint& now);

private:
    CView* view;
    CFrame* frame = nullptr;
    CFrameEditor* editor = nullptr;
    std::optional<CDrawContext> ownContext;
};
