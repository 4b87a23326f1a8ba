/*
 * Ties the editor to its effect for as long as it lives and keeps the frame redrawn while a mouse
 * loop holds the window thread. doIdleStuff sets inIdleStuff, which turns this class's idle into a
 * no-op, so the frame is redrawn there once and not twice.
 */
#include "editor/AEffGUIEditor.h"

#include "editor/HostKeys.h"
#include "gui/CFrame.h"
#include "gui/Controls.h"
#include "gui/DrawnDialogs.h"
#include "platform/window.h"
#include "vst/AudioEffect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect)
{
    if (effect)
        effect->setEditor(this);
    registerDrawnDialogs();
    threadServices = guiPlatform::initializeThreadServices();
    lastIdleTicks = guiPlatform::tickCount();
}

AEffGUIEditor::~AEffGUIEditor()
{
    // The frame goes first, while the thread services are still up.
    destroyFrame();
    if (threadServices)
        guiPlatform::releaseThreadServices();
    if (effect && effect->getEditor() == this)
        effect->setEditor(nullptr);
}

bool AEffGUIEditor::getRect(ERect** r)
{
    if (!r)
        return false;
    *r = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parentWindow)
{
    systemWindow = parentWindow;
    return true;
}

void AEffGUIEditor::close() { systemWindow = nullptr; }

void AEffGUIEditor::idle()
{
    if (inIdleStuff || !frame)
        return;
    frame->idle();
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode)
{
    CKeyCode key;
    return frame && toolkitKey(keyCode, key) && frame->onKeyDown(key) == 1;
}

bool AEffGUIEditor::setKnobMode(VstInt32 mode)
{
    CKnob::setKnobMode(static_cast<int>(mode));
    return true;
}

void AEffGUIEditor::doIdleStuff()
{
    guiPlatform::sleepMilliseconds(kIdleSleepMs);
    if (inIdleStuff)
        return;
    // Unsigned subtraction survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 gives 32,
    // which passes the 30 ms interval.
    const uint32_t now = guiPlatform::tickCount();
    if (now - lastIdleTicks < static_cast<uint32_t>(kIdleIntervalMs))
        return;
    lastIdleTicks = now;
    inIdleStuff = true;
    idle();
    // An overriding idle may have closed the window, so the frame is tested again.
    if (frame) {
        frame->idle();
        frame->updateNow();
    }
    if (effect)
        effect->callHost(audioMasterIdle);
    inIdleStuff = false;
}

void AEffGUIEditor::beginEdit(VstInt32 index)
{
    if (effect)
        effect->beginEdit(index);
}

void AEffGUIEditor::endEdit(VstInt32 index)
{
    if (effect)
        effect->endEdit(index);
}

void AEffGUIEditor::destroyFrame()
{
    CFrame* old = frame;
    // Cleared before close, so anything that close calls back finds no frame.
    frame = nullptr;
    if (!old)
        return;
    old->close();
    old->forget();
}
