/*
 * Checks the two memory slots, which keep the twelve parameter values and the program name in the
 * settings store, under the machine or, if that refuses writes, under the current user. The
 * fixture puts an in-memory store in place of the real one and uses an effect that records each
 * set, rename and host message as an event. Tests either store and recall through the effect or
 * plant raw values in the store and look at what a recall makes of them. Events from preparing a
 * test count too, so they are cleared before a recall whose exact sequence matters.
 */
#include "presets/MemorySlots.h"

#include "platform/MemorySettingsStore.h"
#include "presets/tests/RecordingEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace settings;
using memo::kSlotAPath;
using memo::kSlotBPath;

namespace {

// Copies the float in the machine's own byte order, the form in which a slot holds a value.
std::vector<uint8_t> floatBytes(float value)
{
    std::vector<uint8_t> bytes(sizeof value);
    memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// Adds no terminator and keeps zero bytes inside the text, so a test decides exactly which bytes
// are stored.
std::vector<uint8_t> textBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Twelve values 1/16 apart, wrapped below 1: from 0.7, index 4 gives about 0.95 and index 5 about
// 0.0125. They span less than 1, so no two are equal and a swapped index is noticed, and from a
// start between 0 and 1 none needs clamping.
std::vector<float> valuesFrom(float first)
{
    std::vector<float> values;
    for (int i = 0; i < kProgramValueCount; ++i)
        values.push_back(std::fmod(first + 0.0625f * (float)i, 1.0f));
    return values;
}

class MemorySlots : public ::testing::Test {
protected:
    // The store is a process-wide setting. TearDown must put the previous one back, because this
    // one dies with the fixture and would leave a dangling pointer behind.
    void SetUp() override { previous = replaceSettingsStore(&store); }
    void TearDown() override { replaceSettingsStore(previous); }

    // The events of a recall that applies these values and this name.
    static std::vector<RecordingEffect::Event> recallEvents(const std::vector<float>& values, const std::string& name)
    {
        // Each value is set and then reported before the next one, and the rename and display
        // update follow: 26 events for a full slot.
        std::vector<RecordingEffect::Event> expected;
        for (int i = 0; i < kProgramValueCount; ++i) {
            expected.push_back(RecordingEffect::set(i, values[i]));
            expected.push_back(RecordingEffect::host(audioMasterAutomate, i, values[i]));
        }
        expected.push_back(RecordingEffect::rename(name));
        expected.push_back(RecordingEffect::host(audioMasterUpdateDisplay));
        return expected;
    }

    MemorySettingsStore store;
    SettingsStore* previous = nullptr;
    RecordingEffect effect;
};

}  // namespace

// The index is padded with spaces, not zeros, so "param  0" has two and "param 10" one. These
// texts are the keys of the stored values, and another spacing would miss slots already saved.
TEST_F(MemorySlots, ValueNamesPadTheIndexToThreeCharacters)
{
    EXPECT_STREQ(memo::parameterValueName(0).text, "param  0");
    EXPECT_STREQ(memo::parameterValueName(9).text, "param  9");
    EXPECT_STREQ(memo::parameterValueName(10).text, "param 10");
    EXPECT_STREQ(memo::parameterValueName(11).text, "param 11");
}

TEST_F(MemorySlots, StoreWritesTwelveFourByteBinaryValuesAndTheTerminatedName)
{
    const std::vector<float> values = valuesFrom(0.1f);
    effect.setValues(values);
    effect.changeProgramName("Kick Bus");

    EXPECT_EQ(effect.storeMemoA(), kOk);

    const MemorySettingsStore::Values* slot = store.values(Scope::kMachine, kSlotAPath);
    ASSERT_NE(slot, nullptr);
    // Twelve parameter values and the name.
    EXPECT_EQ(slot->size(), 13u);
    for (int i = 0; i < kProgramValueCount; ++i) {
        const StoredValue* value = store.value(Scope::kMachine, kSlotAPath, memo::parameterValueName(i).text);
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(value->type, kTypeBinary);
        EXPECT_EQ(value->data, floatBytes(values[i])) << i;
    }
    const StoredValue* name = store.value(Scope::kMachine, kSlotAPath, "name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->type, kTypeString);
    // The explicit length 9 takes in the terminating zero, which is stored along with the eight
    // characters.
    EXPECT_EQ(name->data, textBytes(std::string("Kick Bus", 9)));
    EXPECT_FALSE(store.hasKey(Scope::kUser, kSlotAPath));
    EXPECT_FALSE(store.hasKey(Scope::kMachine, kSlotBPath));
}

// A recall writes through setParameter into the selected program and program 0 and
// renames both, but leaves the selection alone.
TEST_F(MemorySlots, RecallAppliesTheValuesWithAutomationRenamesThenUpdatesTheDisplay)
{
    const std::vector<float> values = valuesFrom(0.3f);
    effect.setValues(values);
    effect.changeProgramName("Slot A");
    effect.storeMemoA();
    // Values, selection and name all move away from what was stored, so the recall has to change
    // each value and both names.
    effect.setValues(valuesFrom(0.7f));
    effect.selectedProgram = 7;
    effect.changeProgramName("Other");
    effect.events.clear();

    EXPECT_EQ(effect.recallMemoA(), kOk);

    EXPECT_EQ(effect.currentValues(), values);
    EXPECT_EQ(effect.events, recallEvents(values, "Slot A"));
    EXPECT_EQ(effect.getSelectedProgram(), 7);
    // The loop covers both programs a recall writes to: the working copy 0 and the selected 7.
    for (int program : {0, 7}) {
        char name[kProgramNameLength + 1];
        effect.getProgramRecord(program)->getName(name);
        EXPECT_STREQ(name, "Slot A") << program;
        for (int i = 0; i < kProgramValueCount; ++i)
            EXPECT_EQ(effect.getProgramRecord(program)->getValue(i), values[i]) << program << " " << i;
    }
}

TEST_F(MemorySlots, SlotsAAndBAreIndependent)
{
    const std::vector<float> valuesA = valuesFrom(0.2f);
    const std::vector<float> valuesB = valuesFrom(0.6f);
    effect.setValues(valuesB);
    effect.storeMemoB();
    // A copy, not the pointer: the pointer leads to the live slot and would compare equal to
    // itself whatever storing A did.
    const MemorySettingsStore::Values slotB = *store.values(Scope::kMachine, kSlotBPath);
    effect.setValues(valuesA);
    effect.storeMemoA();
    EXPECT_EQ(*store.values(Scope::kMachine, kSlotBPath), slotB);

    effect.recallMemoB();
    EXPECT_EQ(effect.currentValues(), valuesB);
    effect.recallMemoA();
    EXPECT_EQ(effect.currentValues(), valuesA);
}

TEST_F(MemorySlots, RecallOfASlotNeverStoredChangesNothing)
{
    effect.setValues(valuesFrom(0.4f));
    // A missing slot is reported as an error and causes no event at all, not even a display
    // update.
    EXPECT_EQ(effect.recallMemoB(), kNotFound);
    EXPECT_EQ(effect.currentValues(), valuesFrom(0.4f));
    EXPECT_TRUE(effect.events.empty());
}

// Without machine-wide write access the slot goes to the current user, and it is found.
TEST_F(MemorySlots, StoreFallsBackToTheUserWhenTheMachineRefusesWrites)
{
    store.refuseMachineWrites = true;
    const std::vector<float> values = valuesFrom(0.15f);
    effect.setValues(values);

    EXPECT_EQ(effect.storeMemoA(), kOk);
    EXPECT_FALSE(store.hasKey(Scope::kMachine, kSlotAPath));
    ASSERT_TRUE(store.hasKey(Scope::kUser, kSlotAPath));
    EXPECT_EQ(store.values(Scope::kUser, kSlotAPath)->size(), 13u);

    effect.setValues(valuesFrom(0.9f));
    EXPECT_EQ(effect.recallMemoA(), kOk);
    EXPECT_EQ(effect.currentValues(), values);
}

TEST_F(MemorySlots, TheNewestStoreWinsWhicheverRootItReached)
{
    struct Step {
        bool machineWritable;
        float first;
        bool userCopyAfter;
    };
    // Alternates between a writable and a refusing machine root. In the second step recall must
    // give 0.35 although 0.05 reached the machine root before, so the user copy has to win. In the
    // fourth the store under the machine must remove the user copy, or the older 0.45 would hide
    // the new 0.55.
    const Step steps[] = {
        {true, 0.05f, false}, {false, 0.35f, true}, {false, 0.45f, true}, {true, 0.55f, false}, {false, 0.65f, true}};
    for (const Step& step : steps) {
        store.refuseMachineWrites = !step.machineWritable;
        effect.setValues(valuesFrom(step.first));
        effect.storeMemoA();
        EXPECT_EQ(store.hasKey(Scope::kUser, kSlotAPath), step.userCopyAfter) << step.first;

        // Moves the effect away from the stored values, so a recall that did nothing would be
        // noticed.
        effect.setValues(valuesFrom(0.0f));
        effect.recallMemoA();
        EXPECT_EQ(effect.currentValues(), valuesFrom(step.first)) << step.first;
    }
}

// Only values read with four bytes are applied, whatever their type; NaN counts as 0.
TEST_F(MemorySlots, RecallAppliesOnlyValuesReadWithFourBytes)
{
    const std::string path = kSlotAPath;
    // Writes straight into the store, past the effect, to plant types and sizes that a normal
    // store does not produce.
    auto put = [&](int index, uint32_t type, std::vector<uint8_t> data) {
        store.putValue(Scope::kMachine, path, memo::parameterValueName(index).text, type, std::move(data));
    };
    std::vector<uint8_t> eightBytes = floatBytes(0.5f);
    // The first four bytes alone would be a valid 0.5, so this shows that a longer value is
    // skipped and not cut short.
    eightBytes.resize(8);
    put(1, kTypeBinary, eightBytes);
    put(2, kTypeBinary, {0x00, 0x3f});
    put(3, kTypeDword, floatBytes(0.25f));
    put(4, kTypeBinary, floatBytes(std::numeric_limits<float>::quiet_NaN()));
    put(5, kTypeBinary, floatBytes(0.75f));
    put(6, kTypeBinary, {});
    put(7, kTypeBinary, floatBytes(-std::numeric_limits<float>::quiet_NaN()));

    EXPECT_EQ(effect.recallMemoA(), kOk);

    // Indices 3, 4, 5 and 7 remain. The eight-byte, two-byte and empty values are skipped like
    // those never stored. No name was stored, so no rename appears, but the display is still
    // updated and the recall succeeds.
    const std::vector<RecordingEffect::Event> expected = {RecordingEffect::set(3, 0.25f),
                                                          RecordingEffect::host(audioMasterAutomate, 3, 0.25f),
                                                          RecordingEffect::set(4, 0.0f),
                                                          RecordingEffect::host(audioMasterAutomate, 4, 0.0f),
                                                          RecordingEffect::set(5, 0.75f),
                                                          RecordingEffect::host(audioMasterAutomate, 5, 0.75f),
                                                          RecordingEffect::set(7, 0.0f),
                                                          RecordingEffect::host(audioMasterAutomate, 7, 0.0f),
                                                          RecordingEffect::host(audioMasterUpdateDisplay)};
    EXPECT_EQ(effect.events, expected);
}

// The name is read into 64 bytes and always terminated there, whatever is stored.
TEST_F(MemorySlots, RecalledNameIsTerminatedWithinItsBuffer)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> stored;
        std::string passed;
    };
    // Of the 64 bytes the last is kept for the terminator, so both 64 and 80 characters come out
    // as 63. A zero inside the text ends the name early, and a stored but empty name still
    // renames, to an empty text.
    const Case cases[] = {
        {"terminated", textBytes(std::string("Vocal Glue") + '\0'), "Vocal Glue"},
        {"no terminator", textBytes("Vocal Glue"), "Vocal Glue"},
        {"80 characters, no terminator", textBytes(std::string(80, 'M')), std::string(63, 'M')},
        {"64 characters, no terminator", textBytes(std::string(64, 'N')), std::string(63, 'N')},
        {"inner terminator", textBytes(std::string("ab\0cd", 5)), "ab"},
        {"empty", {}, ""},
    };
    for (const Case& c : cases) {
        store.putValue(Scope::kMachine, kSlotAPath, "name", kTypeString, c.stored);
        effect.events.clear();
        effect.recallMemoA();
        // The slot holds just a name, so the rename and the display update are the whole recall.
        ASSERT_EQ(effect.events.size(), 2u) << c.what;
        EXPECT_EQ(effect.events[0], RecordingEffect::rename(c.passed)) << c.what;
        char name[kProgramNameLength + 1];
        effect.getProgramRecord(0)->getName(name);
        // The rename receives up to 63 characters, but the program keeps only the first 24.
        EXPECT_EQ(name, c.passed.substr(0, kProgramNameLength)) << c.what;
    }
}
