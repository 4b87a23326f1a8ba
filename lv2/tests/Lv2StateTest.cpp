// The bundle's state through lilv, as LV2 hosts save it in their projects: a renamed and
// edited bank sent to one instance (as the UI sends it) is saved to a state file, restored
// into a new instance and comes back exactly; an older or damaged state file is refused with
// a message and the instance keeps everything it had.
#include "lv2/Lv2Messages.h"
#include "lv2/Lv2Ports.h"
#include "lv2/SessionState.h"
#include "presets/FactoryPresets.h"
#include "shell/AutoComp.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/util.h>
#include <lv2/log/log.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process number keeps test processes that run at the same time apart. SetUp empties the
// folder again for each test.
const std::string kScratch = std::string(MK_TEST_TMP_DIR) + "/" + std::to_string(getpid());
constexpr double kRate = 48000.0;
// Every audio buffer has exactly this length, so a block must not be longer.
constexpr uint32_t kFrames = 256;

// The host's side: URI map and unmap, and a log that keeps what the plug-in says.
struct Host {
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris{""};
    std::string logged;
    std::vector<std::string> loggedTypes;  // the URI of each message's type

    LV2_URID_Map map{this, [](LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID {
                         auto* host = static_cast<Host*>(handle);
                         auto found = host->ids.find(uri);
                         if (found != host->ids.end())
                             return found->second;
                         host->uris.push_back(uri);
                         return host->ids[uri] = static_cast<LV2_URID>(host->uris.size() - 1);
                     }};
    LV2_URID_Unmap unmap{this, [](LV2_URID_Unmap_Handle handle, LV2_URID urid) -> const char* {
                             auto* host = static_cast<Host*>(handle);
                             return urid < host->uris.size() ? host->uris[urid].c_str() : nullptr;
                         }};
    static int logVariadic(LV2_Log_Handle handle, LV2_URID type, const char* format, va_list args)
    {
        char text[512];
        const int n = std::vsnprintf(text, sizeof text, format, args);
        auto* host = static_cast<Host*>(handle);
        host->logged += text;
        host->loggedTypes.push_back(type < host->uris.size() ? host->uris[type] : "(unmapped)");
        return n;
    }
    static int logPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        const int n = logVariadic(handle, type, format, args);
        va_end(args);
        return n;
    }
    LV2_Log_Log log{this, logPrintf, logVariadic};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
    LV2_Feature logFeature{LV2_LOG__log, &log};
    const LV2_Feature* features[4] = {&mapFeature, &unmapFeature, &logFeature, nullptr};
};

// One instance with every port connected.
struct Instance {
    LilvInstance* instance = nullptr;
    float controls[lv2port::kControlPortCount] = {};
    float gainChange = 0.0f, latency = 1.0f;
    float level = 0.25f;  // the input's peak
    alignas(8) uint8_t control[lv2port::kMessageBufferSize] = {};
    alignas(8) uint8_t notify[lv2port::kMessageBufferSize] = {};
    // Buffers 0 and 1 are the inputs that run fills; 2 and 3 are the outputs.
    std::vector<float> audio[4];

    Instance(const LilvPlugin* plugin, Host& host)
    {
        const lv2port::Variant* variant = lv2port::variantOfUri(lilv_node_as_uri(lilv_plugin_get_uri(plugin)));
        instance = variant ? lilv_plugin_instantiate(plugin, kRate, host.features) : nullptr;
        if (!instance)
            return;
        for (int32_t control = 0; control < lv2port::kControlPortCount; ++control) {
            const int32_t parameter = lv2port::kControlPorts[control].parameter;
            controls[control] = lv2port::portFromNormalised(parameter, parameterInfo(parameter)->defaultValue);
            lilv_instance_connect_port(instance, lv2port::controlPortIndex(*variant, control), &controls[control]);
        }
        lilv_instance_connect_port(instance, lv2port::kGainChangePort, &gainChange);
        lilv_instance_connect_port(instance, lv2port::kLatencyPort, &latency);
        lilv_instance_connect_port(instance, lv2port::kControlMessagePort, control);
        lilv_instance_connect_port(instance, lv2port::kNotifyMessagePort, notify);
        for (uint32_t c = 0; c < lv2port::audioPortCount(*variant); ++c) {
            audio[c].assign(kFrames, 0.0f);
            lilv_instance_connect_port(instance, lv2port::kFirstAudioPort + c, audio[c].data());
        }
        lilv_instance_activate(instance);
    }
    ~Instance()
    {
        if (!instance)
            return;
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }

