// mkhost bench: several plug-ins on the same generated signals, interleaved, in one run.
#include "host/Commands.h"
#include "host/RenderSession.h"
#include "host/SignalGenerator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

// String literals rather than constants, so that the compiler can join them with the neighbouring
// pieces of the help text at the end.
#define ZAM_SETTINGS "Threshold=0.7,Ratio=0.157894737"
#define LSP_SETTINGS "al=0.6,cr=0.301029996"

namespace {

using CChannels = std::vector<std::vector<float>>;

// One plug-in of the command line with everything measured for it. The vectors `plugins`, `input`
// and `nsPerFrame` run in parallel, indexed by signal row.
struct CBenchEntry {
    std::string label;
    std::string path;
    std::vector<CParamAssignment> params;
    // One instance per signal row, so that no row depends on the rows before it.
    std::vector<std::unique_ptr<CPluginInstance>> plugins;
    // These point into the `inputs` maps of the signal rows, so the rows have to outlive the
    // entries' use and must not be moved once the plug-ins are started.
    std::vector<const CChannels*> input;  // per signal row (shared by plug-ins with the same inputs)
    // Shared by the instances of all rows; a pass overwrites what the one before it left, since
    // the samples are never read back.
    CChannels output;
    std::vector<std::vector<double>> nsPerFrame;  // per signal row, per round
};

// One row of the report: a signal of the table at a peak level.
struct CSignalRow {
    std::string name;
    double peakDb;
    bool atItsOwnLevel;  // the default signal as generated
    CAudioData data;
    // Single-precision copies made before the timing starts, so that the conversion from double is
    // not measured.
    std::map<int, CChannels> inputs;  // by the plug-in's number of inputs
};

// All that a timed pass needs, gathered beforehand so that the measured function allocates
// nothing. The stores and the plug-in are borrowed; `inputs` and `outputs` are pointer tables that
// the pass aims anew for each block.
struct CBenchPass {
    CPluginInstance* plugin;
    std::vector<float*> inputs, outputs;
    const CChannels* inputStore;
    CChannels* outputStore;
    size_t frames;
    VstInt32 block;
};

}  // namespace

