// A small key/value settings store with the semantics of the Windows registry: keys
// addressed by a backslash path below one of two roots, typed values, and Windows
// status codes. The Windows build uses the real registry; the native build keeps one
// file per key in the user's configuration directory; tests use an in-memory store.
#pragma once

#include <cstdint>
#include <memory>

namespace settings {

// Windows status codes, so both builds report the same numbers.
using Status = long;
constexpr Status kOk = 0;  // ERROR_SUCCESS
constexpr Status kNotFound = 2;  // ERROR_FILE_NOT_FOUND
constexpr Status kAccessDenied = 5;  // ERROR_ACCESS_DENIED
constexpr Status kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr Status kMoreData = 234;  // ERROR_MORE_DATA

// Value types, numbered as the registry numbers them.
constexpr uint32_t kTypeString = 1;  // REG_SZ
constexpr uint32_t kTypeBinary = 3;  // REG_BINARY
constexpr uint32_t kTypeDword = 4;  // REG_DWORD

// The machine-wide root (HKEY_LOCAL_MACHINE) or the current user's (HKEY_CURRENT_USER).
enum class Scope { kMachine, kUser };

class SettingsKey {
public:
    virtual ~SettingsKey() = default;
    // Reads a value as RegQueryValueExA does: *size is the buffer size on entry and the
    // value's size on return; a null data pointer only asks for the size; a buffer that
    // is too small gives kMoreData with the needed size (its contents are then undefined).
    // type may be null.
    virtual Status queryValue(const char* name, void* data, uint32_t* size, uint32_t* type) = 0;
    virtual Status setValue(const char* name, uint32_t type, const void* data, uint32_t size) = 0;
    // Ends the use of the key; a store that writes on close reports the write here.
    virtual Status close() = 0;
};

using KeyHandle = std::unique_ptr<SettingsKey>;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Opens a key for writing values, creating it and any missing key on its path.
    virtual Status createKey(Scope scope, const char* path, KeyHandle* key) = 0;
    // Opens an existing key for reading values.
    virtual Status openKey(Scope scope, const char* path, KeyHandle* key) = 0;
    // Removes a key that has no subkeys, with its values.
    virtual Status deleteKey(Scope scope, const char* path) = 0;
};

// The store the plug-in uses: the platform's own unless a test has put another in place.
SettingsStore& settingsStore();
// Puts a store in place of the platform's (null restores it); returns the previous one.
SettingsStore* replaceSettingsStore(SettingsStore* store);
// The platform's store (the registry on Windows, the configuration files elsewhere).
SettingsStore& platformSettingsStore();

}  // namespace settings
