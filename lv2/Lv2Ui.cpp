// The LV2 UI: the VST 2 editor, unchanged, in the host's X11 window. It works on an effect of
// its own that mirrors the plug-in: parameter edits leave through the host's write function
// (with touch gestures where the host offers them), port events set the mirror's parameters
// and meter, and the bank travels both ways as snapshot messages, so that the program menu,
// renames, preset and bank files and the memory slots act on the plug-in's bank.
#include "editor/ADEditor.h"
#include "gui/CFrame.h"
#include "lv2/Lv2Messages.h"
#include "lv2/Lv2Ports.h"
#include "lv2/SessionState.h"
#include "shell/AutoComp.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

// Runs the editor on a private AutoComp and keeps that in step with the plug-in through the host.
// What the user does arrives in hostCallback(): a parameter edit is written to its control port at
// once, while a bank change only sets a flag, and idle() then sends the whole bank. The other way,
// portEvent() puts port values and snapshots into the private effect, with applyingHost raised so
// that the callbacks this causes are not sent back. The first idle() asks the plug-in for its
// bank, so the host must call idle() for the two to agree.
constexpr VstIntPtr kHostVersion = 2400;

class MossKeelUi {
public:
    MossKeelUi(const lv2port::Variant& variant, LV2UI_Write_Function write, LV2UI_Controller controller,
               LV2_URID_Map* map, LV2UI_Touch* touch, LV2UI_Resize* resize)
        : variant(variant), write(write), controller(controller), uris(map), touch(touch), resize(resize)
    {
        effect = static_cast<AutoComp*>(createEffectInstance(hostCallback));
        if (effect)
            effect->getAeffect()->user = this;
    }
    ~MossKeelUi()
    {
        if (!effect)
            return;
        if (AEffEditor* editor = effect->getEditor())
            editor->close();
        AEffect* record = effect->getAeffect();
        record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);  // deletes the effect
    }

    // Opens the editor in `parent` at the host's scale (0: none given, the system's counts);
    // the editor's own window, or null.
    void* open(void* parent, double hostScale)
    {
        AEffEditor* editor = effect ? effect->getEditor() : nullptr;
        if (editor)
            static_cast<ADEditor*>(editor)->setHostScale(hostScale);
        if (!editor || !editor->open(parent))
            return nullptr;
        CFrame* frame = static_cast<ADEditor*>(editor)->getFrame();
        guiPlatform::Window* window = frame ? frame->getPlatformWindow() : nullptr;
        return window ? window->nativeHandle() : nullptr;
    }

    // The editor's size as its background picture gives it.
    bool size(int& width, int& height)
    {
        ERect* rect = nullptr;
        AEffEditor* editor = effect ? effect->getEditor() : nullptr;
        if (!editor || !editor->getRect(&rect) || !rect)
            return false;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        return true;
    }

    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    int idle();

private:
    static VstIntPtr VSTCALLBACK hostCallback(AEffect* record, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                              void* ptr, float opt);
    void parameterEdited(VstInt32 index, float value);
    void gesture(VstInt32 index, bool grabbed);
    void sendMessage(const uint8_t* atom, size_t size);

    AutoComp* effect = nullptr;
    const lv2port::Variant& variant;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    lv2msg::Uris uris;
    LV2UI_Touch* touch;
    LV2UI_Resize* resize;  // null when the host cannot resize the UI's window
    // Never reset: each UI asks once, and later banks come when the plug-in sends them.
    bool askedForBank = false;
    bool bankChanged = false;  // the editor changed the bank: the plug-in hears at the next idle
    bool applyingHost = false;  // a port event or a snapshot is being applied: nothing goes back
    lv2state::Snapshot outgoing;
};

VstIntPtr VSTCALLBACK MossKeelUi::hostCallback(AEffect* record, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                               void* ptr, float opt)
{
    auto* self = record ? static_cast<MossKeelUi*>(record->user) : nullptr;
    switch (opcode) {
    case audioMasterVersion:
        return kHostVersion;
    case audioMasterAutomate:
        if (self)
            self->parameterEdited(index, opt);
        return 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        if (self)
            self->gesture(index, opcode == audioMasterBeginEdit);
        return 0;
    case audioMasterUpdateDisplay:  // a program recall, rename or load changed the bank
        if (self && !self->applyingHost)
            self->bankChanged = true;
        return 0;
    case audioMasterCanDo:
        // The editor's zoom resizes the window through the host's resize feature.
        return self && self->resize && ptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0;
    case audioMasterSizeWindow:
        return self && self->resize && index > 0 && value > 0 &&
               self->resize->ui_resize(self->resize->handle, index, static_cast<int>(value)) == 0;
    default:
        return 0;
    }
}

void MossKeelUi::parameterEdited(VstInt32 index, float value)
{
    const int32_t control = lv2port::controlOfParameter(index);
    if (control < 0 || applyingHost)
        return;  // reserved slots travel with the bank
    const float portValue = lv2port::portFromNormalised(index, value);
    write(controller, lv2port::controlPortIndex(variant, control), sizeof portValue, 0, &portValue);
}

void MossKeelUi::gesture(VstInt32 index, bool grabbed)
{
    const int32_t control = lv2port::controlOfParameter(index);
    if (touch && control >= 0 && !applyingHost)
        touch->touch(touch->handle, lv2port::controlPortIndex(variant, control), grabbed);
}

