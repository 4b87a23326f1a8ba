// The LV2 bundle in third-party hosts from Debian: lilv's lv2info and lv2apply, lv2file and
// serdi. Every render through LV2 must equal, sample for sample, our host's render of the
// VST 2 library with the same settings.
#include "host/AudioFile.h"
#include "lv2/Lv2Ports.h"
#include "params/Parameters.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// One folder per test process: CTest runs the cases side by side.
const std::string kScratch = std::string(MK_TEST_TMP_DIR) + "/" + std::to_string(getpid());

struct CommandResult {
    // Stays -1 when the command could not be started or did not exit normally, so a test for 0
    // fails in those cases too.
    int status = -1;
    std::string output;  // stdout and stderr
};

// The command goes through the shell, so arguments with spaces or special characters must be
// quoted by the caller.
CommandResult run(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    size_t n;
    // Reads up to the end of the output before closing the pipe, so a command with much to say is
    // neither blocked nor cut off. The length is passed to append because the buffer is not
    // terminated.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    // pclose returns a wait status and not the exit code: on Linux an exit code of 1 arrives as
    // 256 and is unpacked here. An end by signal becomes -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// Single quotes make the shell take everything between them literally, such as the spaces in
// preset names. The text itself must hold no single quote, which would end the quoting early.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Nine significant digits are enough to identify any float: 9.9f is written as 9.89999962 and
// reads back as the same float. With fewer digits the two renders could start from different
// settings.
std::string number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// An LV2 path that holds our bundle alone, and the input files.
class Lv2HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips each test by itself. The suite's set-up below has the same condition and returns
        // early, so no command is run in that build.
        if (MK_SANITIZED)
            GTEST_SKIP() << "the hosts load the plug-in into programs built without the sanitizer";
    }

    static void SetUpTestSuite()
    {
        if (MK_SANITIZED)
            return;
        // A process number can come round again, and creating the link would fail if an older run
        // had left one there.
        fs::remove_all(kScratch);
        fs::create_directories(kScratch + "/lv2");
        fs::create_directory_symlink(MK_LV2_BUNDLE_DIR, kScratch + "/lv2/mossKeel.lv2");
        // The commands started later inherit both variables. LV2_PATH holds the scratch folder
        // alone, so plug-ins installed on the machine are not found, and programs that honour
        // XDG_CONFIG_HOME stay away from the user's own settings.
        setenv("LV2_PATH", (kScratch + "/lv2").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (kScratch + "/config").c_str(), 1);
        const CommandResult generated =
            run(std::string(MK_HOST_PATH) + " generate " + kScratch + "/stereo.wav --seconds 1");
        ASSERT_EQ(generated.status, 0) << generated.output;
        // The left channel alone, for the mono layouts.
        CAudioData stereo, mono;
        std::string error;
        ASSERT_TRUE(readAudioFile(kScratch + "/stereo.wav", stereo, error)) << error;
        // The mono file takes over the sample rate and channel 0. It is written as float32 so that
        // no rounding to integer steps makes it differ from the stereo file's left channel.
        mono.sampleRate = stereo.sampleRate;
        mono.channels.push_back(stereo.channels[0]);
        ASSERT_TRUE(writeAudioFile(kScratch + "/mono.wav", mono, CSampleFormat::float32, error)) << error;
    }

    // remove_all deletes the link to the bundle and does not follow it, so the built bundle stays.
    static void TearDownTestSuite() { fs::remove_all(kScratch); }

    // One channel selects the mono file; any other count selects the stereo one.
    static std::string input(int channels) { return kScratch + (channels == 1 ? "/mono.wav" : "/stereo.wav"); }

    // Our host's render of the VST 2 library.
    static std::string renderVst(const std::string& name, int inputs, int outputs, const std::string& options)
    {
        const std::string out = kScratch + "/" + name + "-vst.wav";
        // Names the layout as inputs:outputs, so the mono-to-stereo case becomes "1:2".
        const std::string speakers = " --speakers " + std::to_string(inputs) + ":" + std::to_string(outputs);
        const CommandResult rendered = run(std::string(MK_HOST_PATH) + " render " + MK_PLUGIN_PATH + " " +
                                           input(inputs) + " " + out + speakers + options);
        // The function returns a value, so it cannot use an ASSERT, which needs a void function. A
        // failed render is recorded here and the path is still returned.
        EXPECT_EQ(rendered.status, 0) << rendered.output;
        return out;
    }

    // Number of samples that differ (all of them when the shapes differ).
    static size_t differingSamples(const std::string& expectedPath, const std::string& actualPath)
    {
        CAudioData expected, actual;
        std::string error;
        EXPECT_TRUE(readAudioFile(expectedPath, expected, error)) << error;
        EXPECT_TRUE(readAudioFile(actualPath, actual, error)) << error;
        EXPECT_EQ(expected.channels.size(), actual.channels.size()) << actualPath;
        EXPECT_EQ(expected.frames(), actual.frames()) << actualPath;
        // The sample loops below index both files with the expected shape, so different shapes
        // must leave here. An empty render also counts as a difference: 0 frames times 2 channels
        // is 0, and the lower limit of 1 keeps that from looking like a match.
        if (expected.channels.size() != actual.channels.size() || expected.frames() != actual.frames() ||
            expected.frames() == 0)
            return std::max<size_t>(1, expected.frames() * expected.channels.size());
        size_t differing = 0;
        // The samples are compared exactly, without a tolerance. A NaN counts as a difference even
        // when both files hold it, since NaN never equals itself.
        for (size_t c = 0; c < expected.channels.size(); ++c)
            for (size_t i = 0; i < expected.frames(); ++i)
                differing += expected.channels[c][i] == actual.channels[c][i] ? 0 : 1;
        return differing;
    }
};