    // One block with these messages on the control port; the notify port's snapshot, if any.
    bool run(const lv2msg::Uris& uris, const std::vector<const LV2_Atom*>& messages, lv2state::Snapshot* received)
    {
        auto* in = reinterpret_cast<LV2_Atom_Sequence*>(control);
        lv2msg::startSequence(uris, in);
        for (const LV2_Atom* message : messages) {
            auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(&in->body) + in->atom.size);
            event->time.frames = 0;
            std::memcpy(&event->body, message, sizeof(LV2_Atom) + message->size);
            in->atom.size += lv2_atom_pad_size(sizeof(LV2_Atom_Event) + message->size);
        }
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(notify);
        out->atom.type = 0;
        out->atom.size = sizeof notify - sizeof(LV2_Atom);
        for (uint32_t i = 0; i < kFrames; ++i)
            audio[0][i] = audio[1][i] = level * static_cast<float>((i * 37) % 17) / 17.0f;
        lilv_instance_run(instance, kFrames);
        bool got = false;
        LV2_ATOM_SEQUENCE_FOREACH(out, event)
        {
            auto message = std::make_unique<lv2msg::SnapshotMessage>();
            lv2state::CheckedSnapshot checked;
            if (!received || !lv2msg::copySnapshot(uris, &event->body, *message))
                continue;
            if (lv2state::checkSnapshot(message->pieces(), checked))
                continue;
            received->bank = message->bank;
            received->selectedProgram = message->selectedProgram;
            received->current = message->current;
            got = true;
        }
        return got;
    }
};

// Gives one string for comparing and keeps zero bytes, because the iterators mark the ends.
std::string bytesOf(const lv2state::Snapshot& snapshot)
{
    return std::string(snapshot.bank.begin(), snapshot.bank.end()) + "|" + std::to_string(snapshot.selectedProgram) +
           "|" + std::string(snapshot.current.begin(), snapshot.current.end());
}

VstIntPtr VSTCALLBACK testHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// A user's bank: programs renamed (one to 24 characters, one to nothing), values edited in
// selected and unselected programs, a reserved value set, program 21 selected.
lv2state::Snapshot usersBank()
{
    std::unique_ptr<AutoComp> effect(static_cast<AutoComp*>(createEffectInstance(testHost)));
    effect->getProgramRecord(4)->setName("Drum bus, long name here");
    effect->getProgramRecord(9)->setName("");
    effect->getProgramRecord(30)->setValue(kTime, 0.123f);
    effect->recallProgram(21);
    effect->editorProgramNameChanged("Snare top (mine)");
    effect->setParameter(kOutput, 0.6f);
    effect->setParameter(kRatio, 1.0f);
    effect->setParameter(10, 0.75f);
    lv2state::Snapshot snapshot;
    lv2state::takeSnapshot(effect->effectCore(), snapshot);
    return snapshot;
}

// A snapshot stores the current values as an encoded preset, so one value can only be read after
// decoding it. The result of the decoding is not looked at, so the snapshot must be one made by
// takeSnapshot.
float currentValue(const lv2state::Snapshot& snapshot, int32_t parameter)
{
    DecodedPreset current;
    decodePreset(snapshot.current.data(), snapshot.current.size(), snapshot.current.size(), current);
    return current.record.values[parameter];
}

lv2state::Snapshot factoryBank()
{
    std::unique_ptr<AutoComp> effect(static_cast<AutoComp*>(createEffectInstance(testHost)));
    lv2state::Snapshot snapshot;
    lv2state::takeSnapshot(effect->effectCore(), snapshot);
    return snapshot;
}

