// Damaged settings files (memory slots, meter preferences) of the native build: whatever the
// files hold, creating the effect and recalling a slot must keep every parameter within 0..1
// and the program name within 24 characters, and a following store must succeed and be
// recalled exactly, so a damaged file never keeps a user from saving again.
// MK_SETTINGSFUZZ_FILES sets the number of damaged file sets (the long run uses more).
#include "platform/SettingsStore.h"
#include "platform/posix/FileSettingsStore.h"
#include "prefs/MeterPreferences.h"
#include "presets/MemorySlots.h"
#include "shell/AutoComp.h"
#include "tests/robustness/FuzzRandom.h"
#include "tests/robustness/ScratchConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

CScratchConfig scratchConfig;

VstIntPtr VSTCALLBACK settingsHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

using Text = std::string;

Text readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Text(std::istreambuf_iterator<char>(in), {});
}

void writeWhole(const std::string& path, const Text& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), (std::streamsize)text.size());
}

uint64_t fileSetCount()
{
    const char* text = getenv("MK_SETTINGSFUZZ_FILES");
    return text && *text ? strtoull(text, nullptr, 10) : 3000;
}

AutoComp* createEffect() { return static_cast<AutoComp*>(createEffectInstance(settingsHost)); }

void closeEffect(AutoComp* effect)
{
    AEffect* record = effect->getAeffect();
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
}

// One damaging edit of a settings file's text.
void damage(CFuzzRandom& random, Text& text)
{
    static const char* const kLines[] = {"1\t\tname\n",
                                         "3\t0000c07f\tparam  2\n",
                                         "3\t0000807f\tparam  5\n",
                                         "3\t00\tparam  0\n",
                                         "4\t01000000\tparam  1\n",
                                         "3\t0000c0ff\tVUreference\n",
                                         "1\t41414141414141414141414141414141414141414141414141414141414141\tname\n",
                                         "# end 99\n",
                                         "# ZRK mossKeel settings\n",
                                         "\t\t\n",
                                         "99999999999\t00\tx\n"};
    const size_t size = text.size();
    switch (random.range(0, 7)) {
    case 0:  // flip a bit
        if (size)
            text[(size_t)random.range(0, (int64_t)size - 1)] ^= (char)(1 << random.range(0, 7));
        break;
    case 1:  // cut short
        text.resize((size_t)random.range(0, (int64_t)size));
        break;
    case 2:  // insert a telling line somewhere
        text.insert((size_t)random.range(0, (int64_t)size), random.pick(kLines));
        break;
    case 3:  // random bytes
        for (int i = 0, n = (int)random.range(1, 16); i < n && size; ++i)
            text[(size_t)random.range(0, (int64_t)size - 1)] = (char)random.next();
        break;
    case 4:  // a very long name value
        text.insert(text.find('\n') == Text::npos ? 0 : text.find('\n') + 1,
                    "1\t" + Text((size_t)random.range(1, 3000) * 2, '4') + "\tname\n");
        break;
    case 5:  // duplicate the text
        text += text;
        break;
    case 6:  // nothing but noise
        text.assign((size_t)random.range(0, 300), 'x');
        for (char& c : text)
            c = (char)random.next();
        break;
    case 7:  // the end line promises another count
        if (size > 3)
            text[size - 2] = (char)('0' + random.range(0, 9));
        break;
    }
}

TEST(SettingsFileFuzz, DamagedSlotAndPreferenceFilesNeverBreakTheEffectOrAStore)
{
    auto* store = dynamic_cast<settings::FileSettingsStore*>(&settings::platformSettingsStore());
    ASSERT_NE(store, nullptr);
    const std::string files[] = {store->keyFile(settings::Scope::kMachine, memo::kSlotAPath),
                                 store->keyFile(settings::Scope::kUser, memo::kSlotAPath),
                                 store->keyFile(settings::Scope::kMachine, prefs::kPreferencesPath)};

    // Valid files to damage: a stored slot (machine and user copies) and the completed preferences.
    AutoComp* first = createEffect();
    ASSERT_EQ(first->storeMemoA(), 0);
    closeEffect(first);
    const Text validSlot = readWhole(files[0]);
    const Text validPreferences = readWhole(files[2]);
    ASSERT_FALSE(validSlot.empty());
    ASSERT_FALSE(validPreferences.empty());

    std::string faults;
    const uint64_t count = fileSetCount();
    for (uint64_t seed = 1; seed <= count && faults.size() < 4000; ++seed) {
        CFuzzRandom random(seed);
        for (int f = 0; f < 3; ++f) {
            if (random.chance(0.25)) {
                remove(files[f].c_str());
                continue;
            }
            Text text = f == 2 ? validPreferences : validSlot;
            for (int edits = (int)random.range(0, 4); edits > 0; --edits)
                damage(random, text);
            writeWhole(files[f], text);
        }

        AutoComp* effect = createEffect();
        ASSERT_NE(effect, nullptr);
        AEffect* record = effect->getAeffect();
        effect->recallMemoA();
        for (VstInt32 p = 0; p < 12; ++p) {
            const float value = record->getParameter(record, p);
            if (!(value >= 0.0f && value <= 1.0f))
                faults += "seed " + std::to_string(seed) + ": parameter " + std::to_string(p) + " is " +
                          std::to_string(value) + " after a recall\n";
        }
        char name[128];
        memset(name, 0x55, sizeof name);
        record->dispatcher(record, effGetProgramName, 0, 0, name, 0.0f);
        if (strnlen(name, sizeof name) > 24)
            faults += "seed " + std::to_string(seed) + ": program name longer than 24 characters\n";

        // Storing over whatever was there must work and come back exactly.
        float stored[12];
        for (VstInt32 p = 0; p < 12; ++p) {
            record->setParameter(record, p, (float)random.unit());
            stored[p] = record->getParameter(record, p);
        }
        const long status = effect->storeMemoA();
        for (VstInt32 p = 0; p < 12; ++p)
            record->setParameter(record, p, 0.5f);
        effect->recallMemoA();
        bool same = true;
        for (VstInt32 p = 0; p < 12; ++p)
            same = same && record->getParameter(record, p) == stored[p];
        if (status != 0 || !same)
            faults += "seed " + std::to_string(seed) + ": store over a damaged slot " +
                      (status != 0 ? "failed with status " + std::to_string(status) : "was not recalled exactly") +
                      "\n";
        closeEffect(effect);
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
