// The whole system from outside: our host on the real plug-in, natively and as the
// Windows build under Wine, against each other, against third-party plug-ins and with a
// third-party host.
#include "host/AudioFile.h"
#include "vst/aeffect.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Runs the host program and the builds of the plug-in as separate processes through the shell, and
// judges them by exit status, captured text and the files they leave behind. The launch helpers
// put the right program in front of the arguments and hand the line to run(), which brings back a
// CRun. The fixture gives a test a fresh folder with a generated signal, so a test body mostly
// renders that signal, reads the result and compares samples. The probe tests load a plug-in that
// logs the calls it receives, and compare that log with the sequence the host should send. Where
// the Windows build is absent, the tests that need it are skipped or do their native half.
const std::string kWinBuild = MK_WIN_BUILD_DIR;
const std::string kWinHost = kWinBuild + "/host/mkhost.exe";
const std::string kWinPlugin = kWinBuild + "/shell/mossKeel.dll";
const std::string kArmBuild = MK_AARCH64_BUILD_DIR;
const std::string kArmHost = kArmBuild + "/host/mkhost";
const std::string kArmPlugin = kArmBuild + "/shell/mossKeel.so";
const std::string kWineRun = std::string(MK_SOURCE_DIR) + "/scripts/wine-run.sh";
const std::string kZamCompX2 = "/usr/lib/vst/ZamCompX2-vst.so";
const std::string kLspCompressor = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
const std::string kArdourDir = "/usr/lib/ardour7";

// The status starts at -1, so a result that was never filled in cannot pass for a successful run.
struct CRun {
    int status = -1;  // exit status, -1 when the program did not exit normally
    std::string out, err;
};

// Within single quotes the shell takes every character literally except the quote itself, so each
// quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An
// empty text becomes '' and still counts as an argument.
std::string shellQuoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// A file that cannot be opened gives an empty string and no failure, so callers see a missing
// output as empty text. Binary mode keeps the bytes as they are, which the byte-for-byte
// comparison of generated files needs.
std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs a program with its output captured; environment assignments go first.
CRun run(const std::vector<std::string>& command, const std::string& environment = "")
{
    // The process id keeps test processes that run at the same time apart, and the counter keeps
    // the threads of inParallel apart. It is atomic because those threads call this function
    // together; two equal stems would mix the output of two programs.
    static std::atomic<int> serial{0};
    fs::path dir = fs::path(MK_TEST_TMP_DIR) / "runs";
    fs::create_directories(dir);
    std::string stem = (dir / (std::to_string(getpid()) + "-" + std::to_string(serial++))).string();
    // The environment goes in unquoted, since a quoted assignment would be taken for the name of a
    // program. Callers therefore quote the values themselves.
    std::string line = environment;
    for (const std::string& part : command)
        line += " " + shellQuoted(part);
    // Input comes from the null device, so a program that reads its standard input meets the end
    // at once instead of holding the test.
    line += " >" + shellQuoted(stem + ".out") + " 2>" + shellQuoted(stem + ".err") + " </dev/null";
    // The result of system() is a wait status and has to be decoded. A program killed by a signal
    // ends up as -1 or as the shell's 128 plus the signal number, so a crash is never mistaken for
    // the status 1 that the error tests expect.
    int raw = std::system(line.c_str());
    CRun result;
    result.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readText(stem + ".out");
    result.err = readText(stem + ".err");
    fs::remove(stem + ".out");
    fs::remove(stem + ".err");
    // Windows programs end their lines with CR LF.
    for (std::string* text : {&result.out, &result.err})
        text->erase(std::remove(text->begin(), text->end(), '\r'), text->end());
    return result;
}

// The arguments are taken by value because the host's path is inserted in front of them; the
// caller's list stays as it was and can be used for another run.
CRun nativeHost(std::vector<std::string> args, const std::string& environment = "")
{
    args.insert(args.begin(), MK_HOST_PATH);
    return run(args, environment);
}

// The script comes first and the Windows host is its first argument, so the rest of the list reads
// the same as for nativeHost and a test can pass one set of options to both.
CRun wineHost(std::vector<std::string> args)
{
    args.insert(args.begin(), {kWineRun, kWinHost});
    return run(args);
}

bool winBuildPresent() { return fs::exists(kWinHost) && fs::exists(kWinPlugin); }

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper alone and the test would run on.
#define SKIP_WITHOUT_WIN_BUILD()                                                                                       \
    if (!winBuildPresent())                                                                                            \
    GTEST_SKIP() << "no Windows build in " << kWinBuild << " (scripts/build.sh makes it; "                             \
                 << "-DMK_WIN_BUILD_DIR=... points elsewhere)"

std::string describe(const CRun& result)
{
    return "status " + std::to_string(result.status) + "\nstdout:\n" + result.out + "\nstderr:\n" + result.err;
}

// A failed read is recorded with EXPECT because the ASSERT macros work only in functions that
// return void. The caller carries on with whatever data holds, so tests check channel and frame
// counts as well.
CAudioData readWav(const fs::path& path)
{
    CAudioData data;
    std::string error;
    EXPECT_TRUE(readAudioFile(path.string(), data, error)) << error;
    return data;
}

// Different shapes count as an infinite difference, so no upper limit can accept them. A test that
// wants a difference has to check the shape on its own, because infinity would satisfy it.
double maxDifference(const CAudioData& a, const CAudioData& b)
{
    if (a.channels.size() != b.channels.size() || a.frames() != b.frames())
        return INFINITY;
    double worst = 0.0;
    for (size_t c = 0; c < a.channels.size(); ++c)
        for (size_t n = 0; n < a.frames(); ++n) {
            double difference = std::fabs(a.channels[c][n] - b.channels[c][n]);
            // The comparison is written the negative way round so that NaN gets in: NaN <= worst
            // is false, and the result becomes infinity. With a plain greater-than, a NaN sample
            // would go by unnoticed.
            if (!(difference <= worst))
                worst = std::isnan(difference) ? INFINITY : difference;
        }
    return worst;
}