class Lv2StateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (MK_SANITIZED)
            GTEST_SKIP() << "lilv loads the plug-in into a program built without the sanitizer";
        fs::remove_all(kScratch);
        fs::create_directories(kScratch + "/lv2");
        fs::create_directory_symlink(MK_LV2_BUNDLE_DIR, kScratch + "/lv2/mossKeel.lv2");
        // The variables have to be set before the world is created and loaded, because lilv takes
        // its search path from LV2_PATH.
        setenv("LV2_PATH", (kScratch + "/lv2").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (kScratch + "/config").c_str(), 1);
        world = lilv_world_new();
        lilv_world_load_all(world);
        LilvNode* uri = lilv_new_uri(world, lv2port::kBundleUri);
        // The plug-in belongs to the world and is not freed separately; it stays valid until
        // TearDown frees the world. The URI node is ours and is released at once.
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        ASSERT_NE(plugin, nullptr);
        // Uses the same map that the instances receive, so the numbers in the test's messages mean
        // the same URIs inside the plug-in.
        uris = std::make_unique<lv2msg::Uris>(&host.map);
    }
    void TearDown() override
    {
        // The world is null when SetUp skipped the test. Instances are locals of the test bodies,
        // so they are already gone when the world is freed.
        if (world)
            lilv_world_free(world);
        fs::remove_all(kScratch);
    }

    // The instance's whole bank, asked for as the UI asks.
    lv2state::Snapshot bankOf(Instance& instance)
    {
        alignas(8) uint8_t request[64];
        // The answer is expected in the same block that delivers the request. Each call therefore
        // processes one block of audio as well.
        lv2msg::writeStateRequest(*uris, request, sizeof request);
        lv2state::Snapshot snapshot;
        EXPECT_TRUE(instance.run(*uris, {reinterpret_cast<const LV2_Atom*>(request)}, &snapshot));
        return snapshot;
    }

    // lilv calls this while saving, once for each port value it wants. The user pointer is the
    // fixture, and its saving member says whose ports to read. An unknown symbol gives null.
    static const void* portValue(const char* symbol, void* user, uint32_t* size, uint32_t* type)
    {
        auto* self = static_cast<Lv2StateTest*>(user);
        for (uint32_t port = 0; port < lv2port::kControlPortCount; ++port)
            if (std::string(symbol) == lv2port::kControlPorts[port].symbol) {
                *size = sizeof(float);
                *type = self->host.map.map(self->host.map.handle, LV2_ATOM__Float);
                return &self->saving->controls[port];
            }
        return nullptr;
    }
    // The counterpart for restoring writes into the memory that the port is connected to, so the
    // instance sees the value at its next run. Unknown symbols and values that are not the size of
    // a float are ignored.
    static void setPortValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t)
    {
        auto* self = static_cast<Lv2StateTest*>(user);
        for (uint32_t port = 0; port < lv2port::kControlPortCount; ++port)
            if (std::string(symbol) == lv2port::kControlPorts[port].symbol && size == sizeof(float))
                std::memcpy(&self->restoring->controls[port], value, sizeof(float));
    }

    // Saves the instance's state into kScratch/<folder>/state.ttl through lilv.
    std::string save(Instance& instance, const std::string& folder = "state")
    {
        // Has to be set before the next call, during which lilv already asks portValue for the
        // ports.
        saving = &instance;
        // Collects the port values through portValue and the plug-in's own properties through its
        // state interface. The four null pointers are folders for files, which this state does not
        // use.
        LilvState* state = lilv_state_new_from_instance(plugin, instance.instance, &host.map, nullptr, nullptr, nullptr,
                                                        nullptr, portValue, this, 0, host.features);
        EXPECT_NE(state, nullptr);
        const std::string directory = kScratch + "/" + folder;
        EXPECT_EQ(lilv_state_save(world, &host.map, &host.unmap, state, nullptr, directory.c_str(), "state.ttl"), 0);
        lilv_state_free(state);
        return directory + "/state.ttl";
    }

    void restore(Instance& instance, const std::string& path)
    {
        // Set before lilv_state_restore, which calls setPortValue for each saved port.
        restoring = &instance;
        LilvState* state = lilv_state_new_from_file(world, &host.map, nullptr, path.c_str());
        ASSERT_NE(state, nullptr) << path;
        lilv_state_restore(state, instance.instance, setPortValue, this, 0, host.features);
        lilv_state_free(state);
    }

    // Declared before the other members and so destroyed after them, because the URIs are mapped
    // through it.
    Host host;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::unique_ptr<lv2msg::Uris> uris;
    // This pointer and the next serve only the two port callbacks, which have no other way to
    // learn which instance is meant.
    Instance* saving = nullptr;
    Instance* restoring = nullptr;
};

TEST_F(Lv2StateTest, ARenamedEditedBankComesBackExactlyThroughAStateFile)
{
    const lv2state::Snapshot users = usersBank();
    Instance first(plugin, host);
    ASSERT_NE(first.instance, nullptr);
    // The UI's message, and the ports the host set from the UI's writes.
    alignas(8) uint8_t message[lv2msg::kSnapshotAtomCapacity];
    ASSERT_GT(lv2msg::writeSnapshot(*uris, users, message, sizeof message), 0u);
    for (uint32_t port = 0; port < lv2port::kControlPortCount; ++port) {
        const int32_t parameter = lv2port::kControlPorts[port].parameter;
        // The ports belong to the host, and the bank message does not change them. They are set to
        // the bank's current values before the run, so that ports and message agree in the first
        // block.
        first.controls[port] = lv2port::portFromNormalised(parameter, currentValue(users, parameter));
    }
    first.run(*uris, {reinterpret_cast<const LV2_Atom*>(message)}, nullptr);
    // Confirms that the bank arrived before anything is saved, so a later difference must come
    // from saving or restoring.
    EXPECT_EQ(bytesOf(bankOf(first)), bytesOf(users));

    std::string path = save(first);
    // Each round restores the file that the round before saved, so even a small change in one trip
    // would be carried on and show up.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Instance next(plugin, host);
        ASSERT_NE(next.instance, nullptr);
        restore(next, path);
        // The log is not cleared in this test, so an empty one means that no instance has
        // complained so far, in any round.
        EXPECT_EQ(host.logged, "");
        // The host told the UI (notify port) at the next run, unasked.
        lv2state::Snapshot told;
        // No request is sent in this block, so a snapshot can only come from the plug-in
        // announcing the restored state by itself.
        EXPECT_TRUE(next.run(*uris, {}, &told));
        EXPECT_EQ(bytesOf(told), bytesOf(users));
        EXPECT_EQ(bytesOf(bankOf(next)), bytesOf(users));
        // The values are compared exactly, so the floats must survive being written as text in the
        // state file and read again.
        for (uint32_t port = 0; port < lv2port::kControlPortCount; ++port)
            EXPECT_EQ(next.controls[port], first.controls[port]) << lv2port::kControlPorts[port].symbol;
        path = save(next, "round" + std::to_string(round));  // the next round restores what this one saved
    }
    std::printf("state round trips: 3 of a %zu-byte bank, a selected program and %zu bytes of current values\n",
                users.bank.size(), users.current.size());
}