// Every layout's URI begins with the bundle's URI and differs only in its suffix.
std::string pluginUri(const lv2port::Variant& variant) { return std::string(lv2port::kBundleUri) + variant.uriSuffix; }

TEST_F(Lv2HostTest, EveryGeneratedDescriptionParses)
{
    int files = 0;
    for (const auto& entry : fs::directory_iterator(MK_LV2_BUNDLE_DIR)) {
        // The bundle folder may hold other things, such as the library, which serdi could not
        // parse as Turtle.
        if (entry.path().extension() != ".ttl")
            continue;
        // Counted so that an empty or incomplete bundle fails below, where a loop with nothing to
        // check would pass.
        ++files;
        const CommandResult parsed = run("serdi -q -i turtle -o ntriples " + quoted(entry.path()) + " > /dev/null");
        EXPECT_EQ(parsed.status, 0) << entry.path() << "\n" << parsed.output;
        EXPECT_EQ(parsed.output, "") << entry.path();
    }
    EXPECT_GE(files, 3);  // the manifest, the plug-ins, the presets
}

TEST_F(Lv2HostTest, LilvListsEveryLayoutWithItsPortsAndTheFactoryPrograms)
{
    const CommandResult listed = run("lv2ls");
    for (const lv2port::Variant& variant : lv2port::kVariants) {
        EXPECT_NE(listed.output.find(pluginUri(variant) + "\n"), std::string::npos) << listed.output;
        const CommandResult info = run("lv2info " + quoted(pluginUri(variant)));
        ASSERT_EQ(info.status, 0) << info.output;
        const std::string& text = info.output;
        EXPECT_NE(text.find("Name:              " + std::string(variant.name)), std::string::npos) << text;
        EXPECT_NE(text.find("Has latency:       yes, reported by port " + std::to_string(lv2port::kLatencyPort)),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("http://lv2plug.in/ns/ext/state#interface"), std::string::npos);
        for (const lv2port::ControlPort& port : lv2port::kControlPorts)
            EXPECT_NE(text.find("Symbol:      " + std::string(port.symbol) + "\n"), std::string::npos) << port.symbol;
        for (const char* symbol : {"gain_change", "latency", "control", "notify"})
            EXPECT_NE(text.find("Symbol:      " + std::string(symbol) + "\n"), std::string::npos) << symbol;
        // Named steps as enumerations, with the display's names.
        EXPECT_NE(text.find("2.0 = \"Valve\""), std::string::npos);
        EXPECT_NE(text.find("6.0 = \"10:1\""), std::string::npos);
        int audioPorts = 0;
        for (size_t at = text.find("#AudioPort"); at != std::string::npos; at = text.find("#AudioPort", at + 1))
            ++audioPorts;
        EXPECT_EQ(audioPorts, variant.inputs + variant.outputs);
        const size_t presets = text.find("Presets:");
        ASSERT_NE(presets, std::string::npos);
        // Every factory program but program 0, the live mirror ("Current", program 1's values).
        for (int program = 1; program < kNumPrograms; ++program)
            EXPECT_NE(text.find(" " + std::string(kFactoryPresets[program].name) + "\n", presets), std::string::npos)
                << kFactoryPresets[program].name;
        EXPECT_EQ(text.find(" " + std::string(kFactoryPresets[0].name) + "\n", presets), std::string::npos);
    }
}

