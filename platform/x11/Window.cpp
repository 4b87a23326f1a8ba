// X11 window layer of the GUI toolkit for the Linux plug-in: a child window of the host's
// window that shows the toolkit's picture (MIT-SHM where the server offers it, else
// XPutImage), and popups for what the toolkit draws itself. Events are taken at each idle
// and each turn of a modal mouse loop; the mouse state for those loops is read from the
// server (XQueryPointer). Bitmaps come from the images embedded in the library.
#include "platform/window.h"

// Xlib defines KeyPress as an event number: the toolkit's key record gets a second name first.
using GuiKey = guiPlatform::KeyPress;

#include "platform/posix/EmbeddedBitmapSource.h"
#include "platform/x11/XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <time.h>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

::Window windowId(void* handle) { return static_cast<::Window>(reinterpret_cast<uintptr_t>(handle)); }
// The id travels in the pointer's value: the result points at no memory and must not be
// dereferenced, only turned back with windowId.
void* handleOf(::Window window) { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }

// The toolkit's key of an X key symbol (0 for keys it does not know).
int virtualKeyFor(KeySym symbol)
{
    using namespace guiPlatform;
    // Two pairs of symbols share a code on purpose: the keypad's Enter counts as Return, and the
    // menu key counts as F10, which keyPressOf completes with the Shift flag. Space is listed
    // here, so it arrives as a virtual key and not as a character.
    static const struct {
        KeySym symbol;
        int code;
    } kKeys[] = {
        {XK_BackSpace, kKeyBack}, {XK_Tab, kKeyTab},        {XK_Return, kKeyReturn}, {XK_KP_Enter, kKeyReturn},
        {XK_Escape, kKeyEscape},  {XK_space, kKeySpace},    {XK_End, kKeyEnd},       {XK_Home, kKeyHome},
        {XK_Left, kKeyLeft},      {XK_Up, kKeyUp},          {XK_Right, kKeyRight},   {XK_Down, kKeyDown},
        {XK_Prior, kKeyPageUp},   {XK_Next, kKeyPageDown},  {XK_Delete, kKeyDelete}, {XK_KP_Left, kKeyLeft},
        {XK_KP_Up, kKeyUp},       {XK_KP_Right, kKeyRight}, {XK_KP_Down, kKeyDown},  {XK_KP_Delete, kKeyDelete},
        {XK_F10, kKeyF10},        {XK_Menu, kKeyF10},
    };
    for (const auto& k : kKeys)
        if (k.symbol == symbol)
            return k.code;
    // Zero sends keyPressOf on to look for a character.
    return 0;
}

// Fills either virtualKey or character, never both, so a handler can test virtualKey first. Both
// kinds of window use it, so a key reads the same in the editor and in a popup.
GuiKey keyPressOf(XKeyEvent& event)
{
    // XLookupString does not end the text with a null, so the length it returns has to go along
    // with the buffer.
    char text[8] = {};
    KeySym symbol = NoSymbol;
    const int length = XLookupString(&event, text, sizeof text, &symbol, nullptr);
    GuiKey key;
    key.virtualKey = virtualKeyFor(symbol);
    if (key.virtualKey == 0)
        key.character = x11::keyCharacter(symbol, text, length);
    key.modifiers = x11::modifierFlags(event.state);
    if (symbol == XK_Menu)
        key.modifiers |= guiPlatform::kShiftKey;  // the menu key asks what Shift+F10 asks
    return key;
}

