// The host's X11 top-level window on Linux: the plug-in embeds its editor as a child of it
// (the window id is what effEditOpen gets). The host has its own connection to the server;
// the plug-in opens another.
#include "host/EditWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <poll.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// Bits of a pixel value for one colour channel, scaled to 0..255.
unsigned channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<unsigned>((((pixel & mask) >> shift) * 255 + top / 2) / top);
}

long long privateMemoryKiB()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "RssAnon: %lld kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

class CX11EditWindow : public CEditWindow {
public:
    CX11EditWindow(Display* display, ::Window window, int width, int height)
        : display(display), window(window), width(width), height(height)
    {
        deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display, window, &deleteWindow, 1);
    }
    ~CX11EditWindow() override
    {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    void* handle() override { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }

    bool resizeClient(int newWidth, int newHeight) override
    {
        if (newWidth <= 0 || newHeight <= 0)
            return false;
        width = newWidth;
        height = newHeight;
        // The window's fixed size goes with it.
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
        XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display, False);
        return true;
    }

    void clientOrigin(int& x, int& y) override
    {
        ::Window child = 0;
        x = y = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    }

    bool pumpMessages() override
    {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
                closeWanted = true;
        }
        return !closeWanted;
    }

    bool saveScreenshot(const std::string& path, std::string& error) override
    {
        XSync(display, False);
        // The window's rectangle as the server shows it, the editor's child window included.
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image) {
            error = "could not read the window's pixels";
            return false;
        }
        Visual* visual = DefaultVisual(display, DefaultScreen(display));
        std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                unsigned char* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                out[0] = static_cast<unsigned char>(channel(pixel, visual->red_mask));
                out[1] = static_cast<unsigned char>(channel(pixel, visual->green_mask));
                out[2] = static_cast<unsigned char>(channel(pixel, visual->blue_mask));
            }
        XDestroyImage(image);
        if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
            error = "could not write " + path;
            return false;
        }
        return true;
    }

    // Linux: gdiObjects holds the X resources (windows, graphics contexts, pixmaps, shared
    // memory segments...) of every client of the server but the host and the server
    // itself, userObjects the number of those clients; under a test's own server that is
    // the plug-in's connection alone.
    CResourceCount countResources() override
    {
        CResourceCount count;
        count.privateKiB = privateMemoryKiB();
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int childCount = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &childCount)) {
            count.childWindows = childCount;
            if (children)
                XFree(children);
        }
        int eventBase = 0, errorBase = 0;
        if (!XResQueryExtension(display, &eventBase, &errorBase))
            return count;
        int clientCount = 0;
        XResClient* clients = nullptr;
        if (!XResQueryClients(display, &clientCount, &clients))
            return count;
        const XID ownBase = window & ~static_cast<XID>(0x1fffff);
        count.gdiObjects = 0;
        count.userObjects = 0;
        for (int i = 0; i < clientCount; ++i) {
            // Base 0 is the server's own (the root window, default colour map...).
            if (clients[i].resource_base == ownBase || clients[i].resource_base == 0)
                continue;
            ++count.userObjects;
            int types = 0;
            XResType* resources = nullptr;
            if (XResQueryClientResources(display, clients[i].resource_base, &types, &resources)) {
                for (int t = 0; t < types; ++t)
                    count.gdiObjects += static_cast<long>(resources[t].count);
                XFree(resources);
            }
        }
        XFree(clients);
        return count;
    }

private:
    Display* display;
    ::Window window;
    int width, height;
    Atom deleteWindow = 0;
    bool closeWanted = false;
};

}  // namespace

std::unique_ptr<CEditWindow> CEditWindow::create(const std::string& title, int width, int height, std::string& error)
{
    // A server whose last client just left (the plug-in reads the display's scale before the
    // host has a window) resets and refuses connections for a moment: tried for a second.
    Display* display = XOpenDisplay(nullptr);
    for (int attempt = 0; !display && attempt < 50 && std::getenv("DISPLAY"); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        display = XOpenDisplay(nullptr);
    }
    if (!display) {
        error = "cannot reach the X display (is DISPLAY set?)";
        return nullptr;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = StructureNotifyMask;
    ::Window window = XCreateWindow(display, RootWindow(display, screen), 40, 40, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                    CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, title.c_str());
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PPosition | PMinSize | PMaxSize;
    hints->x = 40;
    hints->y = 40;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
    XMapRaised(display, window);
    // The editor opens into a window that is on the screen.
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.window == window)
            break;
    }
    return std::make_unique<CX11EditWindow>(display, window, width, height);
}
