/*
 * Holds settings in one map from scope and path to the values of a key. The handles made by
 * createKey and openKey refer straight into that map, so a write through one is seen at once by
 * other handles and by the direct accessors, and closing has nothing left to do.
 */
#include "platform/MemorySettingsStore.h"

namespace settings {

namespace {

class MemoryKey : public SettingsKey {
public:
    explicit MemoryKey(MemorySettingsStore::Values& values) : values(values) { }

    Status queryValue(const char* name, void* data, uint32_t* size, uint32_t* type) override
    {
        return queryStoredValue(values, name, data, size, type);
    }

    Status setValue(const char* name, uint32_t type, const void* data, uint32_t size) override
    {
        // Null data is accepted with size 0 and stores an empty value.
        if (!name || (size && !data))
            return kInvalidParameter;
        values[name] = makeStoredValue(type, data, size);
        return kOk;
    }

    Status close() override { return kOk; }

private:
    // Adding other keys to the map does not move this one, but the handle must not be used once
    // its key is deleted or the store is gone.
    MemorySettingsStore::Values& values;
};

}  // namespace

Status MemorySettingsStore::createKey(Scope scope, const char* path, KeyHandle* key)
{
    if (!path || !key)
        return kInvalidParameter;
    // Checked before keys[...] below, which inserts a missing key, so a refused call leaves no
    // empty key behind.
    if (scope == Scope::kMachine && refuseMachineWrites)
        return kAccessDenied;
    *key = std::make_unique<MemoryKey>(keys[{scope, path}]);
    return kOk;
}

Status MemorySettingsStore::openKey(Scope scope, const char* path, KeyHandle* key)
{
    if (!path || !key)
        return kInvalidParameter;
    auto found = keys.find({scope, path});
    if (found == keys.end())
        return kNotFound;
    *key = std::make_unique<MemoryKey>(found->second);
    return kOk;
}

Status MemorySettingsStore::deleteKey(Scope scope, const char* path)
{
    if (!path)
        return kInvalidParameter;
    if (scope == Scope::kMachine && refuseMachineWrites)
        return kAccessDenied;
    // erase returns the number of keys removed, 0 or 1.
    return keys.erase({scope, path}) ? kOk : kNotFound;
}

bool MemorySettingsStore::hasKey(Scope scope, const std::string& path) const { return keys.count({scope, path}) != 0; }

const MemorySettingsStore::Values* MemorySettingsStore::values(Scope scope, const std::string& path) const
{
    auto found = keys.find({scope, path});
    return found == keys.end() ? nullptr : &found->second;
}

const StoredValue* MemorySettingsStore::value(Scope scope, const std::string& path, const std::string& name) const
{
    const Values* inKey = values(scope, path);
    if (!inKey)
        return nullptr;
    auto found = inKey->find(name);
    return found == inKey->end() ? nullptr : &found->second;
}

void MemorySettingsStore::putValue(Scope scope, const std::string& path, const std::string& name, uint32_t type,
                                   std::vector<uint8_t> data)
{
    // Ignores refuseMachineWrites, so a test can prepare machine keys that createKey would refuse.
    keys[{scope, path}][name] = StoredValue{type, std::move(data)};
}

}  // namespace settings