// Takes the mean square over the samples of all channels together, and ten times its logarithm is
// the RMS level in dB. A constant 0.5 gives 0.25, about -6.02 dB. The added 1e-300 keeps the
// logarithm finite, so silence gives -3000, the same value as data without samples.
double rmsDb(const CAudioData& data)
{
    double sum = 0.0;
    size_t count = 0;
    for (const auto& channel : data.channels)
        for (double sample : channel) {
            sum += sample * sample;
            ++count;
        }
    return count ? 10.0 * std::log10(sum / (double)count + 1e-300) : -3000.0;
}

// Data without samples counts as finite, which is why the tests check the number of frames
// separately.
bool allFinite(const CAudioData& data)
{
    for (const auto& channel : data.channels)
        for (double sample : channel)
            if (!std::isfinite(sample))
                return false;
    return true;
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Every test gets its own folder with the generated signal in it (ctest runs the tests
// as separate processes, in parallel).
class SystemTest : public ::testing::Test {
protected:
    // The folder is cleared first so that a file left by an earlier run cannot satisfy a check. It
    // is named after the test alone, without its suite, so two tests of the same name in different
    // suites would share it and delete each other's files.
    void SetUp() override
    {
        dir = fs::path(MK_TEST_TMP_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        signal = file("signal.wav");
        // Three seconds at 44100 Hz are 132300 frames. The probe and meter tests count on exactly
        // this length. If the generation fails, the ASSERT in the set-up keeps the test body from
        // running at all.
        CRun generated = nativeHost({"generate", signal, "--seconds", "3"});
        ASSERT_EQ(generated.status, 0) << describe(generated);
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
    std::string signal;
};

}  // namespace

TEST_F(SystemTest, GeneratedSignalIsStereoMusicAndRepeatable)
{
    ASSERT_EQ(nativeHost({"generate", file("again.wav"), "--seconds", "3"}).status, 0);
    CAudioData data = readWav(signal);
    EXPECT_EQ(maxDifference(data, readWav(file("again.wav"))), 0.0);
    // Equal samples would still allow a header that changes between runs, so the whole files are
    // compared too.
    EXPECT_TRUE(readText(signal) == readText(file("again.wav")));  // byte for byte
    ASSERT_EQ(data.channels.size(), 2u);
    EXPECT_EQ(data.frames(), 3u * 44100u);
    double peak = 0.0;
    for (const auto& channel : data.channels)
        for (double sample : channel)
            peak = std::max(peak, std::fabs(sample));
    // A peak of -1 dB is an amplitude of about 0.891, so the signal comes close to full scale
    // without reaching it.
    EXPECT_NEAR(20.0 * std::log10(peak), -1.0, 0.01);
    // Each channel is wrapped as mono data of its own to compare left with right. Two copies of
    // one channel would give 0 here and fail.
    EXPECT_GT(maxDifference(CAudioData{44100, {data.channels[0]}}, CAudioData{44100, {data.channels[1]}}), 0.01);
}

// --- bad input: a clear message and exit status 1, never a crash -----------------------

struct CHostErrorCase {
    const char* name;
    std::string plugin;  // "" for our plug-in
    std::string wav;  // "" for the generated signal
    // A part of the message that has to appear in the error output; the text around it, such as
    // the path, is left open.
    const char* message;
};

class HostErrorTest : public SystemTest {
protected:
    // Feeds the host one bad thing at a time, with everything else in order, so that the message
    // can be tied to its cause. The same table serves both hosts; the paths of the plug-in under
    // test and of the two faulty libraries are what differs between them.
    void check(bool underWine)
    {
        fs::path textFile = dir / "notes.txt";
        std::ofstream(textFile) << "not a plug-in and not a WAV file\n";
        fs::path truncated = dir / "truncated.wav";
        std::ofstream(truncated, std::ios::binary) << "RIFF\x24\x00\x00\x00WAVEfmt ";
        // The faulty libraries for Wine lie in the Windows build's tests folder, while the native
        // ones come as complete paths from the build, so the folder stays empty there.
        std::string brokenDir = underWine ? kWinBuild + "/tests/" : std::string();
        std::string nullEntry = underWine ? brokenDir + "NullEntry.dll" : MK_NULL_ENTRY_PATH;
        std::string noEntry = underWine ? brokenDir + "NoEntry.dll" : MK_NO_ENTRY_PATH;
        const CHostErrorCase kCases[] = {
            {"missing plug-in", (dir / "missing.so").string(), "", "no such file"},
            {"text file as plug-in", textFile.string(), "", "not a loadable plug-in library"},
            {"library without entry", noEntry, "", "exports neither VSTPluginMain nor main"},
            {"entry returns null", nullEntry, "", "entry returned no effect"},
            {"missing WAV", "", (dir / "missing.wav").string(), "cannot read audio file"},
            {"text file as WAV", "", textFile.string(), "cannot read audio file"},
            {"truncated WAV", "", truncated.string(), "cannot read audio file"},
        };
        std::string ourPlugin = underWine ? kWinPlugin : MK_PLUGIN_PATH;
        for (const CHostErrorCase& c : kCases) {
            SCOPED_TRACE(c.name);
            std::string plugin = c.plugin.empty() ? ourPlugin : c.plugin;
            std::vector<std::vector<std::string>> commands = {
                {"render", plugin, c.wav.empty() ? signal : c.wav, file("out.wav")}};
            // A bad plug-in has to be refused by both commands. The cases with a bad WAV file run
            // render alone, because info is given no audio file.
            if (c.wav.empty())
                commands.push_back({"info", plugin});
            for (const auto& args : commands) {
                CRun result = underWine ? wineHost(args) : nativeHost(args);
                EXPECT_EQ(result.status, 1) << describe(result);
                EXPECT_NE(result.err.find(c.message), std::string::npos) << describe(result);
            }
        }
        // Checked once after all the cases, since they share one output name: none of the failed
        // renders may have left a file there.
        EXPECT_FALSE(fs::exists(file("out.wav")));
    }
};

TEST_F(HostErrorTest, NativeHostReportsBadInput) { check(false); }

TEST_F(HostErrorTest, WindowsHostReportsBadInput)
{
    SKIP_WITHOUT_WIN_BUILD();
    check(true);
}

TEST_F(SystemTest, HostRejectsBadOptions)
{
    // Each entry breaks a different rule: a negative size, a block list that never moves forward,
    // a parameter with no value or no number, an index past the last parameter, an unknown name,
    // an unknown speaker setting, an unknown option.
    const std::vector<std::string> kBadOptions[] = {
        {"--block", "-1"},   {"--blocks", "0,0"},     {"--param", "5"},
        {"--param", "5=x"},  {"--param", "99=0.5"},   {"--param", "No Such Name=0.5"},
        {"--speakers", "3"}, {"--sample-rate", "-1"}, {"--frobnicate"},
    };
    for (const auto& options : kBadOptions) {
        CRun result = nativeHost(joined({"render", MK_PLUGIN_PATH, signal, file("out.wav")}, options));
        EXPECT_EQ(result.status, 1) << options[0] << "\n" << describe(result);
        // The prefix shows that the host reported the problem itself. The exit status alone could
        // also come from something else in the chain, such as the shell or a library.
        EXPECT_NE(result.err.find("mkhost render: "), std::string::npos) << describe(result);
    }
}

// The host and the plug-in carry the one product version: "mkhost X.Y.Z (ZRK mossKeel)", and the
// plug-in answers X * 1000 + Y * 100 + Z * 10 as its vendor version.
TEST_F(SystemTest, HostPrintsTheVersionThatThePluginAnswers)
{
    CRun info = nativeHost({"info", MK_PLUGIN_PATH});
    ASSERT_EQ(info.status, 0) << describe(info);
    std::smatch answer;
    // The number is taken from the printed text of info, so this also ties the wording of that
    // line to the test.
    ASSERT_TRUE(std::regex_search(info.out, answer, std::regex("vendor version: ([0-9]+)"))) << info.out;
    const int vendorVersion = std::stoi(answer[1]);
    std::vector<CRun> versions = {nativeHost({"--version"})};
    // Only the Windows host has to exist here, as printing the version involves no plug-in.
    if (fs::exists(kWinHost))
        versions.push_back(wineHost({"--version"}));
    for (const CRun& version : versions) {
        ASSERT_EQ(version.status, 0) << describe(version);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(version.out, parts,
                                     std::regex("mkhost ([0-9])\\.([0-9])\\.([0-9]) \\(ZRK mossKeel\\)\r?\n")))
            << describe(version);
        // With version 1.1.1 this gives 1000 + 100 + 10 = 1110. The pattern above takes a single
        // digit for each part, which keeps the sum unique: a minor number of 10 would give 1.10.0
        // the same 2000 as 2.0.0.
        EXPECT_EQ(std::stoi(parts[1]) * 1000 + std::stoi(parts[2]) * 100 + std::stoi(parts[3]) * 10, vendorVersion)
            << version.out;
    }
}

// --- the Windows DLL ---------------------------------------------------------------------

TEST_F(SystemTest, DllImportsOnlySystemDllsAndExportsBothEntriesAtOneAddress)
{
    SKIP_WITHOUT_WIN_BUILD();
    CRun dump = run({"x86_64-w64-mingw32-objdump", "-p", kWinPlugin});
    ASSERT_EQ(dump.status, 0) << describe(dump);
    const std::set<std::string> kSystemDlls = {"kernel32.dll", "user32.dll",  "gdi32.dll",   "advapi32.dll",
                                               "comdlg32.dll", "msvcrt.dll",  "shell32.dll", "ole32.dll",
                                               "comctl32.dll", "msimg32.dll", "winmm.dll"};
    // The dump lists addresses by index in one table and names by index in another. The two maps
    // keep them apart while reading, and the index joins them afterwards.
    std::map<int, std::string> addressOf;  // export ordinal index -> RVA
    std::map<std::string, int> exports;  // name -> export ordinal index
    int imports = 0;
    bool inNames = false;
    std::istringstream lines(dump.out);
    // Reads the dump line by line. The name rows count only after their table's heading has been
    // seen, because other tables in the dump also have rows that begin with a number in brackets.
    for (std::string line; std::getline(lines, line);) {
        int index = 0;
        char word[256] = {};
        size_t importAt = line.find("DLL Name: ");
        if (importAt != std::string::npos) {
            std::string dll = line.substr(importAt + 10);
            // Windows ignores case in DLL names and import tables spell them in different ways, so
            // the name is lowered before it is looked up in the lower-case list.
            std::transform(dll.begin(), dll.end(), dll.begin(), ::tolower);
            EXPECT_TRUE(kSystemDlls.count(dll)) << "imports " << dll;
            ++imports;
        } else if (line.find("Export RVA") != std::string::npos &&
                   std::sscanf(line.c_str(), " [%d] +base[%*d] %255s", &index, word) == 2) {
            addressOf[index] = word;
        } else if (line.find("[Ordinal/Name Pointer] Table") != std::string::npos) {
            inNames = true;
        } else if (inNames && std::sscanf(line.c_str(), " [%d] %255s", &index, word) == 2) {
            exports[word] = index;
        } else if (inNames && line.empty()) {
            // A blank line closes the name table; without this, bracketed rows further down could
            // be entered as exports.
            inNames = false;
        }
    }
    // If the format of the dump changed and no import line was recognised, the check of each
    // import would never run. This makes such a result fail.
    EXPECT_GT(imports, 0);
    ASSERT_TRUE(exports.count("VSTPluginMain") && exports.count("main")) << dump.out;
    EXPECT_EQ(addressOf[exports["VSTPluginMain"]], addressOf[exports["main"]]);
    // Looking up an index that has no address yields an empty string, so two missing addresses
    // would count as equal in the line above. This rules that out.
    EXPECT_FALSE(addressOf[exports["main"]].empty());
}

TEST_F(SystemTest, InfoOnDllUnderWineMatchesSoNatively)
{
    SKIP_WITHOUT_WIN_BUILD();
    const std::vector<std::string> kParams = {"--param", "0=0.5", "--param", "5=0.8", "--param", "6=0.3"};
    CRun native = nativeHost(joined({"info", MK_PLUGIN_PATH}, kParams));
    CRun wine = wineHost(joined({"info", kWinPlugin}, kParams));
    ASSERT_EQ(native.status, 0) << describe(native);
    ASSERT_EQ(wine.status, 0) << describe(wine);
    // The first line of the report differs between the two runs because it holds the plug-in's
    // path. It is cut off up to the line break; a text without one stays whole, since npos + 1 is
    // 0.
    auto withoutPath = [](const std::string& text) { return text.substr(text.find('\n') + 1); };
    EXPECT_EQ(withoutPath(wine.out), withoutPath(native.out));
    EXPECT_NE(native.out.find("unique ID: QZMK (0x515a4d4b)"), std::string::npos) << native.out;
}

struct CRenderSetting {
    const char* name;
    std::vector<std::string> params;
};

// The settings are passed as host options with normalised values. An empty list leaves the plug-in
// as it starts up. Parameter 5 is Compression, and parameter 0 at 0 is the setting that another
// test expects to pass the signal through untouched.
const CRenderSetting kRenderSettings[] = {
    {"start-up", {}},
    {"valve", {"--param", "0=1"}},
    {"clear", {"--param", "0=0.5"}},
    {"off", {"--param", "0=0"}},
    {"heavy", {"--param", "5=0.8", "--param", "6=0.3"}},
    {"fast and hard", {"--param", "0=1", "--param", "2=1", "--param", "4=0", "--param", "5=1", "--param", "6=0.6"}},
    {"slow and gentle", {"--param", "0=0.5", "--param", "2=0", "--param", "4=1", "--param", "5=0.3"}},
    // the valve in High quality (the shaper at four times the rate)
    {"valve high", {"--param", "0=1", "--param", "1=1"}},
    {"fast and hard high",
     {"--param", "0=1", "--param", "1=1", "--param", "2=1", "--param", "4=0", "--param", "5=1", "--param", "6=0.6"}},
};

// One render of the same input by each build of the plug-in in its own host: the .so natively,
// the DLL under Wine, the aarch64 .so under qemu-user (when that build is there).
struct CBuild {
    const char* name;
    std::function<CRun(const std::vector<std::string>&)> render;  // arguments after "render PLUGIN"
    // An absent build stays in the list with this set to false, so that the position of a build
    // also serves as its column in the table of runs and in the names of the output files.
    bool present;
};

// The first entry has to be one that is always there: the comparison takes build 0 as the
// reference for all the others.
std::vector<CBuild> everyBuild()
{
    return {
        {"x86-64 .so",
         [](const std::vector<std::string>& a) {
             return nativeHost(joined({"render", MK_PLUGIN_PATH}, a));
         },
         true},
        {"Windows DLL under Wine",
         [](const std::vector<std::string>& a) {
             CRun result = wineHost(joined({"render", kWinPlugin}, a));
             // On a loaded machine Wine now and then ends with status 1 before the program has
             // written a word (seen about once in a few hundred starts): such a run is made again.
             if (result.status != 0 && result.out.empty() && result.err.empty()) {
                 std::printf("(Wine ended with status %d and no output: run again)\n", result.status);
                 result = wineHost(joined({"render", kWinPlugin}, a));
             }
             return result;
         },
         winBuildPresent()},
        // The baseline kernel build, on an emulated processor without AVX (where an AVX instruction
        // would stop the program); not for the sanitizer builds, whose shadow memory qemu cannot map.
        {"x86-64 .so on a processor without AVX (qemu, Nehalem)",
         [](const std::vector<std::string>& a) {
             return run(joined({"qemu-x86_64", "-cpu", "Nehalem", MK_HOST_PATH, "render", MK_PLUGIN_PATH}, a));
         },
         !MK_SANITIZED && fs::exists("/usr/bin/qemu-x86_64")},
        {"aarch64 .so under qemu",
         [](const std::vector<std::string>& a) {
             return run(joined({"qemu-aarch64", "-L", "/usr/aarch64-linux-gnu", kArmHost, "render", kArmPlugin}, a));
         },
         fs::exists(kArmHost) && fs::exists(kArmPlugin)},
    };
}

// Runs jobs(i) for i = 0 .. count - 1 on a few threads (each render is its own process).
void inParallel(size_t count, const std::function<void(size_t)>& job)
{
    // Each worker takes its next index with one atomic step, so no index is handed out twice and
    // none is left out. Slow jobs do not hold up the others, and with a count of 0 the workers end
    // at once.
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w)
        workers.emplace_back([&] {
            for (size_t i = next++; i < count; i = next++)
                job(i);
        });
    // The workers hold references to next and to the job, so they must all have ended before this
    // function returns.
    for (std::thread& t : workers)
        t.join();
}

// Both precisions with 33 programs and 9 settings at 3 rates make 2 * (33 + 27) = 120 cases, each
// rendered by every build present. All renders are made first and compared afterwards, so the
// checks run on the test's own thread.
TEST_F(SystemTest, EveryBuildRendersTheSameSamples)
{
    SKIP_WITHOUT_WIN_BUILD();
    struct CCase {
        std::string name;
        std::vector<std::string> options;
    };
    // Every factory program in both precisions, and the settings above at three rates; the rates
    // take turns among the programs, and the blocks come in mixed sizes.
    const char* const kRates[] = {"44100", "96000", "8000"};
    // The list holds a block of 0 frames, one of a single frame and sizes that are no multiple of
    // one another, so that a build which handles the edges of blocks differently would show it.
    const std::vector<std::string> kMixedBlocks = {"--blocks", "512,64,1,300,4096,0,77"};
    // The factory programs as program files (through the preset converter).
    auto programFile = [this](int program) { return file("program" + std::to_string(program) + ".fxp"); };
    for (int program = 0; program < 33; ++program) {
        const CRun converted =
            run({MK_PRESET_TOOL_PATH, "--factory", "--program", std::to_string(program), programFile(program)});
        ASSERT_EQ(converted.status, 0) << describe(converted);
    }
    std::vector<CCase> cases;
    for (const char* precision : {"32", "64"}) {
        // The output is written as 64-bit floating point, so that rounding to a smaller format
        // cannot hide a difference between two builds.
        std::vector<std::string> base = {"--out-format", "f64"};
        if (std::string(precision) == "64")
            base.push_back("--double");
        for (int program = 0; program < 33; ++program) {
            // Program 0 runs at 44100, 1 at 96000, 2 at 8000, 3 at 44100 again. Each rate gets 11
            // programs without tripling the number of renders.
            const char* rate = kRates[program % 3];
            cases.push_back(
                {std::string(precision) + "-bit program " + std::to_string(program) + " at " + rate,
                 joined(joined(base, {"--fxp", programFile(program), "--sample-rate", rate}), kMixedBlocks)});
        }
        for (const CRenderSetting& setting : kRenderSettings)
            for (const char* rate : kRates)
                cases.push_back({std::string(precision) + "-bit " + setting.name + " at " + rate,
                                 joined(joined(joined(base, {"--sample-rate", rate}), setting.params), kMixedBlocks)});
    }
    const std::string input = file("one-second.wav");
    ASSERT_EQ(nativeHost({"generate", input, "--seconds", "1"}).status, 0);
    const std::vector<CBuild> builds = everyBuild();
    for (const CBuild& build : builds)
        if (!build.present)
            std::printf("(no %s: not compared)\n", build.name);
    // The whole table is made before the threads start. Each job writes only its own element and
    // nothing is resized, so no lock is needed.
    std::vector<std::vector<CRun>> runs(cases.size(), std::vector<CRun>(builds.size()));
    inParallel(cases.size() * builds.size(), [&](size_t job) {
        // One number stands for a pair of case and build. With 4 builds, job 7 is case 1 and build
        // 3.
        const size_t c = job / builds.size(), b = job % builds.size();
        if (builds[b].present)
            runs[c][b] = builds[b].render(
                joined({input, file("case" + std::to_string(c) + "-" + std::to_string(b) + ".wav")}, cases[c].options));
    });
    size_t compared = 0;
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].name);
        ASSERT_EQ(runs[c][0].status, 0) << describe(runs[c][0]);
        const CAudioData reference = readWav(file("case" + std::to_string(c) + "-0.wav"));
        // The frame count stays at 44100 at all three rates: the option changes the rate that the
        // plug-in works at, and the length of the file stays the same.
        EXPECT_EQ(reference.frames(), 1u * 44100u);
        EXPECT_TRUE(allFinite(reference));
        for (size_t b = 1; b < builds.size(); ++b) {
            if (!builds[b].present)
                continue;
            ASSERT_EQ(runs[c][b].status, 0) << builds[b].name << "\n" << describe(runs[c][b]);
            EXPECT_EQ(
                maxDifference(readWav(file("case" + std::to_string(c) + "-" + std::to_string(b) + ".wav")), reference),
                0.0)
                << builds[b].name;
            ++compared;
        }
    }
    std::printf("%zu renders compared sample for sample with the x86-64 .so's\n", compared);
}