// An image of width x height for the connection's visual, in shared memory when the
// server can read it there.
class ScreenImage {
public:
    // Tries shared memory first and falls back to a plain image when any step of that fails.
    // Nothing is thrown or returned on failure: the object may end up without an image or without
    // pixel memory, which valid() tells and put() checks.
    ScreenImage(x11::Connection& connection, int width, int height) : connection(connection)
    {
        Display* display = connection.display();
        if (connection.shmAvailable) {
            // Only the image record is made here, with no pixels yet: the segment's size depends
            // on bytes_per_line, which Xlib works out for the visual's depth and row padding.
            image = XShmCreateImage(display, connection.visual(), static_cast<unsigned>(connection.depth()), ZPixmap,
                                    nullptr, &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
            if (image) {
                segment.shmid =
                    shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
                // shmat reports failure as -1 and not as null. A failed shmget is given the same
                // value, so the checks below need only one test.
                segment.shmaddr = segment.shmid >= 0 ? static_cast<char*>(shmat(segment.shmid, nullptr, 0))
                                                     : reinterpret_cast<char*>(-1);
                if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
                    image->data = segment.shmaddr;
                    segment.readOnly = False;
                    // XShmAttach returns once the request is queued; a refusal by the server
                    // arrives later as an X error. XSync waits until the server has dealt with the
                    // request, so watchedFailed must not be read before it. The watch covers this
                    // one request and is switched off right after.
                    connection.watchedMajorOpcode = connection.shmMajorOpcode;
                    connection.watchedFailed = false;
                    const bool attached = XShmAttach(display, &segment) != 0;
                    XSync(display, False);
                    connection.watchedMajorOpcode = -1;
                    shared = attached && !connection.watchedFailed;
                }
                // This has to follow the XSync above, when the server has already attached or
                // refused. Marking the segment now, and not in the destructor, means that the
                // system frees it even if the host process dies without running any destructor.
                if (segment.shmid >= 0)
                    shmctl(segment.shmid, IPC_RMID, nullptr);  // freed once both sides let go
                if (!shared) {
                    if (segment.shmaddr != reinterpret_cast<char*>(-1))
                        shmdt(segment.shmaddr);
                    // The memory behind the pointer has just been detached, so the image must not
                    // carry it into its destruction.
                    image->data = nullptr;
                    XDestroyImage(image);
                    image = nullptr;
                    connection.shmAvailable = false;  // a server elsewhere: plain images from now on
                }
            }
        }
        if (!image) {
            // Rows are padded to 32 bits, and the final 0 lets Xlib compute bytes_per_line, from
            // which the buffer's size follows. The buffer must come from the malloc family because
            // XDestroyImage releases it with free.
            image = XCreateImage(display, connection.visual(), static_cast<unsigned>(connection.depth()), ZPixmap, 0,
                                 nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
            if (image)
                image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), height));
        }
    }
    ~ScreenImage()
    {
        if (!image)
            return;
        // The order matters: the server is told to let go, XSync waits until it has, and only then
        // is the memory unmapped on this side. The data pointer is cleared so that the image does
        // not refer to unmapped memory.
        if (shared) {
            XShmDetach(connection.display(), &segment);
            XSync(connection.display(), False);
            shmdt(segment.shmaddr);
            image->data = nullptr;
        }
        XDestroyImage(image);  // frees plain data
    }
    bool valid() const { return image && image->data; }

    // Copies the area of the picture into the image and puts it into `drawable`.
    void put(::Window drawable, GC gc, const uint32_t* pixels, int stride, int left, int top, int width, int height)
    {
        // Negative sizes are expected here: present() clips without checking the result. A dirty
        // area from 50 to 80 in a picture 40 wide gives right - left = 40 - 50 = -10, and nothing
        // is drawn.
        if (!valid() || width <= 0 || height <= 0)
            return;
        // Only the changed area is converted. It keeps its place in the image, so left and top
        // serve below as both the source and the destination offset.
        connection.convertPixels(image, pixels, stride, left, top, width, height);
        Display* display = connection.display();
        if (shared) {
            XShmPutImage(display, drawable, gc, image, left, top, left, top, static_cast<unsigned>(width),
                         static_cast<unsigned>(height), False);
            XSync(display, False);  // the server has read the segment before it is written again
        } else {
            // XPutImage copies the pixels into the request, so the buffer may be written again at
            // once and a flush is enough, with no round trip to the server.
            XPutImage(display, drawable, gc, image, left, top, left, top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
            XFlush(display);
        }
    }

private:
    // Used again in the destructor, so the connection must outlive the image; X11Window drops its
    // image before it releases the connection.
    x11::Connection& connection;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool shared = false;
};

