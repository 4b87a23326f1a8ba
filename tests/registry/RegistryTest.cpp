// The plug-in's settings code against the real registry of a Wine prefix. Values are set
// up and checked with reg.exe, so the test does not read them back through the code it
// tests. Every test deletes the keys it uses first.
#include "platform/SettingsStore.h"
#include "prefs/MeterPreferences.h"
#include "presets/MemorySlots.h"
#include "presets/tests/RecordingEffect.h"
#include "presets/tests/TestEffect.h"
#include "shell/AutoComp.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace settings;

namespace {

// Both roots are spelled as reg.exe wants them. The tests append a backslash and a key name, so
// the same key can be looked up machine-wide and for the current user.
const std::string kMachineProduct = "HKLM\\SOFTWARE\\Quillfen\\ZRKMK1";
const std::string kUserProduct = "HKCU\\SOFTWARE\\Quillfen\\ZRKMK1";

// Runs reg.exe with the arguments; returns its output, and its exit code through rc.
// reg.exe explains every failure of its own in a line; a failed run that printed nothing
// never started (seen under Wine on a loaded machine) and is made again.
std::string reg(const std::string& arguments, int* rc = nullptr)
{
    std::string output;
    int status = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        output.clear();
        FILE* pipe = _popen(("reg " + arguments + " 2>&1").c_str(), "r");
        if (!pipe)
            continue;
        char line[1024];
        while (fgets(line, sizeof line, pipe))
            output += line;
        status = _pclose(pipe);
        if (status == 0 || !output.empty())
            break;
    }
    if (rc)
        *rc = status;
    return output;
}

// The switch /f suppresses the confirmation prompt, which would otherwise wait for input. The exit
// code is dropped, so deleting a key that does not exist is no error.
void deleteKey(const std::string& key) { reg("delete \"" + key + "\" /f"); }

bool keyExists(const std::string& key)
{
    // Stays -1 when reg.exe could not be started, which then reads as an absent key.
    int rc = -1;
    reg("query \"" + key + "\"", &rc);
    return rc == 0;
}

// Type and data are the text reg.exe prints, not decoded values. Both are empty when a value was
// not found.
struct RegValue {
    std::string type;
    std::string data;
};

// The values of a key as reg.exe lists them, by name.
std::vector<std::pair<std::string, RegValue>> listValues(const std::string& key)
{
    // Parses lines of the form of four spaces, name, four spaces, type, four spaces, data. For
    // VUreference as REG_BINARY, the name starts at 4, typeAt is 15, the type starts at 19, dataAt
    // is 29 and the data starts at 33.
    std::vector<std::pair<std::string, RegValue>> values;
    const std::string output = reg("query \"" + key + "\"");
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        // A last line without a newline runs to the end of the output; start then passes the size
        // and ends the loop.
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Value lines are indented by four spaces. The key's own path and error messages start at
        // the margin and are skipped here.
        if (line.compare(0, 4, "    ") != 0)
            continue;
        // Searching for the gap together with the type prefix keeps names that contain spaces
        // whole, such as "param  9".
        const size_t typeAt = line.find("    REG_", 4);
        if (typeAt == std::string::npos)
            continue;
        // The search starts behind the gap before the type. If no further gap follows, the rest of
        // the line is the type and the data is empty.
        const size_t dataAt = line.find("    ", typeAt + 4);
        RegValue value;
        value.type = line.substr(typeAt + 4, dataAt == std::string::npos ? std::string::npos : dataAt - typeAt - 4);
        value.data = dataAt == std::string::npos ? "" : line.substr(dataAt + 4);
        values.emplace_back(line.substr(4, typeAt - 4), value);
    }
    return values;
}

// Runs reg.exe again on each call, so it sees the registry as it is now. The name must match
// exactly, including case and inner spaces.
RegValue queryValue(const std::string& key, const std::string& name)
{
    for (const auto& [valueName, value] : listValues(key))
        if (valueName == name)
            return value;
    return {};
}

// Writes the bytes in memory order as upper-case pairs, the way reg.exe prints REG_BINARY data, so
// the two texts can be compared directly.
std::string hexBytes(const void* data, size_t size)
{
    std::string text;
    char digits[3];
    for (size_t i = 0; i < size; ++i) {
        snprintf(digits, sizeof digits, "%02X", static_cast<const uint8_t*>(data)[i]);
        text += digits;
    }
    return text;
}