// A host deactivates and activates a plug-in on transport jumps and session loads; it then
// processes as a new one with the same port values, whatever it played and was set to before.
TEST_F(Lv2StateTest, AnActivatedInstanceHasNoHistory)
{
    struct Case {
        const char* name;
        std::vector<float> before, after;  // port values while running first, and after activation
    };
    const std::vector<float> defaults(lv2port::kControlPortCount, NAN);  // NAN: the port's default
    const Case cases[] = {
        {"default ports", defaults, defaults},
        {"edited ports", {2.0f, 6.0f, 3.5f, 9.0f, 12.0f}, {2.0f, 6.0f, 3.5f, 9.0f, 12.0f}},
        {"ports edited while inactive", {1.0f, 2.0f, 0.5f, 4.0f, 0.0f}, {2.0f, 5.0f, 7.25f, 8.5f, 20.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instance used(plugin, host), fresh(plugin, host);
        ASSERT_NE(used.instance, nullptr);
        ASSERT_NE(fresh.instance, nullptr);
        auto set = [](Instance& instance, const std::vector<float>& values) {
            for (uint32_t port = 0; port < values.size(); ++port)
                if (!std::isnan(values[port]))
                    instance.controls[port] = values[port];
        };
        set(used, c.before);
        used.level = 0.9f;
        for (int block = 0; block < 40; ++block)
            used.run(*uris, {}, nullptr);
        lilv_instance_deactivate(used.instance);
        set(used, c.after);
        set(fresh, c.after);
        lilv_instance_activate(used.instance);
        size_t differing = 0;
        for (int block = 0; block < 40; ++block) {
            used.level = fresh.level = block % 8 < 4 ? 0.9f : 0.05f;
            used.run(*uris, {}, nullptr);
            fresh.run(*uris, {}, nullptr);
            for (uint32_t i = 0; i < kFrames; ++i)
                differing += (used.audio[2][i] != fresh.audio[2][i]) + (used.audio[3][i] != fresh.audio[3][i]);
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(used.gainChange, fresh.gainChange);
    }
}

// Our own properties in a state file's text (the format, the bank, the selected program and
// the current values), in the order written.
std::vector<std::string> ourProperties(const std::string& text)
{
    std::vector<std::string> found;
    const std::regex property(
        R"re(<[^>]*#(stateFormat|bank|selectedProgram|current)>\s+("""[^"]*"""|"[^"]*")(\^\^\S+)?)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), property); it != std::sregex_iterator(); ++it) {
        std::string one = it->str();  // base64 lines are wrapped where the writer chose
        one.erase(std::remove(one.begin(), one.end(), '\n'), one.end());
        found.push_back(one);
    }
    return found;
}

// Edits of the saved file: each must be refused whole.
struct StateDamage {
    // A pattern captures the part of the text to keep as group 1, and the replacement puts it back
    // with $1.
    const char* name;
    const char* pattern;  // a regular expression on the state file's text
    const char* replacement;
};

// The truncated bank loses 16 base64 characters, which are whole groups of four. It therefore
// still decodes, but to 12 bytes fewer, so the size check has to catch it. The bank stored as text
// keeps its characters and loses only its datatype, and program 40 lies beyond the last program,
// 32.
const StateDamage kStateDamages[] = {
    {"an older state without the format", R"re(\s*<[^>]*#stateFormat> "1"\^\^xsd:int ;)re", ""},
    {"a newer format", R"re((#stateFormat> )"1")re", "$1\"2\""},
    {"a truncated bank", R"re((#bank> """)[A-Za-z0-9+/]{16})re", "$1"},
    {"a program number out of range", R"re((#selectedProgram> )"[0-9]+")re", "$1\"40\""},
    {"a bank stored as text", R"re((#bank> """[^"]*""")\^\^xsd:base64Binary)re", "$1"},
    {"no current values", R"re(\s*;\s*<[^>]*#current> """[^"]*"""\^\^xsd:base64Binary)re", ""},
};

TEST_F(Lv2StateTest, AnOlderOrDamagedStateIsRefusedAndTheInstanceKeepsItsBank)
{
    Instance first(plugin, host);
    ASSERT_NE(first.instance, nullptr);
    alignas(8) uint8_t message[lv2msg::kSnapshotAtomCapacity];
    ASSERT_GT(lv2msg::writeSnapshot(*uris, usersBank(), message, sizeof message), 0u);
    first.run(*uris, {reinterpret_cast<const LV2_Atom*>(message)}, nullptr);
    const std::string path = save(first);
    std::stringstream saved;
    saved << std::ifstream(path).rdbuf();
    const std::string text = saved.str();
    const std::string factory = bytesOf(factoryBank());

    int refused = 0, refusedByLilv = 0;
    for (const StateDamage& damage : kStateDamages) {
        SCOPED_TRACE(damage.name);
        const std::string damaged = std::regex_replace(text, std::regex(damage.pattern), damage.replacement,
                                                       std::regex_constants::format_first_only);
        ASSERT_NE(damaged, text) << "the pattern did not match:\n" << text;
        const std::string damagedPath = kScratch + "/state/damaged.ttl";
        std::ofstream(damagedPath) << damaged;
        // The manifest lilv wrote names state.ttl; the damaged copy is loaded by its path.
        Instance next(plugin, host);
        ASSERT_NE(next.instance, nullptr);
        host.logged.clear();
        host.loggedTypes.clear();
        LilvState* state = lilv_state_new_from_file(world, &host.map, nullptr, damagedPath.c_str());
        if (!state) {  // lilv itself refused the file
            ++refusedByLilv;
            continue;
        }
        restoring = &next;
        lilv_state_restore(state, next.instance, nullptr, nullptr, 0, host.features);
        lilv_state_free(state);
        EXPECT_NE(host.logged.find("state not restored"), std::string::npos) << host.logged;
        EXPECT_EQ(host.loggedTypes, std::vector<std::string>{LV2_LOG__Error});
        EXPECT_EQ(bytesOf(bankOf(next)), factory);
        host.loggedTypes.clear();
        // Saving the project again writes the refused state back as it came, not the factory bank.
        const std::string resaved = save(next, "resaved");
        std::stringstream again;
        again << std::ifstream(resaved).rdbuf();
        EXPECT_EQ(ourProperties(again.str()), ourProperties(damaged));
        EXPECT_NE(host.logged.find("saved again unchanged"), std::string::npos) << host.logged;
        EXPECT_EQ(host.loggedTypes, std::vector<std::string>{LV2_LOG__Warning});
        ++refused;
    }
    EXPECT_EQ(refused + refusedByLilv, static_cast<int>(sizeof kStateDamages / sizeof kStateDamages[0]));
    std::printf("damaged states: %d refused by the plug-in with the bank kept, %d by lilv\n", refused, refusedByLilv);
}

// After a refused state, a bank the user sends from the editor is what the project saves.
TEST_F(Lv2StateTest, ABankFromTheEditorReplacesAKeptRefusedState)
{
    Instance first(plugin, host);
    ASSERT_NE(first.instance, nullptr);
    const std::string path = save(first);
    std::stringstream saved;
    saved << std::ifstream(path).rdbuf();
    const std::string damagedPath = kScratch + "/state/damaged.ttl";
    std::ofstream(damagedPath) << std::regex_replace(saved.str(), std::regex(R"re((#stateFormat> )"1")re"), "$1\"2\"");
    Instance next(plugin, host);
    ASSERT_NE(next.instance, nullptr);
    restore(next, damagedPath);
    const lv2state::Snapshot users = usersBank();
    alignas(8) uint8_t message[lv2msg::kSnapshotAtomCapacity];
    ASSERT_GT(lv2msg::writeSnapshot(*uris, users, message, sizeof message), 0u);
    for (uint32_t port = 0; port < lv2port::kControlPortCount; ++port) {  // the UI's writes, as the host applies them
        const int32_t parameter = lv2port::kControlPorts[port].parameter;
        next.controls[port] = lv2port::portFromNormalised(parameter, currentValue(users, parameter));
    }
    next.run(*uris, {reinterpret_cast<const LV2_Atom*>(message)}, nullptr);
    Instance last(plugin, host);
    ASSERT_NE(last.instance, nullptr);
    host.logged.clear();
    restore(last, save(next, "edited"));
    EXPECT_EQ(host.logged, "");
    EXPECT_EQ(bytesOf(bankOf(last)), bytesOf(users));
}

// A host preset (the factory presets the bundle describes, or a host's own with port values only)
// sets the current program: its values go into the selected program and the live mirror (program
// 0), and both take the preset's name, as the editor's rename gives it. Nothing else changes and
// nothing is logged.
TEST_F(Lv2StateTest, AHostPresetSetsTheCurrentProgramsValuesAndName)
{
    const lv2state::Snapshot users = usersBank();
    DecodedBank before;
    ASSERT_EQ(decodeBank(users.bank.data(), users.bank.size(), users.bank.size(), before), FileCheck::ok);
    for (int program : {12, 1, 31}) {
        SCOPED_TRACE(kFactoryPresets[program].name);
        Instance instance(plugin, host);
        ASSERT_NE(instance.instance, nullptr);
        alignas(8) uint8_t message[lv2msg::kSnapshotAtomCapacity];
        ASSERT_GT(lv2msg::writeSnapshot(*uris, users, message, sizeof message), 0u);
        instance.run(*uris, {reinterpret_cast<const LV2_Atom*>(message)}, nullptr);
        host.logged.clear();

        LilvNode* preset =
            lilv_new_uri(world, (std::string(lv2port::kPresetUriPrefix) + std::to_string(program)).c_str());
        lilv_world_load_resource(world, preset);
        LilvState* state = lilv_state_new_from_world(world, &host.map, preset);
        lilv_node_free(preset);
        ASSERT_NE(state, nullptr);
        EXPECT_STREQ(lilv_state_get_label(state), kFactoryPresets[program].name);
        restoring = &instance;
        lilv_state_restore(state, instance.instance, setPortValue, this, 0, host.features);
        lilv_state_free(state);
        const lv2state::Snapshot after = bankOf(instance);
        EXPECT_EQ(host.logged, "");

        DecodedBank bank;
        ASSERT_EQ(decodeBank(after.bank.data(), after.bank.size(), after.bank.size(), bank), FileCheck::ok);
        CProgram factory;
        applyFactoryPreset(factory, program);
        EXPECT_EQ(after.selectedProgram, users.selectedProgram);
        for (int j = 0; j < kNumPrograms; ++j) {
            SCOPED_TRACE(j);
            if (j != 0 && j != users.selectedProgram) {
                EXPECT_STREQ(bank.records[j].name, before.records[j].name);
                for (int32_t index = 0; index < kNumParams; ++index)
                    EXPECT_EQ(bank.records[j].values[index], before.records[j].values[index]);
                continue;
            }
            EXPECT_STREQ(bank.records[j].name, kFactoryPresets[program].name);
            // The values the preset applies: what the program's own values give the engine.
            for (const lv2port::ControlPort& port : lv2port::kControlPorts) {
                const ParameterInfo& row = *parameterInfo(port.parameter);
                EXPECT_EQ(row.toEngine(bank.records[j].values[port.parameter]),
                          row.toEngine(factory.getValue(port.parameter)))
                    << port.symbol;
            }
        }
        EXPECT_EQ(currentValue(after, kOutput), bank.records[0].values[kOutput]);
    }
}

// A state that holds none of the plug-in's own properties (only port values, as presets do) is
// restored with success and without a word; so is one of the bundle's presets through lilv.
TEST_F(Lv2StateTest, AStateWithoutTheBankRestoresWithSuccessAndNoMessage)
{
    Instance instance(plugin, host);
    ASSERT_NE(instance.instance, nullptr);
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance.instance, LV2_STATE__interface));
    ASSERT_NE(state, nullptr);
    const LV2_State_Retrieve_Function nothing = [](LV2_State_Handle, uint32_t, size_t*, uint32_t*,
                                                   uint32_t*) -> const void* { return nullptr; };
    host.logged.clear();
    EXPECT_EQ(state->restore(lilv_instance_get_handle(instance.instance), nothing, nullptr, 0, host.features),
              LV2_STATE_SUCCESS);
    EXPECT_EQ(host.logged, "");
    const lv2state::Snapshot bank = bankOf(instance);
    EXPECT_EQ(bytesOf(bank), bytesOf(factoryBank()));
}

// Every plug-in of the bundle tells hosts what they show of it: a licence, a comment, a release
// version (even minor and micro numbers, minor not 0), control ports with a range (a slider from
// 0 to 0 cannot be drawn), units with labels, and what its message ports carry.
TEST_F(Lv2StateTest, EveryPluginDescribesItselfForHostsToShow)
{
    auto uriNode = [&](const char* text) { return lilv_new_uri(world, text); };
    LilvNode* license = uriNode("http://usefulinc.com/ns/doap#license");
    LilvNode* comment = uriNode("http://www.w3.org/2000/01/rdf-schema#comment");
    LilvNode* label = uriNode("http://www.w3.org/2000/01/rdf-schema#label");
    LilvNode* minor = uriNode(LV2_CORE__minorVersion);
    LilvNode* micro = uriNode(LV2_CORE__microVersion);
    LilvNode* unit = uriNode("http://lv2plug.in/ns/extensions/units#unit");
    LilvNode* supports = uriNode("http://lv2plug.in/ns/ext/atom#supports");
    LilvNode* control = uriNode(LV2_CORE__ControlPort);
    LilvNode* atomPort = uriNode("http://lv2plug.in/ns/ext/atom#AtomPort");
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
    int described = 0;
    LILV_FOREACH(plugins, i, plugins)
    {
        const LilvPlugin* p = lilv_plugins_get(plugins, i);
        const std::string name = lilv_node_as_uri(lilv_plugin_get_uri(p));
        SCOPED_TRACE(name);
        ++described;
        for (LilvNode* property : {license, comment}) {
            LilvNodes* values = lilv_plugin_get_value(p, property);
            EXPECT_EQ(lilv_nodes_size(values), 1u) << lilv_node_as_uri(property);
            lilv_nodes_free(values);
        }
        LilvNodes* minors = lilv_plugin_get_value(p, minor);
        LilvNodes* micros = lilv_plugin_get_value(p, micro);
        ASSERT_EQ(lilv_nodes_size(minors), 1u);
        ASSERT_EQ(lilv_nodes_size(micros), 1u);
        const int minorVersion = lilv_node_as_int(lilv_nodes_get_first(minors));
        const int microVersion = lilv_node_as_int(lilv_nodes_get_first(micros));
        EXPECT_GT(minorVersion, 0);
        EXPECT_EQ(minorVersion % 2, 0);
        EXPECT_EQ(microVersion % 2, 0);
        lilv_nodes_free(minors);
        lilv_nodes_free(micros);
        for (uint32_t index = 0; index < lilv_plugin_get_num_ports(p); ++index) {
            const LilvPort* port = lilv_plugin_get_port_by_index(p, index);
            const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(p, port));
            SCOPED_TRACE(symbol);
            if (lilv_port_is_a(p, port, control)) {
                LilvNode *deflt = nullptr, *lowest = nullptr, *highest = nullptr;
                lilv_port_get_range(p, port, &deflt, &lowest, &highest);
                ASSERT_NE(lowest, nullptr);
                ASSERT_NE(highest, nullptr);
                EXPECT_LT(lilv_node_as_float(lowest), lilv_node_as_float(highest));
                lilv_node_free(deflt);
                lilv_node_free(lowest);
                lilv_node_free(highest);
            }
            LilvNodes* units = lilv_port_get_value(p, port, unit);
            LILV_FOREACH(nodes, u, units)
            {
                const LilvNode* portUnit = lilv_nodes_get(units, u);
                if (!lilv_node_is_blank(portUnit))
                    continue;  // one of the LV2 units, with its label
                LilvNode* text = lilv_world_get(world, portUnit, label, nullptr);
                EXPECT_TRUE(text && lilv_node_as_string(text)[0]) << "a unit without a label";
                lilv_node_free(text);
            }
            lilv_nodes_free(units);
            if (lilv_port_is_a(p, port, atomPort)) {
                LilvNodes* carried = lilv_port_get_value(p, port, supports);
                EXPECT_GE(lilv_nodes_size(carried), 1u);
                lilv_nodes_free(carried);
            }
        }
    }
    EXPECT_EQ(described, lv2port::kVariantCount);
    for (LilvNode* node : {license, comment, label, minor, micro, unit, supports, control, atomPort})
        lilv_node_free(node);
}