// Settings as port values; the VST 2 render gets the normalised values they stand for.
struct PortSetting {
    const char* symbol;
    float value;
};

// The variant is an index into kVariants. Ports that the settings leave out keep their defaults in
// all three renders.
struct RenderCase {
    const char* name;
    int variant;
    std::vector<PortSetting> settings;
};

// The case between steps uses values such as ratio 2.4, which lies between steps 2 and 3, so the
// plug-in has to resolve it just as normalisedFromPort does.
const RenderCase kRenderCases[] = {
    {"stereo-defaults", 0, {}},
    {"stereo-edited",
     0,
     {{"process", 1.0f}, {"ratio", 5.0f}, {"time", 3.5f}, {"compression", 7.25f}, {"output", 4.5f}}},
    {"stereo-between-steps", 0, {{"ratio", 2.4f}, {"time", 0.37f}, {"compression", 9.9f}, {"output", 29.3f}}},
    {"stereo-off", 0, {{"process", 0.0f}, {"output", 12.0f}}},
    {"mono", 1, {{"ratio", 6.0f}, {"compression", 8.0f}}},
    {"mono-to-stereo", 2, {{"time", 1.5f}, {"compression", 6.5f}}},
};

// Returns -1 for a symbol that is not in the port table, so the render cases must spell the
// symbols as kControlPorts does.
int32_t parameterOfSymbol(const std::string& symbol)
{
    for (const lv2port::ControlPort& port : lv2port::kControlPorts)
        if (symbol == port.symbol)
            return port.parameter;
    return -1;
}

TEST_F(Lv2HostTest, Lv2applyAndLv2fileRenderTheVst2LibrarysSamples)
{
    for (const RenderCase& c : kRenderCases) {
        SCOPED_TRACE(c.name);
        const lv2port::Variant& variant = lv2port::kVariants[c.variant];
        std::string vstOptions, applyOptions, fileOptions;
        for (const PortSetting& setting : c.settings) {
            const int32_t parameter = parameterOfSymbol(setting.symbol);
            // Each setting is written in three forms. Process 1 becomes 0.5 for the VST 2 host,
            // which takes normalised values, but "-c process 1" for lv2apply and "-p process:1"
            // for lv2file, which take port values.
            vstOptions += " --param " + std::to_string(parameter) + "=" +
                          number(lv2port::normalisedFromPort(parameter, setting.value));
            applyOptions += std::string(" -c ") + setting.symbol + " " + number(setting.value);
            fileOptions += std::string(" -p ") + setting.symbol + ":" + number(setting.value);
        }
        // One reference render serves both LV2 hosts.
        const std::string expected = renderVst(c.name, variant.inputs, variant.outputs, vstOptions);
        const std::string applied = kScratch + "/" + c.name + "-lv2apply.wav";
        const CommandResult a = run("lv2apply -i " + input(variant.inputs) + " -o " + applied + applyOptions + " " +
                                    quoted(pluginUri(variant)));
        // Without a finished render there is nothing to compare, so a failure here ends the test
        // together with its remaining cases.
        ASSERT_EQ(a.status, 0) << a.output;
        EXPECT_EQ(differingSamples(expected, applied), 0u) << "lv2apply";
        const std::string filed = kScratch + "/" + c.name + "-lv2file.wav";
        // The clipping check is turned off because the samples have to be compared whatever their
        // level.
        const CommandResult f = run("lv2file --ignore-clipping -i " + input(variant.inputs) + " -o " + filed +
                                    fileOptions + " " + quoted(pluginUri(variant)));
        ASSERT_EQ(f.status, 0) << f.output;
        EXPECT_EQ(differingSamples(expected, filed), 0u) << "lv2file";
    }
}

