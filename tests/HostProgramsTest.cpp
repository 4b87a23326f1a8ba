// Programs from outside: our host takes them from the plug-in (names, effSetProgram) and
// loads and saves the standard VST 2 program and bank files for any plug-in; our own
// preset and bank files reach the plug-in as such files through the preset converter; and
// the effect itself starts from program 0 and keeps NaN from the host out of the engine
// and the bank.
#include "fxfiles/FxFiles.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"
#include "shell/AutoComp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Two plug-ins from other makers, at the paths where their packages install them. One is saved as
// a list of parameter values, the other as a chunk, so both forms of the standard files are
// covered.
const std::string kZamCompX2 = "/usr/lib/vst/ZamCompX2-vst.so";
const std::string kLspCompressor = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
const std::string kWinBuild = MK_WIN_BUILD_DIR;
const std::string kWineRun = std::string(MK_SOURCE_DIR) + "/scripts/wine-run.sh";

// `status` is the exit code, or -1 if the shell could not be started or did not exit normally.
struct CRun {
    int status = -1;
    std::string out, err;
};

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
// is written as: close, escaped quote, open again. The text it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// A file that cannot be opened gives an empty string and no error, so two missing files would
// compare as equal; expectSameRender() checks for that.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Bytes readBytes(const fs::path& path)
{
    const std::string text = readText(path);
    return Bytes(text.begin(), text.end());
}

void writeBytes(const fs::path& path, const Bytes& bytes)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next command reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

CProgram factoryProgram(int row)
{
    CProgram program;
    applyFactoryPreset(program, row);
    return program;
}

// Program j of the bank is factory row j, so a test can replace one entry and still know what the
// others hold.
std::vector<CProgram> factoryBank()
{
    std::vector<CProgram> bank(kNumPrograms);
    for (int j = 0; j < kNumPrograms; ++j)
        applyFactoryPreset(bank[j], j);
    return bank;
}