// A host's message buffer that ends at an unreadable page: a snapshot message cut to its first
// 64 bytes while its atom still claims the whole snapshot is not read past the event (reading
// on would stop the test at the page).
TEST_F(Lv2StateTest, AMessageThatClaimsMoreThanItsEventHoldsIsNotRead)
{
    Instance instance(plugin, host);
    ASSERT_NE(instance.instance, nullptr);
    alignas(8) uint8_t message[lv2msg::kSnapshotAtomCapacity];
    ASSERT_GT(lv2msg::writeSnapshot(*uris, usersBank(), message, sizeof message), 64u);
    constexpr size_t kKept = 64;  // bytes of the message's atom in the event
    constexpr size_t kSize = sizeof(LV2_Atom_Sequence) + sizeof(LV2_Atom_Event) - sizeof(LV2_Atom) + kKept;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    auto* region =
        static_cast<uint8_t*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(region, MAP_FAILED);
    ASSERT_EQ(mprotect(region + page, page, PROT_NONE), 0);
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(region + page - kSize);
    lv2msg::startSequence(*uris, sequence);
    auto* event = reinterpret_cast<LV2_Atom_Event*>(sequence + 1);
    event->time.frames = 0;
    std::memcpy(&event->body, message, kKept);  // the atom's size still claims the whole snapshot
    sequence->atom.size = static_cast<uint32_t>(kSize - sizeof(LV2_Atom));
    lilv_instance_connect_port(instance.instance, lv2port::kControlMessagePort, sequence);
    lilv_instance_run(instance.instance, kFrames);
    lilv_instance_connect_port(instance.instance, lv2port::kControlMessagePort, instance.control);
    munmap(region, 2 * page);
    EXPECT_EQ(bytesOf(bankOf(instance)), bytesOf(factoryBank()));
}

}  // namespace