void MossKeelUi::sendMessage(const uint8_t* atom, size_t size)
{
    // The message writers return 0 when the atom does not fit; nothing is sent then.
    if (size)
        write(controller, lv2port::kControlMessagePort, static_cast<uint32_t>(size), uris.atomEventTransfer, atom);
}

void MossKeelUi::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (!effect || !buffer)
        return;
    applyingHost = true;
    if (format == 0 && size == sizeof(float)) {
        float value;
        std::memcpy(&value, buffer, sizeof value);
        if (const int32_t control = lv2port::controlAtPortIndex(variant, port); control >= 0) {
            const int32_t parameter = lv2port::kControlPorts[control].parameter;
            effect->setParameter(parameter, lv2port::normalisedFromPort(parameter, value));
        } else if (port == lv2port::kGainChangePort) {
            effect->engine.showMeterGain(lv2port::gainFromGainChangeDb(value));
        }
    } else if (port == lv2port::kNotifyMessagePort && format == uris.atomEventTransfer && size >= sizeof(LV2_Atom)) {
        const auto* atom = static_cast<const LV2_Atom*>(buffer);
        if (sizeof(LV2_Atom) + atom->size <= size) {
            auto message = std::make_unique<lv2msg::SnapshotMessage>();
            lv2state::CheckedSnapshot checked;
            if (lv2msg::copySnapshot(uris, atom, *message) && !lv2state::checkSnapshot(message->pieces(), checked))
                lv2state::applySnapshot(effect->effectCore(), checked, effect->getPresetSystemView());
        }
    }
    applyingHost = false;
}

int MossKeelUi::idle()
{
    if (!effect)
        return 1;
    alignas(8) uint8_t message[lv2msg::kSnapshotAtomCapacity];
    if (!askedForBank) {
        askedForBank = true;
        sendMessage(message, lv2msg::writeStateRequest(uris, message, sizeof message));
    }
    if (bankChanged) {
        bankChanged = false;
        lv2state::takeSnapshot(effect->effectCore(), outgoing);
        sendMessage(message, lv2msg::writeSnapshot(uris, outgoing, message, sizeof message));
    }
    if (AEffEditor* editor = effect->getEditor())
        editor->idle();
    return 0;
}

// --- the C interface

// The host's ui:scaleFactor option (a float), or 0 when it gives none or a senseless one.
double hostScaleFactor(LV2_URID_Map* map, const LV2_Options_Option* options)
{
    if (!map || !options)
        return 0.0;
    const LV2_URID key = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    for (const LV2_Options_Option* o = options; o->key != 0; ++o)
        if (o->key == key && o->type == floatType && o->size == sizeof(float) && o->value) {
            float scale = 0.0f;
            std::memcpy(&scale, o->value, sizeof scale);
            return scale > 0.0f && scale <= 16.0f ? scale : 0.0;
        }
    return 0.0;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    LV2_URID_Map* map = nullptr;
    void* parent = nullptr;
    LV2UI_Resize* resize = nullptr;
    LV2UI_Touch* touch = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (int i = 0; features && features[i]; ++i) {
        const char* uri = features[i]->URI;
        if (!std::strcmp(uri, LV2_URID__map))
            map = static_cast<LV2_URID_Map*>(features[i]->data);
        else if (!std::strcmp(uri, LV2_UI__parent))
            parent = features[i]->data;
        else if (!std::strcmp(uri, LV2_UI__resize))
            resize = static_cast<LV2UI_Resize*>(features[i]->data);
        else if (!std::strcmp(uri, LV2_UI__touch))
            touch = static_cast<LV2UI_Touch*>(features[i]->data);
        else if (!std::strcmp(uri, LV2_OPTIONS__options))
            options = static_cast<const LV2_Options_Option*>(features[i]->data);
    }
    // The variant numbers the ports; the messages need the map; an X11 UI needs the host's window.
    const lv2port::Variant* variant = lv2port::variantOfUri(pluginUri);
    if (!variant || !map || !parent || !write)
        return nullptr;
    auto ui =
        std::unique_ptr<MossKeelUi>(new (std::nothrow) MossKeelUi(*variant, write, controller, map, touch, resize));
    if (!ui)
        return nullptr;
    void* window = ui->open(parent, hostScaleFactor(map, options));
    if (!window)
        return nullptr;
    *widget = window;
    int width = 0, height = 0;
    if (resize && ui->size(width, height))
        resize->ui_resize(resize->handle, width, height);
    return ui.release();
}

void cleanup(LV2UI_Handle handle) { delete static_cast<MossKeelUi*>(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    static_cast<MossKeelUi*>(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) { return static_cast<MossKeelUi*>(handle)->idle(); }

const void* extensionData(const char* uri)
{
    // Static, because the host keeps calling through it after this function returns.
    static const LV2UI_Idle_Interface idleInterface = {idle};
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr;
}

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    // One UI serves all variants, as the ports it uses have the same indexes in each.
    static const LV2UI_Descriptor descriptor = {lv2port::kUiUri, instantiate, cleanup, portEvent, extensionData};
    return index == 0 ? &descriptor : nullptr;
}
