// The settings store of the native build: one small text file per key below the user's
// configuration directory ("SOFTWARE\Quillfen\ZRKMK1\MemoA" becomes
// Quillfen/ZRKMK1/MemoA.conf, and MemoA.user.conf for the current-user root). Writes are
// collected by the key and committed on close under a lock file, through a temporary
// file and a rename, so concurrent writers and readers only ever see complete files. A lock
// that another process holds for more than a second fails the write (ERROR_BUSY);
// readers take no lock.
// A file that is damaged or cannot be read counts as a missing key.
#pragma once

#include "platform/SettingsStore.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace settings {

class FileSettingsStore : public SettingsStore {
public:
    // baseDirectory is the configuration directory, such as ~/.config.
    explicit FileSettingsStore(std::string baseDirectory);

    Status createKey(Scope scope, const char* path, KeyHandle* key) override;
    Status openKey(Scope scope, const char* path, KeyHandle* key) override;
    Status deleteKey(Scope scope, const char* path) override;

    // The file holding a key's values; empty for a path that cannot name a file.
    std::string keyFile(Scope scope, const char* path) const;

private:
    std::string base;
    // When a wait for another process's lock last ran out (steady clock, nanoseconds).
    std::atomic<int64_t> lastLockTimeout{INT64_MIN / 2};
};

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; empty when there is no home.
std::string userConfigDirectory();

}  // namespace settings