// Hosts and saved sessions keep a plug-in's ports by index, so every port of the first release
// keeps its index and symbol in every variant; a control added later comes after them all (here
// Quality, after the variant's audio ports). The description lilv reads and the plug-in's own
// numbering both say so.
TEST_F(Lv2StateTest, EveryShippedPortKeepsItsIndexInEveryVariant)
{
    const std::vector<std::string> shipped = {"process",     "ratio",   "time",    "compression", "output",
                                              "gain_change", "latency", "control", "notify"};
    const struct {
        const char* uriSuffix;
        std::vector<std::string> audio;
        uint32_t qualityIndex;
    } kLayouts[] = {
        {"", {"in_l", "in_r", "out_l", "out_r"}, 13},
        {"#mono", {"in", "out"}, 11},
        {"#mono-to-stereo", {"in", "out_l", "out_r"}, 12},
    };
    for (const auto& layout : kLayouts) {
        const std::string uri = std::string(lv2port::kBundleUri) + layout.uriSuffix;
        SCOPED_TRACE(uri);
        LilvNode* node = lilv_new_uri(world, uri.c_str());
        const LilvPlugin* variantPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
        lilv_node_free(node);
        ASSERT_NE(variantPlugin, nullptr);
        std::vector<std::string> expected = shipped;
        expected.insert(expected.end(), layout.audio.begin(), layout.audio.end());
        expected.resize(layout.qualityIndex + 1);
        expected[layout.qualityIndex] = "quality";
        ASSERT_EQ(lilv_plugin_get_num_ports(variantPlugin), expected.size());
        const lv2port::Variant* variant = lv2port::variantOfUri(uri.c_str());
        ASSERT_NE(variant, nullptr);
        EXPECT_EQ(lv2port::portCount(*variant), expected.size());
        for (uint32_t index = 0; index < expected.size(); ++index) {
            const LilvPort* port = lilv_plugin_get_port_by_index(variantPlugin, index);
            ASSERT_NE(port, nullptr) << index;
            EXPECT_EQ(lilv_node_as_string(lilv_port_get_symbol(variantPlugin, port)), expected[index]) << index;
            const int32_t control = lv2port::controlAtPortIndex(*variant, index);
            EXPECT_EQ(control >= 0 ? lv2port::kControlPorts[control].symbol : "", control >= 0 ? expected[index] : "")
                << index;
            if (control >= 0) {
                EXPECT_EQ(lv2port::controlPortIndex(*variant, control), index);
            }
        }
    }
}