// What the host used to do with one of our programs: set its twelve values in order.
std::vector<std::string> asParameters(CProgram& program)
{
    std::vector<std::string> options;
    for (int32_t p = 0; p < kProgramValueCount; ++p) {
        char text[48];
        // Nine significant digits are enough to bring a float back from text without loss. With
        // eight, a value could come back one bit off and the renders would differ.
        std::snprintf(text, sizeof text, "%d=%.9g", p, program.getValue(p));
        options.insert(options.end(), {"--param", text});
    }
    return options;
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A build that lacks one of the three files counts as no build, so the test under wine is skipped
// and does not fail halfway.
bool winBuildPresent()
{
    return fs::exists(kWinBuild + "/host/mkhost.exe") && fs::exists(kWinBuild + "/shell/mossKeel.dll") &&
           fs::exists(kWinBuild + "/presets/mkpreset.exe");
}

// Gives each test an empty directory of its own with one second of input sound, and runs the host
// and the converter there as separate processes. Tests pass results from one run to the next as
// files in this directory.
class HostProgramsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // `dir` has to be set first: file() builds on it, and run() writes the output of every
        // command into it. Removing the old directory keeps a file from an earlier run from hiding
        // a save that did not happen.
        dir = fs::path(MK_TEST_TMP_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A failed ASSERT in SetUp() makes the framework skip the test body, so no test runs
        // without its input.
        ASSERT_EQ(host({"generate", file("in.wav"), "--seconds", "1"}).status, 0);
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    // `program` and its arguments, with a time limit: no file may block the host.
    CRun run(const std::vector<std::string>& command)
    {
        // After 60 seconds timeout ends the command and exits with 124, so a hanging host shows up
        // as a wrong status and does not stop the whole test run.
        std::string line = "timeout 60";
        // In a sanitizer build the host would report the third-party plug-ins' own leaks.
        for (const std::string& arg : command)
            if (arg == kZamCompX2 || arg == kLspCompressor)
                line = "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" timeout 60";
        for (const std::string& arg : command)
            line += " " + quoted(arg);
        // Both streams go to the same two files on every call, so the texts are read back before
        // the next command overwrites them. Input comes from /dev/null, so a program that reads it
        // meets the end at once.
        line += " >" + quoted(file("run.out")) + " 2>" + quoted(file("run.err")) + " </dev/null";
        const int raw = std::system(line.c_str());
        CRun result;
        // WEXITSTATUS means something only after a normal exit, so it is read only once WIFEXITED
        // holds.
        result.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readText(file("run.out"));
        result.err = readText(file("run.err"));
        // Windows programs end their lines with \r\n. Without the \r the same comparisons work for
        // them and for the native ones.
        for (std::string* text : {&result.out, &result.err})
            text->erase(std::remove(text->begin(), text->end(), '\r'), text->end());
        return result;
    }
    CRun host(const std::vector<std::string>& args) { return run(joined({MK_HOST_PATH}, args)); }
    CRun convert(const std::vector<std::string>& args) { return run(joined({MK_PRESET_TOOL_PATH}, args)); }
    CRun render(const std::string& plugin, const std::string& out, const std::vector<std::string>& options)
    {
        return host(joined({"render", plugin, file("in.wav"), file(out)}, options));
    }
    CRun render(const std::string& out, const std::vector<std::string>& options)
    {
        return render(MK_PLUGIN_PATH, out, options);
    }
    // Compares the whole files byte by byte. The check for an empty file comes first, because two
    // renders that were never written would otherwise count as the same.
    void expectSameRender(const std::string& a, const std::string& b)
    {
        const std::string first = readText(file(a));
        EXPECT_FALSE(first.empty()) << a;
        EXPECT_TRUE(first == readText(file(b))) << a << " and " << b << " differ";
    }

    fs::path dir;
};

// One plug-in the host drives: its programs as it lists them, and a setting that moves
// its sound away from the start-up state.
struct CPeer {
    std::string path;
    std::vector<std::string> programNames;
    std::vector<std::string> setting;
    // True if the plug-in's state is saved as one opaque block instead of a list of parameter
    // values.
    bool chunks;
};

// Parameters are given by index for our plug-in and by name for the others, so both ways of
// writing --param are used. The third plug-in lists no programs at all.
std::vector<CPeer> peers()
{
    return {
        {MK_PLUGIN_PATH, {"Current"}, {"--param", "5=0.8", "--param", "6=0.3"}, false},
        {kZamCompX2, {"Default"}, {"--param", "Threshold=0.7", "--param", "Ratio=0.157894737"}, false},
        {kLspCompressor, {}, {"--param", "al=0.6", "--param", "cr=0.301029996"}, true},
    };
}

}  // namespace

TEST_F(HostProgramsTest, InfoListsTheProgramsThePluginGives)
{
    for (const CPeer& peer : peers()) {
        SCOPED_TRACE(peer.path);
        ASSERT_TRUE(fs::exists(peer.path)) << "install zam-plugins and lsp-plugins-vst";
        const CRun info = host({"info", peer.path, "--programs"});
        ASSERT_EQ(info.status, 0) << info.err;
        std::vector<std::string> listed;
        std::istringstream lines(info.out);
        // Keeps what follows from the first quotation mark on, so the quotes stay part of the text
        // and the expected names get them too.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("program name ", 0) == 0)
                listed.push_back(line.substr(line.find('"')));
        std::vector<std::string> expected;
        for (const std::string& name : peer.programNames)
            expected.push_back("\"" + name + "\"");
        EXPECT_EQ(listed, expected) << info.out;
        EXPECT_NE(info.out.find("programs: " + std::to_string(peer.programNames.size()) + "\n"), std::string::npos);

        // A program the plug-in does not have is refused, whatever our own bank holds.
        const std::string beyond = std::to_string(peer.programNames.size());
        // Programs count from 0, so the number of programs is the first index that does not exist:
        // 1 for our plug-in. For the one without programs it is 0, so there even program 0 is
        // refused.
        const CRun refused = render(peer.path, "out.wav", {"--program", beyond});
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("program " + beyond + " out of range"), std::string::npos) << refused.err;
        if (!peer.programNames.empty()) {
            EXPECT_EQ(render(peer.path, "out.wav", {"--program", "0"}).status, 0);
        }
    }
}