// --- call sequences real hosts send, and the unusual ones ---------------------------------

TEST_F(SystemTest, PluginRendersTheSameWhateverTheBlockPattern)
{
    for (const char* precision : {"32", "64"}) {
        std::vector<std::string> base = {"--out-format", "f64", "--param", "5=0.8", "--param", "6=0.3"};
        if (std::string(precision) == "64")
            base.push_back("--double");
        CRun reference = nativeHost(joined({"render", MK_PLUGIN_PATH, signal, file("reference.wav")}, base));
        ASSERT_EQ(reference.status, 0) << describe(reference);
        CAudioData expected = readWav(file("reference.wav"));
        // The variants change how the frames are handed over and leave the sound settings alone.
        // Among them are empty blocks, blocks larger than the announced size (64 announced, 2048
        // sent), an announced size of 0, one buffer for input and output, and a host that gives no
        // time information.
        const std::vector<std::string> kVariants[] = {
            {"--blocks", "0,1,17,512,0,64,4096"},
            {"--random-blocks", "700:7"},
            {"--block", "1"},
            {"--announce-block", "0", "--blocks", "0,300"},
            {"--in-place"},
            {"--block", "0"},
            {"--no-time"},
            {"--announce-block", "64", "--block", "2048"},
        };
        for (const auto& variant : kVariants) {
            SCOPED_TRACE(std::string(precision) + "-bit " + variant[0] + " " + (variant.size() > 1 ? variant[1] : ""));
            CRun result =
                nativeHost(joined(joined({"render", MK_PLUGIN_PATH, signal, file("out.wav")}, base), variant));
            ASSERT_EQ(result.status, 0) << describe(result);
            // Full scale is 1, so 1e-12 lies about 240 dB below it. The builds are held to exact
            // equality elsewhere; here this tiny amount is allowed.
            EXPECT_LE(maxDifference(readWav(file("out.wav")), expected), 1e-12);
        }
    }
}

