// The typed values of one settings key, as the stores that keep them themselves hold them
// (in memory, in a file), and the registry-style read of one of them.
#pragma once

#include "platform/SettingsStore.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace settings {

struct StoredValue {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    bool operator==(const StoredValue& other) const { return type == other.type && data == other.data; }
};

using StoredValues = std::map<std::string, StoredValue>;

// A value of `type` holding a copy of `size` bytes at `data`.
StoredValue makeStoredValue(uint32_t type, const void* data, uint32_t size);

// SettingsKey::queryValue answered from `values`.
Status queryStoredValue(const StoredValues& values, const char* name, void* data, uint32_t* size, uint32_t* type);

}  // namespace settings