// Saves a changed state, loads it in a new host process and expects the same sound and the same
// bytes from a second save. The sound shows that the state reached the plug-in, the bytes that the
// file kept its other contents as well.
TEST_F(HostProgramsTest, ProgramAndBankFilesSavedAndLoadedBackRenderTheSame)
{
    for (const CPeer& peer : peers()) {
        SCOPED_TRACE(peer.path);
        ASSERT_EQ(render(peer.path, "start.wav", {}).status, 0);
        const CRun saved = render(peer.path, "set.wav",
                                  joined(peer.setting, {"--save-fxp", file("set.fxp"), "--save-fxb", file("set.fxb")}));
        ASSERT_EQ(saved.status, 0) << saved.err;
        // Without this difference the comparisons below would prove nothing: a load that did
        // nothing would also render the same sound.
        EXPECT_NE(readText(file("set.wav")), readText(file("start.wav"))) << "the setting reached the engine";

        fx::CProgramFile program;
        fx::CBankFile bank;
        std::string error;
        const Bytes programBytes = readBytes(file("set.fxp")), bankBytes = readBytes(file("set.fxb"));
        // The files are decoded here too, outside the host, so the test sees which form was
        // written and not merely that the host can read its own output.
        ASSERT_TRUE(fx::decodeProgram(programBytes.data(), programBytes.size(), program, error)) << error;
        ASSERT_TRUE(fx::decodeBank(bankBytes.data(), bankBytes.size(), bank, error)) << error;
        EXPECT_EQ(program.isChunk, peer.chunks);
        EXPECT_EQ(bank.isChunk, peer.chunks);
        // A bank saved as a chunk has no separate programs to list, so the decoded list is empty.
        EXPECT_EQ(bank.programs.size(), peer.chunks ? 0u : peer.programNames.size());

        // Each load starts from a new process without the --param options, so the setting can come
        // only from the file.
        ASSERT_EQ(render(peer.path, "from-fxp.wav", {"--fxp", file("set.fxp"), "--save-fxp", file("again.fxp")}).status,
                  0);
        ASSERT_EQ(render(peer.path, "from-fxb.wav", {"--fxb", file("set.fxb"), "--save-fxb", file("again.fxb")}).status,
                  0);
        expectSameRender("set.wav", "from-fxp.wav");
        expectSameRender("set.wav", "from-fxb.wav");
        EXPECT_EQ(readBytes(file("again.fxp")), programBytes) << "a loaded program saves as it was";
        EXPECT_EQ(readBytes(file("again.fxb")), bankBytes) << "a loaded bank saves as it was";
    }
}

