// The editor base: the host-interface editor with a toolkit frame, the window rectangle,
// the idle pacing of modal mouse loops, the edit gestures towards the host and the host's
// keys handed to the frame as the toolkit's keys.
#pragma once

#include "gui/CFrameEditor.h"
#include "vst/AEffEditor.h"
#include "vst/aeffect.h"

#include <cstdint>

class AudioEffect;
class CFrame;

class AEffGUIEditor : public AEffEditor, public CFrameEditor {
public:
    // Attaches itself to the effect (effect->setEditor(this), which announces the editor).
    explicit AEffGUIEditor(AudioEffect* effect);
    // Takes down a frame that is still open and detaches itself from the effect.
    ~AEffGUIEditor() override;

    bool getRect(ERect** rect) override;
    bool open(void* parentWindow) override;
    // Forgets the parent window. A derived editor destroys its frame with destroyFrame().
    void close() override;
    // Redraws the frame's dirty views, unless called from inside doIdleStuff.
    void idle() override;
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool setKnobMode(VstInt32 mode) override;

    // Called on every turn of a modal mouse loop: sleeps a few milliseconds and, about
    // every kIdleIntervalMs, redraws the frame, runs idle(), shows a pending paint and gives
    // the host its idle call (audioMasterIdle). Does nothing when called from inside itself.
    void doIdleStuff() override;
    bool isInIdleStuff() const { return inIdleStuff; }

    // Edit gestures of a control (its tag), reaching the host through the effect. An editor
    // whose controls are not all parameters lets only the parameters' gestures through.
    void beginEdit(VstInt32 index) override;
    void endEdit(VstInt32 index) override;

    CFrame* getFrame() const { return frame; }
    AudioEffect* getEffect() const { return effect; }
    // Closes the frame (see CFrame::close), drops it and clears the pointer. Safe while a
    // mouse loop runs: the loop stops and the frame goes away when it has.
    void destroyFrame();

    static constexpr int kIdleSleepMs = 2;
    static constexpr int kIdleIntervalMs = 30;

protected:
    CFrame* frame = nullptr;
    ERect rect{0, 0, 0, 0};
    bool inIdleStuff = false;
    uint32_t lastIdleTicks = 0;
    bool threadServices = false;
};
