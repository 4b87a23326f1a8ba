// mkhost bench: several plug-ins on the same generated signal, interleaved, in one run.
#include "host/Commands.h"
#include "host/RenderSession.h"
#include "host/SignalGenerator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

// Times several plug-ins on one generated signal and prints the median cost per frame of each with
// its ratio to the first. runBench reads all arguments into entries, then loads and prepares each
// plug-in with its own parameters and buffers, and only then builds the passes, which point into
// those entries. A pass takes one plug-in through the whole signal block by block and is all that
// runs between the two clock readings. The entries must therefore stay put and keep their buffers
// until the last round is done.
#define ZAM_SETTINGS "Threshold=0.7,Ratio=0.157894737"
// String literals, so that the help text below can paste both settings between its own lines, in
// the form that parsePluginArgument takes after the '@'.
#define LSP_SETTINGS "al=0.6,cr=0.301029996"

namespace {

// One plug-in of the command line: the parse fills path, label and params, the set-up fills plugin
// and the buffers, and the measured rounds append to nsPerFrame.
struct CBenchEntry {
    std::string label;
    std::string path;
    std::vector<CParamAssignment> params;
    std::unique_ptr<CPluginInstance> plugin;
    std::vector<std::vector<float>> input, output;
    std::vector<double> nsPerFrame;
};

// What one timed pass needs, gathered beforehand so that the pass itself has nothing to allocate.
// It owns only the two pointer arrays; the plug-in and the sample stores belong to a CBenchEntry.
struct CBenchPass {
    CPluginInstance* plugin;
    std::vector<float*> inputs, outputs;
    const std::vector<std::vector<float>>* inputStore;
    std::vector<std::vector<float>>* outputStore;
    size_t frames;
    VstInt32 block;
};

}  // namespace

// One pass over the whole signal. Its own symbol so that callgrind can count exactly
// the instructions inside it (--toggle-collect=mkhost_measured_pass).
extern "C" __attribute__((noinline)) void mkhost_measured_pass(CBenchPass* pass)
{
    // The last block is cut to what is left: 220500 frames at block 512 give 430 full calls and
    // one of 340 frames. Nothing is reset here, so the plug-in's state carries on from round to
    // round.
    for (size_t position = 0; position < pass->frames; position += (size_t)pass->block) {
        VstInt32 size = (VstInt32)std::min<size_t>((size_t)pass->block, pass->frames - position);
        for (size_t c = 0; c < pass->inputStore->size(); ++c)
            pass->inputs[c] = const_cast<float*>((*pass->inputStore)[c].data()) + position;
        for (size_t c = 0; c < pass->outputStore->size(); ++c)
            pass->outputs[c] = (*pass->outputStore)[c].data() + position;
        pass->plugin->processFloat(pass->inputs.data(), pass->outputs.data(), size);
    }
}