TEST_F(HostProgramsTest, ConvertedFilesRenderAsTheProgramsValuesDo)
{
    // Every factory program, as a converted program file, sounds as its values set one by one.
    for (int j = 0; j < kNumPrograms; ++j) {
        SCOPED_TRACE(j);
        CProgram program = factoryProgram(j);
        ASSERT_EQ(convert({"--factory", "--program", std::to_string(j), file("p.fxp")}).status, 0);
        ASSERT_EQ(render("by-values.wav", asParameters(program)).status, 0);
        // Loading and saving in one run lets the same command give both the sound and the file to
        // compare.
        ASSERT_EQ(render("by-file.wav", {"--fxp", file("p.fxp"), "--save-fxp", file("saved.fxp")}).status, 0);
        expectSameRender("by-values.wav", "by-file.wav");
        // What the host saves from the plug-in is what the converter wrote.
        EXPECT_EQ(readBytes(file("saved.fxp")), readBytes(file("p.fxp")));
        const CRun info = host({"info", MK_PLUGIN_PATH, "--fxp", file("p.fxp")});
        EXPECT_NE(info.out.find(std::string("program 0: \"") + kFactoryPresets[j].name + "\""), std::string::npos);
    }

    // A preset file and a bank file of our own, and program 12 of that bank.
    std::vector<CProgram> bank = factoryBank();
    // Factory row 12 with another name and one changed value, placed in slot 0 of the bank. Slot
    // 12 keeps the plain row, so the two differ in value 5 and the test can tell which slot was
    // taken.
    CProgram hats = factoryProgram(12);
    hats.setName("Keel Hats");
    hats.setValue(5, 0.625f);
    bank[0] = hats;
    writeBytes(file("hats.zrk"), encodePreset(hats));
    writeBytes(file("hats.zrb"), encodeBank(bank.data()));
    ASSERT_EQ(convert({file("hats.zrk"), file("hats.fxp")}).status, 0);
    ASSERT_EQ(convert({file("hats.zrb"), file("hats.fxb")}).status, 0);
    // --program counts from 0, so 12 selects bank[12], the unchanged row, and not the edited copy
    // in slot 0.
    ASSERT_EQ(convert({file("hats.zrb"), "--program", "12", file("twelve.fxp")}).status, 0);
    ASSERT_EQ(render("hats-values.wav", asParameters(hats)).status, 0);
    ASSERT_EQ(render("twelve-values.wav", asParameters(bank[12])).status, 0);
    ASSERT_EQ(render("hats-fxp.wav", {"--fxp", file("hats.fxp")}).status, 0);
    const CRun fromBank = render("hats-fxb.wav", {"--fxb", file("hats.fxb")});
    ASSERT_EQ(fromBank.status, 0);
    // The bank holds 33 programs and our plug-in shows the host one, so program 0 is loaded and
    // the host has to say that the rest was left out.
    EXPECT_NE(fromBank.err.find("programs 1 to 32 were not loaded"), std::string::npos) << fromBank.err;
    ASSERT_EQ(render("twelve-fxp.wav", {"--fxp", file("twelve.fxp")}).status, 0);
    expectSameRender("hats-values.wav", "hats-fxp.wav");
    expectSameRender("hats-values.wav", "hats-fxb.wav");
    expectSameRender("twelve-values.wav", "twelve-fxp.wav");
    // Guards the comparisons above: if both programs sounded the same, taking the wrong slot would
    // go unnoticed.
    EXPECT_NE(readText(file("hats-values.wav")), readText(file("twelve-values.wav")));

    // And back: a program saved by the host becomes our preset file, a bank our bank file.
    ASSERT_EQ(
        render("out.wav", {"--fxp", file("hats.fxp"), "--save-fxp", file("saved.fxp"), "--save-fxb", file("saved.fxb")})
            .status,
        0);
    ASSERT_EQ(convert({file("saved.fxp"), file("saved.zrk")}).status, 0);
    EXPECT_EQ(readBytes(file("saved.zrk")), encodePreset(hats));
    const CRun toBank = convert({file("saved.fxb"), file("saved.zrb")});
    ASSERT_EQ(toBank.status, 0) << toBank.err;
    // The host's bank has one program, but our bank file needs 33. The converter fills slots 1 to
    // 32 with the factory programs, which is why the expected bank starts from factoryBank().
    EXPECT_NE(toBank.out.find("1 program and factory programs 1 to 32"), std::string::npos) << toBank.out;
    std::vector<CProgram> expected = factoryBank();
    expected[0] = hats;
    EXPECT_EQ(readBytes(file("saved.zrb")), encodeBank(expected.data()));
    // This .fxb came from the converter and holds all 33 programs, so here nothing is filled in
    // and the whole bank has to return unchanged.
    ASSERT_EQ(convert({file("hats.fxb"), file("whole.zrb")}).status, 0);
    EXPECT_EQ(readBytes(file("whole.zrb")), encodeBank(bank.data()));
}

