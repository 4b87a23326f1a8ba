// mkhost render: a WAV file through a plug-in into another WAV file.
#include "host/Commands.h"
#include "host/LevelMeter.h"
#include "host/ProgramOptions.h"
#include "host/RenderSession.h"

#include <cmath>
#include <cstdio>

namespace {

// Runs a WAV file through a plug-in and writes the result, with an optional CSV of levels before
// and after. runRender settles the options and sample rate first, because loading the plug-in
// takes the finished settings; then it opens the plug-in, applies program and parameters, renders,
// saves program files and closes. The output is checked and written only after the close, from
// buffers the command holds itself. countNonFinite supports that check by counting NaN and
// infinite samples over all channels.
size_t countNonFinite(const CAudioData& data)
{
    size_t count = 0;
    for (const auto& channel : data.channels)
        for (double sample : channel)
            count += std::isfinite(sample) ? 0 : 1;
    return count;
}

int runRender(const std::vector<std::string>& args)
{
    CHostOptions options;
    CProgramChoice programChoice;
    std::vector<std::string> positional;
    std::string meterCsv, error;
    double meterWindowMs = 10.0;
    bool sampleRateGiven = false;
    CSampleFormat format = CSampleFormat::float32;
    bool formatGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Recorded separately because settings.sampleRate alone cannot tell a rate the user asked
        // for from a default.
        if (arg == "--sample-rate")
            sampleRateGiven = true;
        int parsed = parseHostOption(args, i, options, error);
        if (parsed < 0)
            return commandFailed("render", error);
        if (parsed == 0)
            parsed = parseProgramOption(args, i, programChoice, true, error);
        if (parsed < 0)
            return commandFailed("render", error);
        if (parsed > 0)
            continue;
        bool hasValue = i + 1 < args.size();
        if (arg == "--meter-csv" && hasValue) {
            meterCsv = args[++i];
        } else if (arg == "--meter-window" && hasValue) {
            // The window is kept in milliseconds here and divided by 1000 for measureLevels, so
            // the default 10 becomes 0.01 s.
            if (!parseNumber(args[++i], meterWindowMs) || meterWindowMs < 0.1 || meterWindowMs > 10000)
                return commandFailed("render", "bad value for --meter-window: '" + args[i] + "' (0.1 to 10000 ms)");
        } else if (arg == "--out-format" && hasValue) {
            if (!parseSampleFormat(args[++i], format))
                return commandFailed("render",
                                     "bad value for --out-format: '" + args[i] + "' (pcm16, pcm24, f32, f64)");
            formatGiven = true;
        } else if (arg.rfind("--", 0) == 0) {
            return commandFailed("render", "unknown option or missing value: '" + arg + "' (see mkhost render --help)");
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 3)
        return commandFailed("render", "want PLUGIN IN.wav OUT.wav (see mkhost render --help)");
    // Decided after the loop, so option order does not matter: --double alone gives f64, while
    // --double with --out-format pcm16 stays pcm16.
    if (!formatGiven && options.doublePrecision)
        format = CSampleFormat::float64;

    CAudioData file;
    if (!readAudioFile(positional[1], file, error))
        return commandFailed("render", error);
    // Without --sample-rate the file decides. With it, samples are only reinterpreted: one second
    // at 44100 Hz processed as 96000 Hz is still 44100 frames, which the plug-in takes for about
    // 0.46 s. This must precede the load, which receives the settings.
    if (!sampleRateGiven)
        options.settings.sampleRate = file.sampleRate;
    else if (options.settings.sampleRate != file.sampleRate)
        std::fprintf(stderr, "note: %s is at %g Hz, processed as %g Hz (no resampling)\n", positional[1].c_str(),
                     file.sampleRate, options.settings.sampleRate);
    finishHostOptions(options);

    auto plugin = CPluginInstance::load(positional[0], options.settings, error);
    if (!plugin)
        return commandFailed("render", error);
    openPlugin(*plugin, options);
    if (!applyProgramChoice(*plugin, programChoice, error) || !setParameters(*plugin, options, error))
        return commandFailed("render", error);
    // The input stays separate from the output because the level CSV compares the two after
    // rendering.
    CAudioData input = pluginInput(*plugin, options, file), output;
    if (!renderAudio(*plugin, options, input, output, error))
        return commandFailed("render", error);
    // Saving after the render captures changes the plug-in made to its state while processing, and
    // it has to happen before the close.
    if (!saveProgramFiles(*plugin, programChoice, error))
        return commandFailed("render", error);
    plugin->close();
    // The output is labelled with the file's rate, not the processing rate, so a forced
    // --sample-rate does not change the speed at which the result plays back.
    output.sampleRate = file.sampleRate;

    // Only a warning: the samples are still written and the exit status is not affected. A count
    // of zero skips the message.
    if (size_t bad = countNonFinite(output))
        std::fprintf(stderr, "warning: the plug-in produced %zu non-finite samples\n", bad);
    // Checked before writing, so a plug-in without outputs leaves no output file behind.
    if (output.channels.empty())
        return commandFailed("render", "the plug-in has no outputs");
    if (!writeAudioFile(positional[2], output, format, error))
        return commandFailed("render", error);
    // The WAV file is already written at this point, so a failure here returns an error status but
    // leaves the rendered audio in place.
    if (!meterCsv.empty() && !writeLevelCsv(meterCsv, measureLevels(input, output, meterWindowMs / 1000.0), error))
        return commandFailed("render", error);
    // The rate shown is the one used for processing, which differs from the output file's when
    // --sample-rate overrides it.
    std::printf("rendered %zu frames at %g Hz, %s, %zu output channel%s -> %s\n", output.frames(),
                options.settings.sampleRate, options.doublePrecision ? "64-bit" : "32-bit", output.channels.size(),
                output.channels.size() == 1 ? "" : "s", positional[2].c_str());
    return 0;
}

}  // namespace

// The initialisers are positional and must follow the field order of CCommand; the true marks a
// command whose help ends with the shared host options.
const CCommand kRenderCommand = {
    "render",
    "process a WAV file through a plug-in",
    "usage: mkhost render PLUGIN IN.wav OUT.wav [options] [host options]\n"
    "\n"
    "Sends open, sample rate, block size, precision, speaker arrangement and parameters,\n"
    "then resume and startProcess, processes IN.wav block by block, then stopProcess,\n"
    "suspend and close, and writes OUT.wav (one channel per plug-in output). The sample\n"
    "rate is the file's unless --sample-rate is given.\n"
    "\n"
    "options:\n"
    "  --out-format F         pcm16, pcm24, f32 (default) or f64 (default with --double)\n"
    "  --meter-csv FILE       write time, input and output RMS level (dBFS) and their\n"
    "                         difference (gain change, dB) per window, measured by the host\n"
    "  --meter-window MS      window of --meter-csv (default 10 ms)\n"
    "\n"
    "programs (applied after the plug-in is opened and before any --param):\n" MK_PROGRAM_OPTIONS_HELP
        MK_SAVE_OPTIONS_HELP MK_PROGRAM_FILES_HELP,
    true,
    runRender,
};
