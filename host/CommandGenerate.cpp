// mkhost generate: the deterministic music-like test signal as a WAV file.
#include "host/Commands.h"
#include "host/HostOptions.h"
#include "host/SignalGenerator.h"

namespace {

// Turns the command line into a duration, a sample rate, a sample format and one output path, then
// passes the result of generateMusicSignal straight to writeAudioFile. A rejected value, an
// unknown option, a second path or a missing path ends the run through commandFailed before any
// signal is made. Options and path may come in any order, and a repeated option keeps its last
// value.
int runGenerate(const std::vector<std::string>& args)
{
    double seconds = 20.0, sampleRate = 44100.0;
    CSampleFormat format = CSampleFormat::float32;
    std::string path, error;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // False for the last argument, so a trailing "--seconds" skips its own branch and is
        // reported as unexpected instead of reading past the end of args.
        bool hasValue = i + 1 < args.size();
        if (arg == "--seconds" && hasValue) {
            if (!parseNumber(args[++i], seconds) || seconds <= 0 || seconds > 3600)
                return commandFailed("generate", "bad value for --seconds: '" + args[i] + "' (0 to 3600)");
        } else if (arg == "--sample-rate" && hasValue) {
            if (!parseNumber(args[++i], sampleRate) || sampleRate < 1000 || sampleRate > 1536000)
                return commandFailed("generate", "bad value for --sample-rate: '" + args[i] + "'");
        } else if (arg == "--format" && hasValue) {
            if (!parseSampleFormat(args[++i], format))
                return commandFailed("generate", "bad value for --format: '" + args[i] + "' (pcm16, pcm24, f32, f64)");
        } else if (arg.rfind("--", 0) == 0 || !path.empty()) {
            return commandFailed("generate", "unexpected argument '" + arg + "' (see mkhost generate --help)");
        } else {
            path = arg;
        }
    }
    if (path.empty())
        return commandFailed("generate", "no output file given");
    if (!writeAudioFile(path, generateMusicSignal(seconds, sampleRate), format, error))
        return commandFailed("generate", error);
    return 0;
}

}  // namespace

// A namespace-scope const is private to its source file by default; the extern declaration in
// Commands.h gives this one external linkage.
const CCommand kGenerateCommand = {
    "generate",
    "write the deterministic music-like stereo test signal",
    "usage: mkhost generate OUT.wav [--seconds S] [--sample-rate R] [--format F]\n"
    "\n"
    "Writes S seconds (default 20) of a stereo test song at R Hz (default 44100): kick,\n"
    "snare, hats, bass and a pad in sections of changing loudness, peak -1 dBFS. The same\n"
    "arguments always give the same file. F: pcm16, pcm24, f32 (default) or f64.\n",
    false,
    runGenerate,
};