// A rectangle of pending screen updates.
struct DirtyArea {
    // Right and bottom lie just outside the area, so the width is right - left. The default value
    // is an empty area.
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    // Grows the area to the box around both, which may take in pixels that did not change: (0, 0,
    // 10, 10) and (50, 50, 60, 60) become (0, 0, 60, 60).
    void add(int l, int t, int r, int b)
    {
        if (r <= l || b <= t)
            return;
        // The first real area replaces the empty one. Merging it with the zeros instead would
        // stretch (50, 50, 60, 60) back to the origin.
        if (empty()) {
            *this = DirtyArea{l, t, r, b};
            return;
        }
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
};

// Drawing goes in two steps: invalidate() and Expose events only collect a dirty area, and
// present() copies that part of the caller's picture to the screen. Input goes from the
// connection's dispatch through handleEvent to the handler. The picture and the handler belong to
// the caller and must outlive their use here.
class X11Window : public guiPlatform::Window, private x11::EventTarget {
public:
    // A constructor cannot return failure, so it leaves window at 0, and createWindow asks
    // valid(). The destructor copes with each stage: no connection, a connection without a window,
    // or both.
    X11Window(::Window parent, int width, int height, guiPlatform::WindowHandler* handler)
        : handler(handler), width(width), height(height)
    {
        connection = x11::Connection::acquire();
        if (!connection)
            return;
        Display* display = connection->display();
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(display, connection->screen());
        // Border pixel and colormap are set explicitly because the window's visual may differ from
        // its parent's; values inherited from such a parent would make the server refuse the
        // window.
        attributes.border_pixel = 0;
        attributes.colormap = connection->colormap();
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                                KeyReleaseMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask |
                                StructureNotifyMask;
        // XCreateWindow returns an id at once, even for a parent that does not exist; the server's
        // error follows later. Hence the mark before the call and the XSync after it: the error
        // count is meaningful only once both have run.
        connection->markErrors();
        window = XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                               connection->depth(), InputOutput, connection->visual(),
                               CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
        XSync(display, False);
        if (connection->errorsSinceMark > 0) {
            // Not a window of this server: nothing was made.
            window = 0;
            return;
        }
        hostWindow = parent;
        // Done before the window is mapped, so that the Expose events that mapping causes find
        // their target.
        connection->addTarget(window, this);
        gc = XCreateGC(display, window, 0, nullptr);
        image = std::make_unique<ScreenImage>(*connection, width, height);
        XMapWindow(display, window);
        XFlush(display);
    }

    ~X11Window() override
    {
        if (!connection)
            return;
        Display* display = connection->display();
        if (window) {
            // The target goes first, so that no further event is delivered to an object that is
            // being taken apart.
            connection->removeTarget(window);
            // Dropped by hand because members are destroyed only after this body, and by then the
            // connection, which ScreenImage's destructor needs, has been released.
            image.reset();
            XFreeGC(display, gc);
            // Refused quietly when the host destroyed its window (and ours) first.
            XDestroyWindow(display, window);
            XFlush(display);
        }
        x11::Connection::release();
    }

    bool valid() const { return window != 0; }
    void* nativeHandle() override { return handleOf(window); }

    void setImage(const uint32_t* p, int w, int h, int s) override
    {
        // Only the pointer is kept, and nothing is drawn until an area is invalidated and
        // presented. The size is clipped to the window's because the ScreenImage is exactly that
        // large: a picture 500 wide in a window of 400 is shown up to column 400, with its stride
        // unchanged.
        pixels = p;
        imageWidth = std::min(w, width);
        imageHeight = std::min(h, height);
        stride = s;
    }

    void invalidate(int left, int top, int right, int bottom) override { dirty.add(left, top, right, bottom); }

    void updateNow() override { present(); }

