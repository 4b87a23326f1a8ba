// What the GUI toolkit needs from the operating system: a child window that shows the
// toolkit's picture and reports input, the mouse and keyboard state for modal mouse loops,
// time, the native text field and pop-up menu, and the library's bitmap resources.
// platform/win32/Window.cpp implements it with Win32, platform/x11/Window.cpp with Xlib for
// the Linux plug-in, and platform/headless/Window.cpp without any display for the tests, which
// script its input (platform/headless/HeadlessWindow.h). platform/CMakeLists.txt picks one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace guiPlatform {

// Button and modifier flags, the toolkit's values.
enum InputFlag : int {
    kLeftButton = 1,
    kMiddleButton = 2,
    kRightButton = 4,
    kShiftKey = 8,
    kControlKey = 16,
    kAltKey = 32,
    kAppleKey = 64,
};

// Keys that are not characters (KeyPress::virtualKey); 0 stands for a character key.
enum VirtualKey : int {
    kKeyBack = 1,
    kKeyTab = 2,
    kKeyReturn = 4,
    kKeyEscape = 6,
    kKeySpace = 7,
    kKeyEnd = 9,
    kKeyHome = 10,
    kKeyLeft = 11,
    kKeyUp = 12,
    kKeyRight = 13,
    kKeyDown = 14,
    kKeyPageUp = 15,
    kKeyPageDown = 16,
    kKeyEnter = 19,
    kKeyDelete = 22,
    kKeyF10 = 49,  // with Shift (and the menu key, reported as it): the context menu
};

// A typed character that the code page of names (platform/CodePage.h) cannot hold.
constexpr int kCharacterNotInCodePage = -1;

// A key as the toolkit sees it: a character (a byte of the code page of names, or
// kCharacterNotInCodePage) or a VirtualKey.
struct KeyPress {
    int character = 0;
    int virtualKey = 0;
    int modifiers = 0;  // InputFlag modifier bits
};

class WindowHandler {
public:
    virtual ~WindowHandler() = default;
    // The window is about to show its picture: bring it up to date.
    virtual void windowPaint() = 0;
    // A button went down at (x, y) in window coordinates; flags as InputFlag.
    virtual void windowMouseDown(int x, int y, int flags) = 0;
    // The wheel turned by `notches` (positive away from the user) over (x, y); true when
    // it was used (otherwise the system passes it on to the host's window).
    virtual bool windowWheel(int x, int y, float notches, int flags) = 0;
    // A key went down while the window had the keyboard; true when it was used.
    virtual bool windowKeyDown(const KeyPress& key) = 0;
    // The window lost the keyboard to another window.
    virtual void windowFocusLost() { }
};

struct TextEditRequest {
    int left = 0, top = 0, right = 0, bottom = 0;  // window coordinates
    std::string text;
    int fontHeight = 12;
    uint32_t textColor = 0;  // 0x00RRGGBB
    uint32_t backColor = 0xffffff;
    int alignment = 1;  // 0 left, 1 centre, 2 right
};

struct MenuItem {
    std::string text;
    bool separator = false;
    bool checked = false;
};

// Input to a popup (see Popup), in the popup's coordinates.
struct PopupEvent {
    enum Kind { none, buttonDown, buttonUp, motion, wheel, keyDown, focusLost, closeRequest } kind = none;
    int x = 0, y = 0;
    int flags = 0;  // InputFlag buttons and modifiers
    float notches = 0.0f;
    KeyPress key;
};

enum class PopupKind {
    menu,  // above everything, holds mouse and keyboard until it closes
    dialog,  // a titled window that belongs to the owner's top-level window
};

struct PopupRequest {
    PopupKind kind = PopupKind::menu;
    int x = 0, y = 0, width = 0, height = 0;  // screen position and size
    std::string title;
};