namespace {

// "PATH@KEY=V,KEY=V": the settings follow the last '@' after the last path separator.
bool parsePluginArgument(const std::string& text, CBenchEntry& entry, std::string& error)
{
    // An '@' inside a directory name must not start the settings: in /a@b/c.so the separator comes
    // after it, so the whole text is the path.
    size_t separator = text.find_last_of("/\\");
    size_t at = text.rfind('@');
    if (at != std::string::npos && (separator == std::string::npos || at > separator)) {
        entry.path = text.substr(0, at);
        std::string settings = text.substr(at + 1);
        size_t start = 0;
        // The bound is <= so that an empty list, or one that ends in a comma, still hands its
        // empty last piece to parseParamAssignment instead of passing unnoticed. Without a further
        // comma the count is larger than the rest, and substr stops at the end of the text.
        while (start <= settings.size()) {
            size_t comma = settings.find(',', start);
            CParamAssignment assignment;
            if (!parseParamAssignment(settings.substr(start, comma - start), assignment, error))
                return false;
            entry.params.push_back(assignment);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    } else {
        entry.path = text;
    }
    // The default label keeps the settings, so one file given twice with different ones can be
    // told apart in the report.
    entry.label = text.substr(separator == std::string::npos ? 0 : separator + 1);
    return true;
}

// Takes a copy, as it sorts, and needs at least one value, which the check on --rounds ensures.
// Seven values give the fourth smallest; 1, 2, 3 and 10 give 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

int runBench(const std::vector<std::string>& args)
{
    double seconds = 5.0;
    long long block = 512, rounds = 7, warmup = 1;
    std::vector<CBenchEntry> entries;
    std::vector<std::pair<long long, CParamAssignment>> extraSettings;
    std::vector<std::pair<long long, std::string>> labels;
    std::string error;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that comes last has no value, so it matches none of the branches that need one
        // and ends in the one for unknown options.
        bool hasValue = i + 1 < args.size();
        if (arg == "--block" && hasValue) {
            if (!parseInteger(args[++i], block) || block < 1 || block > 65536)
                return commandFailed("bench", "bad value for --block: '" + args[i] + "' (1 to 65536)");
        } else if (arg == "--seconds" && hasValue) {
            if (!parseNumber(args[++i], seconds) || seconds <= 0 || seconds > 600)
                return commandFailed("bench", "bad value for --seconds: '" + args[i] + "' (0 to 600)");
        } else if (arg == "--rounds" && hasValue) {
            if (!parseInteger(args[++i], rounds) || rounds < 1 || rounds > 1000)
                return commandFailed("bench", "bad value for --rounds: '" + args[i] + "' (1 to 1000)");
        } else if (arg == "--warmup" && hasValue) {
            if (!parseInteger(args[++i], warmup) || warmup < 0 || warmup > 100)
                return commandFailed("bench", "bad value for --warmup: '" + args[i] + "' (0 to 100)");
        } else if (arg == "--label" && hasValue) {
            const std::string& value = args[++i];
            size_t colon = value.find(':');
            long long number;
            if (colon == std::string::npos || !parseInteger(value.substr(0, colon), number) || number < 1)
                return commandFailed("bench", "bad value for --label: '" + value + "' (want N:TEXT)");
            labels.emplace_back(number, value.substr(colon + 1));
        } else if (arg == "--set" && hasValue) {
            const std::string& value = args[++i];
            size_t colon = value.find(':');
            long long number;
            CParamAssignment assignment;
            if (colon == std::string::npos || !parseInteger(value.substr(0, colon), number) || number < 1 ||
                !parseParamAssignment(value.substr(colon + 1), assignment, error))
                return commandFailed("bench",
                                     "bad value for --set: '" + value + "' (want N:INDEX=VALUE or N:NAME=VALUE)");
            extraSettings.emplace_back(number, assignment);
        } else if (arg.rfind("--", 0) == 0) {
            return commandFailed("bench", "unknown option or missing value: '" + arg + "' (see mkhost bench --help)");
        } else {
            CBenchEntry entry;
            if (!parsePluginArgument(arg, entry, error))
                return commandFailed("bench", error);
            entries.push_back(std::move(entry));
        }
    }
    if (entries.empty())
        return commandFailed("bench", "no plug-in given (see mkhost bench --help)");
    // The numbers can be checked only now that all plug-ins are known, so --set and --label may
    // come before the plug-in they name. They count from 1, and these settings go behind those of
    // the argument itself.
    for (auto& [number, assignment] : extraSettings) {
        if ((size_t)number > entries.size())
            return commandFailed("bench", "--set names plug-in " + std::to_string(number) + " of " +
                                              std::to_string(entries.size()));
        entries[(size_t)number - 1].params.push_back(assignment);
    }
    for (auto& [number, label] : labels) {
        if ((size_t)number > entries.size())
            return commandFailed("bench", "--label names plug-in " + std::to_string(number) + " of " +
                                              std::to_string(entries.size()));
        entries[(size_t)number - 1].label = label;
    }

    CHostOptions options;
    options.blocks.sizes = {(VstInt32)block};
    finishHostOptions(options);
    CAudioData signal = generateMusicSignal(seconds, options.settings.sampleRate);
    size_t frames = signal.frames();

    std::vector<CBenchPass> passes;
    for (CBenchEntry& entry : entries) {
        entry.plugin = CPluginInstance::load(entry.path, options.settings, error);
        if (!entry.plugin)
            return commandFailed("bench", error);
        CHostOptions entryOptions = options;
        entryOptions.params = entry.params;
        if (!preparePlugin(*entry.plugin, entryOptions, error))
            return commandFailed("bench", entry.label + ": " + error);
        if (!entry.plugin->canReplacing())
            return commandFailed("bench", entry.label + ": no processReplacing");
        // The samples are turned to float here, before the timing, and each plug-in gets its own
        // copy.
        for (const auto& channel : pluginInput(*entry.plugin, entryOptions, signal).channels)
            entry.input.emplace_back(channel.begin(), channel.end());
        entry.output.assign((size_t)entry.plugin->effect()->numOutputs, std::vector<float>(frames));
        entry.plugin->resume();
        entry.plugin->startProcess();
    }
    for (CBenchEntry& entry : entries) {
        CBenchPass pass{entry.plugin.get(), {}, {}, &entry.input, &entry.output, frames, (VstInt32)block};
        // One spare slot keeps data() from being null for a plug-in without inputs or outputs, as
        // it may be for an empty vector; the pass never fills it.
        pass.inputs.assign(entry.input.size() + 1, nullptr);
        pass.outputs.assign(entry.output.size() + 1, nullptr);
        passes.push_back(pass);
    }

    // Interleaved: every round runs each plug-in once, so drifts of the machine hit all alike.
    for (long long round = 0; round < warmup + rounds; ++round)
        for (size_t p = 0; p < entries.size(); ++p) {
            auto start = std::chrono::steady_clock::now();
            mkhost_measured_pass(&passes[p]);
            auto end = std::chrono::steady_clock::now();
            // Warm-up rounds run but are not recorded: with warmup 1 and rounds 7 the loop makes
            // eight rounds and keeps seven times per plug-in.
            if (round >= warmup)
                entries[p].nsPerFrame.push_back(
                    (double)std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count() / (double)frames);
        }

    std::printf("bench: %g Hz, block %lld, %g s generated stereo signal (%zu frames), 32-bit, median of %lld rounds\n",
                options.settings.sampleRate, block, seconds, frames, rounds);
    // The first plug-in is the base of the ratio: 20 ns for it and 30 ns for another print 1.000
    // and 1.500. A base of zero prints 0 instead of dividing by it.
    double first = median(entries[0].nsPerFrame);
    for (size_t p = 0; p < entries.size(); ++p) {
        double ns = median(entries[p].nsPerFrame);
        std::printf("  %-48s %9.2f ns/frame  %6.3f x first\n", entries[p].label.c_str(), ns,
                    first > 0 ? ns / first : 0.0);
    }
    for (CBenchEntry& entry : entries)
        entry.plugin->close();
    return 0;
}

}  // namespace