// Each variant's controls reach the engine at their indexes: Quality High (at its port after the
// audio ports) changes the valve stage's output from Normal's, and the gain change port reads.
TEST_F(Lv2StateTest, QualityReachesTheEngineAtItsPortInEveryVariant)
{
    const int32_t quality = lv2port::controlOfParameter(kQuality);
    ASSERT_GE(quality, lv2port::kShippedControlPortCount);
    for (const lv2port::Variant& variant : lv2port::kVariants) {
        const std::string uri = std::string(lv2port::kBundleUri) + variant.uriSuffix;
        SCOPED_TRACE(uri);
        LilvNode* node = lilv_new_uri(world, uri.c_str());
        const LilvPlugin* variantPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
        lilv_node_free(node);
        ASSERT_NE(variantPlugin, nullptr);
        Instance normal(variantPlugin, host), high(variantPlugin, host);
        ASSERT_NE(normal.instance, nullptr);
        ASSERT_NE(high.instance, nullptr);
        high.controls[quality] = 1.0f;
        size_t differing = 0;
        for (int block = 0; block < 40; ++block) {
            normal.level = high.level = 0.9f;
            normal.run(*uris, {}, nullptr);
            high.run(*uris, {}, nullptr);
            for (int32_t channel = 0; channel < variant.outputs; ++channel)
                for (uint32_t i = 0; i < kFrames; ++i) {
                    const float sample = high.audio[variant.inputs + channel][i];
                    ASSERT_TRUE(std::isfinite(sample));
                    differing += sample != normal.audio[variant.inputs + channel][i];
                }
        }
        EXPECT_GT(differing, 0u);
        EXPECT_LT(high.gainChange, 0.0f);
    }
}