// A window of the toolkit's own for what it draws where the system has no control of its
// own to offer: pop-up menus, message boxes, file choosers. Its owner runs the modal loop.
class Popup {
public:
    virtual ~Popup() = default;
    // The picture to show (rows of 0x00RRGGBB, kept alive by the caller), shown at once.
    virtual void show(const uint32_t* pixels, int width, int height, int stride) = 0;
    // Waits up to `waitMs` milliseconds for input to this popup; false when none came. The
    // toolkit's other windows keep being shown meanwhile.
    virtual bool nextEvent(PopupEvent& event, int waitMs) = 0;
};

class Window {
public:
    virtual ~Window() = default;
    virtual void* nativeHandle() = 0;
    // The picture to show: rows of 0x00RRGGBB pixels, kept alive by the caller.
    virtual void setImage(const uint32_t* pixels, int width, int height, int stride) = 0;
    // Asks for the area to be shown again.
    virtual void invalidate(int left, int top, int right, int bottom) = 0;
    // Shows a pending repaint now instead of waiting for the message loop.
    virtual void updateNow() = 0;
    // Gives the window a new size (device pixels); the caller then hands it a picture of
    // that size (setImage) and redraws.
    virtual void resize(int width, int height) = 0;
    // Where the plug-in itself takes the window's events (X11, at each idle and each turn
    // of a modal mouse loop): handles the pending ones now. Win32 has the host's loop.
    virtual void pumpEvents() { }
    // Puts the invalidated areas on the screen now (X11, after each idle); Win32 paints
    // when the system asks.
    virtual void present() { }
    // Whether beginTextEdit and popupMenu are the system's (Win32, and the headless
    // script); false where the toolkit draws its own text field and menu (X11).
    virtual bool hasSystemControls() const { return true; }
    // Top-left corner of the window on the screen.
    virtual void screenOrigin(int& x, int& y) = 0;
    // Starts editing text in a native field; `done` runs once, with the text when the user
    // committed (Return or focus lost) or without when the edit was cancelled (Escape).
    virtual void beginTextEdit(const TextEditRequest& request,
                               std::function<void(bool committed, const std::string& text)> done) = 0;
    // Commits a text edit that is still running (nothing when none runs).
    virtual void endTextEdit() = 0;
    // Shows a pop-up menu at (x, y) in window coordinates and waits for the choice: the
    // index of the chosen item, or -1.
    virtual int popupMenu(const std::vector<MenuItem>& items, int x, int y, int itemsPerColumn) = 0;
};

// A child window in `parent` (the host's window), or null when it cannot be made.
std::unique_ptr<Window> createWindow(void* parent, int width, int height, WindowHandler* handler);

// A popup window of the toolkit's own (see Popup); `owner` is a native window handle
// (or null). Null where the system offers none.
std::unique_ptr<Popup> createPopup(void* owner, const PopupRequest& request);
// Screen rectangle of a native window (the editor's, a host's); false when it is unknown.
bool nativeWindowRect(void* native, int& x, int& y, int& width, int& height);
// Size of the screen that windows open on.
void screenSize(int& width, int& height);
// The scale the system asks of windows in `parent` (the host's window): 1.0 at 96 DPI,
// 2.0 at 192. Windows: the monitor's DPI of the window where the system tells it, else
// its device context's; X11: GDK_SCALE where set, else the Xft.dpi resource.
double systemScale(void* parent);

// Buttons held now (left and right as the user sees them) and the modifier keys.
int mouseButtons();
// Cursor position on the screen.
void cursorPosition(int& x, int& y);
// The system's double-click interval in milliseconds.
int doubleClickTime();
// Milliseconds since some fixed moment.
uint32_t tickCount();
void sleepMilliseconds(int milliseconds);

// The bitmap resource `id` of the plug-in library as a packed device-independent bitmap
// (header followed by the pixels); the bytes stay valid while the library is loaded.
bool bitmapResource(int id, const unsigned char** dib, size_t* size);

// The picture of bitmap resource `id` drawn for zoom level `levelPercent` (above 100), in
// the compact form that gui/CBitmap.cpp reads; false where the library holds none.
bool zoomedBitmapResource(int id, int levelPercent, const unsigned char** data, size_t* size);

// Per-thread system services the editor needs (COM on Windows); pairs of calls.
bool initializeThreadServices();
void releaseThreadServices();

}  // namespace guiPlatform
