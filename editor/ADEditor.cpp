#include "editor/ADEditor.h"

#include "editor/ControlMapping.h"
#include "editor/EditorLayout.h"
#include "editor/controls/CAbout.h"
#include "editor/controls/CAnimKnob3.h"
#include "editor/controls/COldVuMeter2.h"
#include "gui/DrawnMenu.h"
#include "gui/Zoom.h"
#include "platform/window.h"
#include "prefs/EditorPreferences.h"
#include "vst/AudioEffect.h"

#include <string>

using namespace editorLayout;

namespace {

const MainControl* mainRow(long tag)
{
    const int row = mainRowOfTag(tag);
    return row < 0 ? nullptr : &kMainControls[row];
}

bool isParameterControl(long tag)
{
    const MainControl* row = mainRow(tag);
    return row && setsParameter(*row);
}

// What a parameter's control shows for the parameter's value: the switch its position, a toggle
// its step (0 or 1), a knob the value itself.
float controlValueOfParameter(const MainControl& row, float parameter)
{
    if (row.kind == MainKind::toggle)
        return controlMapping::quantiseToFrames(parameter, mainFrames(row));
    return row.kind == MainKind::processSwitch ? controlMapping::processSwitchFromParameter(parameter) : parameter;
}

// The parameter's value a control's value stands for: the switch's position, a knob's value on
// its frame grid.
float parameterOfControlValue(const MainControl& row, float value)
{
    return row.kind == MainKind::processSwitch ? controlMapping::processParameterFromSwitch(value)
                                               : controlMapping::quantiseToFrames(value, mainFrames(row));
}

// What a builder gets: the row, its picture (loaded), who listens and the value to start at.
struct MainBuild {
    const MainControl& row;
    CBitmap* bitmap;
    CControlListener* listener;
    float value;
};

// One builder per kind of control. Each returns the control set up and ready to be added.
CControl* buildMeter(const MainBuild& b)
{
    CBitmap* cover = new CBitmap(kBitmapMeterCover);
    auto* meter =
        new COldVuMeter2(CRect(CPoint(b.row.left, b.row.top), CPoint(b.bitmap->getWidth(), b.bitmap->getHeight())),
                         b.listener, b.row.tag, b.bitmap, cover, CPoint(kMeterCoverX, kMeterCoverY),
                         CPoint(kNeedlePivotX, kNeedlePivotY), kNeedleInnerRadius, kNeedleOuterRadius);
    cover->forget();
    meter->setDefaultValue(mainDefaultValue(b.row));
    meter->setValue(b.value);
    return meter;
}

CControl* buildProcessSwitch(const MainBuild& b)
{
    const int frames = mainFrames(b.row);
    const int imageHeight = b.bitmap->getHeight() / frames;
    auto* control =
        new CHorizontalSwitch(CRect(CPoint(b.row.left, b.row.top), CPoint(b.bitmap->getWidth(), imageHeight)),
                              b.listener, b.row.tag, frames, imageHeight, frames, b.bitmap, CPoint(0, 0));
    control->setDefaultValue(mainDefaultValue(b.row));
    control->setValue(b.value);
    return control;
}

CControl* buildToggle(const MainBuild& b)
{
    auto* toggle = new COnOffButton(
        CRect(CPoint(b.row.left, b.row.top), CPoint(b.bitmap->getWidth(), b.bitmap->getHeight() / mainFrames(b.row))),
        b.listener, b.row.tag, b.bitmap);
    toggle->setDefaultValue(mainDefaultValue(b.row));
    toggle->setValue(b.value);
    return toggle;
}

CControl* buildKnob(const MainBuild& b)
{
    const int frames = mainFrames(b.row);
    const int frameHeight = b.bitmap->getHeight() / frames;
    auto* knob = new CAnimKnob3(CRect(CPoint(b.row.left, b.row.top), CPoint(b.bitmap->getWidth(), frameHeight)),
                                b.listener, b.row.tag, b.bitmap, frames, frameHeight);
    knob->setDefaultValue(mainDefaultValue(b.row));
    knob->setValue(b.value);
    knob->setDragScale(b.row.dragScale);
    return knob;
}

CControl* buildAbout(const MainBuild& b)
{
    const Box area = mainRect(b.row);
    auto* about = new CAbout(CRect(area.left, area.top, area.right, area.bottom), b.listener, b.row.tag, b.bitmap,
                             CRect(0, 0, b.bitmap->getWidth(), b.bitmap->getHeight()), CPoint(0, 0));
    about->setBitmapTransparency(255);
    return about;
}

CControl* buildMainControl(const MainBuild& b)
{
    switch (b.row.kind) {
    case MainKind::meter:
        return buildMeter(b);
    case MainKind::processSwitch:
        return buildProcessSwitch(b);
    case MainKind::toggle:
        return buildToggle(b);
    case MainKind::knob:
        return buildKnob(b);
    case MainKind::about:
        return buildAbout(b);
    }
    return nullptr;
}

}  // namespace

