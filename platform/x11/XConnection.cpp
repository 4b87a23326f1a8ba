#include "platform/window.h"

#include "platform/x11/XConnection.h"

#include "platform/CodePage.h"

#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

#include <cstring>
#include <mutex>

#include <poll.h>

namespace x11 {

namespace {

// One connection per process; editors of several instances share it. The lock guards
// opening and closing only: the toolkit's windows live on the host's editor thread.
std::mutex connectionMutex;
Connection* shared = nullptr;
// The handler ours replaced; onError passes errors of other displays on to it.
XErrorHandler previousHandler = nullptr;

}  // namespace

int Connection::onError(Display* display, XErrorEvent* error)
{
    // Xlib calls this for every display in the process, so the display pointer decides whose error
    // it is.
    if (shared && display == shared->xDisplay) {
        ++shared->errorsSinceMark;
        // watchedMajorOpcode starts at -1, which no request code equals, so nothing is flagged
        // until a caller sets it.
        if (error->request_code == shared->watchedMajorOpcode)
            shared->watchedFailed = true;
        return 0;  // a window that went away with its parent: nothing to do
    }
    return previousHandler ? previousHandler(display, error) : 0;
}

Connection* Connection::acquire()
{
    std::lock_guard<std::mutex> lock(connectionMutex);
    if (shared) {
        ++shared->users;
        return shared;
    }
    // A null name makes Xlib use the DISPLAY environment variable. On failure shared stays null,
    // so a later acquire() tries again.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    auto* connection = new Connection;
    connection->xDisplay = display;
    connection->xScreen = DefaultScreen(display);
    connection->xVisual = DefaultVisual(display, connection->xScreen);
    connection->xDepth = DefaultDepth(display, connection->xScreen);
    connection->xColormap = DefaultColormap(display, connection->xScreen);
    const Visual* v = connection->xVisual;
    // All these conditions together let convertPixels copy rows with memcpy; if one fails, it
    // builds each pixel from the colour masks.
    connection->directPixels = (connection->xDepth == 24 || connection->xDepth == 32) && v->red_mask == 0xff0000 &&
                               v->green_mask == 0xff00 && v->blue_mask == 0xff && ImageByteOrder(display) == LSBFirst &&
                               BitmapUnit(display) == 32;
    // Shared memory only works with a server on this machine; the first attach tells.
    int event = 0, error = 0;
    // The major opcode is what an error event carries as request_code, so it can serve as
    // watchedMajorOpcode. It stays -1 when the first query fails.
    connection->shmAvailable =
        XShmQueryExtension(display) && XQueryExtension(display, "MIT-SHM", &connection->shmMajorOpcode, &event, &error);
    connection->users = 1;
    shared = connection;
    // The handler is process-wide: ours takes only this connection's errors.
    XErrorHandler before = XSetErrorHandler(&Connection::onError);
    // If ours was already installed, storing it here would make onError call itself without end.
    if (before != &Connection::onError)
        previousHandler = before;
    return connection;
}

void Connection::release()
{
    std::lock_guard<std::mutex> lock(connectionMutex);
    if (!shared || --shared->users > 0)
        return;
    Connection* connection = shared;
    // This must run while shared is still set, since onError recognises the display through it.
    // False keeps queued events instead of discarding them.
    XSync(connection->xDisplay, False);  // errors of the last requests still reach our handler
    XCloseDisplay(connection->xDisplay);
    shared = nullptr;
    // Gives the host its handler back unless someone put another one in place meanwhile.
    XErrorHandler ours = XSetErrorHandler(previousHandler);
    // Xlib reports the current handler only when setting one, so a foreign handler is swapped out
    // and straight back in. previousHandler is then kept, because that handler may still call
    // onError.
    if (ours != &Connection::onError)
        XSetErrorHandler(ours);
    else
        previousHandler = nullptr;
    delete connection;
}

Connection* Connection::current() { return shared; }

Atom Connection::atom(const char* name)
{
    auto found = atoms.find(name);
    if (found != atoms.end())
        return found->second;
    // False creates the atom if the server lacks it. Interning costs a round trip, hence the
    // cache.
    const Atom value = XInternAtom(xDisplay, name, False);
    atoms[name] = value;
    return value;
}

void Connection::dispatchPending()
{
    while (XPending(xDisplay) > 0) {
        XEvent event;
        XNextEvent(xDisplay, &event);
        if (event.type == MappingNotify) {
            // The keyboard's layout changed (also a tool that lends a key a new symbol for a
            // moment): keys are read through the new one.
            XRefreshKeyboardMapping(&event.xmapping);
            continue;
        }
        auto found = targets.find(event.xany.window);
        if (found == targets.end() && event.type == DestroyNotify)
            found = targets.find(event.xdestroywindow.window);
        if (found != targets.end())
            found->second->handleEvent(event);
    }
}

void Connection::waitForEvents(int milliseconds)
{
    // Events Xlib has already read into its queue no longer make the socket readable, so poll
    // alone could sleep past them. XPending also flushes our requests before the wait.
    if (XPending(xDisplay) > 0)
        return;
    pollfd descriptor{ConnectionNumber(xDisplay), POLLIN, 0};
    ::poll(&descriptor, 1, milliseconds);
}

void Connection::convertPixels(XImage* image, const uint32_t* pixels, int stride, int left, int top, int width,
                               int height)
{
    for (int y = top; y < top + height; ++y) {
        // The stride counts pixels, whereas bytes_per_line below counts bytes. Source and image
        // use the same coordinates.
        const uint32_t* from = pixels + static_cast<size_t>(y) * stride + left;
        if (directPixels && image->bits_per_pixel == 32) {
            auto* to = reinterpret_cast<uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line) + left;
            std::memcpy(to, from, static_cast<size_t>(width) * 4);
            if (xDepth == 32)
                for (int x = 0; x < width; ++x)
                    to[x] |= 0xff000000u;  // opaque where the visual has alpha
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const uint32_t p = from[x];
            auto scale = [](uint32_t value, unsigned long mask) -> unsigned long {
                if (!mask)
                    return 0;
                int shift = 0;
                while (!((mask >> shift) & 1))
                    ++shift;
                const unsigned long top = mask >> shift;
                // Scales 0..255 to the mask's range with rounding. For mask 0xf800, shift is 11
                // and top 31: value 128 gives (3968 + 127) / 255 = 16, stored as 0x8000, and 255
                // gives 31.
                return ((value * top + 127) / 255) << shift;
            };
            const unsigned long pixel = scale((p >> 16) & 0xff, xVisual->red_mask) |
                                        scale((p >> 8) & 0xff, xVisual->green_mask) |
                                        scale(p & 0xff, xVisual->blue_mask);
            XPutPixel(image, left + x, y, pixel);
        }
    }
}

