// The LV2 plug-in: the effect's format-neutral core (the one the VST 2 effect wraps), so both
// formats share every sample. Control ports are applied at the start of each run (block
// boundaries, as a VST 2 host sets parameters between process calls); the state interface
// keeps the whole bank; two message ports carry the bank between the plug-in and its UI.
// No editor lives here: the UI is its own module.
#include "core/EffectCore.h"
#include "lv2/Lv2Messages.h"
#include "lv2/Lv2Ports.h"
#include "lv2/SessionState.h"

#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/log/logger.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

class MossKeelLv2 {
public:
    MossKeelLv2(const lv2port::Variant& variant, double sampleRate, LV2_URID_Map* map, LV2_Log_Log* log);
    // Without the memory for the bank there is no plug-in.
    bool ready() const { return bank.programs != nullptr; }

    void connect(uint32_t port, void* data);
    void activate();
    void deactivate() { effect.suspend(); }
    void run(uint32_t frames);

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

private:
    void applyControlPorts();
    void readMessages();
    void applyPendingSnapshot();
    void writeNotifications();
    // The bank is shared by the audio thread (messages from the UI) and the host's save.
    bool tryLockBank() { return !bankBusy.exchange(true, std::memory_order_acquire); }
    void lockBank()
    {
        while (!tryLockBank())
            std::this_thread::yield();
    }
    void unlockBank() { bankBusy.store(false, std::memory_order_release); }

    const lv2port::Variant& variant;
    // The rate the engine runs at, as the VST 2 effect keeps it (single precision).
    float sampleRate;
    core::ProgramBank bank;
    core::EffectCore effect{bank};
    // Without the host's URI map (simple hosts such as lv2apply) there are no messages and
    // no state: the message ports are then left alone, whatever the host connected to them.
    LV2_URID_Map* map;
    lv2msg::Uris uris;
    LV2_Log_Logger logger;

    // A null entry is a port not connected; the effect then keeps its own value for that
    // parameter.
    const float* controls[lv2port::kControlPortCount] = {};
    // The last value taken from each port, in port units and not normalised. Snapshots do not
    // update it, so a parameter set by a snapshot stays until its port moves.
    float applied[lv2port::kControlPortCount];
    float* gainChange = nullptr;
    float* latency = nullptr;
    const LV2_Atom_Sequence* controlMessages = nullptr;
    LV2_Atom_Sequence* notifyMessages = nullptr;
    const float* inputs[2] = {};
    float* outputs[2] = {};

    std::atomic<bool> bankBusy{false};
    // A snapshot the UI sent that could not be applied yet (the bank was being saved).
    lv2msg::SnapshotMessage pendingSnapshot;
    bool snapshotPending = false;
    // The UI asked for the bank, or the host restored one: tell the UI at the next run.
    std::atomic<bool> notifyBank{false};
    lv2state::Snapshot outgoing;
    // A saved state that restore refused, kept whole (restore fills it, save reads it) and saved
    // again in its place until a bank replaces it: a UI's snapshot (the audio thread clears the
    // flag) or a state that restores.
    struct RefusedProperty {
        LV2_URID key;
        uint32_t type, flags;
        std::vector<uint8_t> value;
    };
    std::vector<RefusedProperty> refused;
    std::atomic<bool> keepRefused{false};
};

MossKeelLv2::MossKeelLv2(const lv2port::Variant& variant, double sampleRate, LV2_URID_Map* map, LV2_Log_Log* log)
    : variant(variant), sampleRate(static_cast<float>(sampleRate)), map(map), uris(map)
{
    lv2_log_logger_init(&logger, map, log);
    for (float& value : applied)
        value = NAN;  // the first run applies every port
    // A new effect: the first program's values, then the engine at rest from there.
    for (int32_t index = 0; index < kNumParams; ++index)
        effect.setParameter(index, effect.startValue(index));
    effect.settle();
    effect.setChannels(variant.inputs, variant.outputs);
}