TEST_F(Lv2HostTest, AFactoryPresetAppliedByTheHostGivesTheProgramsSamples)
{
    for (int program = 1; program < kNumPrograms; ++program) {
        const std::string name = kFactoryPresets[program].name;
        SCOPED_TRACE(name);
        const std::string tag = "program-" + std::to_string(program);
        // The VST 2 side: the factory program as a program file, loaded by our host.
        const std::string programFile = kScratch + "/" + tag + ".fxp";
        const CommandResult converted = run(std::string(MK_PRESET_TOOL_PATH) + " --factory --program " +
                                            std::to_string(program) + " " + programFile);
        ASSERT_EQ(converted.status, 0) << converted.output;
        const std::string expected = renderVst(tag, 2, 2, " --fxp " + programFile);
        const std::string actual = kScratch + "/" + tag + "-lv2file.wav";
        const CommandResult f = run("lv2file --ignore-clipping -i " + input(2) + " -o " + actual + " -P " +
                                    quoted(name) + " " + quoted(lv2port::kBundleUri));
        ASSERT_EQ(f.status, 0) << f.output;
        EXPECT_EQ(differingSamples(expected, actual), 0u);
    }
}

TEST_F(Lv2HostTest, TheDescriptionsPassLv2sOwnValidation)
{
    // lv2_validate: sord_validate with every LV2 schema that lv2-dev installs.
    std::string files;
    for (const auto& entry : fs::directory_iterator(MK_LV2_BUNDLE_DIR))
        if (entry.path().extension() == ".ttl")
            files += " " + quoted(entry.path());
    const CommandResult validated = run("lv2_validate" + files);
    EXPECT_EQ(validated.status, 0) << validated.output;
    EXPECT_NE(validated.output.find("Found 0 errors"), std::string::npos) << validated.output;
    EXPECT_EQ(validated.output.find("warning"), std::string::npos) << validated.output;
}