// The defaults in this text repeat the initial values in runBench, so a change to 512, 5, 7 or 1
// must be made in both places.
const CCommand kBenchCommand = {
    "bench",
    "time several plug-ins on the same generated signal",
    "usage: mkhost bench [options] PLUGIN[@KEY=VALUE,...] [PLUGIN...]\n"
    "\n"
    "Loads every PLUGIN (the same file may be given several times with different\n"
    "settings), sets its parameters (KEY: index or parameter name as shown by\n"
    "mkhost info; VALUE: normalised 0..1), resumes it and processes a generated\n"
    "music-like stereo signal at 44100 Hz, 32-bit, interleaved: each round runs every\n"
    "plug-in once over the whole signal. Prints the median ns per frame of each and the\n"
    "ratio to the first.\n"
    "\n"
    "options:\n"
    "  --block N        frames per process call (default 512)\n"
    "  --seconds S      length of the signal (default 5)\n"
    "  --rounds R       measured rounds (default 7); --warmup W unmeasured ones first (default 1)\n"
    "  --set N:KEY=V    set a parameter of the N-th plug-in (from 1), like @KEY=V\n"
    "  --label N:TEXT   name the N-th plug-in in the report\n"
    "\n"
    "Peers at threshold -24 dB, ratio 4:1. List a peer's parameters with mkhost info PLUGIN,\n"
    "then try values with --param NAME=VALUE: info prints each one's display text, e.g.\n"
    "  set param 4 (Threshold) to 0.7: display \"-24.000000\" label \"dB\"\n"
    "  ZamCompX2 (Threshold is parameter 4, Ratio 3):\n"
    "    /usr/lib/vst/ZamCompX2-vst.so@" ZAM_SETTINGS "\n"
    "  LSP Compressor Stereo (al, the threshold, is parameter 17; cr, the ratio, 21):\n"
    "    /usr/lib/vst/lsp-plugins/compressor-stereo.so@" LSP_SETTINGS "\n"
    "Ours in Valve, Clear and Off (Process is parameter 0):\n"
    "    mossKeel.so@0=1 mossKeel.so@0=0.5 mossKeel.so@0=0\n"
    "scripts/bench.sh runs exactly this comparison at blocks 512 and 64.\n",
    false,
    runBench,
};