ADEditor::ADEditor(CPresetSystemEffect* effect, std::function<double()> readMeterGain)
    : CPresetSystemEditor(effect), background(new CBitmap(kBitmapBackground)), readMeterGain(std::move(readMeterGain))
{
    rect.left = 0;
    rect.top = 0;
    rect.right = static_cast<int16_t>(background->getWidth());
    rect.bottom = static_cast<int16_t>(background->getHeight());
}

ADEditor::~ADEditor()
{
    close();
    background->forget();
}

bool ADEditor::open(void* parentWindow)
{
    if (frame)
        close();  // a second open without a close: start over in the new parent
    if (!background->isLoaded() || !parentWindow || !effect)
        return false;
    AEffGUIEditor::open(parentWindow);
    const int level = levelForOpen(parentWindow);
    setRectForLevel(level);
    const CRect size(0, 0, background->getWidth(), background->getHeight());
    frame = new CFrame(size, parentWindow, this, level);
    if (!frame->hasWindow()) {
        // The system refused a child window in what the host passed.
        close();
        return false;
    }
    frame->setBackground(background);
    setKnobMode(kLinearMode);
    // Notifications from before this moment are in the values read below.
    parameterMailbox.clear();
    meterClearPending.store(false, std::memory_order_relaxed);

    // The needle starts where the engine's gain puts it (at rest when nothing plays), not at
    // full reduction until the first idle.
    const float reading = controlMapping::meterReading(readMeterGain ? readMeterGain() : 1.0);
    for (size_t i = 0; i < kMainControlCount; ++i) {
        const MainControl& row = kMainControls[i];
        CBitmap* bitmap = new CBitmap(row.bitmapId);
        if (row.kind == MainKind::knob && !bitmap->isLoaded()) {
            // Nothing half-built stays behind: the host will not close what did not open.
            bitmap->forget();
            close();
            return false;
        }
        const float value = row.kind == MainKind::meter ? reading
                            : setsParameter(row)        ? controlValueOfParameter(row, effect->getParameter(row.tag))
                                                        : 0.0f;
        CControl* control = buildMainControl({row, bitmap, this, value});
        frame->addView(control);
        mainControls[i] = control;
        bitmap->forget();
    }
    return CPresetSystemEditor::open(parentWindow);
}

int ADEditor::levelForOpen(void* parentWindow) const
{
    if (instanceZoom != 0)
        return instanceZoom;
    if (const int stored = prefs::loadEditorZoom(settings::settingsStore(), isZoomLevel))
        return stored;
    return zoomLevelForScale(hostScale > 0.0 ? hostScale : guiPlatform::systemScale(parentWindow));
}

void ADEditor::setRectForLevel(int percent)
{
    rect.left = 0;
    rect.top = 0;
    rect.right = static_cast<int16_t>(zoom::toDevice(background->getWidth(), percent));
    rect.bottom = static_cast<int16_t>(zoom::toDevice(background->getHeight(), percent));
}

bool ADEditor::getRect(ERect** answer)
{
    if (!frame)
        setRectForLevel(levelForOpen(nullptr));
    return AEffGUIEditor::getRect(answer);
}

int ADEditor::zoomLevel() const
{
    if (!frame)
        return levelForOpen(nullptr);
    return frame->pendingZoomLevel() != 0 ? frame->pendingZoomLevel() : frame->getZoom();
}

bool ADEditor::hostCanResize() const
{
    audioMasterCallback host = effect ? effect->getAudioMaster() : nullptr;
    if (!host)
        return false;
    char text[] = "sizeWindow";
    return host(effect->getAeffect(), audioMasterCanDo, 0, 0, text, 0.0f) > 0;
}

bool ADEditor::askHostToResize(int percent)
{
    if (!hostCanResize())
        return false;
    // The host may ask for the size (effEditGetRect) while it resizes: it hears the new one.
    setRectForLevel(percent);
    const VstIntPtr done =
        effect->getAudioMaster()(effect->getAeffect(), audioMasterSizeWindow, rect.right, rect.bottom, nullptr, 0.0f);
    if (done == 0 && frame)
        setRectForLevel(frame->getZoom());
    return done != 0;
}

bool ADEditor::chooseZoom(int percent)
{
    if (!isZoomLevel(percent))
        return false;
    instanceZoom = percent;
    prefs::storeEditorZoom(settings::settingsStore(), percent);
    if (!frame || percent == zoomLevel())
        return true;
    if (askHostToResize(percent))
        frame->requestZoom(percent);
    // Otherwise the window keeps its size until the host opens the editor again.
    return true;
}

std::vector<guiPlatform::MenuItem> ADEditor::zoomMenuItems() const
{
    const int current = zoomLevel();
    std::vector<guiPlatform::MenuItem> items;
    for (int level : kZoomLevels) {
        guiPlatform::MenuItem item;
        item.text = "Zoom " + std::to_string(level) + " %";
        item.checked = level == current;
        items.push_back(item);
    }
    if (!hostCanResize()) {
        items.push_back(guiPlatform::MenuItem{std::string(), true, false});
        items.push_back(guiPlatform::MenuItem{"(The host keeps the window's size: a new zoom", false, false});
        items.push_back(guiPlatform::MenuItem{" applies when the editor is next opened.)", false, false});
    }
    return items;
}

