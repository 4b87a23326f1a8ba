#include "editor/ADEditor.h"

#include "editor/ControlMapping.h"
#include "editor/EditorLayout.h"
#include "editor/controls/CAbout.h"
#include "editor/controls/CAnimKnob3.h"
#include "editor/controls/COldVuMeter2.h"

using namespace editorLayout;

namespace {

const MainControl* mainControlForTag(long tag)
{
    for (const MainControl& control : kMainControls)
        if (control.tag == tag)
            return &control;
    return nullptr;
}

bool isParameterControl(long tag)
{
    const MainControl* row = mainControlForTag(tag);
    return row && (row->kind == MainKind::knob || row->kind == MainKind::processSwitch);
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
    const CRect size(rect.left, rect.top, rect.left + background->getWidth(), rect.top + background->getHeight());
    frame = new CFrame(size, parentWindow, this);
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
    for (const MainControl& row : kMainControls) {
        CBitmap* bitmap = new CBitmap(row.bitmapId);
        if (row.kind == MainKind::knob && !bitmap->isLoaded()) {
            // Nothing half-built stays behind: the host will not close what did not open.
            bitmap->forget();
            close();
            return false;
        }
        const CPoint origin(row.left, row.top);
        const int frames = mainFrames(row);
        switch (row.kind) {
        case MainKind::meter: {
            CBitmap* cover = new CBitmap(kBitmapMeterCover);
            meter = new COldVuMeter2(CRect(origin, CPoint(bitmap->getWidth(), bitmap->getHeight())), this, row.tag,
                                     bitmap, cover, CPoint(kMeterCoverX, kMeterCoverY),
                                     CPoint(kNeedlePivotX, kNeedlePivotY), kNeedleInnerRadius, kNeedleOuterRadius);
            meter->setDefaultValue(mainDefaultValue(row));
            meter->setValue(reading);
            frame->addView(meter);
            cover->forget();
            break;
        }
        case MainKind::processSwitch: {
            const int imageHeight = bitmap->getHeight() / frames;
            processSwitch = new CHorizontalSwitch(CRect(origin, CPoint(bitmap->getWidth(), imageHeight)), this, row.tag,
                                                  frames, imageHeight, frames, bitmap, CPoint(0, 0));
            processSwitch->setDefaultValue(mainDefaultValue(row));
            processSwitch->setValue(controlMapping::processSwitchFromParameter(effect->getParameter(kProcessTag)));
            frame->addView(processSwitch);
            break;
        }
        case MainKind::knob: {
            const int frameHeight = bitmap->getHeight() / frames;
            auto* knob = new CAnimKnob3(CRect(origin, CPoint(bitmap->getWidth(), frameHeight)), this, row.tag, bitmap,
                                        frames, frameHeight);
            knob->setDefaultValue(mainDefaultValue(row));
            knob->setValue(effect->getParameter(row.tag));
            knob->setDragScale(row.dragScale);
            frame->addView(knob);
            CAnimKnob3** slot = row.tag == kTimeTag          ? &timeKnob
                                : row.tag == kCompressionTag ? &compressionKnob
                                : row.tag == kOutputTag      ? &outputKnob
                                                             : &ratioKnob;
            *slot = knob;
            break;
        }
        case MainKind::about: {
            const Box area = mainRect(row);
            about = new CAbout(CRect(area.left, area.top, area.right, area.bottom), this, row.tag, bitmap,
                               CRect(0, 0, bitmap->getWidth(), bitmap->getHeight()), CPoint(0, 0));
            about->setBitmapTransparency(255);
            frame->addView(about);
            break;
        }
        }
        bitmap->forget();
    }
    return CPresetSystemEditor::open(parentWindow);
}

void ADEditor::forgetControls()
{
    processSwitch = nullptr;
    ratioKnob = outputKnob = compressionKnob = timeKnob = nullptr;
    meter = nullptr;
    about = nullptr;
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

CAnimKnob3* ADEditor::knobForTag(long tag) const
{
    switch (tag) {
    case kRatioTag:
        return ratioKnob;
    case kTimeTag:
        return timeKnob;
    case kCompressionTag:
        return compressionKnob;
    case kOutputTag:
        return outputKnob;
    default:
        return nullptr;
    }
}

CControl* ADEditor::getControl(long tag) const
{
    switch (tag) {
    case kProcessTag:
        return processSwitch;
    case kMeterTag:
        return meter;
    case kAboutTag:
        return about;
    default:
        if (CAnimKnob3* knob = knobForTag(tag))
            return knob;
        return getBarControl(tag);
    }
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
    // The effect's value now, not the one in a notification (see CParameterMailbox).
    const float value = effect ? effect->getParameter(index) : 0.0f;
    if (index == kProcessTag) {
        if (processSwitch)
            processSwitch->setValue(controlMapping::processSwitchFromParameter(value));
    } else if (CAnimKnob3* knob = knobForTag(index)) {
        knob->setValue(value);
    }
}

void ADEditor::valueChanged(CDrawContext* context, CControl* control)
{
    CPresetSystemEditor::valueChanged(context, control);
    if (!control || !effect)
        return;
    const long tag = control->getTag();
    const MainControl* row = mainControlForTag(tag);
    if (row && isParameterControl(tag)) {
        // One path for the switch and the knobs: the control's value as the parameter's (on
        // the knob's frame grid), sent to the host only when it differs from what the
        // parameter holds; otherwise the control goes back to showing the parameter.
        const float parameter = row->kind == MainKind::processSwitch
                                    ? controlMapping::processParameterFromSwitch(control->getValue())
                                    : controlMapping::quantiseToFrames(control->getValue(), mainFrames(*row));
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
    if (isParameterControl(tag))
        CPresetSystemEditor::beginEdit(tag);
}

void ADEditor::endEdit(VstInt32 tag)
{
    if (isParameterControl(tag))
        CPresetSystemEditor::endEdit(tag);
}

void ADEditor::idle()
{
    if (!frame)
        return;
    showPendingParameters();
    if (meterClearPending.exchange(false, std::memory_order_relaxed) && meter)
        meter->setValue(0.0f);
    AEffGUIEditor::idle();
    CPresetSystemEditor::idle();
    if (!frame)
        return;  // a preset action closed the window meanwhile
    const float reading = controlMapping::meterReading(readMeterGain ? readMeterGain() : 1.0);
    if (meter && about && about->getValue() == 0.0f)
        meter->setValue(reading);
}
