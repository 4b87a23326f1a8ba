// The settings store on Windows: the registry itself.
#include "platform/SettingsStore.h"

#include <windows.h>

namespace settings {

namespace {

HKEY rootKey(Scope scope) { return scope == Scope::kMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// Owns one open registry handle. After close the handle is null: reading and writing then give
// kInvalidParameter, while another close gives kOk, so the destructor can call it in either state.
class RegistryKey : public SettingsKey {
public:
    explicit RegistryKey(HKEY key) : key(key) { }
    ~RegistryKey() override { close(); }

    Status queryValue(const char* name, void* data, uint32_t* size, uint32_t* type) override
    {
        if (!key || !size)
            return kInvalidParameter;
        // Goes in as the buffer's capacity and comes out as the value's length. If the buffer is
        // too small, the registry reports the length needed, so the length is handed back on
        // failure as well.
        DWORD length = *size;
        DWORD valueType = 0;
        LONG status =
            RegQueryValueExA(key, name, nullptr, type ? &valueType : nullptr, static_cast<BYTE*>(data), &length);
        *size = length;
        if (type)
            *type = valueType;
        return status;
    }

    Status setValue(const char* name, uint32_t type, const void* data, uint32_t size) override
    {
        if (!key)
            return kInvalidParameter;
        return RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    }

    Status close() override
    {
        if (!key)
            return kOk;
        LONG status = RegCloseKey(key);
        key = nullptr;
        return status;
    }

private:
    HKEY key;
};

class RegistrySettingsStore : public SettingsStore {
public:
    Status createKey(Scope scope, const char* path, KeyHandle* key) override
    {
        if (!path || !key)
            return kInvalidParameter;
        HKEY opened = nullptr;
        // Opens the key if it exists, else creates it with any missing parents. KEY_WRITE does not
        // include the right to query values: a key from here is for setting, one from openKey for
        // reading.
        LONG status = RegCreateKeyExA(rootKey(scope), path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                      &opened, nullptr);
        if (status == ERROR_SUCCESS)
            *key = std::make_unique<RegistryKey>(opened);
        return status;
    }

    Status openKey(Scope scope, const char* path, KeyHandle* key) override
    {
        if (!path || !key)
            return kInvalidParameter;
        HKEY opened = nullptr;
        // Asks for nothing but reading values, so machine-wide settings open without the right to
        // change them.
        LONG status = RegOpenKeyExA(rootKey(scope), path, 0, KEY_QUERY_VALUE, &opened);
        if (status == ERROR_SUCCESS)
            *key = std::make_unique<RegistryKey>(opened);
        return status;
    }

    Status deleteKey(Scope scope, const char* path) override
    {
        if (!path)
            return kInvalidParameter;
        // Removes a key only if it has no subkeys; otherwise the registry's error is returned.
        return RegDeleteKeyA(rootKey(scope), path);
    }
};

// At namespace scope, constant-initialised: a function-local static would be guarded by the
// C++ runtime's thread support, which allocates on first use and is never given back when
// the DLL is unloaded.
RegistrySettingsStore registryStore;

}  // namespace

// The store has no data members, so one object serves all callers. They must not delete it.
SettingsStore& platformSettingsStore() { return registryStore; }

}  // namespace settings
