/*
 * Checks how the meter preferences behave through the effect and through loadMeterSettings,
 * against an in-memory store. The fixture swaps that store in before each test, so an effect built
 * in the test body reads and writes it. The cases cover an empty store, odd stored values, refused
 * writes and the difference between stored and held settings.
 */
#include "prefs/MeterPreferences.h"

#include "platform/MemorySettingsStore.h"
#include "shell/AutoComp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace settings;
using prefs::kPreferencesPath;

namespace {

// Gives the bytes in the machine's own order, the same way writePreference lays them out.
std::vector<uint8_t> floatBytes(float value)
{
    std::vector<uint8_t> bytes(sizeof value);
    memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// A minimal host callback: it answers the version query with 2400 and everything else with 0.
VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

class MeterPreferences : public ::testing::Test {
protected:
    void SetUp() override { previous = replaceSettingsStore(&store); }
    // Runs after the test body, so its local effect is already gone when the earlier store
    // returns, and before the member store is destroyed.
    void TearDown() override { replaceSettingsStore(previous); }

    // Null when the value does not exist, so tests that are unsure assert on it before
    // dereferencing.
    const StoredValue* stored(const char* name) const { return store.value(Scope::kMachine, kPreferencesPath, name); }
    void put(const char* name, uint32_t type, std::vector<uint8_t> data)
    {
        store.putValue(Scope::kMachine, kPreferencesPath, name, type, std::move(data));
    }

    MemorySettingsStore store;
    SettingsStore* previous = nullptr;
};

TEST_F(MeterPreferences, CreatingTheEffectCompletesTheStoreWithTheDefaults)
{
    // Construction alone must load the settings and fill the store; no setter is called.
    AutoComp effect(host);

    struct Expected {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Written out as literal bytes to pin the stored format: -14.0f is 0xc1600000, so its low byte
    // comes first.
    const Expected expected[] = {{"VUreference", {0x00, 0x00, 0x60, 0xc1}},
                                 {"VUtimeConst", {0x9a, 0x99, 0x19, 0x3f}},
                                 {"PPMrelease", {0x9a, 0x99, 0x19, 0x3f}},
                                 {"PPMhold", {0x00, 0x00, 0x80, 0x3f}}};
    EXPECT_EQ(store.values(Scope::kMachine, kPreferencesPath)->size(), 4u);
    for (const Expected& value : expected) {
        ASSERT_NE(stored(value.name), nullptr) << value.name;
        EXPECT_EQ(stored(value.name)->type, kTypeBinary) << value.name;
        EXPECT_EQ(stored(value.name)->data, value.bytes) << value.name;
    }
    const prefs::MeterSettings& held = effect.getMeterSettings();
    EXPECT_EQ(held.vuReferenceFactor, std::pow(10.0, -14.0 * 0.05));
    // The value passes through a float, and 0.6f widened to double differs from the double 0.6.
    EXPECT_EQ(held.vuTimeConst, (double)0.6f);
    EXPECT_EQ(held.ppmRelease, (double)0.6f);
    EXPECT_EQ(held.ppmHold, 1.0);
}

// What a stored VUreference becomes in the effect, and what the store holds afterwards.
TEST_F(MeterPreferences, StoredReferenceLevelsAreReadOrReplacedByTheDefault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<uint8_t> eightBytes = floatBytes(0.0f);
    // The added bytes are zero. The length alone must make the value unreadable, since its first
    // four bytes would be a valid 0 dB.
    eightBytes.resize(8);
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint8_t> data;
        double factor;
        uint32_t typeAfter;
        std::vector<uint8_t> dataAfter;
    };
    const std::vector<uint8_t> defaultBytes = floatBytes(-14.0f);
    const double defaultFactor = std::pow(10.0, -14.0 * 0.05);
    // Sentinel and wrong lengths are replaced by the default as binary data. The dword case keeps
    // its type and bytes because only the length is checked, and NaN survives because it never
    // equals the sentinel.
    const Case cases[] = {
        {"0 dB", kTypeBinary, floatBytes(0.0f), 1.0, kTypeBinary, floatBytes(0.0f)},
        {"-20 dB", kTypeBinary, floatBytes(-20.0f), std::pow(10.0, -20.0 * 0.05), kTypeBinary, floatBytes(-20.0f)},
        {"the sentinel", kTypeBinary, floatBytes(-1000.0f), defaultFactor, kTypeBinary, defaultBytes},
        {"eight bytes", kTypeBinary, eightBytes, defaultFactor, kTypeBinary, defaultBytes},
        {"a dword", kTypeDword, floatBytes(-20.0f), std::pow(10.0, -20.0 * 0.05), kTypeDword, floatBytes(-20.0f)},
        {"two bytes", kTypeBinary, {0x00, 0x00}, defaultFactor, kTypeBinary, defaultBytes},
        {"not a number", kTypeBinary, floatBytes(nan), nan, kTypeBinary, floatBytes(nan)},
    };
    for (const Case& c : cases) {
        // Overwrites what the previous case left, so the cases can share one store.
        put("VUreference", c.type, c.data);
        const prefs::MeterSettings held = prefs::loadMeterSettings(store);
        // NaN is unequal even to itself, so an equality check could not pass for that case.
        if (std::isnan(c.factor))
            EXPECT_TRUE(std::isnan(held.vuReferenceFactor)) << c.what;
        else
            EXPECT_DOUBLE_EQ(held.vuReferenceFactor, c.factor) << c.what;
        EXPECT_EQ(stored("VUreference")->type, c.typeAfter) << c.what;
        EXPECT_EQ(stored("VUreference")->data, c.dataAfter) << c.what;
    }
}

TEST_F(MeterPreferences, WithoutWriteAccessTheDefaultsAreUsedAndNothingIsWritten)
{
    store.refuseMachineWrites = true;
    AutoComp effect(host);
    // Not even an empty key may be left behind.
    EXPECT_FALSE(store.hasKey(Scope::kMachine, kPreferencesPath));
    EXPECT_EQ(effect.getMeterSettings().vuReferenceFactor, std::pow(10.0, -14.0 * 0.05));
    EXPECT_EQ(effect.getMeterSettings().ppmHold, 1.0);
    // The getter reports decibels, whereas the held setting above is the linear factor. With
    // nothing stored it must still give the default.
    EXPECT_EQ(effect.getVUreference(), -14.0);
    EXPECT_EQ(effect.getPPMrelease(), (double)0.6f);
}

TEST_F(MeterPreferences, SetOperationsWriteTheStoreButNotTheHeldSettings)
{
    AutoComp effect(host);
    // The effect has already loaded its defaults here, so any change in the held settings would
    // have to come from these calls.
    effect.setVUreference(-10.0);
    effect.setVUtimeConst(0.3);
    effect.setPPMrelease(1.5);
    effect.setPPMhold(2.0);

    EXPECT_EQ(stored("VUreference")->data, floatBytes(-10.0f));
    EXPECT_EQ(stored("VUtimeConst")->data, floatBytes(0.3f));
    EXPECT_EQ(stored("PPMrelease")->data, floatBytes(1.5f));
    EXPECT_EQ(stored("PPMhold")->data, floatBytes(2.0f));
    // The getters must return the newly stored values. 0.3 needs the float cast; -10, 1.5 and 2
    // are exact in a float.
    EXPECT_EQ(effect.getVUreference(), -10.0);
    EXPECT_EQ(effect.getVUtimeConst(), (double)0.3f);
    EXPECT_EQ(effect.getPPMrelease(), 1.5);
    EXPECT_EQ(effect.getPPMhold(), 2.0);
    // The held settings still carry the defaults from construction: the factor for -14 dB, not -10
    // dB, and a hold of 1, not 2.
    EXPECT_EQ(effect.getMeterSettings().vuReferenceFactor, std::pow(10.0, -14.0 * 0.05));
    EXPECT_EQ(effect.getMeterSettings().ppmHold, 1.0);
}

}  // namespace