// The bytes come out lowest first on a little-endian machine: -14.0f is 0xC1600000 and gives
// "000060C1".
std::string floatHex(float value) { return hexBytes(&value, sizeof value); }

// Steps of 1/16 wrapped at 1 keep neighbouring parameters different, so a value stored under the
// wrong index shows. From 0.7, index 4 is 0.95 and index 5 wraps from 1.0125 to 0.0125.
std::vector<float> valuesFrom(float first)
{
    std::vector<float> values;
    for (int i = 0; i < kProgramValueCount; ++i)
        values.push_back(std::fmod(first + 0.0625f * (float)i, 1.0f));
    return values;
}

// The Windows path of the plug-in library built next to this test.
std::string pluginPath()
{
    std::string path = MK_PLUGIN_DLL;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    // A path that starts at the root comes from the Unix side, where Wine's drive Z: maps the root
    // directory. A path with a drive letter stays as it is.
    return path[0] == '\\' ? "Z:" + path : path;
}

// The real registry, except that every write below the machine root is refused, as for
// an ordinary user account on Windows (Wine lets root write there).
class MachineRefusingStore : public SettingsStore {
public:
    Status createKey(Scope scope, const char* path, KeyHandle* key) override
    {
        return scope == Scope::kMachine ? kAccessDenied : platformSettingsStore().createKey(scope, path, key);
    }
    // Opening passes through for both roots, so a recall still looks at the real machine-wide keys
    // while creating and deleting there are refused.
    Status openKey(Scope scope, const char* path, KeyHandle* key) override
    {
        return platformSettingsStore().openKey(scope, path, key);
    }
    Status deleteKey(Scope scope, const char* path) override
    {
        return scope == Scope::kMachine ? kAccessDenied : platformSettingsStore().deleteKey(scope, path);
    }
};

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both roots are cleared, because a copy left under the current user by an earlier test
        // could otherwise be found by a recall.
        for (const char* key : {"MemoA", "MemoB", "Preferences"}) {
            deleteKey(kMachineProduct + "\\" + key);
            deleteKey(kUserProduct + "\\" + key);
        }
    }
    // Goes back to the platform's store. A replacement store is a local of the test body and is
    // already destroyed here, so the next test must not find it still installed.
    void TearDown() override { replaceSettingsStore(nullptr); }
};

}  // namespace

// The plug-in library loaded as a host loads it, with one effect created.
class PluginInstance {
public:
    // A failed load or a missing entry point leaves effect null instead of throwing, so a test
    // asserts on effect before it uses the instance.
    PluginInstance()
    {
        library = LoadLibraryA(pluginPath().c_str());
        if (!library)
            return;
        auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(
            reinterpret_cast<void*>(GetProcAddress(library, "VSTPluginMain")));
        effect = entry ? entry(recordingHost) : nullptr;
    }
    ~PluginInstance()
    {
        // The effect is closed before the library is freed, because its dispatcher is code inside
        // that library.
        if (effect)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        if (library)
            FreeLibrary(library);
    }
    // The preset system of the library's effect; its virtual operations run the library's code.
    CPresetSystemEffect* presetSystem()
    {
        // The void pointer goes back to AudioEffect* first and then down to the derived class,
        // since a cast straight from void* could not adjust for a base at another offset.
        return static_cast<CPresetSystemEffect*>(static_cast<AudioEffect*>(effect->object));
    }

    HMODULE library = nullptr;
    AEffect* effect = nullptr;
};

TEST_F(Registry, CreatingOneEffectInTheDllWritesTheFourDefaults)
{
    {
        // The inner scope closes the effect and unloads the library before the registry is
        // checked, so the defaults must outlive the instance.
        PluginInstance plugin;
        ASSERT_NE(plugin.effect, nullptr) << pluginPath();
    }

    const std::string key = kMachineProduct + "\\Preferences";
    EXPECT_EQ(listValues(key).size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"VUreference", "000060C1"}, {"VUtimeConst", "9A99193F"}, {"PPMrelease", "9A99193F"}, {"PPMhold", "0000803F"}};
    for (const auto& [name, bytes] : expected) {
        EXPECT_EQ(queryValue(key, name).type, "REG_BINARY") << name;
        EXPECT_EQ(queryValue(key, name).data, bytes) << name;
    }
}

