// The frame: the editor's window. It owns the views, keeps the picture of the window in a
// canvas, redraws what changed on idle, and sends mouse, wheel and keys to the views.
#pragma once

#include "gui/CView.h"
#include "gui/Canvas.h"
#include "platform/window.h"

#include <atomic>
#include <memory>
#include <vector>

class CFrameEditor;

class CFrame : public CView, private guiPlatform::WindowHandler {
public:
    // Opens a child window of `systemWindow` (the host's window) of the rectangle's size
    // (editor units) at zoom level `zoomPercent`: the window and its picture are that size
    // in device pixels, the views keep their editor units.
    CFrame(const CRect& size, void* systemWindow, CFrameEditor* editor, int zoomPercent = 100);

    // Takes the window down: the focus view loses the focus first (a running text edit is
    // committed), then every view is removed (and forgotten), the native window is
    // destroyed and the editor is no longer reached. A modal mouse loop that runs meanwhile
    // notices and stops. Release the frame afterwards with forget().
    void close();
    bool isClosed() const { return closed; }
    // Whether a native window exists (false in a test without a parent window on Windows).
    bool hasWindow() const { return window != nullptr; }

    // Takes over the caller's reference: the frame forgets the view when it removes it.
    bool addView(CView* view);
    bool removeView(CView* view, bool withForget = true);
    bool removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    int getNbViews() const { return static_cast<int>(views.size()); }
    CView* getView(int index) const;

    // Puts `view` on top of all others and gives it all mouse input; the frame remembers
    // it (its own reference). Refused (false) while another modal view is set. Null removes
    // the modal view and drops the frame's reference.
    bool setModalView(CView* view);
    CView* getModalView() const { return modalView; }

    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }

    // Takes the window's pending events (where the plug-in does so, see
    // guiPlatform::Window::pumpEvents), redraws the dirty views, or everything when the
    // frame is dirty, and shows the result.
    void idle();
    // true: everything is redrawn at the next idle. Safe from any thread.
    void setDirty(bool state = true) override { frameDirty.store(state, std::memory_order_relaxed); }
    bool isDirty() const override { return frameDirty.load(std::memory_order_relaxed); }
    void draw(CDrawContext* context) override;
    // Draws the background and every view that meets `area` (frame coordinates) into the
    // frame's picture, then asks the window to show that area.
    void drawArea(const CRect& area);
    // Shows a pending repaint of the window at once.
    void updateNow();

    // Milliseconds since the toolkit's first reading of the clock, from 1 on.
    long getTicks() const;
    // The last added view whose rectangle holds the mouse position, edges included; null
    // when none does.
    CView* getCurrentView() const;
    // The mouse position relative to the window.
    bool getCurrentLocation(CPoint& where) const;
    CPoint getScreenOrigin() const;

    int getZoom() const { return zoomPercent; }
    // Asks for another zoom level: at the next idle (when no drawing or input handling
    // holds the old picture) the window and its picture take the level's size and
    // everything is redrawn. False for a value that is no level.
    bool requestZoom(int percent);
    int pendingZoomLevel() const { return pendingZoom; }
    // The window's size in device pixels.
    int deviceWidth() const { return screen.width(); }
    int deviceHeight() const { return screen.height(); }

    CFrameEditor* getEditor() const { return editor; }
    void* getSystemWindow() const { return systemWindow; }
    guiPlatform::Window* getPlatformWindow() const { return window.get(); }
    // The picture of the window as the user sees it after the last idle.
    const CanvasImage& getScreenImage() const { return screen; }
    // A context on the window's picture for mouse handlers and drawing.
    CDrawContext createDrawContext();

    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    long onKeyDown(CKeyCode& key) override;
    bool isTypeOf(const char* type) const override;

    // Modal mouse loops (see CMouseLoop).
    bool beginMouseLoop();
    void endMouseLoop();
    bool inMouseLoop() const { return mouseLoops > 0; }
    // Called by the editor base when it goes away.
    void detachEditor() { editor = nullptr; }

protected:
    ~CFrame() override;

private:
    void windowPaint() override;
    void windowMouseDown(int x, int y, int flags) override;
    bool windowWheel(int x, int y, float notches, int flags) override;
    bool windowKeyDown(const guiPlatform::KeyPress& key) override;
    void windowFocusLost() override;
    void redrawDirtyViews();
    void applyPendingZoom();
    // False when the frame was closed while its events were handled.
    bool pumpWindowEvents();

    void* systemWindow;
    CFrameEditor* editor;
    std::vector<CView*> views;
    CView* modalView = nullptr;
    CView* focusView = nullptr;
    CanvasImage screen;
    std::unique_ptr<guiPlatform::Window> window;
    std::atomic<bool> frameDirty{true};
    bool closed = false;
    bool drawing = false;
    int mouseLoops = 0;
    int pumpDepth = 0;
    int zoomPercent = 100;
    int pendingZoom = 0;
};
