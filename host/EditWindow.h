// The host's own top-level window that a plug-in's editor opens into, with what a test
// needs of it: its screen position, a picture of it, the system's object counts.
// CMake picks the implementation (win32/: a real window; posix/: a stand-in handle for
// the native build, whose editors draw headless).
#pragma once

#include <memory>
#include <string>

class CEditWindow {
public:
    virtual ~CEditWindow() = default;

    // A window whose client area is width x height pixels, shown on the screen.
    static std::unique_ptr<CEditWindow> create(const std::string& title, int width, int height, std::string& error);

    // What effEditOpen gets as the parent window.
    virtual void* handle() = 0;
    // Gives the client area a new size (a plug-in's audioMasterSizeWindow); false when the
    // window cannot take it.
    virtual bool resizeClient(int width, int height) = 0;
    // Screen position of the client area's top-left pixel.
    virtual void clientOrigin(int& x, int& y) = 0;
    // Handles the messages waiting for this thread's windows; false once the user closed
    // the window.
    virtual bool pumpMessages() = 0;
    // Writes the client area as it is on the screen (the editor's child window included)
    // to a PNG file.
    virtual bool saveScreenshot(const std::string& path, std::string& error) = 0;
    // What the process holds now, to see leaks across editor openings: GDI and USER objects
    // (-1 where the system does not say), windows inside this one, private memory in KiB
    // (-1 when unknown).
    struct CResourceCount {
        long gdiObjects = -1;
        long userObjects = -1;
        long childWindows = 0;
        long long privateKiB = -1;
    };
    virtual CResourceCount countResources() = 0;
};