// Eight bytes cannot be read and are replaced by the default; a 4-byte dword is read as
// the float its bytes spell and left as it is.
TEST_F(Registry, OddPreferenceValuesBehaveAsTheirSizeSays)
{
    // One stored value and what must follow: the factor the effect derives from it, and the type
    // and data reg.exe shows once the effect was created.
    struct Case {
        const char* what;
        const char* add;
        double factor;
        const char* typeAfter;
        const char* dataAfter;
    };
    // The factor is 10^(dB/20). The first four of the eight bytes spell -20, yet -14 is expected,
    // so an oversized value is not simply cut. The dword 3248488448 is 0xC1A00000, the bits of
    // -20.0f, which gives 0.1. The sentinel has the right size and is replaced all the same.
    const Case cases[] = {
        {"eight bytes", "/t REG_BINARY /d 0000A0C100000000", std::pow(10.0, -14.0 * 0.05), "REG_BINARY", "000060C1"},
        {"a dword", "/t REG_DWORD /d 3248488448", std::pow(10.0, -20.0 * 0.05), "REG_DWORD", "0xc1a00000"},
        {"the sentinel", "/t REG_BINARY /d 00007AC4", std::pow(10.0, -14.0 * 0.05), "REG_BINARY", "000060C1"},
    };
    const std::string key = kMachineProduct + "\\Preferences";
    for (const Case& c : cases) {
        int rc = -1;
        reg("add \"" + key + "\" /v VUreference " + c.add + " /f", &rc);
        ASSERT_EQ(rc, 0) << c.what;
        // Creating the effect is what reads the preferences and puts back the default; the checks
        // below depend on it coming after reg add.
        AutoComp effect(recordingHost);
        EXPECT_DOUBLE_EQ(effect.getMeterSettings().vuReferenceFactor, c.factor) << c.what;
        EXPECT_EQ(queryValue(key, "VUreference").type, c.typeAfter) << c.what;
        EXPECT_EQ(queryValue(key, "VUreference").data, c.dataAfter) << c.what;
    }
}

TEST_F(Registry, StoreThenRecallBringsTheValuesBack)
{
    RecordingEffect effect;
    const std::vector<float> values = valuesFrom(0.2f);
    effect.setValues(values);
    effect.changeProgramName("Room Squash");
    EXPECT_EQ(effect.storeMemoA(), kOk);

    const std::string key = kMachineProduct + "\\MemoA";
    const auto listed = listValues(key);
    // One value for each parameter and one for the name.
    EXPECT_EQ(listed.size(), 13u);
    for (int i = 0; i < kProgramValueCount; ++i) {
        const RegValue value = queryValue(key, memo::parameterValueName(i).text);
        EXPECT_EQ(value.type, "REG_BINARY") << i;
        EXPECT_EQ(value.data, floatHex(values[i])) << i;
    }
    // These names are spelled out because the loop takes its names from the code under test. They
    // pin the padding of the number to two places.
    EXPECT_EQ(queryValue(key, "param  9").type, "REG_BINARY");
    EXPECT_EQ(queryValue(key, "param 10").type, "REG_BINARY");
    EXPECT_EQ(queryValue(key, "name").type, "REG_SZ");
    EXPECT_EQ(queryValue(key, "name").data, "Room Squash");
    // The machine-wide store succeeded, so no copy may appear under the current user, and slot B
    // must stay untouched.
    EXPECT_FALSE(keyExists(kUserProduct + "\\MemoA"));
    EXPECT_FALSE(keyExists(kMachineProduct + "\\MemoB"));

    // Other values and another name are set first, so that what comes back must have come from the
    // registry.
    effect.setValues(valuesFrom(0.7f));
    effect.changeProgramName("Changed");
    EXPECT_EQ(effect.recallMemoA(), kOk);
    EXPECT_EQ(effect.currentValues(), values);
    char name[kProgramNameLength + 1];
    effect.getProgramRecord(0)->getName(name);
    EXPECT_STREQ(name, "Room Squash");
}

