// Programs from outside: our host applies factory programs, preset and bank files to the
// real plug-in and saves them back; and the effect itself starts from program 0 and keeps
// NaN from the host out of the engine and the bank.
#include "host/AudioFile.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"
#include "shell/AutoComp.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

struct CRun {
    int status = -1;
    std::string out, err;
};

std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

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
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

CProgram factoryProgram(int row)
{
    CProgram program;
    applyFactoryPreset(program, row);
    return program;
}

// The factory bank as the host holds it.
std::vector<CProgram> factoryBank()
{
    std::vector<CProgram> bank(kNumPrograms);
    for (int j = 0; j < kNumPrograms; ++j)
        applyFactoryPreset(bank[j], j);
    return bank;
}

class HostProgramsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(MK_TEST_TMP_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_EQ(host({"generate", file("in.wav"), "--seconds", "1"}).status, 0);
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    CRun host(const std::vector<std::string>& args)
    {
        std::string line = quoted(MK_HOST_PATH);
        for (const std::string& arg : args)
            line += " " + quoted(arg);
        line += " >" + quoted(file("run.out")) + " 2>" + quoted(file("run.err")) + " </dev/null";
        const int raw = std::system(line.c_str());
        CRun result;
        result.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readText(file("run.out"));
        result.err = readText(file("run.err"));
        return result;
    }
    CRun render(const std::string& out, std::vector<std::string> options)
    {
        std::vector<std::string> args = {"render", MK_PLUGIN_PATH, file("in.wav"), file(out)};
        args.insert(args.end(), options.begin(), options.end());
        return host(args);
    }

    fs::path dir;
};

}  // namespace

TEST_F(HostProgramsTest, InfoListsTheBanksProgramsAndAppliesTheChosenOne)
{
    CRun info = host({"info", MK_PLUGIN_PATH, "--programs"});
    ASSERT_EQ(info.status, 0) << info.err;
    std::string expected;
    for (int j = 0; j < kNumPrograms; ++j) {
        char line[80];
        std::snprintf(line, sizeof line, "bank program %2d: \"%s\"\n", j, kFactoryPresets[j].name);
        expected += line;
    }
    EXPECT_NE(info.out.find(expected), std::string::npos) << info.out;

    info = host({"info", MK_PLUGIN_PATH, "--program", "24"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("program 0: \"Vox\""), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("param  0: name \"Process\" label \" \" display \"Clear\""), std::string::npos);
    // An explicit --param still wins over the program.
    info = host({"info", MK_PLUGIN_PATH, "--program", "24", "--param", "0=1"});
    EXPECT_NE(info.out.find("param  0: name \"Process\" label \" \" display \"Valve\""), std::string::npos);

    EXPECT_EQ(host({"info", MK_PLUGIN_PATH, "--program", "33"}).status, 1);
}

TEST_F(HostProgramsTest, SavedPresetsAndBanksRenderAndRoundTrip)
{
    ASSERT_EQ(render("current.wav", {}).status, 0);
    CRun run =
        render("hats.wav", {"--program", "12", "--save-preset", file("hats.zrk"), "--save-bank", file("hats.zrb")});
    ASSERT_EQ(run.status, 0) << run.err;
    CProgram hats = factoryProgram(12);
    EXPECT_EQ(readBytes(file("hats.zrk")), encodePreset(hats));
    std::vector<CProgram> bank = factoryBank();
    bank[0] = hats;
    EXPECT_EQ(readBytes(file("hats.zrb")), encodeBank(bank.data())) << "program 0 holds what the plug-in played";

    const std::string hatsAudio = readText(file("hats.wav"));
    EXPECT_NE(hatsAudio, readText(file("current.wav"))) << "the program reached the engine";
    ASSERT_EQ(render("from-preset.wav", {"--preset", file("hats.zrk")}).status, 0);
    ASSERT_EQ(render("from-bank.wav", {"--bank", file("hats.zrb")}).status, 0);
    ASSERT_EQ(render("from-bank-12.wav", {"--bank", file("hats.zrb"), "--program", "12"}).status, 0);
    EXPECT_EQ(readText(file("from-preset.wav")), hatsAudio);
    EXPECT_EQ(readText(file("from-bank.wav")), hatsAudio);
    EXPECT_EQ(readText(file("from-bank-12.wav")), hatsAudio);

    // Every factory program renders.
    for (int j = 0; j < kNumPrograms; ++j)
        EXPECT_EQ(render("p.wav", {"--program", std::to_string(j)}).status, 0) << j;
}

TEST_F(HostProgramsTest, RejectedFilesStopWithTheirMessage)
{
    std::vector<CProgram> bank = factoryBank();
    const Bytes bankBytes = encodeBank(bank.data());
    const Bytes presetBytes = encodePreset(bank[3]);
    writeBytes(file("short.zrb"), Bytes(bankBytes.begin(), bankBytes.end() - 1));
    writeBytes(file("bank.zrb"), bankBytes);
    writeBytes(file("preset.zrk"), presetBytes);
    struct Case {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"--bank", file("short.zrb")}, "Error #01: Invalid preset file!"},
        {{"--preset", file("bank.zrb")}, "Error #02: Not a preset file!"},
        {{"--bank", file("preset.zrk")}, "Not a bank file!"},
        {{"--preset", file("none.zrk")}, "cannot read"},
    };
    for (const Case& c : cases) {
        const CRun run = render("out.wav", c.options);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(HostProgramsTest, NanInAPresetFileArrivesAsZero)
{
    CProgram program = factoryProgram(5);
    Bytes bytes = encodePreset(program);
    for (int p : {4, 6, 9})
        for (int b = 0; b < 4; ++b)
            bytes[29 + 4 * p + b] = b < 2 ? 0xFF : (b == 2 ? 0xFF : 0x7F);  // 0x7FFFFFFF, a NaN
    writeBytes(file("nan.zrk"), bytes);
    ASSERT_EQ(render("out.wav", {"--preset", file("nan.zrk"), "--save-preset", file("back.zrk")}).status, 0);
    program.setValue(4, 0.0f);
    program.setValue(6, 0.0f);
    EXPECT_EQ(readBytes(file("back.zrk")), encodePreset(program));
}

namespace {

VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

std::string display(AutoComp& effect, VstInt32 index)
{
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
    for (VstInt32 p = 0; p < kNumParams; ++p)
        EXPECT_EQ(effect.getParameter(p), effect.programs[0].getValue(p)) << p;

    effect.recallProgram(24);
    EXPECT_EQ(display(effect, 0), "Clear");
    for (VstInt32 p = 0; p < kNumParams; ++p) {
        effect.setParameter(p, std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(effect.getParameter(p), 0.0f) << p;
        EXPECT_EQ(effect.programs[24].getValue(p), 0.0f) << p;
        EXPECT_EQ(effect.programs[0].getValue(p), 0.0f) << p;
    }
    EXPECT_EQ(display(effect, 0), "Off");
    effect.setParameter(5, std::numeric_limits<float>::infinity());
    EXPECT_EQ(effect.programs[24].getValue(5), 1.0f);
}