// Follows a NaN from our preset file through the converter, the plug-in and back. The host refuses
// a .fxp that holds NaN, so a successful render also shows that the converter had already replaced
// it.
TEST_F(HostProgramsTest, NanInAPresetFileArrivesAsZero)
{
    CProgram program = factoryProgram(5);
    Bytes bytes = encodePreset(program);
    // The values start at byte 29 of the preset file, four bytes each, lowest byte first. Value 4
    // is at 29 + 16 = 45, so bytes 45 to 48 become FF FF FF 7F.
    for (int p : {4, 6, 9})
        for (int b = 0; b < 4; ++b)
            bytes[29 + 4 * p + b] = b < 2 ? 0xFF : (b == 2 ? 0xFF : 0x7F);  // 0x7FFFFFFF, a NaN
    writeBytes(file("nan.zrk"), bytes);
    ASSERT_EQ(convert({file("nan.zrk"), file("nan.fxp")}).status, 0);
    ASSERT_EQ(render("out.wav", {"--fxp", file("nan.fxp"), "--save-fxp", file("back.fxp")}).status, 0);
    ASSERT_EQ(convert({file("back.fxp"), file("back.zrk")}).status, 0);
    // Value 9 was overwritten as well but is not set here, so the comparison relies on factory
    // program 5 already holding 0 there.
    program.setValue(4, 0.0f);
    program.setValue(6, 0.0f);
    EXPECT_EQ(readBytes(file("back.zrk")), encodePreset(program));
}