// The slot operations of the effect inside the library, with values set and read back
// through the host's parameter calls.
TEST_F(Registry, TheDllsEffectStoresAndRecallsSlotB)
{
    PluginInstance plugin;
    ASSERT_NE(plugin.effect, nullptr) << pluginPath();
    AEffect* effect = plugin.effect;
    const std::vector<float> values = valuesFrom(0.25f);
    for (int i = 0; i < kProgramValueCount; ++i)
        effect->setParameter(effect, i, values[i]);

    EXPECT_EQ(plugin.presetSystem()->storeMemoB(), kOk);
    const std::string key = kMachineProduct + "\\MemoB";
    EXPECT_EQ(listValues(key).size(), 13u);
    for (int i = 0; i < kProgramValueCount; ++i)
        EXPECT_EQ(queryValue(key, memo::parameterValueName(i).text).data, floatHex(values[i])) << i;

    // Overwrites the parameters with their complements, so the recall has something to bring back.
    for (int i = 0; i < kProgramValueCount; ++i)
        effect->setParameter(effect, i, 1.0f - values[i]);
    // Drops the calls caused by setting parameters, so the list below holds the recall's own
    // calls.
    hostCalls().clear();
    EXPECT_EQ(plugin.presetSystem()->recallMemoB(), kOk);

    // The order counts: one automate call for each parameter by rising index, carrying the
    // recalled value, and then a single display update.
    std::vector<HostCall> expected;
    for (int i = 0; i < kProgramValueCount; ++i) {
        EXPECT_EQ(effect->getParameter(effect, i), values[i]) << i;
        expected.push_back({audioMasterAutomate, i, values[i]});
    }
    expected.push_back({audioMasterUpdateDisplay, 0, 0.0f});
    EXPECT_EQ(hostCalls(), expected);
}

// Refused machine-wide, a store lands under the current user; a later machine-wide store
// removes that copy, so a recall always finds the newest.
TEST_F(Registry, StoreFallsBackToTheCurrentUserAndTheNewestStoreWins)
{
    MachineRefusingStore refusing;
    RecordingEffect effect;
    replaceSettingsStore(&refusing);
    effect.setValues(valuesFrom(0.1f));
    EXPECT_EQ(effect.storeMemoA(), kOk);
    EXPECT_FALSE(keyExists(kMachineProduct + "\\MemoA"));
    EXPECT_EQ(listValues(kUserProduct + "\\MemoA").size(), 13u);
    // Changes the current values, so that matching 0.1 again proves the recall read the copy of
    // the current user.
    effect.setValues(valuesFrom(0.9f));
    effect.recallMemoA();
    EXPECT_EQ(effect.currentValues(), valuesFrom(0.1f));

    // From here the machine root accepts writes again, while the copy under the current user from
    // the first half still exists.
    replaceSettingsStore(nullptr);
    effect.setValues(valuesFrom(0.4f));
    EXPECT_EQ(effect.storeMemoA(), kOk);
    EXPECT_EQ(listValues(kMachineProduct + "\\MemoA").size(), 13u);
    EXPECT_FALSE(keyExists(kUserProduct + "\\MemoA"));
    effect.setValues(valuesFrom(0.9f));
    effect.recallMemoA();
    EXPECT_EQ(effect.currentValues(), valuesFrom(0.4f));
}

// A name of 80 characters with no terminator, written by hand as a string and as bytes.
TEST_F(Registry, AnUnterminatedEightyCharacterNameIsCutWithinTheBuffer)
{
    const std::string key = kMachineProduct + "\\MemoA";
    const std::string name(80, 'M');
    for (bool asString : {true, false}) {
        // Clears the value of the previous round, so each round sees one name of one type and no
        // parameter values.
        deleteKey(key);
        if (asString) {
            HKEY opened = nullptr;
            ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, memo::kSlotAPath, 0, nullptr, 0, KEY_WRITE, nullptr, &opened,
                                      nullptr),
                      ERROR_SUCCESS);
            // The size given is 80 and leaves out the terminator, which is the case under test.
            RegSetValueExA(opened, "name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.data()), (DWORD)name.size());
            RegCloseKey(opened);
        } else {
            int rc = -1;
            reg("add \"" + key + "\" /v name /t REG_BINARY /d " + hexBytes(name.data(), name.size()) + " /f", &rc);
            ASSERT_EQ(rc, 0);
        }
        RecordingEffect effect;
        EXPECT_EQ(effect.recallMemoA(), kOk);
        // Stops the test here if the count is wrong, as the next line reads the first event.
        ASSERT_EQ(effect.events.size(), 2u) << asString;
        EXPECT_EQ(effect.events[0], RecordingEffect::rename(std::string(63, 'M'))) << asString;
        char recalled[kProgramNameLength + 1];
        effect.getProgramRecord(effect.getSelectedProgram())->getName(recalled);
        // The name is cut twice: 80 characters become 63 in the rename, and the program record
        // keeps 24 of them.
        EXPECT_EQ(recalled, std::string(24, 'M')) << asString;
    }
}
