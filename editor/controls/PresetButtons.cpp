/*
 * Handles the preset bar's memory buttons, program rocker and file buttons, which pick an image
 * from a vertical strip by press and hover state. A left click first has to start a CMouseLoop,
 * and the action then runs inside the mouse handler. Memory buttons report through valueChanged(),
 * while the rocker and the file buttons call the CPresetSystemListener directly. Hover state comes
 * from outside through setHover(), which marks a control dirty when its state really changes.
 */
#include "editor/controls/PresetButtons.h"

#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "platform/window.h"

namespace {

constexpr int kReleasePollMs = 5;

}  // namespace

// Blocks the caller until the left button is up, and returns at once if it already is. The sleep
// keeps the polling from using a full processor core.
void waitForLeftButtonRelease()
{
    while (getMouseButtons() & kLButton)
        guiPlatform::sleepMilliseconds(kReleasePollMs);
}

// ---------------------------------------------------------------- CPSOnOffButton

CPSOnOffButton::CPSOnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : COnOffButton(size, listener, tag, background, 0)
{
    setValue(0.0f);
}

CPSOnOffButton::~CPSOnOffButton() = default;

void CPSOnOffButton::draw(CDrawContext* context)
{
    if (!background)
        return;
    const int h = background->getHeight() / 4;
    // The strip is divided into four images, of which 0 to 2 are picked here. Pressed wins over
    // hovered.
    const int image = pressed ? 2 : (hovered ? 1 : 0);
    drawBackgroundFrom(context, CPoint(0, image * h));
    setDirty(false);
}

void CPSOnOffButton::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!takesLeftClick(buttons))
        return;
    CMouseLoop loop(this);
    if (!loop.started())
        return;
    // The listener is called on the press, so the action is done before the wait for the release
    // begins.
    if (listener)
        listener->valueChanged(context, this);
    pressed = true;
    setDirty(true);
    waitForLeftButtonRelease();
    pressed = false;
    setDirty(true);
}

// Comparing first matters because repeated calls with the same state would otherwise cause a
// redraw every time.
void CPSOnOffButton::setHover(bool state)
{
    if (state != hovered) {
        hovered = state;
        setDirty(true);
    }
}

// ---------------------------------------------------------------- CPSRockerSwitch

CPSRockerSwitch::CPSRockerSwitch(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                                 CBitmap* background, const CPoint& offset, long style,
                                 CPresetSystemListener* presetListener)
    : CRockerSwitch(size, listener, tag, heightOfOneImage, background, offset, style), presetListener(presetListener)
{
    // Hovering uses these stored halves, and mouse() works out its own from the current size. Both
    // include the middle edge in both halves and test the left one first, so that edge counts as
    // left.
    const int m = (size.left + size.right) / 2;
    leftHalf = CRect(size.left, size.top, m, size.bottom);
    rightHalf = CRect(m, size.top, size.right, size.bottom);
}

CPSRockerSwitch::~CPSRockerSwitch() = default;

void CPSRockerSwitch::draw(CDrawContext* context)
{
    if (!background)
        return;
    // A press overrides the hover images: -1 shows image 3 and 1 shows image 4. At 0 the hovered
    // half decides between 1 and 2, and image 0 is the resting picture.
    const float v = getValue();
    int image = 0;
    if (v == 1.0f)
        image = 4;
    else if (v == -1.0f)
        image = 3;
    else if (hoverZone == HoverZone::leftHalf)
        image = 1;
    else if (hoverZone == HoverZone::rightHalf)
        image = 2;
    drawBackgroundFrom(context, CPoint(0, image * static_cast<int>(heightOfOneImage)));
    setDirty(false);
}

void CPSRockerSwitch::mouse(CDrawContext*, CPoint& where, long buttons)
{
    if (!presetListener || !takesLeftClick(buttons))
        return;
    CMouseLoop loop(this);
    if (!loop.started())
        return;
    const int half = (size.right - size.left) / 2;
    const CRect first(size.left, size.top, size.left + half, size.bottom);
    const CRect second(size.left + half, size.top, size.right, size.bottom);
    const bool back = first.pointInsideWithEdges(where);  // the shared edge belongs to the first half
    if (back || second.pointInsideWithEdges(where)) {
        setValue(back ? -1.0f : 1.0f);
        doIdleStuff();
        // Checked after the idle pass, so that no program step is sent once the window has closed.
        if (loop.windowOpen())
            presetListener->stepProgram(!back);
        setDirty(true);
    }
    // The rocker keeps no position: back at 0, it draws its resting or hover image again.
    setValue(0.0f);
}

void CPSRockerSwitch::setHover(bool state, const CPoint& where)
{
    const HoverZone before = hoverZone;
    // A point outside both halves leaves the zone as it was; it is cleared when state is false.
    if (state) {
        if (leftHalf.pointInsideWithEdges(where))
            hoverZone = HoverZone::leftHalf;
        else if (rightHalf.pointInsideWithEdges(where))
            hoverZone = HoverZone::rightHalf;
    } else {
        hoverZone = HoverZone::none;
    }
    if (hoverZone != before)
        setDirty(true);
}

// ---------------------------------------------------------------- CSaveLoadButton

CSaveLoadButton::CSaveLoadButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                                 CBitmap* background, const CPoint& offset, PresetFileAction action,
                                 CPresetSystemListener* presetListener)
    : CKickButton(size, listener, tag, heightOfOneImage, background, offset), action(action),
      presetListener(presetListener)
{
}

CSaveLoadButton::~CSaveLoadButton() = default;

void CSaveLoadButton::draw(CDrawContext* context)
{
    // The offset selects the first image, and the state adds whole images to it: one for hover,
    // two for a value above 0.5. With an offset of 0 and images 10 pixels high, a pressed button
    // reads from row 20.
    CPoint source = offset;
    const float v = getValue();
    if (v < 0.5f && hovered)
        source.v += static_cast<int>(heightOfOneImage);
    else if (v > 0.5f)
        source.v += 2 * static_cast<int>(heightOfOneImage);
    drawBackgroundFrom(context, source);
    setDirty(false);
}

void CSaveLoadButton::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!parentFrame || !context || !presetListener || !takesLeftClick(buttons))
        return;
    // Also keeps a second click from opening a second dialog while the first is open.
    CMouseLoop loop(this);
    if (!loop.started())
        return;
    // The value stays at 1 through the file operation and until the button is released, which
    // keeps the pressed image selected for a redraw in that time.
    setValue(1.0f);
    switch (action) {
    case PresetFileAction::loadBank:
        presetListener->loadBank();
        break;
    case PresetFileAction::saveBank:
        presetListener->saveBank();
        break;
    case PresetFileAction::loadPreset:
        presetListener->loadPreset();
        break;
    case PresetFileAction::savePreset:
        presetListener->savePreset();
        break;
    case PresetFileAction::none:
        break;
    }
    waitForLeftButtonRelease();
    // No end-of-edit goes to the host: no gesture was begun and no parameter has this tag.
    setValue(0.0f);
    setDirty(true);
}

// Has no visible effect while the value is above 0.5, since draw() then picks the pressed image;
// the state is kept for afterwards.
void CSaveLoadButton::setHover(bool state)
{
    if (state != hovered) {
        hovered = state;
        setDirty(true);
    }
}