    void resize(int w, int h) override
    {
        // X does not allow windows without width or height, so such sizes are ignored and the old
        // state stays whole.
        if (!connection || !window || destroyed || w <= 0 || h <= 0)
            return;
        // The new size has to be in place before the caller's next setImage, which clips to it.
        // Until that call present() does nothing, since the old picture no longer fits the new
        // image.
        width = w;
        height = h;
        pixels = nullptr;  // the caller hands over a picture of the new size
        image = std::make_unique<ScreenImage>(*connection, width, height);
        XResizeWindow(connection->display(), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFlush(connection->display());
    }

    void present() override
    {
        // Returning here leaves the dirty area as it is, so an area invalidated before a picture
        // was set is still shown by the first present() after setImage.
        if (destroyed || !pixels || !image || dirty.empty())
            return;
        // Callers may invalidate beyond the picture: an area from -5 to 500 over a picture 400
        // wide is cut to 0 to 400.
        const int left = std::max(dirty.left, 0), top = std::max(dirty.top, 0);
        const int right = std::min(dirty.right, imageWidth), bottom = std::min(dirty.bottom, imageHeight);
        dirty = DirtyArea();
        image->put(window, gc, pixels, stride, left, top, right - left, bottom - top);
    }

    void pumpEvents() override
    {
        // Events come first because handling them can invalidate areas, which the present() below
        // then shows in the same turn. The connection needs no check: createWindow hands out only
        // windows that were really made.
        connection->dispatchPending();
        present();
    }

    void screenOrigin(int& x, int& y) override
    {
        x = y = 0;
        ::Window child = 0;
        // The server translates the window's own corner to root coordinates, which holds however
        // deeply the window is nested. Once the window is gone its id is no longer valid, and the
        // answer stays (0, 0).
        if (!destroyed)
            XTranslateCoordinates(connection->display(), window, connection->root(), 0, 0, &x, &y, &child);
    }

    bool hasSystemControls() const override { return false; }

    // The toolkit draws its own text field and menu here (hasSystemControls).
    void beginTextEdit(const guiPlatform::TextEditRequest&, std::function<void(bool, const std::string&)> done) override
    {
        // The callback is promised exactly one call, so it gets one at once, as a cancelled edit.
        done(false, std::string());
    }
    void endTextEdit() override { }
    int popupMenu(const std::vector<guiPlatform::MenuItem>&, int, int, int) override { return -1; }

private:
    void handleEvent(XEvent& event) override
    {
        switch (event.type) {
        case Expose:
            // One uncovering can send several Expose events; count says how many are still to
            // follow. The rectangles are gathered and drawn together on the last one.
            dirty.add(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                      event.xexpose.y + event.xexpose.height);
            if (event.xexpose.count == 0)
                present();  // also while a popup's loop runs
            break;
        case ButtonPress: {
            // Inside a modal mouse loop the loop reads the mouse itself; a modal dialog
            // takes all input.
            if (inInput || x11::ModalScope::active())
                break;
            const XButtonEvent& button = event.xbutton;
            const int modifiers = x11::modifierFlags(button.state);
            // The handler may run a modal loop that pumps events, which leads back into this
            // function before the handler returns. The flag makes such nested presses and keys
            // fall through, while Expose and DestroyNotify are still handled.
            inInput = true;
            // X reports a wheel notch as a click of button 4 (away from the user) or 5.
            if (button.button == Button4 || button.button == Button5) {
                handler->windowWheel(button.x, button.y, button.button == Button4 ? 1.0f : -1.0f, modifiers);
            } else if (const int flag = x11::buttonFlag(button.button)) {
                // A click gives the window the keyboard, as on other systems.
                XSetInputFocus(connection->display(), window, RevertToParent, CurrentTime);
                // The event's state describes the moment before the press and lacks the button
                // itself, so its flag is added: kLeftButton with kShiftKey gives 1 | 8 = 9.
                // Buttons for which buttonFlag gives 0 are ignored.
                handler->windowMouseDown(button.x, button.y, flag | modifiers);
            }
            inInput = false;
            break;
        }
        case KeyPress: {
            if (inInput || x11::ModalScope::active())
                break;
            GuiKey key = keyPressOf(event.xkey);
            inInput = true;
            const bool used = handler->windowKeyDown(key);
            inInput = false;
            // Checked after the handler because the window can be destroyed while it runs: a loop
            // inside it may dispatch the DestroyNotify.
            if (!used && !destroyed)
                forwardToHost(event);
            break;
        }
        case KeyRelease:
            // WindowHandler has no call for releases, so they go straight to the host.
            if (!destroyed)
                forwardToHost(event);
            break;
        case FocusOut:
            // Grabs of our own popups and focus moving inside this window are no loss, nor
            // is the end of the focus that the pointer lent us (detail NotifyPointer): our own
            // click's XSetInputFocus sends that one when the focus was on the root or on the
            // host's window, and it must not end the field the click has just opened.
            if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
                event.xfocus.detail != NotifyPointer)
                handler->windowFocusLost();
            break;
        case DestroyNotify:
            // The host can destroy its window, and ours with it, before this object is deleted.
            // From then on the id must not be drawn to, resized or queried, which the methods
            // check through this flag.
            if (event.xdestroywindow.window == window)
                destroyed = true;
            break;
        default:
            break;  // motion, enter and leave: the idle reads the pointer for hover
        }
    }

