// The editor's zoom level in the settings store: beside the meter settings, in the user's
// key where the machine's refuses writes, and never a value that is no level.
#include "prefs/EditorPreferences.h"

#include "platform/MemorySettingsStore.h"
#include "prefs/MeterPreferences.h"

#include <gtest/gtest.h>

#include <limits>

using namespace settings;

namespace {

// The loader applies its own range and whole-number checks before it asks this predicate, so the
// predicate only has to know the three levels and never sees NaN or a fraction.
bool isTestLevel(int percent) { return percent == 100 || percent == 150 || percent == 200; }

TEST(EditorPreferences, StoredBesideTheMeterSettingsAndReadBack)
{
    MemorySettingsStore store;
    EXPECT_EQ(prefs::loadEditorZoom(store, isTestLevel), 0);  // none: the system decides
    ASSERT_EQ(prefs::storeEditorZoom(store, 150), kOk);
    EXPECT_EQ(prefs::readPreference(store, prefs::kEditorZoomName), 150.0f);
    EXPECT_FALSE(store.hasKey(Scope::kUser, prefs::kPreferencesPath));
    EXPECT_EQ(prefs::loadEditorZoom(store, isTestLevel), 150);
}

TEST(EditorPreferences, FallsBackToTheUsersKeyAndTheNewestStoreWins)
{
    MemorySettingsStore store;
    store.refuseMachineWrites = true;
    ASSERT_EQ(prefs::storeEditorZoom(store, 150), kOk);
    EXPECT_TRUE(store.hasKey(Scope::kUser, prefs::kPreferencesPath));
    EXPECT_EQ(prefs::loadEditorZoom(store, isTestLevel), 150);
    // The user's key still holds 150 here. Storing 200 writes the machine's key and then
    // overwrites that copy too; without the second write the load, which asks the user's key
    // first, would still return 150.
    store.refuseMachineWrites = false;
    ASSERT_EQ(prefs::storeEditorZoom(store, 200), kOk);
    EXPECT_EQ(prefs::readPreference(store, prefs::kEditorZoomName), 200.0f);
    EXPECT_EQ(prefs::loadEditorZoom(store, isTestLevel), 200);
}

TEST(EditorPreferences, AValueThatIsNoLevelCountsAsNone)
{
    MemorySettingsStore store;
    // 110 is whole and in range but refused by the predicate; 150.5 rounds to 151 and no longer
    // equals itself; 0, -150 and 1e30 lie outside 1..1000; infinity and NaN stop at the finite
    // check.
    for (float stored : {110.0f, 150.5f, 0.0f, -150.0f, 1e30f, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()}) {
        ASSERT_EQ(prefs::writePreference(store, prefs::kEditorZoomName, stored), kOk);
        EXPECT_EQ(prefs::loadEditorZoom(store, isTestLevel), 0) << stored;
    }
}

}  // namespace