TEST_F(SystemTest, PluginSurvivesUnusualHostBehaviour)
{
    struct {
        std::vector<std::string> options;
        // The channels expected in the output file, which follow the requested speakers. The pair
        // 2:1 gives one channel even though the plug-in refuses that arrangement.
        size_t outputChannels;
    } const kCases[] = {
        {{"--no-resume"}, 2},
        {{"--no-resume", "--double"}, 2},
        {{"--pin1-disconnected"}, 2},
        {{"--pin1-disconnected", "--double", "--in-place"}, 2},
        {{"--speakers", "1:1"}, 1},
        {{"--speakers", "1:2"}, 2},
        {{"--speakers", "2:1"}, 1},
        {{"--speakers", "mono", "--double"}, 1},
        {{"--sample-rate", "96000", "--random-blocks", "300:3"}, 2},
        {{"--sample-rate", "8000", "--announce-block", "0"}, 2},
    };
    for (const auto& c : kCases) {
        std::string label;
        for (const auto& option : c.options)
            label += option + " ";
        SCOPED_TRACE(label);
        CRun result =
            nativeHost(joined({"render", MK_PLUGIN_PATH, signal, file("out.wav"), "--param", "5=0.8"}, c.options));
        ASSERT_EQ(result.status, 0) << describe(result);
        CAudioData out = readWav(file("out.wav"));
        EXPECT_EQ(out.channels.size(), c.outputChannels);
        EXPECT_EQ(out.frames(), 3u * 44100u);
        EXPECT_TRUE(allFinite(out));
        // A plug-in that keeps running but puts out silence, or next to nothing, would pass the
        // checks before this one.
        EXPECT_GT(rmsDb(out), -40.0);
        EXPECT_EQ(result.err.find("non-finite"), std::string::npos) << result.err;
    }
}

