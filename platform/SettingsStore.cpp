/*
 * Chooses between the platform's store and a replacement held in an atomic pointer, which is not
 * owned and must outlive its use.
 */
#include "platform/SettingsStore.h"

#include <atomic>

namespace settings {

namespace {
std::atomic<SettingsStore*> replacement{nullptr};
}  // namespace

SettingsStore& settingsStore()
{
    SettingsStore* store = replacement.load(std::memory_order_relaxed);
    return store ? *store : platformSettingsStore();
}

SettingsStore* replaceSettingsStore(SettingsStore* store)
{
    return replacement.exchange(store, std::memory_order_relaxed);
}

}  // namespace settings