void MossKeelLv2::activate()
{
    // An LV2 host expects an activated plug-in to have no history (hosts deactivate and activate
    // it on transport jumps and session loads): the effect's resume starts its engine again as a
    // new one, and the next run applies every control port again, as a new instance's first
    // run does (the resume recalls the selected program, which need not hold the ports' values).
    for (float& value : applied)
        value = NAN;
    effect.resume(sampleRate);
}

void MossKeelLv2::connect(uint32_t port, void* data)
{
    const int32_t control = lv2port::controlAtPortIndex(variant, port);
    if (control >= 0) {
        controls[control] = static_cast<const float*>(data);
    } else if (port == lv2port::kGainChangePort) {
        gainChange = static_cast<float*>(data);
    } else if (port == lv2port::kLatencyPort) {
        latency = static_cast<float*>(data);
    } else if (port == lv2port::kControlMessagePort) {
        controlMessages = static_cast<const LV2_Atom_Sequence*>(data);
    } else if (port == lv2port::kNotifyMessagePort) {
        notifyMessages = static_cast<LV2_Atom_Sequence*>(data);
    } else {
        const uint32_t audio = port - lv2port::kFirstAudioPort;
        if (audio < static_cast<uint32_t>(variant.inputs))
            inputs[audio] = static_cast<const float*>(data);
        else if (audio - variant.inputs < static_cast<uint32_t>(variant.outputs))
            outputs[audio - variant.inputs] = static_cast<float*>(data);
    }
}

void MossKeelLv2::applyControlPorts()
{
    for (int port = 0; port < lv2port::kControlPortCount; ++port) {
        if (!controls[port])
            continue;
        const float value = *controls[port];
        if (value == applied[port] || (std::isnan(value) && std::isnan(applied[port])))
            continue;
        applied[port] = value;
        const int32_t parameter = lv2port::kControlPorts[port].parameter;
        effect.setParameter(parameter, lv2port::normalisedFromPort(parameter, value));
    }
}

void MossKeelLv2::readMessages()
{
    if (!controlMessages || !map)
        return;
    lv2msg::forEachWholeEvent(controlMessages, [this](const LV2_Atom* atom) {
        switch (lv2msg::classify(uris, atom)) {
        case lv2msg::Kind::stateRequest:
            notifyBank.store(true, std::memory_order_relaxed);
            break;
        case lv2msg::Kind::snapshot:
            if (lv2msg::copySnapshot(uris, atom, pendingSnapshot))
                snapshotPending = true;
            break;
        case lv2msg::Kind::other:
            break;
        }
    });
}

void MossKeelLv2::applyPendingSnapshot()
{
    if (!snapshotPending || !tryLockBank())
        return;
    snapshotPending = false;
    lv2state::CheckedSnapshot checked;
    if (!lv2state::checkSnapshot(pendingSnapshot.pieces(), checked)) {
        lv2state::applySnapshot(effect, checked);
        keepRefused.store(false, std::memory_order_relaxed);  // the user's bank from the editor
    }
    unlockBank();
}

void MossKeelLv2::writeNotifications()
{
    if (!notifyMessages || !map)
        return;
    const uint32_t capacity = notifyMessages->atom.size;
    lv2msg::startSequence(uris, notifyMessages);
    if (!notifyBank.load(std::memory_order_relaxed) || !tryLockBank())
        return;
    lv2state::takeSnapshot(effect, outgoing);
    unlockBank();
    if (lv2msg::appendSnapshot(uris, notifyMessages, capacity, outgoing))
        notifyBank.store(false, std::memory_order_relaxed);
}

void MossKeelLv2::run(uint32_t frames)
{
    readMessages();
    applyPendingSnapshot();
    applyControlPorts();
    if (inputs[0] && outputs[0] && frames > 0) {
        float* in[2] = {const_cast<float*>(inputs[0]), const_cast<float*>(variant.inputs == 2 ? inputs[1] : inputs[0])};
        float* out[2] = {outputs[0], variant.outputs == 2 ? outputs[1] : outputs[0]};
        if (in[1] && out[1])
            effect.process(in, out, static_cast<int32_t>(frames), variant.inputs == 2, variant.outputs == 2);
    }
    if (gainChange)
        *gainChange = lv2port::gainChangeDbFromGain(effect.meterGain());
    if (latency)
        *latency = 0.0f;
    writeNotifications();
}