// One pass over the whole signal. Its own symbol so that callgrind can count exactly
// the instructions inside it (--toggle-collect=mkhost_measured_pass).
extern "C" __attribute__((noinline)) void mkhost_measured_pass(CBenchPass* pass)
{
    for (size_t position = 0; position < pass->frames; position += (size_t)pass->block) {
        // The last block may be shorter: 220500 frames in blocks of 512 make 430 full blocks and
        // one of 340.
        VstInt32 size = (VstInt32)std::min<size_t>((size_t)pass->block, pass->frames - position);
        // The samples are shared and const, but the plug-in call takes plain float pointers, hence
        // the cast.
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
    // An '@' inside a directory name does not start settings: "/opt/a@b/x.so" is a path as a
    // whole, while "/opt/x.so@0=1" splits into the path and "0=1".
    if (at != std::string::npos && (separator == std::string::npos || at > separator)) {
        entry.path = text.substr(0, at);
        std::string settings = text.substr(at + 1);
        size_t start = 0;
        // Runs with start equal to the size too, so the empty piece after a trailing comma or a
        // bare '@' is handed to the parser instead of being skipped silently.
        while (start <= settings.size()) {
            size_t comma = settings.find(',', start);
            CParamAssignment assignment;
            // Without a further comma the length becomes a huge number, which substr cuts off at
            // the end of the text.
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
    // Keeps the settings in the label, so the same file given twice with different settings can be
    // told apart: "/opt/x.so@0=1" is shown as "x.so@0=1".
    entry.label = text.substr(separator == std::string::npos ? 0 : separator + 1);
    return true;
}

// Takes a copy because it sorts. The list must not be empty, which holds here as at least one
// round is measured. For an even count the two middle values are averaged: 1, 2, 4, 9 gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The command line of a bench run.
struct CBenchSetup {
    // The initialisers are the defaults that the help text states, so both have to change
    // together.
    double seconds = 5.0;
    long long block = 512, rounds = 7, warmup = 1;
    std::vector<std::string> signalNames;  // --signal (none: the default signal)
    std::vector<double> levels = {-24.0, -12.0, 0.0};  // --levels
    // Numbers as the user counts them, from 1, not indices into `entries`.
    std::vector<size_t> peers;  // --peers (not given: all but the first)
    bool noPeers = false;  // --peers none
    bool listSignals = false;  // --signal list
    std::vector<CBenchEntry> entries;
    std::vector<std::pair<long long, CParamAssignment>> extraSettings;  // --set N:...
    std::vector<std::pair<long long, std::string>> labels;  // --label N:...
};

// "N:REST" with N from 1 on.
bool parseNumbered(const std::string& value, long long& number, std::string& rest)
{
    // Splits at the first colon, so the rest may contain more of them: "2:a:b" gives 2 and "a:b".
    // A number below 1 is refused here, which lets applyNumberedOptions subtract 1 without a
    // check.
    size_t colon = value.find(':');
    if (colon == std::string::npos || !parseInteger(value.substr(0, colon), number) || number < 1)
        return false;
    rest = value.substr(colon + 1);
    return true;
}

// "-24,-12,0": levels in dBFS.
bool parseLevels(const std::string& text, std::vector<double>& levels)
{
    // Drops the defaults or an earlier --levels, so the last option given wins. A true result
    // means at least one level, and signalRows depends on that to produce a row.
    levels.clear();
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        double level;
        // The order of the tests matters: `level` has no value until parseNumber has succeeded.
        if (!parseNumber(text.substr(start, comma - start), level) || level > 0.0 || level < -200.0)
            return false;
        levels.push_back(level);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// "2,3": plug-in numbers from 2 on.
bool parsePeers(const std::string& text, std::vector<size_t>& peers)
{
    peers.clear();
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        long long number;
        // Plug-in 1 is the one being compared, so it cannot be its own peer. The upper bound is
        // checked in applyNumberedOptions, when the number of plug-ins is known.
        if (!parseInteger(text.substr(start, comma - start), number) || number < 2)
            return false;
        peers.push_back((size_t)number);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// Returns a pointer into the static table, or null for an unknown name.
const CSignalKind* signalKind(const std::string& name)
{
    for (size_t k = 0; k < kNumSignalKinds; ++k)
        if (name == kSignalKinds[k].name)
            return &kSignalKinds[k];
    return nullptr;
}

// --signal NAME: a signal of the table or all of them.
bool parseSignal(const std::string& value, std::vector<std::string>& names)
{
    // Names add up over repeated options and are not checked for duplicates: a signal named twice
    // gets its rows twice.
    if (value == "all") {
        for (size_t k = 0; k < kNumSignalKinds; ++k)
            names.push_back(kSignalKinds[k].name);
        return true;
    }
    if (!signalKind(value))
        return false;
    names.push_back(value);
    return true;
}

std::string knownSignals()
{
    std::string known;
    for (size_t k = 0; k < kNumSignalKinds; ++k)
        known += std::string(k ? ", " : "") + kSignalKinds[k].name;
    return known;
}

// Reads the options and plug-ins; false with the message of the first bad one.
bool parseBenchArguments(const std::vector<std::string>& args, CBenchSetup& setup, std::string& error)
{
    // Stores the message and returns false, so that a caller can fail in one return statement.
    auto bad = [&](const std::string& message) {
        error = message;
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that needs a value but stands last matches none of the branches that ask for
        // one and ends in the "unknown option or missing value" message.
        bool hasValue = i + 1 < args.size();
        if (arg == "--block" && hasValue) {
            // The increment consumes the value, so the message on the next line already reads the
            // value and not the option.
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
        } else if (arg == "--signal" && hasValue) {
            // This test moves on to the value even when it fails; the else branch therefore reads
            // args[i] without another increment.
            if (args[++i] == "list")
                setup.listSignals = true;
            else if (!parseSignal(args[i], setup.signalNames))
                return bad("unknown signal: '" + args[i] + "' (" + knownSignals() + ", all or list)");
        } else if (arg == "--levels" && hasValue) {
            if (!parseLevels(args[++i], setup.levels))
                return bad("bad value for --levels: '" + args[i] + "' (dBFS from -200 to 0, separated by commas)");
        } else if (arg == "--peers" && hasValue) {
            // Set anew by each --peers, so a later list undoes an earlier "none" and the other way
            // round.
            setup.noPeers = args[++i] == "none";
            if (setup.noPeers)
                setup.peers.clear();
            else if (!parsePeers(args[i], setup.peers))
                return bad("bad value for --peers: '" + args[i] + "' (want N,M,... from 2, or none)");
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
            // Any message that parseParamAssignment leaves in `error` is replaced by the one that
            // names the whole option.
            if (!parseNumbered(value, number, setting) || !parseParamAssignment(setting, assignment, error))
                return bad("bad value for --set: '" + value + "' (want N:INDEX=VALUE or N:NAME=VALUE)");
            setup.extraSettings.emplace_back(number, assignment);
        } else if (arg.rfind("--", 0) == 0) {
            // Whatever begins with "--" and was not taken above is an error; other arguments are
            // plug-ins, numbered in the order they are given.
            return bad("unknown option or missing value: '" + arg + "' (see mkhost bench --help)");
        } else {
            CBenchEntry entry;
            if (!parsePluginArgument(arg, entry, error))
                return false;
            setup.entries.push_back(std::move(entry));
        }
    }
    // Listing the signals is the one use that needs no plug-in.
    if (setup.entries.empty() && !setup.listSignals)
        return bad("no plug-in given (see mkhost bench --help)");
    return true;
}

// Gives the --set and --label options to the plug-ins they number.
bool applyNumberedOptions(CBenchSetup& setup, std::string& error)
{
    // Runs after the whole command line is parsed, because an option may name a plug-in that comes
    // after it, as in "--label 2:X a.so b.so".
    auto outOfRange = [&](const char* option, long long number) {
        error = std::string(option) + " names plug-in " + std::to_string(number) + " of " +
                std::to_string(setup.entries.size());
        return false;
    };
    for (auto& [number, assignment] : setup.extraSettings) {
        if ((size_t)number > setup.entries.size())
            return outOfRange("--set", number);
        // Added behind the settings from the plug-in's own '@' part, so the list keeps those
        // first.
        setup.entries[(size_t)number - 1].params.push_back(assignment);
    }
    for (auto& [number, label] : setup.labels) {
        if ((size_t)number > setup.entries.size())
            return outOfRange("--label", number);
        setup.entries[(size_t)number - 1].label = label;
    }
    for (size_t number : setup.peers)
        if (number > setup.entries.size())
            return outOfRange("--peers", (long long)number);
    // With three plug-ins the default is 2 and 3. With a single one the list stays empty, and
    // printTable leaves out the comparison column.
    if (setup.peers.empty() && !setup.noPeers)
        for (size_t number = 2; number <= setup.entries.size(); ++number)
            setup.peers.push_back(number);
    return true;
}

// The rows: each signal named at each level (silence once), or the default signal as generated.
std::vector<CSignalRow> signalRows(const CBenchSetup& setup, double sampleRate)
{
    std::vector<CSignalRow> rows;
    if (setup.signalNames.empty()) {
        // The sole row of a run without --signal; printReport relies on this and reads just row 0.
        rows.push_back({"own", -1.0, true, generateMusicSignal(setup.seconds, sampleRate), {}});
        return rows;
    }
    for (const std::string& name : setup.signalNames)
        for (double level : setup.levels) {
            CSignalRow row{name, level, false, {}, {}};
            generateSignal(name, setup.seconds, sampleRate, level, row.data);
            rows.push_back(std::move(row));
            // Silence is the same at any peak level, so one row is enough. The break leaves the
            // loop over levels, not the one over names: two signals of which one is silence, at
            // three levels, make four rows.
            if (name == "silence")
                break;
        }
    return rows;
}

// Loads and prepares an instance of every plug-in for every row, gives it the row's signal and
// resumes it.
bool startPlugins(std::vector<CBenchEntry>& entries, const CHostOptions& options, std::vector<CSignalRow>& rows,
                  std::string& error)
{
    for (CBenchEntry& entry : entries) {
        // A copy per plug-in, so that the settings of one do not reach the next.
        CHostOptions entryOptions = options;
        entryOptions.params = entry.params;
        for (CSignalRow& row : rows) {
            std::unique_ptr<CPluginInstance> plugin = CPluginInstance::load(entry.path, options.settings, error);
            if (!plugin)
                return false;
            if (!preparePlugin(*plugin, entryOptions, error)) {
                error = entry.label + ": " + error;
                return false;
            }
            // Checked before any timing, since the passes process in replacing mode.
            if (!plugin->canReplacing()) {
                error = entry.label + ": no processReplacing";
                return false;
            }
            const int numInputs = plugin->effect()->numInputs;
            // Plug-ins with the same number of inputs share one set of samples per row: the first
            // of them creates it, and the others find it in the map.
            auto found = row.inputs.find(numInputs);
            if (found == row.inputs.end()) {
                CChannels channels;
                // The range constructor converts the double samples to float one by one.
                for (const auto& channel : pluginInput(*plugin, entryOptions, row.data).channels)
                    channels.emplace_back(channel.begin(), channel.end());
                found = row.inputs.emplace(numInputs, std::move(channels)).first;
            }
            // The address stays valid while later plug-ins add entries, because a std::map does
            // not move its elements.
            entry.input.push_back(&found->second);
            // Allocated with the first row and reused for the rest, so rows are expected to have
            // equal lengths; they do because one duration and one sample rate go into all of them.
            if (entry.output.empty())
                entry.output.assign((size_t)plugin->effect()->numOutputs, std::vector<float>(row.data.frames()));
            plugin->resume();
            plugin->startProcess();
            entry.plugins.push_back(std::move(plugin));
        }
        // One empty list per row, which measureRounds then fills by index.
        entry.nsPerFrame.assign(rows.size(), {});
    }
    return true;
}

// Interleaved: every round runs each plug-in once over each signal, so drifts of the machine hit
// all alike.
void measureRounds(std::vector<CBenchEntry>& entries, size_t rowCount, size_t frames, const CBenchSetup& setup)
{
    std::vector<CBenchPass> passes;  // passes[row * entries + entry]
    for (size_t r = 0; r < rowCount; ++r)
        for (CBenchEntry& entry : entries) {
            // The pass keeps pointers into the entry, so `entries` must not grow or be reordered
            // until the measuring is over.
            CBenchPass pass{entry.plugins[r].get(), {}, {}, entry.input[r], &entry.output, frames,
                            (VstInt32)setup.block};
            // One slot more than there are channels, left null. It keeps the table non-empty, and
            // so its address usable, even for a plug-in without inputs.
            pass.inputs.assign(entry.input[r]->size() + 1, nullptr);
            pass.outputs.assign(entry.output.size() + 1, nullptr);
            passes.push_back(pass);
        }
    // The plug-in changes fastest, then the signal, then the round. Instances are not reset in
    // between: a later round feeds the signal from its start to an instance that carries on from
    // its previous state. By default 8 rounds run and the last 7 are recorded.
    for (long long round = 0; round < setup.warmup + setup.rounds; ++round)
        for (size_t r = 0; r < rowCount; ++r)
            for (size_t p = 0; p < entries.size(); ++p) {
                auto start = std::chrono::steady_clock::now();
                // The index follows the order in which the passes were built: with 3 plug-ins, row
                // 2 and plug-in 1 are at 2 * 3 + 1 = 7.
                mkhost_measured_pass(&passes[r * entries.size() + p]);
                auto end = std::chrono::steady_clock::now();
                // Warm-up passes are timed like the rest, but their times are dropped, so
                // first-use costs such as cold caches stay out of the median.
                if (round >= setup.warmup)
                    entries[p].nsPerFrame[r].push_back(
                        (double)std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count() /
                        (double)frames);
            }
}

std::string rowName(const CSignalRow& row)
{
    char text[64];
    // Tested first, because the level stored for a silent row has no meaning. Longer names are cut
    // to fit the buffer by snprintf.
    if (row.name == "silence")
        std::snprintf(text, sizeof text, "silence");
    else if (row.atItsOwnLevel)
        std::snprintf(text, sizeof text, "%s (%g dBFS)", row.name.c_str(), row.peakDb);
    else
        std::snprintf(text, sizeof text, "%s %g dBFS", row.name.c_str(), row.peakDb);
    return text;
}

// The first plug-in's slowest row against its fastest, among the rows that pass the filter.
template <typename Filter>
void printSpread(const std::string& what, const std::vector<CSignalRow>& rows, const std::vector<double>& ns,
                 Filter keep)
{
    // Indices into `rows` and `ns`, which run in parallel; -1 means that no row has passed the
    // filter yet. Both are set by the first row that passes, so testing one of them is enough
    // further down.
    int slow = -1, fast = -1;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!keep(rows[r]))
            continue;
        if (slow < 0 || ns[r] > ns[(size_t)slow])
            slow = (int)r;
        if (fast < 0 || ns[r] < ns[(size_t)fast])
            fast = (int)r;
    }
    // Prints nothing if no row passed, and avoids a division by zero if the fastest time is 0.
    if (slow < 0 || ns[(size_t)fast] <= 0)
        return;
    std::printf("  %-28s %6.3f x: slowest %s (%.2f), fastest %s (%.2f)\n", what.c_str(),
                ns[(size_t)slow] / ns[(size_t)fast], rowName(rows[(size_t)slow]).c_str(), ns[(size_t)slow],
                rowName(rows[(size_t)fast]).c_str(), ns[(size_t)fast]);
}

// ns per frame: a row per signal, a column per plug-in, and the first against the fastest of its
// peers; then the first plug-in's slowest signal against its fastest.
void printTable(const std::vector<CBenchEntry>& entries, const std::vector<CSignalRow>& rows, const CBenchSetup& setup)
{
    std::printf("  %-20s", "ns/frame");
    // The precision cuts labels to 12 characters and the width pads shorter ones, so the columns
    // stay aligned; --label helps where cut names look alike.
    for (const CBenchEntry& entry : entries)
        std::printf(" %12.12s", entry.label.c_str());
    if (!setup.peers.empty()) {
        std::printf("   1st / fastest of");
        for (size_t number : setup.peers)
            std::printf(" %zu", number);
    }
    std::printf("\n");
    std::vector<double> firstNs;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::printf("  %-20s", rowName(rows[r]).c_str());
        // Zero stands for "no peer seen yet" and is replaced by the first peer's time.
        double fastestPeer = 0.0;
        for (size_t p = 0; p < entries.size(); ++p) {
            // One slow round, for instance after an interruption by the system, hardly moves the
            // median, whereas it would shift a mean.
            double ns = median(entries[p].nsPerFrame[r]);
            std::printf(" %12.2f", ns);
            if (p == 0)
                firstNs.push_back(ns);
            else if (std::find(setup.peers.begin(), setup.peers.end(), p + 1) != setup.peers.end() &&
                     (fastestPeer == 0.0 || ns < fastestPeer))
                fastestPeer = ns;
        }
        if (!setup.peers.empty())
            std::printf("   %6.3f x", fastestPeer > 0 ? firstNs[r] / fastestPeer : 0.0);
        std::printf("\n");
    }
    std::printf("%s, its slowest signal against its fastest:\n", entries[0].label.c_str());
    printSpread("all but silence", rows, firstNs, [](const CSignalRow& row) { return row.name != "silence"; });
    // One line per level, comparing signals of equal peak. The exact comparison of doubles works
    // because signalRows copied each row's level from this same list.
    for (double level : setup.levels)
        printSpread(std::to_string((int)level) + " dBFS", rows, firstNs,
                    [level](const CSignalRow& row) { return row.name != "silence" && row.peakDb == level; });
}

void printReport(const std::vector<CBenchEntry>& entries, const std::vector<CSignalRow>& rows, double sampleRate,
                 size_t frames, const CBenchSetup& setup)
{
    std::printf("bench: %g Hz, block %lld, %g s generated stereo signal%s (%zu frames), 32-bit, median of %lld "
                "rounds\n",
                sampleRate, setup.block, setup.seconds, rows.size() > 1 ? "s" : "", frames, setup.rounds);
    if (!setup.signalNames.empty()) {
        printTable(entries, rows, setup);
        return;
    }
    // The reference for the ratios below; the first plug-in is therefore listed with 1.000 against
    // itself, unless its time is 0.
    double first = median(entries[0].nsPerFrame[0]);
    for (size_t p = 0; p < entries.size(); ++p) {
        double ns = median(entries[p].nsPerFrame[0]);
        std::printf("  %-48s %9.2f ns/frame  %6.3f x first\n", entries[p].label.c_str(), ns,
                    first > 0 ? ns / first : 0.0);
    }
}

int runBench(const std::vector<std::string>& args)
{
    CBenchSetup setup;
    std::string error;
    if (!parseBenchArguments(args, setup, error))
        return commandFailed("bench", error);
    // Answered before plug-in numbers are checked and anything is loaded, so it works without a
    // plug-in.
    if (setup.listSignals) {
        for (size_t k = 0; k < kNumSignalKinds; ++k)
            std::printf("%-8s %s\n", kSignalKinds[k].name, kSignalKinds[k].description);
        return 0;
    }
    if (!applyNumberedOptions(setup, error))
        return commandFailed("bench", error);

    CHostOptions options;
    // The block size has to be in place before the options are finished, and the sample rate is
    // read from them afterwards.
    options.blocks.sizes = {(VstInt32)setup.block};
    finishHostOptions(options);
    // Complete before startPlugins takes addresses inside it, and declared in this scope so that
    // it lives until the report is printed.
    std::vector<CSignalRow> rows = signalRows(setup, options.settings.sampleRate);
    // There is always a row 0: either the default signal or the first named one at its first
    // level. Its length serves for all rows.
    size_t frames = rows[0].data.frames();
    if (!startPlugins(setup.entries, options, rows, error))
        return commandFailed("bench", error);

    measureRounds(setup.entries, rows.size(), frames, setup);
    printReport(setup.entries, rows, options.settings.sampleRate, frames, setup);
    // Instances are closed after the report, so that closing them falls outside the measured time.
    for (CBenchEntry& entry : setup.entries)
        for (auto& plugin : entry.plugins)
            plugin->close();
    return 0;
}

}  // namespace

// Ties the name typed after mkhost to runBench and holds the help text. The defaults and ranges
// described there are plain text, not taken from CBenchSetup, so a change there has to be repeated
// here.
const CCommand kBenchCommand = {
    "bench",
    "time several plug-ins on the same generated signals",
    "usage: mkhost bench [options] PLUGIN[@KEY=VALUE,...] [PLUGIN...]\n"
    "\n"
    "Loads every PLUGIN (the same file may be given several times with different\n"
    "settings), sets its parameters (KEY: index or parameter name as shown by\n"
    "mkhost info; VALUE: normalised 0..1), resumes it and processes a generated\n"
    "stereo signal at 44100 Hz, 32-bit, interleaved: each round runs every plug-in\n"
    "once over every signal (an instance of it for each signal). Without --signal the\n"
    "signal is the music-like one that mkhost generate writes, and the report gives\n"
    "the median ns per frame of each plug-in and its ratio to the first. With\n"
    "--signal it is a table: a row per signal and level, a column per plug-in, the\n"
    "first plug-in against the fastest of its peers, and the first plug-in's slowest\n"
    "signal against its fastest (silence apart).\n"
    "\n"
    "options:\n"
    "  --block N        frames per process call (default 512)\n"
    "  --seconds S      length of each signal (default 5)\n"
    "  --signal NAME    a signal of the table (may be repeated; all: every one; list:\n"
    "                   print the table's signals and stop)\n"
    "  --levels L,...   peak levels of the table's signals in dBFS (default -24,-12,0)\n"
    "  --peers N,...    the plug-ins the first is compared with (default: all others;\n"
    "                   none: no comparison)\n"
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
    "scripts/bench.sh runs exactly this comparison on every signal at blocks 512 and 64.\n",
    false,
    runBench,
};
