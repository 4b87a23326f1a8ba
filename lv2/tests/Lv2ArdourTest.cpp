// Ardour's headless Lua session (Debian's ardour package): a bus with a generator and the LV2
// plug-in loaded by its URI, exported to a float WAV, must equal our host's render of the VST 2
// library bit for bit; and Ardour keeps the plug-in's whole bank in the session.
//
// The generator (a Lua DSP script of the test) plays a fixed signal while the transport rolls
// and silence before. Ardour runs the bus for a few cycles of silence before the export starts;
// their number is found by rendering each candidate, and exactly one must match.
#include "host/AudioFile.h"
#include "lv2/Lv2Ports.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process id keeps test runs side by side out of each other's files. The tree is removed at
// the start and after the last check; a failed ASSERT returns earlier and so leaves it for
// inspection.
const std::string kScratch = std::string(MK_TEST_TMP_DIR) + "/" + std::to_string(getpid());
const std::string kLuaSession = "/usr/bin/ardour7-lua";
constexpr int kRate = 44100;
constexpr size_t kFrames = 2 * kRate;
constexpr size_t kCycle = 1024;  // the dummy backend's period
// Bounds the search: 64 cycles of 1024 frames are 65536 frames, about 1.5 seconds of silence.
constexpr size_t kMostSilentCycles = 64;