TEST_F(SystemTest, OffPassesTheSignalThroughUnchangedAndTheMeterShowsNoGainChange)
{
    CAudioData input = readWav(signal);
    for (bool underWine : {false, true}) {
        // A missing Windows build leaves out its half of the loop instead of skipping the test, so
        // the native results still count.
        if (underWine && !winBuildPresent())
            continue;
        for (const char* precision : {"32-bit", "64-bit"}) {
            SCOPED_TRACE(std::string(underWine ? "Wine " : "native ") + precision);
            std::vector<std::string> args = {"render",       underWine ? kWinPlugin : MK_PLUGIN_PATH,
                                             signal,         file("out.wav"),
                                             "--param",      "0=0",
                                             "--meter-csv",  file("meter.csv"),
                                             "--out-format", "f64"};
            if (std::string(precision) == "64-bit")
                args.push_back("--double");
            CRun result = underWine ? wineHost(args) : nativeHost(args);
            ASSERT_EQ(result.status, 0) << describe(result);
            EXPECT_EQ(maxDifference(readWav(file("out.wav")), input), 0.0);
            std::istringstream csv(readText(file("meter.csv")));
            std::string line;
            // Drops the row of column titles, whose last field is no number.
            std::getline(csv, line);
            while (std::getline(csv, line))
                ASSERT_EQ(line.substr(line.rfind(',') + 1), "0.000") << line;
        }
    }
}

