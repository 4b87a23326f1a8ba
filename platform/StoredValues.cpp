/*
 * Copies values into and out of byte vectors, following the size protocol of registry reads: type
 * and size are reported even when the data does not fit.
 */
#include "platform/StoredValues.h"

#include <cstring>

namespace settings {

StoredValue makeStoredValue(uint32_t type, const void* data, uint32_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    return StoredValue{type, std::vector<uint8_t>(bytes, bytes + size)};
}

Status queryStoredValue(const StoredValues& values, const char* name, void* data, uint32_t* size, uint32_t* type)
{
    if (!name || !size)
        return kInvalidParameter;
    auto found = values.find(name);
    if (found == values.end())
        return kNotFound;
    const StoredValue& stored = found->second;
    const uint32_t needed = (uint32_t)stored.data.size();
    if (type)
        *type = stored.type;
    // With 8 bytes stored and *size 4, nothing is copied and *size becomes 8.
    if (data && *size < needed) {
        *size = needed;
        return kMoreData;
    }
    if (data && needed)
        memcpy(data, stored.data.data(), needed);
    *size = needed;
    return kOk;
}

}  // namespace settings