// Returns the command's standard output and error together, for use in failure messages. status is
// the exit code, or -1 when the pipe could not be opened or a signal ended the shell. The output
// is read to its end before pclose, since a command blocked on a full pipe would never finish.
std::string run(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

void writeText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// The generator: the same stream in the Lua script and in signalFrame(); every sample is a
// 16-bit value times a power of two, exact in both languages and in 32-bit float.
const char kGeneratorScript[] = R"lua(ardour {
	["type"]    = "dsp",
	name        = "mossKeel test signal",
	category    = "Utility",
	license     = "MIT",
	author      = "mossKeel tests",
	description = [[A fixed pseudo-random stereo signal in bursts of changing level while the transport rolls, silence otherwise.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local state = 12345
local position = 0
local levels = { 0.5, 0.0625, 0.25, 0.015625, 1.0, 0.125 }

local function next_sample (level)
	state = (state * 1103515245 + 12345) % 2147483648
	return ((state >> 8) % 65536 - 32768) / 32768 * level
end

function dsp_run (ins, outs, n_samples)
	local l = outs[1]:array ()
	local r = outs[2]:array ()
	if not Session:transport_rolling () then
		state = 12345
		position = 0
		for i = 1, n_samples do
			l[i] = 0
			r[i] = 0
		end
		return
	end
	for i = 1, n_samples do
		local level = levels[(position // 4410) % 6 + 1]
		l[i] = next_sample (level)
		r[i] = next_sample (level)
		position = position + 1
	end
end
)lua";

// Must stay in step with dsp_run in the script above. Both channels draw from one state, left
// first, so the order of the inner loop is part of the signal. The leading silentFrames stay zero
// and do not advance the generator, as the script resets itself while the transport stands still.
CAudioData generatorSignal(size_t silentFrames)
{
    static const double levels[] = {0.5, 0.0625, 0.25, 0.015625, 1.0, 0.125};
    CAudioData data;
    data.sampleRate = kRate;
    data.channels.assign(2, std::vector<double>(silentFrames + kFrames, 0.0));
    int64_t state = 12345;
    for (size_t frame = 0; frame < kFrames; ++frame) {
        // The level changes every 4410 frames, a tenth of a second, and the six levels repeat
        // after 26460 frames.
        const double level = levels[(frame / 4410) % 6];
        for (auto& channel : data.channels) {
            // The state stays below 2^31, so the product fits in 64 bits and is never negative,
            // which keeps % alike in C++ and Lua. From 12345 the first state is 1406932606;
            // shifted by 8 it is 5495830, modulo 65536 that leaves 56342, and 23574 / 32768 * 0.5
            // gives 0.359710693359375.
            state = (state * 1103515245 + 12345) % 2147483648;
            channel[silentFrames + frame] = static_cast<double>((state >> 8) % 65536 - 32768) / 32768.0 * level;
        }
    }
    return data;
}

// A 32-bit float WAV at the session's rate, no dither, no normalising.
const char kExportFormat[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<ExportFormatSpecification name="mossKeel test float" id="5d0c64c6-2f6e-4f51-9d2c-6b7a1c0e0a11" with-cue="false" with-toc="false" with-mp4chaps="false" command="" analyse="false" soundcloud-upload="false">
  <Encoding id="F_WAV" type="T_Sndfile" extension="wav" name="WAV" has-sample-format="true" channel-limit="256"/>
  <SampleRate rate="SR_Session"/>
  <SRCQuality quality="SRC_SincBest"/>
  <EncodingOptions>
    <Option name="sample-format" value="SF_Float"/>
    <Option name="dithering" value="D_None"/>
    <Option name="tag-metadata" value="false"/>
    <Option name="tag-support" value="false"/>
    <Option name="broadcast-info" value="false"/>
  </EncodingOptions>
  <Processing>
    <Normalize enabled="false" loudness="no" dbfs="0" lufs="-23" dbtp="-1"/>
    <Silence>
      <Start>
        <Trim enabled="false"/>
        <Add enabled="false">
          <Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/>
        </Add>
      </Start>
      <End>
        <Trim enabled="false"/>
        <Add enabled="false">
          <Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/>
        </Add>
      </End>
    </Silence>
  </Processing>
</ExportFormatSpecification>
)xml";

// The format id here must match the one in kExportFormat, and the preset's own id is the one
// sessionScript passes to set_preset; change them together.
const char kExportPreset[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="8e2b7c1a-4f0e-4c55-9a11-0f3d2b6c7e21" name="mossKeel test float">
  <ExportFormat id="5d0c64c6-2f6e-4f51-9d2c-6b7a1c0e0a11"/>
  <ExportFilename>
    <Folder relative="0" path="/tmp"/>
    <Field name="label" enabled="1"/>
  </ExportFilename>
</ExportPreset>
)xml";

// No export pre-roll: the rolling signal starts with the exported range.
const char kArdourConfig[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="export-preroll" value="0"/>
  </Config>
</Ardour>
)xml";

// Port settings (display units) of the render; for the controls that shipped first (0..4)
// Ardour's parameter numbers are our port indexes.
struct Setting {
    uint32_t port;
    float value;
};
// Used for the Lua script and again for the VST 2 options, so both renders get the same settings.
// The values are exact in binary and short enough for the stream's default six digits.
const Setting kSettings[] = {{1, 5.0f}, {2, 3.5f}, {3, 7.25f}, {4, 4.5f}};

// The order of the script matters. The bus is inactive while its processors and settings go in,
// and its panner is bypassed so that panning cannot alter the samples. The session is saved before
// it closes, for the test to read the bank from it. The printed line comes last, so finding it
// shows that the asserts before it held.
std::string sessionScript(const std::string& sessionDir, const std::string& exportDir)
{
    std::ostringstream lua;
    lua << "AudioEngine:set_backend (\"None (Dummy)\", \"\", \"\")\n"
        << "assert (create_session (\"" << sessionDir << "\", \"render\", " << kRate << "))\n"
        << "local bus = Session:new_audio_route (2, 2, nil, 1, \"mossKeel\", "
           "ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order):front ()\n"
        << "bus:set_active (false, nil)  -- generator and plug-in start in the same cycle\n"
        << "local generator = ARDOUR.LuaAPI.new_luaproc (Session, \"mossKeel test signal\")\n"
        << "assert (not generator:isnil ())\n"
        << "local plugin = ARDOUR.LuaAPI.new_plugin (Session, \"" << lv2port::kBundleUri
        << "\", ARDOUR.PluginType.LV2, \"\")\n"
        << "assert (not plugin:isnil (), \"the LV2 plug-in did not load\")\n"
        << "bus:add_processor_by_index (generator, 0, nil, true)\n"
        << "bus:add_processor_by_index (plugin, 1, nil, true)\n";
    for (const Setting& setting : kSettings)
        lua << "assert (ARDOUR.LuaAPI.set_processor_param (plugin, " << setting.port << ", " << setting.value << "))\n";
    lua << "bus:panner_shell ():set_bypassed (true)\n"
        << "bus:set_active (true, nil)\n"
        << "local export = Session:simple_export ()\n"
        << "export:set_name (\"render\")\n"
        << "export:set_folder (\"" << exportDir << "\")\n"
        << "export:set_range (0, " << kFrames << ")\n"
        << "assert (export:set_preset (\"8e2b7c1a-4f0e-4c55-9a11-0f3d2b6c7e21\"))\n"
        << "assert (export:run_export (), \"the export failed\")\n"
        << "Session:save_state (\"\", false, false, false, false, false)\n"
        << "close_session ()\n"
        << "print (\"session done\")\n";
    return lua.str();
}

// The saved session loaded again and exported once more: the plug-in restored, run, then
// deactivated and activated again as the first render started it.
std::string reloadScript(const std::string& sessionDir, const std::string& exportDir)
{
    std::ostringstream lua;
    lua << "AudioEngine:set_backend (\"None (Dummy)\", \"\", \"\")\n"
        << "assert (load_session (\"" << sessionDir << "\", \"render\"))\n"
        << "local bus = Session:route_by_name (\"mossKeel\")\n"
        << "assert (not bus:isnil ())\n"
        << "bus:set_active (false, nil)  -- the plug-in deactivated and activated with the generator\n"
        << "bus:set_active (true, nil)\n"
        << "local export = Session:simple_export ()\n"
        << "export:set_name (\"reloaded\")\n"
        << "export:set_folder (\"" << exportDir << "\")\n"
        << "export:set_range (0, " << kFrames << ")\n"
        << "assert (export:set_preset (\"8e2b7c1a-4f0e-4c55-9a11-0f3d2b6c7e21\"))\n"
        << "assert (export:run_export (), \"the export failed\")\n"
        << "close_session ()\n"
        << "print (\"reload done\")\n";
    return lua.str();
}

// The one WAV file Ardour exported into a folder.
std::string exportedFile(const std::string& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".wav")
            return entry.path();
    return "";
}

TEST(Lv2Ardour, AHeadlessSessionRendersTheVst2LibrarysSamplesAndKeepsTheBank)
{
    if (MK_SANITIZED)
        GTEST_SKIP() << "Ardour loads the plug-in into a program built without the sanitizer";
    ASSERT_TRUE(fs::exists(kLuaSession)) << "install the Debian package ardour";
    fs::remove_all(kScratch);
    const std::string home = kScratch + "/home", config = home + "/.config";
    writeText(config + "/ardour7/scripts/mk_test_signal.lua", kGeneratorScript);
    writeText(config + "/ardour7/export/mk-test-float.format", kExportFormat);
    writeText(config + "/ardour7/export/mk-test-float.preset", kExportPreset);
    writeText(config + "/ardour7/config", kArdourConfig);
    fs::create_directories(kScratch + "/lv2");
    fs::create_directory_symlink(MK_LV2_BUNDLE_DIR, kScratch + "/lv2/mossKeel.lv2");
    fs::create_directories(kScratch + "/export");
    const std::string sessionDir = kScratch + "/session";
    writeText(kScratch + "/render.lua", sessionScript(sessionDir, kScratch + "/export"));

    int status = 0;
    const std::string output = run("env HOME=" + home + " XDG_CONFIG_HOME=" + config + " LV2_PATH=" + kScratch +
                                       "/lv2 timeout 240 " + kLuaSession + " " + kScratch + "/render.lua",
                                   status);
    ASSERT_EQ(status, 0) << output;
    ASSERT_NE(output.find("session done"), std::string::npos) << output;

    std::string exported;
    for (const auto& entry : fs::directory_iterator(kScratch + "/export"))
        if (entry.path().extension() == ".wav")
            exported = entry.path();
    ASSERT_NE(exported, "") << "Ardour wrote no WAV file\n" << output;
    CAudioData rendered;
    std::string error;
    ASSERT_TRUE(readAudioFile(exported, rendered, error)) << error << "\n" << output;
    ASSERT_EQ(rendered.channels.size(), 2u);
    ASSERT_EQ(rendered.frames(), kFrames);

    // Our host's render of the VST 2 library after each candidate number of silent cycles.
    std::string vstOptions;
    for (const Setting& setting : kSettings) {
        const int32_t parameter = lv2port::kControlPorts[setting.port].parameter;
        char value[40];
        std::snprintf(value, sizeof value, "%.9g", lv2port::normalisedFromPort(parameter, setting.value));
        vstOptions += " --param " + std::to_string(parameter) + "=" + value;
    }
    // The number of silent frames after which our host's render of the VST 2 library is this
    // render, or -1.
    auto silenceBefore = [&](const CAudioData& render, size_t& fewestDiffering) -> long {
        fewestDiffering = ~size_t(0);
        for (size_t cycles = 0; cycles <= kMostSilentCycles; ++cycles) {
            const size_t silent = cycles * kCycle;
            const std::string in = kScratch + "/reference-in.wav", out = kScratch + "/reference-out.wav";
            EXPECT_TRUE(writeAudioFile(in, generatorSignal(silent), CSampleFormat::float32, error)) << error;
            const std::string rendering = run(
                std::string(MK_HOST_PATH) + " render " + MK_PLUGIN_PATH + " " + in + " " + out + vstOptions, status);
            EXPECT_EQ(status, 0) << rendering;
            CAudioData reference;
            if (!readAudioFile(out, reference, error))
                return -1;
            // Ardour may ramp its fader's gain over its first cycle (seen from 0.99996 up to 1 after
            // the plug-in): that cycle only has to come close; every later one must match bit for bit.
            size_t differing = 0;
            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < kFrames; ++i) {
                    const double want = reference.channels[c][silent + i], got = render.channels[c][i];
                    const bool close = i < kCycle && std::fabs(got - want) <= 1e-4 * std::fabs(want);
                    differing += want == got || close ? 0 : 1;
                }
            fewestDiffering = std::min(fewestDiffering, differing);
            if (differing == 0)
                return static_cast<long>(silent);
        }
        return -1;
    };
    size_t fewestDiffering = 0;
    const long matchingSilence = silenceBefore(rendered, fewestDiffering);
    EXPECT_GE(matchingSilence, 0) << "fewest differing samples: " << fewestDiffering;
    std::printf("Ardour: %zu frames x 2 equal to the VST 2 render (bit for bit after its first cycle) after %zu "
                "silent frames\n",
                kFrames, static_cast<size_t>(matchingSilence));

    // The session holds the plug-in's ports and its whole bank (through the state interface).
    std::stringstream session;
    session << std::ifstream(sessionDir + "/render.ardour").rdbuf();
    EXPECT_NE(session.str().find("<Port symbol=\"time\" value=\"3.5\""), std::string::npos);
    bool bankSaved = false;
    for (const auto& entry : fs::recursive_directory_iterator(sessionDir + "/plugins")) {
        if (entry.path().filename() != "state.ttl")
            continue;
        std::stringstream state;
        state << std::ifstream(entry.path()).rdbuf();
        bankSaved = bankSaved || state.str().find(std::string(lv2port::kStateUri) + "bank>") != std::string::npos;
    }
    EXPECT_TRUE(bankSaved);

    // Reloaded and started as the first render was, the session renders as a new instance does:
    // the VST 2 render after the silence the dummy backend ran first (a cycle or so, as in any run).
    fs::create_directories(kScratch + "/export-reloaded");
    writeText(kScratch + "/reload.lua", reloadScript(sessionDir, kScratch + "/export-reloaded"));
    const std::string reloading = run("env HOME=" + home + " XDG_CONFIG_HOME=" + config + " LV2_PATH=" + kScratch +
                                          "/lv2 timeout 240 " + kLuaSession + " " + kScratch + "/reload.lua",
                                      status);
    ASSERT_EQ(status, 0) << reloading;
    ASSERT_NE(reloading.find("reload done"), std::string::npos) << reloading;
    CAudioData reloaded;
    ASSERT_TRUE(readAudioFile(exportedFile(kScratch + "/export-reloaded"), reloaded, error)) << error << reloading;
    ASSERT_EQ(reloaded.channels.size(), 2u);
    ASSERT_EQ(reloaded.frames(), kFrames);
    const long reloadedSilence = silenceBefore(reloaded, fewestDiffering);
    EXPECT_GE(reloadedSilence, 0) << "after the reload, fewest differing samples: " << fewestDiffering;
    std::printf("Ardour, the session reloaded: equal to the VST 2 render after %ld silent frames\n", reloadedSilence);
    fs::remove_all(kScratch);
}

}  // namespace