    // Keys the editor does not use keep working in the host (its shortcuts, transport).
    void forwardToHost(XEvent event)
    {
        // The event was passed by value, so this changes only the copy. With propagation on, a key
        // that no client selected on the host's window travels up to its ancestors.
        event.xkey.window = hostWindow;
        XSendEvent(connection->display(), hostWindow, True, event.type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   &event);
    }

    guiPlatform::WindowHandler* handler;
    x11::Connection* connection = nullptr;
    ::Window window = 0;
    ::Window hostWindow = 0;
    GC gc = nullptr;
    std::unique_ptr<ScreenImage> image;
    int width, height;
    const uint32_t* pixels = nullptr;
    int imageWidth = 0, imageHeight = 0, stride = 0;
    DirtyArea dirty;
    bool inInput = false;
    bool destroyed = false;
};

// The top-level window that holds `window` (a host's window, or its editor inside it).
::Window topLevelOf(Display* display, ::Window window)
{
    // Climbs one parent at a time until the parent is the root window: from an editor inside a
    // host's window it goes to that window and stops there. The limit of 64 levels guarantees an
    // end, and a failed query gives 0, for which the popup sets no owner.
    for (int depth = 0; window && depth < 64; ++depth) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || !parent)
            return window;
        window = parent;
    }
    return window;
}

