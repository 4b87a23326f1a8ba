// A settings store held in memory, for tests. It can refuse writes below the machine
// root, as the registry does for an ordinary Windows user account.
#pragma once

#include "platform/SettingsStore.h"
#include "platform/StoredValues.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace settings {

class MemorySettingsStore : public SettingsStore {
public:
    using Values = StoredValues;

    Status createKey(Scope scope, const char* path, KeyHandle* key) override;
    Status openKey(Scope scope, const char* path, KeyHandle* key) override;
    Status deleteKey(Scope scope, const char* path) override;

    // createKey below the machine root fails with kAccessDenied while this is set.
    bool refuseMachineWrites = false;

    bool hasKey(Scope scope, const std::string& path) const;
    // The values of a key; null when the key does not exist.
    const Values* values(Scope scope, const std::string& path) const;
    const StoredValue* value(Scope scope, const std::string& path, const std::string& name) const;
    // Creates the key if needed and puts a value in it directly.
    void putValue(Scope scope, const std::string& path, const std::string& name, uint32_t type,
                  std::vector<uint8_t> data);

private:
    using KeyName = std::pair<Scope, std::string>;
    std::map<KeyName, Values> keys;
};

}  // namespace settings