// Builds one bad file for each kind of refusal, then checks the exit status and a part of the
// message. The files are made from good ones with a single change, so that the intended check is
// the one that stops them.
TEST_F(HostProgramsTest, RejectedFilesAndRetiredOptionsStopWithTheirMessage)
{
    ASSERT_EQ(render(kZamCompX2, "out.wav", {"--save-fxp", file("zam.fxp"), "--save-fxb", file("zam.fxb")}).status, 0);
    ASSERT_EQ(convert({"--factory", file("ours.fxb")}).status, 0);
    ASSERT_EQ(convert({"--factory", file("ours.fxp")}).status, 0);
    const Bytes ours = readBytes(file("ours.fxp"));
    // One byte less cuts into the last parameter value; the header itself stays whole.
    writeBytes(file("short.fxp"), Bytes(ours.begin(), ours.end() - 1));
    const Bytes oursBank = readBytes(file("ours.fxb"));
    // A hundred bytes are less than the bank header, so reading stops before the first program.
    writeBytes(file("short.fxb"), Bytes(oursBank.begin(), oursBank.begin() + 100));
    Bytes notANumber = ours;
    // The standard files store numbers highest byte first, the reverse of our preset file, so the
    // NaN is written as 7F FF FF FF. Parameter 3 starts 12 bytes after the header.
    for (int b = 0; b < 4; ++b)
        notANumber[fx::kProgramHeaderSize + 4 * 3 + b] = b == 0 ? 0x7F : 0xFF;
    writeBytes(file("nan.fxp"), notANumber);
    Bytes fewer = ours;
    // The count takes four bytes, highest first, and byte 27 is the lowest of them. The twelve
    // values stay in the file, so just the stated number is wrong.
    fewer[27] = 11;  // numParams
    writeBytes(file("fewer.fxp"), fewer);
    // Opening a pipe that has no writer blocks, so the host has to look at the kind of file before
    // it opens it. If it did not, the time limit in run() would end it with a status other than 1.
    ASSERT_EQ(mkfifo(file("fifo.fxp").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> options;
        const char* message;
    } const hostCases[] = {
        {{"--fxp", file("zam.fxp")}, "the file is for the plug-in with ID 'ZCP2', this plug-in's ID is 'QZMK'"},
        {{"--fxb", file("zam.fxb")}, "the file is for the plug-in with ID 'ZCP2'"},
        {{"--fxb", file("ours.fxp")}, "this is a program file (.fxp), not a bank file"},
        {{"--fxp", file("ours.fxb")}, "this is a bank file (.fxb), not a program file"},
        {{"--fxp", file("short.fxp")}, "the file ends inside the parameter list"},
        {{"--fxb", file("short.fxb")}, "the file ends inside the bank header"},
        {{"--fxp", file("in.wav")}, "not a VST 2 program or bank file"},
        {{"--fxp", file("nan.fxp")}, "the file's value of parameter 3 is not a number"},
        {{"--fxp", file("fewer.fxp")}, "the file holds 11 parameter values, the plug-in has 12 parameters"},
        {{"--fxp", file("none.fxp")}, "cannot read"},
        {{"--fxp", file("fifo.fxp")}, "is not a regular file"},
        {{"--fxp", dir.string()}, "is not a regular file"},
        {{"--program", "1"}, "program 1 out of range (the plug-in has 1 program)"},
        {{"--preset", file("x.zrk")}, "--preset is gone"},
        {{"--bank", file("x.zrb")}, "convert ZRK mossKeel's .zrk and .zrb files with mkpreset"},
        {{"--save-preset", file("x.zrk")}, "--save-preset is gone"},
    };
    for (const Case& c : hostCases) {
        const CRun run = render("out.wav", c.options);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // A plug-in that keeps its state as a chunk must refuse another plug-in's file too. Only the
    // status is checked here, not the message.
    EXPECT_EQ(render(kLspCompressor, "out.wav", {"--fxp", file("zam.fxp")}).status, 1);

    // Our own files are checked by the plug-in's code in the converter, with its messages.
    std::vector<CProgram> bank = factoryBank();
    const Bytes bankBytes = encodeBank(bank.data());
    // The last byte is missing, so the length no longer fits a bank file.
    writeBytes(file("short.zrb"), Bytes(bankBytes.begin(), bankBytes.end() - 1));
    writeBytes(file("bank.zrb"), bankBytes);
    writeBytes(file("preset.zrk"), encodePreset(bank[3]));
    // The bank has programs 0 to 32, so 33 is the first bad number. The kind of conversion follows
    // from the file name extensions, which is why a .wav target is refused.
    const Case converterCases[] = {
        {{file("short.zrb"), file("x.fxb")}, "Error #01: Invalid preset file!"},
        {{file("bank.zrb"), file("x.fxp"), "--program", "33"}, "bad value for --program"},
        {{file("preset.zrk"), file("x.fxb")}, "a preset file holds one program"},
        {{file("zam.fxp"), file("x.zrk")}, "not ZRK mossKeel"},
        {{file("zam.fxb"), file("x.zrb")}, "not a bank of ZRK mossKeel's parameter lists"},
        {{file("none.zrk"), file("x.fxp")}, "cannot read"},
        {{file("preset.zrk"), file("x.wav")}, "cannot convert"},
    };
    for (const Case& c : converterCases) {
        const CRun run = convert(c.options);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // A preset file whose kind byte says bank.
    Bytes asBank = encodePreset(bank[3]);
    // Byte 4 tells a preset from a bank. The length is still that of a preset, so the kind byte
    // alone has to cause the refusal.
    asBank[4] = kBankKind;
    writeBytes(file("kind.zrk"), asBank);
    const CRun kind = convert({file("kind.zrk"), file("x.fxp")});
    EXPECT_NE(kind.err.find("Error #02: Not a preset file!"), std::string::npos) << kind.err;
}

// Checks the Windows programs against the native ones by the files they write. Renders are
// compared with each other under wine only; between the two systems it is the converted bank and
// the saved bank that must match byte for byte.
TEST_F(HostProgramsTest, WindowsHostAndConverterUnderWineReadAndWriteTheSameFiles)
{
    if (!winBuildPresent())
        GTEST_SKIP() << "no Windows build in " << kWinBuild;
    const std::string wineHost = kWinBuild + "/host/mkhost.exe", winePlugin = kWinBuild + "/shell/mossKeel.dll";
    std::vector<CProgram> bank = factoryBank();
    // Slot 0 is the program the plug-in loads from a bank, so another factory program there makes
    // a successful load differ from the start-up state.
    bank[0] = factoryProgram(24);
    writeBytes(file("vox.zrb"), encodeBank(bank.data()));
    ASSERT_EQ(convert({file("vox.zrb"), file("vox.fxb")}).status, 0);
    const CRun converted = run({kWineRun, kWinBuild + "/presets/mkpreset.exe", file("vox.zrb"), file("wine.fxb")});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(readBytes(file("wine.fxb")), readBytes(file("vox.fxb")));

    const auto wineRender = [&](const std::string& out, const std::vector<std::string>& options) {
        return run(joined({kWineRun, wineHost, "render", winePlugin, file("in.wav"), file(out)}, options));
    };
    ASSERT_EQ(wineRender("values.wav", asParameters(bank[0])).status, 0);
    // wine.fxp, saved here, is the input of the next render and of the native one below, so this
    // order has to stay.
    const CRun loaded = wineRender("bank.wav", {"--fxb", file("vox.fxb"), "--save-fxp", file("wine.fxp")});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    ASSERT_EQ(wineRender("program.wav", {"--fxp", file("wine.fxp"), "--save-fxb", file("wine-saved.fxb")}).status, 0);
    expectSameRender("values.wav", "bank.wav");
    expectSameRender("values.wav", "program.wav");
    // The native host loads the program that the Windows host saved. Equal banks from both then
    // show that reading and writing agree across the systems.
    ASSERT_EQ(render("native.wav", {"--fxp", file("wine.fxp"), "--save-fxb", file("native-saved.fxb")}).status, 0);
    EXPECT_EQ(readBytes(file("wine-saved.fxb")), readBytes(file("native-saved.fxb")));
}

namespace {

// Answers just the version question. An effect in these tests gets 0 for everything else it asks.
VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

std::string display(AutoComp& effect, VstInt32 index)
{
    // Starts zeroed, so a display call that wrote nothing would give an empty string and not
    // leftover stack contents.
    char text[64] = {};
    effect.getParameterDisplay(index, text);
    return text;
}

}  // namespace

TEST(EffectProgramsTest, StartsFromProgramZeroAndKeepsNanOut)
{
    AutoComp effect(quietHost);
    const std::vector<std::string> displays = {display(effect, 0), display(effect, 2), display(effect, 4),
                                               display(effect, 5), display(effect, 6)};
    EXPECT_EQ(displays, (std::vector<std::string>{"Valve", "3:1", "5.00", "5.00", "0.00"}));
    // The parameters of a new effect and the values of program 0 must agree, so a host that reads
    // either one sees the same state.
    for (VstInt32 p = 0; p < kNumParams; ++p)
        EXPECT_EQ(effect.getParameter(p), effect.programs[0].getValue(p)) << p;

    // Another program is made current first, so that the writes below can be followed into program
    // 24 and are not hidden by the start-up program.
    effect.recallProgram(24);
    EXPECT_EQ(display(effect, 0), "Clear");
    for (VstInt32 p = 0; p < kNumParams; ++p) {
        // NaN is stored as 0 both in the parameter and in the current program. One left in the
        // program would come back with the next recall or save.
        effect.setParameter(p, std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(effect.getParameter(p), 0.0f) << p;
        EXPECT_EQ(effect.programs[24].getValue(p), 0.0f) << p;
        EXPECT_EQ(effect.programs[0].getValue(p), 0.0f) << p;
    }
    // The display was Clear after the recall, so the NaN was not ignored: it moved the setting to
    // what 0 stands for.
    EXPECT_EQ(display(effect, 0), "Off");
    // Infinity goes to the upper end instead, and the current program receives the limited value
    // 1, not the one the host sent.
    effect.setParameter(5, std::numeric_limits<float>::infinity());
    EXPECT_EQ(effect.programs[24].getValue(5), 1.0f);
}