// Events are not handled on the spot but translated by handleEvent and queued, and the owner's
// modal loop fetches them one by one with nextEvent. The constructor takes over a connection that
// the caller has already acquired, and the destructor releases it.
class X11Popup : public guiPlatform::Popup, private x11::EventTarget {
public:
    X11Popup(x11::Connection* connection, void* owner, const guiPlatform::PopupRequest& request)
        : connection(connection), kind(request.kind), width(request.width), height(request.height)
    {
        Display* display = connection->display();
        XSetWindowAttributes attributes{};
        attributes.background_pixel = WhitePixel(display, connection->screen());
        attributes.border_pixel = 0;
        attributes.colormap = connection->colormap();
        // A menu bypasses the window manager, so it gets no frame and stays exactly where it was
        // asked for. A dialog is managed like any other window.
        attributes.override_redirect = kind == guiPlatform::PopupKind::menu ? True : False;
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                                FocusChangeMask | StructureNotifyMask;
        window =
            XCreateWindow(display, connection->root(), request.x, request.y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, connection->depth(), InputOutput, connection->visual(),
                          CWBackPixel | CWBorderPixel | CWColormap | CWEventMask | CWOverrideRedirect, &attributes);
        connection->addTarget(window, this);
        gc = XCreateGC(display, window, 0, nullptr);
        if (kind == guiPlatform::PopupKind::dialog) {
            XStoreName(display, window, request.title.c_str());
            const ::Window top = owner ? topLevelOf(display, windowId(owner)) : 0;
            if (top)
                XSetTransientForHint(display, window, top);
            // Joining this protocol turns the close button into a ClientMessage, reported as
            // closeRequest. Without it a window manager may cut the whole X connection to close
            // the window.
            Atom deleteWindow = connection->atom("WM_DELETE_WINDOW");
            XSetWMProtocols(display, window, &deleteWindow, 1);
            Atom type = connection->atom("_NET_WM_WINDOW_TYPE_DIALOG");
            XChangeProperty(display, window, connection->atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&type), 1);
            XSizeHints* hints = XAllocSizeHints();
            // Equal minimum and maximum sizes make the dialog fixed, which paint() relies on: it
            // creates its image once, for the initial size.
            hints->flags = PPosition | PMinSize | PMaxSize;
            hints->x = request.x;
            hints->y = request.y;
            hints->min_width = hints->max_width = width;
            hints->min_height = hints->max_height = height;
            XSetWMNormalHints(display, window, hints);
            XFree(hints);
        }
        XMapRaised(display, window);
        if (kind == guiPlatform::PopupKind::dialog)
            modal.emplace();  // the editor takes no input while the box is up
        if (kind == guiPlatform::PopupKind::menu) {
            // All input goes to the menu, reported relative to it, until it closes.
            XGrabPointer(display, window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime);
            XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        } else {
            // A managed window is mapped only when the window manager gets to it, hence the wait.
            // The menu needs none: the server maps it directly, before it reaches the grab
            // requests that follow.
            waitUntilMapped();
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
        }
        XFlush(display);
    }

    ~X11Popup() override
    {
        Display* display = connection->display();
        if (kind == guiPlatform::PopupKind::menu) {
            XUngrabKeyboard(display, CurrentTime);
            XUngrabPointer(display, CurrentTime);
        }
        connection->removeTarget(window);
        if (image)
            XDestroyImage(image);
        XFreeGC(display, gc);
        XDestroyWindow(display, window);
        XFlush(display);
        x11::Connection::release();
    }

    // Keeps the pointer, not a copy: a later Expose paints from the same pixels, so they must stay
    // alive until the next show() or the popup's end.
    void show(const uint32_t* p, int w, int h, int s) override
    {
        pixels = p;
        imageWidth = std::min(w, width);
        imageHeight = std::min(h, height);
        stride = s;
        paint();
    }

    bool nextEvent(guiPlatform::PopupEvent& event, int waitMs) override
    {
        connection->dispatchPending();
        // Waits only when nothing is queued. An event for another window can end the wait as well,
        // so false does not mean that the full waitMs has passed.
        if (events.empty()) {
            connection->waitForEvents(waitMs);
            connection->dispatchPending();
        }
        if (events.empty())
            return false;
        event = events.front();
        events.pop_front();
        return true;
    }