TEST_F(SystemTest, RendersEmptyAndTinyFiles)
{
    // No frames at all, a single one, and a few: the input ends well before one 10 ms meter window
    // is full, which takes 441 frames at 44100 Hz.
    for (size_t frames : {0, 1, 7}) {
        CAudioData tiny{44100, {std::vector<double>(frames, 0.5), std::vector<double>(frames, -0.5)}};
        std::string error;
        ASSERT_TRUE(writeAudioFile(file("tiny.wav"), tiny, CSampleFormat::float32, error)) << error;
        // The loop variable is the option itself. The first one needs a value, which is added
        // below, and the second stands alone; between them they cover both precisions.
        for (const char* precision : {"--out-format", "--double"}) {
            std::vector<std::string> args = {"render", MK_PLUGIN_PATH, file("tiny.wav"), file("out.wav"), precision};
            if (std::string(precision) == "--out-format")
                args.push_back("f32");
            CRun result = nativeHost(joined(args, {"--meter-csv", file("meter.csv")}));
            ASSERT_EQ(result.status, 0) << frames << " frames\n" << describe(result);
            CAudioData out = readWav(file("out.wav"));
            EXPECT_EQ(out.frames(), frames);
            EXPECT_TRUE(allFinite(out));
        }
    }
}

TEST_F(SystemTest, MeterCsvHasOneRowPerWindowAndConsistentGain)
{
    CRun result = nativeHost(
        {"render", MK_PLUGIN_PATH, signal, file("out.wav"), "--param", "5=0.8", "--meter-csv", file("meter.csv")});
    ASSERT_EQ(result.status, 0) << describe(result);
    std::istringstream csv(readText(file("meter.csv")));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "time_s,input_dbfs,output_dbfs,gain_change_db");
    size_t rows = 0;
    while (std::getline(csv, line)) {
        double time, in, out, gain;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &time, &in, &out, &gain), 4) << line;
        // Row 0 is at 0 s, row 1 at 0.01 s and so on, so a lost or doubled row shows up at the
        // first line after it.
        EXPECT_NEAR(time, 0.01 * (double)rows, 1e-4);
        // The gain column has to agree with the two levels beside it. Rounding to three decimals
        // moves a figure by at most 0.0005, and three figures meet here, hence 0.0015.
        EXPECT_NEAR(gain, out - in, 0.0015) << line;
        EXPECT_LE(in, 0.0);
        ++rows;
    }
    // 132300 frames in windows of 441 frames make 300 rows, with no shorter window left over at
    // the end.
    EXPECT_EQ(rows, 300u);
}

// --- third-party plug-ins and hosts -------------------------------------------------------

TEST_F(SystemTest, HostRendersThroughDebianCompressors)
{
    struct {
        std::string path;
        std::string package;
        std::vector<std::string> params;  // threshold -24 dB, ratio 4:1
    } const kPeers[] = {
        {kZamCompX2, "zam-plugins", {"--param", "Threshold=0.7", "--param", "Ratio=0.157894737"}},
        {kLspCompressor, "lsp-plugins-vst", {"--param", "al=0.6", "--param", "cr=0.301029996"}},
    };
    CAudioData input = readWav(signal);
    for (const auto& peer : kPeers) {
        SCOPED_TRACE(peer.path);
        // A missing peer is a failure and not a skip, so this test cannot drop out quietly on a
        // machine that lacks the package.
        ASSERT_TRUE(fs::exists(peer.path)) << "install the Debian package " << peer.package;
        for (const char* block : {"512", "64"}) {
            // In a sanitizer build the host would report the peers' own leaks as failures.
            CRun result =
                nativeHost(joined({"render", peer.path, signal, file("out.wav"), "--block", block}, peer.params),
                           "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\"");
            ASSERT_EQ(result.status, 0) << describe(result);
            CAudioData out = readWav(file("out.wav"));
            ASSERT_EQ(out.channels.size(), 2u);
            EXPECT_EQ(out.frames(), input.frames());
            EXPECT_TRUE(allFinite(out));
            EXPECT_GT(rmsDb(out), -40.0);
            // Compressing at -24 dB, 4:1 takes several dB off this signal.
            EXPECT_LT(rmsDb(out), rmsDb(input) - 3.0);
            // Both shapes have been checked above, so a large value here means that the samples
            // differ and not that the files have different lengths.
            EXPECT_GT(maxDifference(out, input), 0.05);
        }
    }
}