// One of a few JACK server names, held through a lock for as long as this process (and the
// server, which inherits the lock) runs; jalv-gtk-test.sh takes its names from the same set.
// JACK's registry has room for eight servers on the machine and keeps the entry of a server
// that was killed until a server of the same name starts: names that never come back (one per
// process) would fill it for good. Waits (at most four minutes) while every name is taken.
std::string takeJackServerName(int& lock)
{
    constexpr int kNames = 4;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    do {
        for (int n = 0; n < kNames; ++n) {
            const std::string path =
                "/tmp/mossKeel-jack-" + std::to_string(getuid()) + "-" + std::to_string(n) + ".lock";
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
            if (fd < 0)
                continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                lock = fd;
                return "mossKeel-jack-" + std::to_string(n);
            }
            close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return "";
}

// jalv (its console build, commands on standard input) under a JACK server of its own with the
// dummy driver: no sound card and no display. Every JACK client gets a name of this server's:
// a client's notification socket is /dev/shm/jack_<client name>_<uid>_0 whatever its server, so
// two clients of one name (jalv names itself after the plug-in) on two servers at once take each
// other's socket and one fails with "Cannot open ... client".
class Lv2JalvTest : public Lv2HostTest {
protected:
    static void SetUpTestSuite()
    {
        Lv2HostTest::SetUpTestSuite();
        if (MK_SANITIZED)
            return;
        server = takeJackServerName(serverLock);
        ASSERT_FALSE(server.empty()) << "every JACK server name of the tests is taken";
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        const std::string log = kScratch + "/jackd.log";
        std::vector<std::string> args = {"jackd", "--no-realtime", "-n", server, "-d", "dummy",
                                         "-r",    "48000",         "-p", "256"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        ASSERT_EQ(posix_spawnp(&jackd, "jackd", &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        const CommandResult waited =
            run("jack_wait -w -t 30 -s " + quoted(std::string(server)) + " -n " + quoted(server + "-wait"));
        ASSERT_EQ(waited.status, 0) << waited.output;
    }
    static void TearDownTestSuite()
    {
        if (jackd > 0) {
            kill(jackd, SIGTERM);
            waitpid(jackd, nullptr, 0);
            jackd = 0;
        }
        if (serverLock >= 0) {
            close(serverLock);
            serverLock = -1;
        }
        Lv2HostTest::TearDownTestSuite();
    }

    // jalv on the stereo plug-in with these commands; everything it wrote. (Its "preset" command
    // finds only presets that "presets" has listed.)
    static CommandResult jalv(const std::string& commands, const std::string& options = "")
    {
        const std::string input = kScratch + "/jalv-commands.txt";
        std::ofstream(input) << commands;
        return run("jalv -n " + quoted(server + "-jalv") + options + " " + quoted(lv2port::kBundleUri) + " < " +
                   quoted(input));
    }

    static inline pid_t jackd = 0;
    static inline std::string server;
    static inline int serverLock = -1;
};

// The control values of jalv's last "controls" listing.
std::map<std::string, double> lastControls(const std::string& output)
{
    std::map<std::string, double> values;
    const std::regex line(R"re(([a-z_]+) = (-?[0-9.]+))re");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        values[(*it)[1]] = std::stod((*it)[2]);
    return values;
}

// Starting and loading every factory preset says nothing (no refused state); each preset shows
// the values the effect applies, as its own display shows them (Output 13 dB, not 12.75).
TEST_F(Lv2JalvTest, FactoryPresetsLoadWithoutAWordAndShowTheAppliedValues)
{
    const CommandResult started = jalv("controls\n");
    ASSERT_EQ(started.status, 0) << started.output;
    EXPECT_EQ(started.output.find("state not restored"), std::string::npos) << started.output;
    for (int program = 1; program < kNumPrograms; ++program) {
        SCOPED_TRACE(kFactoryPresets[program].name);
        const CommandResult loaded = jalv("presets\npreset " + std::string(lv2port::kPresetUriPrefix) +
                                          std::to_string(program) + "\ncontrols\n");
        ASSERT_EQ(loaded.status, 0) << loaded.output;
        EXPECT_EQ(loaded.output.find("state not restored"), std::string::npos) << loaded.output;
        EXPECT_EQ(loaded.output.find("rror"), std::string::npos) << loaded.output;
        const std::map<std::string, double> shown = lastControls(loaded.output);
        CProgram factory;
        applyFactoryPreset(factory, program);
        for (const lv2port::ControlPort& port : lv2port::kControlPorts) {
            const ParameterInfo& row = *parameterInfo(port.parameter);
            ASSERT_EQ(shown.count(port.symbol), 1u) << loaded.output;
            const float value = factory.getValue(port.parameter);
            if (row.stepNames) {  // an enumeration: the step's number
                EXPECT_EQ(shown.at(port.symbol), stepIndex(row, value)) << port.symbol;
                continue;
            }
            char display[64];
            displayParameter(row, value, display);
            EXPECT_EQ(shown.at(port.symbol), std::stod(display)) << port.symbol;
        }
    }
}

}  // namespace