LV2_State_Status MossKeelLv2::save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (!map)
        return LV2_STATE_ERR_NO_FEATURE;
    if (keepRefused.load(std::memory_order_relaxed)) {
        // The project's own bank was refused at load (damaged, or from another version): it is
        // written back as it came rather than replaced by what this instance holds.
        lv2_log_warning(&logger,
                        MK_PRODUCT_NAME ": the saved state refused when it was loaded is saved again unchanged, so its "
                                        "bank is kept; load or edit a bank to save this session's instead\n");
        LV2_State_Status status = LV2_STATE_SUCCESS;
        for (const RefusedProperty& property : refused)
            if (status == LV2_STATE_SUCCESS)
                status = store(handle, property.key, property.value.data(), property.value.size(), property.type,
                               property.flags);
        return status;
    }
    lockBank();
    lv2state::Snapshot snapshot;
    lv2state::takeSnapshot(effect, snapshot);
    unlockBank();
    const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    const int32_t format = lv2state::kFormat;
    LV2_State_Status status = store(handle, uris.stateFormat, &format, sizeof format, uris.atomInt, flags);
    if (status == LV2_STATE_SUCCESS)
        status = store(handle, uris.stateBank, snapshot.bank.data(), snapshot.bank.size(), uris.atomChunk, flags);
    if (status == LV2_STATE_SUCCESS)
        status = store(handle, uris.stateSelectedProgram, &snapshot.selectedProgram, sizeof snapshot.selectedProgram,
                       uris.atomInt, flags);
    if (status == LV2_STATE_SUCCESS)
        status =
            store(handle, uris.stateCurrent, snapshot.current.data(), snapshot.current.size(), uris.atomChunk, flags);
    return status;
}

LV2_State_Status MossKeelLv2::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (!map)
        return LV2_STATE_ERR_NO_FEATURE;
    struct Retrieved {
        LV2_URID key;
        const void* value = nullptr;
        size_t size = 0;
        uint32_t type = 0, flags = 0;
    };
    Retrieved format{uris.stateFormat}, bank{uris.stateBank}, selected{uris.stateSelectedProgram},
        current{uris.stateCurrent}, name{uris.stateProgramName};
    bool anyOfTheBank = false;
    for (Retrieved* r : {&format, &bank, &selected, &current, &name}) {
        r->value = retrieve(handle, r->key, &r->size, &r->type, &r->flags);
        anyOfTheBank = anyOfTheBank || (r != &name && r->value);
    }
    if (!anyOfTheBank) {
        // A host preset: port values (which the host sets) and perhaps a name for them, which
        // the current program takes as a rename in the editor gives it.
        const char* text = static_cast<const char*>(name.value);
        if (text && name.type == uris.atomString && std::memchr(text, 0, name.size)) {
            lockBank();
            effect.programBank().renameSelectedAndCurrent(text);
            unlockBank();
            notifyBank.store(true, std::memory_order_relaxed);
        }
        return LV2_STATE_SUCCESS;
    }
    auto typed = [](const Retrieved& r, LV2_URID wantedType) { return r.type == wantedType ? r.value : nullptr; };
    lv2state::SnapshotPieces pieces;
    pieces.format = format.size == sizeof(int32_t) ? static_cast<const int32_t*>(typed(format, uris.atomInt)) : nullptr;
    pieces.bank = typed(bank, uris.atomChunk);
    pieces.bankSize = bank.size;
    pieces.selectedProgram =
        selected.size == sizeof(int32_t) ? static_cast<const int32_t*>(typed(selected, uris.atomInt)) : nullptr;
    pieces.current = typed(current, uris.atomChunk);
    pieces.currentSize = current.size;

    lv2state::CheckedSnapshot checked;
    if (const char* refusal = lv2state::checkSnapshot(pieces, checked)) {
        lv2_log_error(&logger,
                      MK_PRODUCT_NAME ": state not restored, %s; the plug-in keeps its settings, and saving the "
                                      "project writes the refused state back unchanged\n",
                      refusal);
        refused.clear();
        for (const Retrieved* r : {&format, &bank, &selected, &current})
            if (r->value) {
                const auto* bytes = static_cast<const uint8_t*>(r->value);
                refused.push_back({r->key, r->type, r->flags, std::vector<uint8_t>(bytes, bytes + r->size)});
            }
        keepRefused.store(true, std::memory_order_relaxed);
        return LV2_STATE_ERR_UNKNOWN;
    }
    lockBank();
    lv2state::applySnapshot(effect, checked);
    unlockBank();
    keepRefused.store(false, std::memory_order_relaxed);
    notifyBank.store(true, std::memory_order_relaxed);
    return LV2_STATE_SUCCESS;
}