TEST_F(SystemTest, ArdourScansOurPlugin)
{
    if (MK_SANITIZED)
        GTEST_SKIP() << "a sanitizer build of the plug-in loads only into programs built with the sanitizer";
    std::string scanner = kArdourDir + "/ardour-vst-scanner";
    ASSERT_TRUE(fs::exists(scanner)) << "install the Debian package ardour";
    // The scanner gets an empty home with its own configuration, cache and data folders. It cannot
    // find an earlier scan of the plug-in there, and it leaves the user's own folders alone.
    std::string home = (dir / "home").string();
    fs::create_directories(home);
    std::string environment = "env LD_LIBRARY_PATH=" + shellQuoted(kArdourDir) + " HOME=" + shellQuoted(home) +
                              " XDG_CONFIG_HOME=" + shellQuoted(home + "/config") +
                              " XDG_CACHE_HOME=" + shellQuoted(home + "/cache") +
                              " XDG_DATA_HOME=" + shellQuoted(home + "/data");
    // A scan that hangs is ended after 120 seconds. The timeout program then exits with 124, which
    // fails the status check below instead of blocking the test run.
    CRun scan = run({"timeout", "120", scanner, "-f", "-v", MK_PLUGIN_PATH}, environment);
    ASSERT_EQ(scan.status, 0) << describe(scan);
    std::string report = scan.out + scan.err;
    // If the record is missing, begin is npos; a search from there finds nothing either, so the
    // single check of end covers both cases.
    size_t begin = report.find("<VST2Info "), end = report.find('>', begin);
    ASSERT_NE(end, std::string::npos) << report;
    std::string record = report.substr(begin, end - begin);
    // The record gives the identifier in decimal: 0x515A4D4B is 1364872523. Each attribute is
    // searched with its quotes, so that 2 cannot match the start of a longer number.
    for (const std::string& attribute :
         {std::string("id=\"") + std::to_string(0x515A4D4B) + "\"", std::string("name=\"ZRK mossKeel\""),
          std::string("n_inputs=\"2\""), std::string("n_outputs=\"2\""), std::string("can_process_replace=\"1\"")})
        EXPECT_NE(record.find(attribute), std::string::npos) << attribute << " in " << record;
}

// --- what our host tells a plug-in, seen from inside one ----------------------------------

class HostProbeTest : public SystemTest {
protected:
    struct CProbeRun {
        CRun result;
        std::vector<std::string> log;
        CAudioData output;
    };
    std::string probePath(bool underWine) const
    {
        return underWine ? kWinBuild + "/tests/HostProbe.dll" : std::string(MK_HOST_PROBE_PATH);
    }
    // Runs either host with the path of the log in the environment, through which it reaches the
    // probe inside the host process. The old log is removed first, so a probe that never loaded
    // gives an empty log and not the lines of the run before.
    CProbeRun probe(bool underWine, const std::vector<std::string>& args)
    {
        std::string log = file("probe.log");
        fs::remove(log);
        CProbeRun run;
        std::vector<std::string> command = args;
        if (underWine)
            command.insert(command.begin(), {kWineRun, kWinHost});
        else
            command.insert(command.begin(), MK_HOST_PATH);
        // The local variable has the same name as the function, so the function has to be named
        // with its scope.
        run.result = ::run(command, "MK_PROBE_LOG=" + shellQuoted(log));
        std::istringstream lines(readText(log));
        for (std::string line; std::getline(lines, line);)
            run.log.push_back(line);
        // Running info writes no audio file and leaves the output empty. A file of an earlier
        // render would still be picked up, which is why render() deletes it before it starts.
        if (fs::exists(file("probe.wav")))
            run.output = readWav(file("probe.wav"));
        return run;
    }
    // The probe writes positions and codes far above 1 as samples. The 64-bit format keeps them
    // exact, so the tests can compare them with ==.
    CProbeRun render(bool underWine, const std::vector<std::string>& options)
    {
        fs::remove(file("probe.wav"));
        return probe(
            underWine,
            joined({"render", probePath(underWine), signal, file("probe.wav"), "--out-format", "f64"}, options));
    }

    // The probe shows the answers it got from the host as the display texts of its parameters, so
    // printing the parameters with info makes them visible. A case lists only the answers it cares
    // about. For the blocks 64,0,300 the announced size is the largest, 300.
    void checkAnswers(bool underWine)
    {
        struct {
            std::vector<std::string> options;
            std::map<std::string, std::string> answers;  // parameter name -> display text
        } const kCases[] = {
            {{},
             {{"version", "2400"},
              {"sampleRate", "44100"},
              {"blockSize", "512"},
              {"currentId", std::to_string(fourCharCode("MkPr"))},
              {"pin0in", "0"},
              {"pin1in", "0"},
              {"pin1out", "0"},
              {"canDoTime", "1"},
              {"canDoBogus", "0"},
              {"vendor", "Quillfen"},
              {"product", "mkhost"},
              {"level", "1"},
              {"unknown", "0"}}},
            {{"--pin1-disconnected", "--sample-rate", "48000", "--block", "256"},
             {{"sampleRate", "48000"}, {"blockSize", "256"}, {"pin0in", "0"}, {"pin1in", "1"}, {"pin1out", "1"}}},
            {{"--blocks", "64,0,300", "--host-version", "2300"}, {{"blockSize", "300"}, {"version", "2300"}}},
        };
        for (const auto& c : kCases) {
            CProbeRun run = probe(underWine, joined({"info", probePath(underWine)}, c.options));
            ASSERT_EQ(run.result.status, 0) << describe(run.result);
            for (const auto& [name, display] : c.answers) {
                // The closing quote belongs to the searched text, so an expected 1 does not match
                // a display of 10.
                std::string wanted = "name \"" + name + "\" label \"\" display \"" + display + "\"";
                EXPECT_NE(run.result.out.find(wanted), std::string::npos) << wanted << "\n" << run.result.out;
            }
        }
    }
};