namespace {

// The Unicode character that a keysym types: Latin-1 keysyms are their own code point, and
// Unicode keysyms carry theirs; of the older sets only the characters the code page of names
// holds are listed. 0 for a key that types no character (or none of those).
char32_t characterOf(unsigned long symbol)
{
    if ((symbol >= 0x20 && symbol < 0x7f) || (symbol >= 0xa0 && symbol <= 0xff))
        return static_cast<char32_t>(symbol);
    if ((symbol & 0xff000000) == 0x01000000)
        return static_cast<char32_t>(symbol & 0x00ffffff);
    static constexpr struct {
        unsigned long symbol;
        char32_t character;
    } kOlderSymbols[] = {
        {XK_EuroSign, 0x20AC},
        {XK_OE, 0x0152},
        {XK_oe, 0x0153},
        {XK_Ydiaeresis, 0x0178},
        {XK_Scaron, 0x0160},
        {XK_scaron, 0x0161},
        {XK_Zcaron, 0x017D},
        {XK_zcaron, 0x017E},
        {0x8f6 /* function */, 0x0192},
        {0xaa9 /* emdash */, 0x2014},
        {0xaaa /* endash */, 0x2013},
        {0xaae /* ellipsis */, 0x2026},
        {0xac9 /* trademark */, 0x2122},
        {0xad0 /* leftsinglequotemark */, 0x2018},
        {0xad1 /* rightsinglequotemark */, 0x2019},
        {0xad2 /* leftdoublequotemark */, 0x201C},
        {0xad3 /* rightdoublequotemark */, 0x201D},
        {0xad5 /* permille */, 0x2030},
        {0xae6 /* enfilledcircbullet */, 0x2022},
        {0xaf1 /* dagger */, 0x2020},
        {0xaf2 /* doubledagger */, 0x2021},
        {0xafd /* singlelowquotemark */, 0x201A},
        {0xafe /* doublelowquotemark */, 0x201E},
    };
    for (const auto& older : kOlderSymbols)
        if (older.symbol == symbol)
            return older.character;
    return 0;
}

// Keysyms of the older sets that type a character of some script (Latin 2 to Korean and the
// currency signs), whether the code page holds it or not.
bool typesACharacter(unsigned long symbol)
{
    return (symbol >= 0x100 && symbol < 0x1400) || (symbol >= 0x20a0 && symbol < 0x2100) ||
           (symbol & 0xff000000) == 0x01000000;
}

}  // namespace

int keyCharacter(unsigned long symbol, const char* typed, int length)
{
    char32_t character = characterOf(symbol);
    const unsigned char first = typed ? static_cast<unsigned char>(typed[0]) : 0;
    if (!character && length == 1 && first >= 0x20 && first < 0x7f)
        character = first;  // the keypad's digits and signs, as the layout types them
    if (const unsigned char byte = character ? codePage::fromUnicode(character) : 0)
        return byte;
    return character || typesACharacter(symbol) ? guiPlatform::kCharacterNotInCodePage : 0;
}

int modifierFlags(unsigned int state)
{
    // Other state bits, such as Caps Lock or held mouse buttons, are dropped.
    int flags = 0;
    if (state & ShiftMask)
        flags |= guiPlatform::kShiftKey;
    if (state & ControlMask)
        flags |= guiPlatform::kControlKey;
    if (state & Mod1Mask)
        flags |= guiPlatform::kAltKey;
    return flags;
}

int buttonFlag(unsigned int button)
{
    switch (button) {
    case Button1:
        return guiPlatform::kLeftButton;
    case Button2:
        return guiPlatform::kMiddleButton;
    case Button3:
        return guiPlatform::kRightButton;
    default:
        return 0;
    }
}

}  // namespace x11
