// The plug-in's own connection to the X server, shared by every window of the toolkit in
// the process (editors, popups) and opened while one of them exists. Events are taken only
// when the toolkit asks (the editor's idle, its modal loops) and handed to the window they
// belong to. Errors on this connection (a window that the host destroyed first) are noted
// and otherwise ignored; errors on the host's own connections go to the host's handler.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <map>

namespace x11 {

class EventTarget {
public:
    virtual ~EventTarget() = default;
    virtual void handleEvent(XEvent& event) = 0;
};

class Connection {
public:
    // The shared connection, opened on first use (null when no server can be reached).
    // Every successful acquire() is paired with one release().
    static Connection* acquire();
    static void release();
    // The connection while something holds it, else null.
    static Connection* current();

    Display* display() const { return xDisplay; }
    int screen() const { return xScreen; }
    ::Window root() const { return RootWindow(xDisplay, xScreen); }
    Visual* visual() const { return xVisual; }
    int depth() const { return xDepth; }
    Colormap colormap() const { return xColormap; }
    Atom atom(const char* name);

    void addTarget(::Window window, EventTarget* target) { targets[window] = target; }
    void removeTarget(::Window window) { targets.erase(window); }
    // Hands every pending event to its window.
    void dispatchPending();
    // Waits up to `milliseconds` for the server to send something.
    void waitForEvents(int milliseconds);

    // Requests sent since mark() that the server refused (checked after an XSync).
    void markErrors() { errorsSinceMark = 0; }
    int errorsSinceMark = 0;
    // Error codes seen for requests of this extension major opcode since markErrors().
    int watchedMajorOpcode = -1;
    bool watchedFailed = false;

    bool shmAvailable = false;
    int shmMajorOpcode = -1;

    // Converts 0x00RRGGBB rows into `image` (left, top, width, height inside both).
    void convertPixels(XImage* image, const uint32_t* pixels, int stride, int left, int top, int width, int height);

private:
    Connection() = default;
    static int onError(Display* display, XErrorEvent* error);

    Display* xDisplay = nullptr;
    int xScreen = 0;
    Visual* xVisual = nullptr;
    int xDepth = 0;
    Colormap xColormap = 0;
    bool directPixels = false;  // the visual's pixels are 0x00RRGGBB words in our byte order
    std::map<::Window, EventTarget*> targets;
    std::map<const char*, Atom> atoms;
    int users = 0;
};

// While one exists, the toolkit's windows take no mouse or keyboard input (a modal dialog
// runs); they keep being drawn.
class ModalScope {
public:
    ModalScope() { ++depth; }
    ~ModalScope() { --depth; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    static bool active() { return depth > 0; }

private:
    static inline int depth = 0;
};

// The character a key types, as KeyPress::character has it: a byte of the code page of names,
// kCharacterNotInCodePage for a character it cannot hold, 0 for none. `symbol` is the key's
// keysym, `typed` and `length` what XLookupString wrote.
int keyCharacter(unsigned long symbol, const char* typed, int length);

// Toolkit modifier flags (guiPlatform::InputFlag) from an X state mask.
int modifierFlags(unsigned int state);
// Toolkit button flag of an X button number (0 for the wheel and others).
int buttonFlag(unsigned int button);

}  // namespace x11