private:
    void waitUntilMapped()
    {
        // The focus can only go to a viewable window: wait (briefly) for the server to map it.
        for (int i = 0; i < 100; ++i) {
            XWindowAttributes state;
            if (!XGetWindowAttributes(connection->display(), window, &state) || state.map_state == IsViewable)
                return;
            // Two milliseconds for each of 100 turns, so about 200 ms at most; after that the
            // constructor carries on regardless.
            timespec pause{0, 2000000};
            nanosleep(&pause, nullptr);
        }
    }

    void paint()
    {
        if (!pixels || destroyed)
            return;
        Display* display = connection->display();
        // Made on the first paint and reused afterwards. Unlike the editor's window, a popup
        // always sends its whole picture, without a dirty area.
        if (!image) {
            image = XCreateImage(display, connection->visual(), static_cast<unsigned>(connection->depth()), ZPixmap, 0,
                                 nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
            if (!image)
                return;
            image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), height));
        }
        connection->convertPixels(image, pixels, stride, 0, 0, imageWidth, imageHeight);
        XPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(imageWidth),
                  static_cast<unsigned>(imageHeight));
        XFlush(display);
    }

    void handleEvent(XEvent& event) override
    {
        // Cases that break queue this event at the end; cases that return have nothing to tell the
        // modal loop.
        guiPlatform::PopupEvent out;
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                paint();
            return;
        case ButtonPress:
        case ButtonRelease: {
            const XButtonEvent& button = event.xbutton;
            out.x = button.x;
            out.y = button.y;
            out.flags = x11::modifierFlags(button.state);
            if (button.button == Button4 || button.button == Button5) {
                // A notch comes as a press and a release; counting both would scroll twice.
                if (event.type == ButtonRelease)
                    return;
                out.kind = guiPlatform::PopupEvent::wheel;
                out.notches = button.button == Button4 ? 1.0f : -1.0f;
            } else {
                out.kind =
                    event.type == ButtonPress ? guiPlatform::PopupEvent::buttonDown : guiPlatform::PopupEvent::buttonUp;
                out.flags |= x11::buttonFlag(button.button);
            }
            break;
        }
        case MotionNotify:
            out.kind = guiPlatform::PopupEvent::motion;
            out.x = event.xmotion.x;
            out.y = event.xmotion.y;
            // Left is the one held button added here, so that the owner can tell a drag from a
            // plain movement.
            out.flags = x11::modifierFlags(event.xmotion.state) |
                        ((event.xmotion.state & Button1Mask) ? guiPlatform::kLeftButton : 0);
            break;
        case KeyPress:
            out.kind = guiPlatform::PopupEvent::keyDown;
            out.key = keyPressOf(event.xkey);
            break;
        case FocusOut:
            // A menu holds mouse and keyboard by its grabs, so only a dialog reports a lost focus.
            // Focus changes caused by grabs, or moves into a child window, do not count.
            if (kind != guiPlatform::PopupKind::dialog || event.xfocus.mode != NotifyNormal ||
                event.xfocus.detail == NotifyInferior)
                return;
            out.kind = guiPlatform::PopupEvent::focusLost;
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) != connection->atom("WM_DELETE_WINDOW"))
                return;
            out.kind = guiPlatform::PopupEvent::closeRequest;
            break;
        case DestroyNotify:
            // Passed on as a close request so that the modal loop ends instead of waiting for
            // input that can no longer come.
            destroyed = true;
            out.kind = guiPlatform::PopupEvent::closeRequest;
            break;
        default:
            return;
        }
        events.push_back(out);
    }

    x11::Connection* connection;
    guiPlatform::PopupKind kind;
    int width, height;
    ::Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    const uint32_t* pixels = nullptr;
    int imageWidth = 0, imageHeight = 0, stride = 0;
    std::deque<guiPlatform::PopupEvent> events;
    bool destroyed = false;
    // Engaged for dialogs only, and held as long as the popup lives; X11Window drops presses and
    // keys while such a scope is active.
    std::optional<x11::ModalScope> modal;
};

}  // namespace