TEST_F(HostProbeTest, NativeHostAnswersLikeA24Host) { checkAnswers(false); }

TEST_F(HostProbeTest, WindowsHostAnswersLikeA24Host)
{
    SKIP_WITHOUT_WIN_BUILD();
    checkAnswers(true);
}

TEST_F(HostProbeTest, PrintsTheCallbacksAnEditorSendsOnlyWhenAsked)
{
    // Setting the probe's first parameter makes it send what an editor sends while a control is
    // moved. The order matters, as the change has to lie between the begin and the end of the
    // edit.
    const std::string kExpected = "host: beginEdit index 0\nhost: automate index 0 value 0.25\n"
                                  "host: endEdit index 0\nhost: updateDisplay\n";
    for (bool underWine : {false, true}) {
        if (underWine && !winBuildPresent())
            continue;
        SCOPED_TRACE(underWine ? "Windows host under Wine" : "native host");
        CProbeRun printed = probe(underWine, {"info", probePath(underWine), "--param", "0=0.25", "--print-callbacks"});
        ASSERT_EQ(printed.result.status, 0) << describe(printed.result);
        // The whole error output is compared, so one callback or warning too many fails as well.
        EXPECT_EQ(printed.result.err, kExpected);
        CProbeRun quiet = probe(underWine, {"info", probePath(underWine), "--param", "0=0.25"});
        EXPECT_EQ(quiet.result.err, "");
    }
}

TEST_F(HostProbeTest, RenderSendsTheUsualSequenceAndMovesTheTransport)
{
    for (bool underWine : {false, true}) {
        if (underWine && !winBuildPresent())
            continue;
        SCOPED_TRACE(underWine ? "Windows host under Wine" : "native host");
        CProbeRun run = render(underWine, {"--block", "1000"});
        ASSERT_EQ(run.result.status, 0) << describe(run.result);
        // The complete log of a render, from creation to close. Rate, block size and precision are
        // set before the plug-in is switched on, and stopping and switching off come before the
        // close.
        std::vector<std::string> expected = {"created",           "open",        "setSampleRate 44100",
                                             "setBlockSize 1000", "precision 0", "mainsChanged 1",
                                             "startProcess"};
        // 132300 frames in blocks of 1000 make 132 full blocks and a last one of 300, which has to
        // arrive short and not padded.
        for (int call = 0; call < 132; ++call)
            expected.push_back("process 1000");
        expected.insert(expected.end(), {"process 300", "stopProcess", "mainsChanged 0", "close"});
        EXPECT_EQ(run.log, expected);
        ASSERT_EQ(run.output.frames(), 132300u);
        for (size_t n = 0; n < run.output.frames(); ++n) {
            // The first channel carries the transport position of every frame, so it has to count
            // up without a jump at the block edges. ASSERT stops at the first error; EXPECT could
            // print more than a hundred thousand.
            ASSERT_EQ(run.output.channels[0][n], (double)n) << "transport position at frame " << n;
            // The second channel shows the length of the block a frame came in: 201000 and 200300
            // share a base of 200000 and differ by 1000 against 300.
            ASSERT_EQ(run.output.channels[1][n], n < 132000 ? 201000.0 : 200300.0) << "block and level at " << n;
        }
    }
}

TEST_F(HostProbeTest, SwitchesChangeTheSequenceAsAsked)
{
    struct {
        std::vector<std::string> options;
        // Two equal neighbours in this list would be satisfied by one line of the log, so a
        // repeated line needs a different one between them. The block size 0 case does this: the
        // empty and the full blocks take turns.
        std::vector<std::string> present;  // in this order, not necessarily adjacent
        std::vector<std::string> absent;
    } const kCases[] = {
        {{"--double"}, {"precision 1", "mainsChanged 1", "processDouble 512", "mainsChanged 0"}, {"process 512"}},
        {{"--no-resume"}, {"open", "process 512", "close"}, {"mainsChanged 1", "startProcess", "mainsChanged 0"}},
        {{"--blocks", "0,100"}, {"setBlockSize 100", "startProcess", "process 0", "process 100", "process 0"}, {}},
        {{"--announce-block", "0"}, {"setBlockSize 0", "process 512"}, {"setBlockSize 512"}},
        {{"--block", "0"}, {"setBlockSize 0", "process 0", "process 512", "process 0", "process 512"}, {}},
        {{"--speakers", "1:2"}, {"speakers 1 2", "mainsChanged 1"}, {}},
        {{"--sample-rate", "96000", "--random-blocks", "50:9"}, {"setSampleRate 96000", "setBlockSize 50"}, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.options[0]);
        CProbeRun run = render(false, c.options);
        ASSERT_EQ(run.result.status, 0) << describe(run.result);
        auto at = run.log.begin();
        for (const std::string& line : c.present) {
            // The search goes on from the last match, which is what checks the order. After a
            // missing line it stands at the end, so all later lines are reported as missing too;
            // the first message is the one to look at.
            at = std::find(at, run.log.end(), line);
            EXPECT_NE(at, run.log.end()) << "missing or out of order: " << line;
        }
        for (const std::string& line : c.absent)
            EXPECT_EQ(std::find(run.log.begin(), run.log.end(), line), run.log.end()) << "unexpected: " << line;
        ASSERT_FALSE(run.log.empty());
        EXPECT_EQ(run.log.back(), "close");
        // Whatever the block pattern, the transport moves by exactly the frames processed.
        ASSERT_EQ(run.output.frames(), 132300u);
        // A sample of the frames is enough here, about 133 of them. The step of 997 is prime, so
        // the checks fall at changing places within the blocks.
        for (size_t n = 0; n < run.output.frames(); n += 997)
            ASSERT_EQ(run.output.channels[0][n], (double)n);
    }
    CProbeRun untimed = render(false, {"--no-time"});
    ASSERT_EQ(untimed.result.status, 0) << describe(untimed.result);
    // Without time information from the host the probe writes -1 in place of the position, where a
    // timed run would show 1000 at this frame.
    EXPECT_EQ(untimed.output.channels[0][1000], -1.0);
}
