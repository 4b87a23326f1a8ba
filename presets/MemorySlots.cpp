#include "presets/MemorySlots.h"

#include "presets/CPresetSystemEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace memo {

using namespace settings;

namespace {

// Longest "name" value a recall will read in full to get at its first characters.
constexpr uint32_t kMaxNameValueBytes = 1 << 20;

struct SlotContent {
    float values[kProgramValueCount];
    char name[kProgramNameLength + 1];
};

SlotContent captureSlot(CPresetSystemEffect& effect)
{
    SlotContent content{};
    for (int i = 0; i < kProgramValueCount; ++i)
        content.values[i] = effect.getParameter(i);
    char name[kNameBufferSize] = {};
    if (CProgram* selected = effect.getProgramRecord(effect.getSelectedProgram()))
        selected->getName(name);
    vstCopyString(content.name, name, kProgramNameLength);
    return content;
}

// Writes the whole slot below one root. complete tells whether every step succeeded.
Status writeSlot(SettingsStore& store, Scope scope, const char* path, const SlotContent& content, bool* complete)
{
    *complete = false;
    KeyHandle key;
    const Status created = store.createKey(scope, path, &key);
    if (created != kOk)
        return created;
    bool allWritten = true;
    for (int i = 0; i < kProgramValueCount; ++i) {
        uint8_t bytes[sizeof(float)];
        memcpy(bytes, &content.values[i], sizeof bytes);  // both targets are little-endian
        allWritten &= key->setValue(parameterValueName(i).text, kTypeBinary, bytes, sizeof bytes) == kOk;
    }
    const uint32_t nameBytes = (uint32_t)strlen(content.name) + 1;
    allWritten &= key->setValue(kNameValue, kTypeString, content.name, nameBytes) == kOk;
    const Status closed = key->close();
    *complete = allWritten && closed == kOk;
    return closed;
}

// Reads "name" and always terminates it within the buffer. A value longer than the
// buffer is read in full elsewhere (the registry leaves a short buffer undefined) and cut.
bool readName(SettingsKey& key, char (&name)[kNameBufferSize])
{
    uint32_t size = sizeof name;
    Status status = key.queryValue(kNameValue, name, &size, nullptr);
    if (status == kMoreData && size <= kMaxNameValueBytes) {
        std::vector<char> whole(size + 1);  // room for a terminator the registry may add
        size = (uint32_t)whole.size();
        status = key.queryValue(kNameValue, whole.data(), &size, nullptr);
        size = std::min<uint32_t>(size, (uint32_t)whole.size());
        if (status == kOk)
            memcpy(name, whole.data(), std::min<size_t>(size, sizeof name - 1));
    }
    if (status != kOk)
        return false;
    name[std::min<size_t>(size, sizeof name - 1)] = 0;
    return true;
}

}  // namespace

ParameterValueName parameterValueName(int index)
{
    ParameterValueName name{};
    snprintf(name.text, sizeof name.text, "param%3d", index);
    return name;
}

Status storeSlot(CPresetSystemEffect& effect, SettingsStore& store, const char* path)
{
    const SlotContent content = captureSlot(effect);
    bool complete = false;
    const Status machineStatus = writeSlot(store, Scope::kMachine, path, content, &complete);
    if (complete) {
        const Status removed = store.deleteKey(Scope::kUser, path);
        if (removed == kOk || removed == kNotFound)
            return machineStatus;
        // The user's older copy stays: overwrite it, or a recall would find it first.
    }
    return writeSlot(store, Scope::kUser, path, content, &complete);
}

Status recallSlot(CPresetSystemEffect& effect, SettingsStore& store, const char* path)
{
    KeyHandle key;
    Status status = store.openKey(Scope::kUser, path, &key);
    if (status != kOk)
        status = store.openKey(Scope::kMachine, path, &key);
    if (status != kOk)
        return status;
    // Only values read with exactly four bytes are applied, whatever their type.
    for (int i = 0; i < kProgramValueCount; ++i) {
        float value = 0.0f;
        uint32_t size = sizeof value;
        if (key->queryValue(parameterValueName(i).text, &value, &size, nullptr) != kOk || size != sizeof value)
            continue;
        if (std::isnan(value))
            value = 0.0f;
        effect.setParameterAutomated(i, value);
    }
    char name[kNameBufferSize];
    if (readName(*key, name))
        effect.changeProgramName(name);
    effect.updateDisplay();
    return key->close();
}

}  // namespace memo

long CPresetSystemEffect::storeMemoA() { return memo::storeSlot(*this, settings::settingsStore(), memo::kSlotAPath); }
long CPresetSystemEffect::storeMemoB() { return memo::storeSlot(*this, settings::settingsStore(), memo::kSlotBPath); }
long CPresetSystemEffect::recallMemoA() { return memo::recallSlot(*this, settings::settingsStore(), memo::kSlotAPath); }
long CPresetSystemEffect::recallMemoB() { return memo::recallSlot(*this, settings::settingsStore(), memo::kSlotBPath); }