namespace guiPlatform {

std::unique_ptr<Window> createWindow(void* parent, int width, int height, WindowHandler* handler)
{
    if (!parent)
        return nullptr;
    auto window = std::make_unique<X11Window>(windowId(parent), width, height, handler);
    // The rejected object is destroyed on return, which also gives back its connection.
    if (!window->valid())
        return nullptr;
    return window;
}

std::unique_ptr<Popup> createPopup(void* owner, const PopupRequest& request)
{
    // Tested before the connection is acquired, so this way out has nothing to release.
    if (request.width <= 0 || request.height <= 0)
        return nullptr;
    x11::Connection* connection = x11::Connection::acquire();
    if (!connection)
        return nullptr;
    return std::make_unique<X11Popup>(connection, owner, request);  // releases the connection
}

bool nativeWindowRect(void* native, int& x, int& y, int& width, int& height)
{
    x11::Connection* connection = x11::Connection::acquire();
    if (!connection)
        return false;
    Display* display = connection->display();
    connection->markErrors();
    XWindowAttributes attributes{};
    ::Window child = 0;
    // A null handle stops the test before any request is sent. The attributes start zeroed, so
    // width and height are 0 when the window could not be read.
    bool known = native && XGetWindowAttributes(display, windowId(native), &attributes) &&
                 XTranslateCoordinates(display, windowId(native), connection->root(), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
    x11::Connection::release();
    return known;
}

void screenSize(int& width, int& height)
{
    // The answer when no server can be reached.
    width = 1280;
    height = 1024;
    x11::Connection* connection = x11::Connection::acquire();
    if (!connection)
        return;
    width = DisplayWidth(connection->display(), connection->screen());
    height = DisplayHeight(connection->display(), connection->screen());
    x11::Connection::release();
}

namespace {

// The value of a resource line "name:\tvalue" in the server's resource string, or 0.
double resourceNumber(const char* resources, const char* name)
{
    if (!resources)
        return 0.0;
    const size_t length = std::strlen(name);
    for (const char* line = resources; *line;) {
        const char* end = std::strchr(line, '\n');
        if (!end)
            end = line + std::strlen(line);
        // The name must be followed directly by the colon, so a longer name that merely starts the
        // same way does not match.
        if (static_cast<size_t>(end - line) > length && std::strncmp(line, name, length) == 0 && line[length] == ':') {
            // The copy ends with the line. strtod skips white space, line breaks included, so on
            // the original string an empty value would be read from the following line.
            const std::string value(line + length + 1, end);
            char* parsed = nullptr;
            const double number = std::strtod(value.c_str(), &parsed);
            // The first matching line decides, even when its value is unusable: text without a
            // number, or a number outside 0 to 10000, gives 0.
            return parsed != value.c_str() && number > 0.0 && number < 10000.0 ? number : 0.0;
        }
        line = *end ? end + 1 : end;
    }
    return 0.0;
}

}  // namespace

double systemScale(void*)
{
    // GDK_SCALE is a whole factor that the user set for every window.
    if (const char* gdk = std::getenv("GDK_SCALE")) {
        char* end = nullptr;
        const long factor = std::strtol(gdk, &end, 10);
        // The whole string must be a number from 1 to 8: "2" gives 2.0, while "1.5" stops at the
        // point and is passed over in favour of Xft.dpi.
        if (end != gdk && *end == '\0' && factor >= 1 && factor <= 8)
            return static_cast<double>(factor);
    }
    x11::Connection* connection = x11::Connection::acquire();
    if (!connection)
        return 1.0;
    const double dpi = resourceNumber(XResourceManagerString(connection->display()), "Xft.dpi");
    x11::Connection::release();
    // Xft.dpi of 144 gives 144 / 96 = 1.5; a missing or unusable value leaves the scale at 1.
    return dpi > 0.0 ? dpi / 96.0 : 1.0;
}

int mouseButtons()
{
    x11::Connection* connection = x11::Connection::current();
    if (!connection)
        return 0;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // Asks the server for the state at this moment, so a modal loop sees a release even before its
    // event is dispatched. The call fails when the pointer is on another screen, which counts as
    // no buttons held.
    if (!XQueryPointer(connection->display(), connection->root(), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return 0;
    int flags = x11::modifierFlags(mask);
    if (mask & Button1Mask)
        flags |= kLeftButton;
    if (mask & Button2Mask)
        flags |= kMiddleButton;
    if (mask & Button3Mask)
        flags |= kRightButton;
    return flags;
}

void cursorPosition(int& x, int& y)
{
    x = y = 0;
    x11::Connection* connection = x11::Connection::current();
    if (!connection)
        return;
    ::Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(connection->display(), connection->root(), &root, &child, &x, &y, &windowX, &windowY, &mask);
}

// X has no system-wide setting for it: the interval a Windows system has by default.
int doubleClickTime() { return 500; }

uint32_t tickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Computed in 64 bits and then cut to 32, so the count wraps about every 49.7 days. Take
    // intervals by unsigned subtraction, which survives the wrap: 5 - 4294967291 gives 10. The
    // monotonic clock does not jump when the system time is set.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void sleepMilliseconds(int milliseconds)
{
    // 1500 becomes 1 second and 500000000 nanoseconds. A signal can end the sleep early, and the
    // rest is not made up.
    timespec pause{milliseconds / 1000, static_cast<long>(std::max(milliseconds, 0) % 1000) * 1000000L};
    if (milliseconds > 0)
        nanosleep(&pause, nullptr);
}

bool bitmapResource(int id, const unsigned char** dib, size_t* size) { return embeddedBitmapDib(id, dib, size); }

// Nothing has to be set up per thread here, so this succeeds and its counterpart has nothing to
// undo.
bool initializeThreadServices() { return true; }
void releaseThreadServices() { }

}  // namespace guiPlatform