// --- the C interface

MossKeelLv2* self(LV2_Handle handle) { return static_cast<MossKeelLv2*>(handle); }

// The template argument fixes the layout, giving each descriptor its own function without looking
// at the descriptor passed in.
template <int Variant>
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
{
    LV2_URID_Map* map = nullptr;
    LV2_Log_Log* log = nullptr;
    // The list ends with a null entry; features not named here are skipped. Both pointers may stay
    // null, and the plug-in still loads.
    for (int i = 0; features && features[i]; ++i) {
        if (!std::strcmp(features[i]->URI, LV2_URID__map))
            map = static_cast<LV2_URID_Map*>(features[i]->data);
        else if (!std::strcmp(features[i]->URI, LV2_LOG__log))
            log = static_cast<LV2_Log_Log*>(features[i]->data);
    }
    auto* plugin = new (std::nothrow) MossKeelLv2(lv2port::kVariants[Variant], sampleRate, map, log);
    // An instance without an effect must not reach the host, as the other calls use `effect`
    // unchecked. Null tells an LV2 host that instantiation failed.
    if (plugin && !plugin->ready()) {
        delete plugin;
        return nullptr;
    }
    return plugin;
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) { self(handle)->connect(port, data); }
void activate(LV2_Handle handle) { self(handle)->activate(); }
void run(LV2_Handle handle, uint32_t frames) { self(handle)->run(frames); }
void deactivate(LV2_Handle handle) { self(handle)->deactivate(); }
void cleanup(LV2_Handle handle) { delete self(handle); }

LV2_State_Status saveState(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                           const LV2_Feature* const*)
{
    return self(handle)->save(store, state);
}

LV2_State_Status restoreState(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                              const LV2_Feature* const*)
{
    return self(handle)->restore(retrieve, state);
}

const void* extensionData(const char* uri)
{
    // Static, because the host goes on using the table after this call.
    static const LV2_State_Interface state = {saveState, restoreState};
    return std::strcmp(uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

const std::string& variantUri(int variant)
{
    // The descriptors keep only c_str() pointers, so the strings must live as long as the library.
    static const std::string uris[lv2port::kVariantCount] = {
        std::string(lv2port::kBundleUri) + lv2port::kVariants[0].uriSuffix,
        std::string(lv2port::kBundleUri) + lv2port::kVariants[1].uriSuffix,
        std::string(lv2port::kBundleUri) + lv2port::kVariants[2].uriSuffix,
    };
    return uris[variant];
}

template <int Variant> LV2_Descriptor descriptorOf()
{
    return {variantUri(Variant).c_str(),
            instantiate<Variant>,
            connectPort,
            activate,
            run,
            deactivate,
            cleanup,
            extensionData};
}

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    // The descriptor list and variantUri() name each variant by hand; this stops the build when
    // kVariants grows without them.
    static_assert(lv2port::kVariantCount == 3, "one descriptor per variant");
    static const LV2_Descriptor descriptors[] = {descriptorOf<0>(), descriptorOf<1>(), descriptorOf<2>()};
    // Hosts count up from 0 until they get null, here at index 3.
    return index < lv2port::kVariantCount ? &descriptors[index] : nullptr;
}