bool ADEditor::openContextMenu(const CPoint& where)
{
    if (!frame || frame->isClosed() || !frame->getPlatformWindow())
        return false;
    const std::vector<guiPlatform::MenuItem> items = zoomMenuItems();
    CFrame* shownIn = frame;
    shownIn->remember();
    guiPlatform::Window* window = shownIn->getPlatformWindow();
    const int percent = shownIn->getZoom();
    const int chosen =
        window->hasSystemControls()
            ? window->popupMenu(items, zoom::toDevice(where.h, percent), zoom::toDevice(where.v, percent), 0)
            : runDrawnMenu(shownIn, items, where.h, where.v, 0, CDrawnMenuLook{});
    const bool stillOpen = !shownIn->isClosed() && frame == shownIn;
    shownIn->forget();
    if (stillOpen && chosen >= 0 && chosen < kNumZoomLevels)
        chooseZoom(kZoomLevels[chosen]);
    return true;
}

void ADEditor::forgetControls()
{
    for (CControl*& control : mainControls)
        control = nullptr;
    gestureTag = -1;
}

void ADEditor::close()
{
    // The frame closes first, while the bar still serves its controls: a name being typed
    // is committed and kept, as a click elsewhere would keep it.
    if (frame)
        frame->close();
    CPresetSystemEditor::close();
    forgetControls();
    destroyFrame();
    AEffGUIEditor::close();
}

CControl* ADEditor::mainControl(long tag) const
{
    const int row = mainRowOfTag(tag);
    return row < 0 ? nullptr : mainControls[row];
}

COldVuMeter2* ADEditor::meter() const { return static_cast<COldVuMeter2*>(mainControl(kMeterTag)); }

CAbout* ADEditor::about() const { return static_cast<CAbout*>(mainControl(kAboutTag)); }

CControl* ADEditor::getControl(long tag) const
{
    if (CControl* control = mainControl(tag))
        return control;
    return getBarControl(tag);
}

void ADEditor::setParameter(VstInt32 index, float) { parameterMailbox.post(index); }

void ADEditor::clearMeter() { meterClearPending.store(true, std::memory_order_relaxed); }

void ADEditor::showPendingParameters()
{
    const bool any = parameterMailbox.take([this](int index) { showParameter(index); });
    if (any && frame)
        frame->setDirty(true);
}

void ADEditor::showParameter(int index)
{
    if (index == gestureTag)
        return;  // the gesture owns its control until it ends
    // The effect's value now, not the one in a notification (see CParameterMailbox).
    const float value = effect ? effect->getParameter(index) : 0.0f;
    const MainControl* row = mainRow(index);
    if (row && setsParameter(*row))
        if (CControl* control = mainControl(index))
            control->setValue(controlValueOfParameter(*row, value));
}

void ADEditor::valueChanged(CDrawContext* context, CControl* control)
{
    CPresetSystemEditor::valueChanged(context, control);
    if (!control || !effect)
        return;
    const long tag = control->getTag();
    const MainControl* row = mainRow(tag);
    if (row && setsParameter(*row)) {
        // One path for the switch and the knobs: the control's value as the parameter's (on
        // the knob's frame grid), sent to the host only when it differs from what the
        // parameter holds; otherwise the control goes back to showing the parameter.
        const float parameter = parameterOfControlValue(*row, control->getValue());
        const VstInt32 index = static_cast<VstInt32>(tag);
        if (parameter != effect->getParameter(index))
            effect->setParameterAutomated(index, parameter);
        else
            showParameter(index);
        control->setDirty(true);
    }
    // the meter and the about area change no parameter
    // Changes made here (a knob's own, a recalled program or memory slot) came back
    // through setParameter: move the controls now rather than at the next idle.
    showPendingParameters();
}

void ADEditor::beginEdit(VstInt32 tag)
{
    if (!isParameterControl(tag))
        return;
    showPendingParameters();  // the gesture starts from the host's latest values
    gestureTag = tag;
    CPresetSystemEditor::beginEdit(tag);
}

void ADEditor::endEdit(VstInt32 tag)
{
    if (!isParameterControl(tag))
        return;
    CPresetSystemEditor::endEdit(tag);
    if (gestureTag != tag)
        return;
    gestureTag = -1;
    showParameter(tag);
    if (frame)
        frame->setDirty(true);
}

void ADEditor::beforeInput() { showPendingParameters(); }

void ADEditor::idle()
{
    if (!frame)
        return;
    showPendingParameters();
    if (meterClearPending.exchange(false, std::memory_order_relaxed) && meter())
        meter()->setValue(0.0f);
    AEffGUIEditor::idle();
    CPresetSystemEditor::idle();
    if (!frame)
        return;  // a preset action closed the window meanwhile
    const float reading = controlMapping::meterReading(readMeterGain ? readMeterGain() : 1.0);
    if (meter() && about() && about()->getValue() == 0.0f)
        meter()->setValue(reading);
}
