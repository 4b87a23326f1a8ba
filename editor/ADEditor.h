// The plug-in's editor: a 400 x 309 window (at 100 %) with the background picture, the main area's
// controls as editor/EditorLayout.h lists them (the Process switch, the film-strip knobs, the
// gain-reduction meter, the about area) and (through the base class) the preset bar. Created with the effect and living
// as long as it; the host opens and closes the window any number of times in between.
//
// Zoom: the window opens at the level the user chose for this instance, else at the one
// stored in the preferences, else at the largest level that does not exceed the host's or
// the system's scale. The panel's context menu offers the levels; a choice is kept by the
// instance and stored as the default for new editors, and applies at once where the host
// resizes its window (audioMasterSizeWindow), else when the editor is next opened.
#pragma once

#include "editor/CParameterMailbox.h"
#include "editor/CPresetSystemEditor.h"
#include "editor/EditorLayout.h"

#include "platform/window.h"

#include <atomic>
#include <functional>
#include <vector>

class CAbout;
class COldVuMeter2;

class ADEditor : public CPresetSystemEditor {
public:
    // `readMeterGain` gives the engine's smoothed gain (1.0 = no reduction); the editor
    // calls it on every idle while the window is open.
    ADEditor(CPresetSystemEffect* effect, std::function<double()> readMeterGain);
    ~ADEditor() override;

    bool open(void* parentWindow) override;
    void close() override;
    // The window's size at the level in use, or at the one the next open takes.
    bool getRect(ERect** rect) override;
    bool openContextMenu(const CPoint& where) override;
    void idle() override;
    void valueChanged(CDrawContext* context, CControl* control) override;
    // Only the gestures of the controls that are parameters reach the host: the rocker's
    // wheel, the buttons and the other controls without a parameter send nothing.
    // While a gesture runs it owns its control: host changes of that parameter do not move
    // it (no flicker, and a knob held still answers nothing). When it ends the control
    // shows the parameter's value, the last one that the host or the gesture set.
    void beginEdit(VstInt32 tag) override;
    void endEdit(VstInt32 tag) override;
    // Host changes reach the controls before the user's input acts on them.
    void beforeInput() override;

    // A parameter of the effect changed (any thread): the control follows at the next idle,
    // taking the effect's value then (getParameter).
    virtual void setParameter(VstInt32 index, float value);
    // The effect suspended (any thread): the needle drops to rest at the next idle.
    virtual void clearMeter();

    // The control with this tag while the window is open (main area and preset bar), else null.
    CControl* getControl(long tag) const;

    // The host's scale for the editor (LV2's ui:scaleFactor, 1.0 = 100 %); 0 or less
    // forgets it. The starting level follows it instead of the system's.
    void setHostScale(double scale) { hostScale = scale; }
    // The level the window shows now (the one it goes to at its next idle, when one was
    // chosen), or the one the next open takes.
    int zoomLevel() const;
    // Chooses a level as the zoom menu does (see above); false for a value that is no level.
    bool chooseZoom(int percent);
    // Whether the host resizes its window on request (canDo "sizeWindow").
    bool hostCanResize() const;
    // The zoom menu's items: one per level (the current one checked), then, where the host
    // cannot resize, a note that a new level applies at the next opening.
    std::vector<guiPlatform::MenuItem> zoomMenuItems() const;

private:
    // Window thread: moves the controls to the values reported since the last call.
    void showPendingParameters();
    // Moves the parameter's control to the effect's value of it.
    void showParameter(int index);
    // The main area's control with this tag while the window is open, else null.
    CControl* mainControl(long tag) const;
    COldVuMeter2* meter() const;
    CAbout* about() const;
    void forgetControls();
    int levelForOpen(void* parentWindow) const;
    void setRectForLevel(int percent);
    bool askHostToResize(int percent);

    // The main area's controls, one per row of editorLayout::kMainControls (null while closed).
    CControl* mainControls[editorLayout::kMainControlCount] = {};
    CBitmap* background = nullptr;

    long gestureTag = -1;  // the parameter whose edit gesture runs (window thread), else -1
    std::function<double()> readMeterGain;
    CParameterMailbox parameterMailbox;
    std::atomic<bool> meterClearPending{false};
    int instanceZoom = 0;  // the user's choice for this instance, 0 before one
    double hostScale = 0.0;
};
