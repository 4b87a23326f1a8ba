// mkhost bench: several plug-ins on the same generated signal, interleaved, in one run.
#include "host/Commands.h"
#include "host/RenderSession.h"
#include "host/SignalGenerator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#define ZAM_SETTINGS "Threshold=0.7,Ratio=0.157894737"
#define LSP_SETTINGS "al=0.6,cr=0.301029996"

namespace {

struct CBenchEntry {
    std::string label;
    std::string path;
    std::vector<CParamAssignment> params;
    std::unique_ptr<CPluginInstance> plugin;
    std::vector<std::vector<float>> input, output;
    std::vector<double> nsPerFrame;
};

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
    size_t separator = text.find_last_of("/\\");
    size_t at = text.rfind('@');
    if (at != std::string::npos && (separator == std::string::npos || at > separator)) {
        entry.path = text.substr(0, at);
        std::string settings = text.substr(at + 1);
        size_t start = 0;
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
    entry.label = text.substr(separator == std::string::npos ? 0 : separator + 1);
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The command line of a bench run.
struct CBenchSetup {
    double seconds = 5.0;
    long long block = 512, rounds = 7, warmup = 1;
    std::vector<CBenchEntry> entries;
    std::vector<std::pair<long long, CParamAssignment>> extraSettings;  // --set N:...
    std::vector<std::pair<long long, std::string>> labels;  // --label N:...
};

// "N:REST" with N from 1 on.
bool parseNumbered(const std::string& value, long long& number, std::string& rest)
{
    size_t colon = value.find(':');
    if (colon == std::string::npos || !parseInteger(value.substr(0, colon), number) || number < 1)
        return false;
    rest = value.substr(colon + 1);
    return true;
}

// Reads the options and plug-ins; false with the message of the first bad one.
bool parseBenchArguments(const std::vector<std::string>& args, CBenchSetup& setup, std::string& error)
{
    auto bad = [&](const std::string& message) {
        error = message;
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool hasValue = i + 1 < args.size();
        if (arg == "--block" && hasValue) {
            if (!parseInteger(args[++i], setup.block) || setup.block < 1 || setup.block > 65536)
                return bad("bad value for --block: '" + args[i] + "' (1 to 65536)");
        } else if (arg == "--seconds" && hasValue) {
            if (!parseNumber(args[++i], setup.seconds) || setup.seconds <= 0 || setup.seconds > 600)
                return bad("bad value for --seconds: '" + args[i] + "' (0 to 600)");
        } else if (arg == "--rounds" && hasValue) {
            if (!parseInteger(args[++i], setup.rounds) || setup.rounds < 1 || setup.rounds > 1000)
                return bad("bad value for --rounds: '" + args[i] + "' (1 to 1000)");
        } else if (arg == "--warmup" && hasValue) {
            if (!parseInteger(args[++i], setup.warmup) || setup.warmup < 0 || setup.warmup > 100)
                return bad("bad value for --warmup: '" + args[i] + "' (0 to 100)");
        } else if (arg == "--label" && hasValue) {
            const std::string& value = args[++i];
            long long number;
            std::string label;
            if (!parseNumbered(value, number, label))
                return bad("bad value for --label: '" + value + "' (want N:TEXT)");
            setup.labels.emplace_back(number, label);
        } else if (arg == "--set" && hasValue) {
            const std::string& value = args[++i];
            long long number;
            std::string setting;
            CParamAssignment assignment;
            if (!parseNumbered(value, number, setting) || !parseParamAssignment(setting, assignment, error))
                return bad("bad value for --set: '" + value + "' (want N:INDEX=VALUE or N:NAME=VALUE)");
            setup.extraSettings.emplace_back(number, assignment);
        } else if (arg.rfind("--", 0) == 0) {
            return bad("unknown option or missing value: '" + arg + "' (see mkhost bench --help)");
        } else {
            CBenchEntry entry;
            if (!parsePluginArgument(arg, entry, error))
                return false;
            setup.entries.push_back(std::move(entry));
        }
    }
    if (setup.entries.empty())
        return bad("no plug-in given (see mkhost bench --help)");
    return true;
}

// Gives the --set and --label options to the plug-ins they number.
bool applyNumberedOptions(CBenchSetup& setup, std::string& error)
{
    auto outOfRange = [&](const char* option, long long number) {
        error = std::string(option) + " names plug-in " + std::to_string(number) + " of " +
                std::to_string(setup.entries.size());
        return false;
    };
    for (auto& [number, assignment] : setup.extraSettings) {
        if ((size_t)number > setup.entries.size())
            return outOfRange("--set", number);
        setup.entries[(size_t)number - 1].params.push_back(assignment);
    }
    for (auto& [number, label] : setup.labels) {
        if ((size_t)number > setup.entries.size())
            return outOfRange("--label", number);
        setup.entries[(size_t)number - 1].label = label;
    }
    return true;
}

// Loads and prepares every plug-in, gives it the signal and resumes it.
bool startPlugins(std::vector<CBenchEntry>& entries, const CHostOptions& options, const CAudioData& signal,
                  std::string& error)
{
    for (CBenchEntry& entry : entries) {
        entry.plugin = CPluginInstance::load(entry.path, options.settings, error);
        if (!entry.plugin)
            return false;
        CHostOptions entryOptions = options;
        entryOptions.params = entry.params;
        if (!preparePlugin(*entry.plugin, entryOptions, error)) {
            error = entry.label + ": " + error;
            return false;
        }
        if (!entry.plugin->canReplacing()) {
            error = entry.label + ": no processReplacing";
            return false;
        }
        for (const auto& channel : pluginInput(*entry.plugin, entryOptions, signal).channels)
            entry.input.emplace_back(channel.begin(), channel.end());
        entry.output.assign((size_t)entry.plugin->effect()->numOutputs, std::vector<float>(signal.frames()));
        entry.plugin->resume();
        entry.plugin->startProcess();
    }
    return true;
}

// Interleaved: every round runs each plug-in once, so drifts of the machine hit all alike.
void measureRounds(std::vector<CBenchEntry>& entries, size_t frames, const CBenchSetup& setup)
{
    std::vector<CBenchPass> passes;
    for (CBenchEntry& entry : entries) {
        CBenchPass pass{entry.plugin.get(), {}, {}, &entry.input, &entry.output, frames, (VstInt32)setup.block};
        pass.inputs.assign(entry.input.size() + 1, nullptr);
        pass.outputs.assign(entry.output.size() + 1, nullptr);
        passes.push_back(pass);
    }
    for (long long round = 0; round < setup.warmup + setup.rounds; ++round)
        for (size_t p = 0; p < entries.size(); ++p) {
            auto start = std::chrono::steady_clock::now();
            mkhost_measured_pass(&passes[p]);
            auto end = std::chrono::steady_clock::now();
            if (round >= setup.warmup)
                entries[p].nsPerFrame.push_back(
                    (double)std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count() / (double)frames);
        }
}

void printReport(const std::vector<CBenchEntry>& entries, double sampleRate, size_t frames, const CBenchSetup& setup)
{
    std::printf("bench: %g Hz, block %lld, %g s generated stereo signal (%zu frames), 32-bit, median of %lld rounds\n",
                sampleRate, setup.block, setup.seconds, frames, setup.rounds);
    double first = median(entries[0].nsPerFrame);
    for (size_t p = 0; p < entries.size(); ++p) {
        double ns = median(entries[p].nsPerFrame);
        std::printf("  %-48s %9.2f ns/frame  %6.3f x first\n", entries[p].label.c_str(), ns,
                    first > 0 ? ns / first : 0.0);
    }
}

int runBench(const std::vector<std::string>& args)
{
    CBenchSetup setup;
    std::string error;
    if (!parseBenchArguments(args, setup, error) || !applyNumberedOptions(setup, error))
        return commandFailed("bench", error);

    CHostOptions options;
    options.blocks.sizes = {(VstInt32)setup.block};
    finishHostOptions(options);
    CAudioData signal = generateMusicSignal(setup.seconds, options.settings.sampleRate);
    size_t frames = signal.frames();
    if (!startPlugins(setup.entries, options, signal, error))
        return commandFailed("bench", error);

    measureRounds(setup.entries, frames, setup);
    printReport(setup.entries, options.settings.sampleRate, frames, setup);
    for (CBenchEntry& entry : setup.entries)
        entry.plugin->close();
    return 0;
}

}  // namespace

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
