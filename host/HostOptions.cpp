/*
 * Turns the command-line options shared by the subcommands into a CHostOptions and plans the block
 * size of each process call. Arguments go one by one to parseHostOption, which tries the plain
 * flags first and then a table that pairs option names with parsers. A parser checks its value
 * fully before storing it, so a refused value leaves the options as they were. finishHostOptions
 * has to run after the last option, because the announced block size may depend on the whole block
 * plan. Parameter settings are only collected during parsing; applyParam resolves and sends them
 * once a plug-in is loaded.
 */
#include "host/HostOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

// The extern declaration in the header gives this const array external linkage. The text is not
// built from kValueOptions or parseHostFlag, so a new option or a changed default has to be
// written here as well.
const char kHostOptionsHelp[] =
    "  --sample-rate R        sample rate announced and used (default 44100)\n"
    "  --block N              block size of every process call (default 512); 0 announces block\n"
    "                         size 0 and sends empty calls between blocks of 512\n"
    "  --blocks A,B,...       cycle through these block sizes (0 = a call with no frames)\n"
    "  --random-blocks MAX[:SEED]  random block sizes 0..MAX\n"
    "  --announce-block N     block size sent with effSetBlockSize (default: the largest used)\n"
    "  --no-resume            process without effMainsChanged/effStartProcess first\n"
    "  --double               64-bit processing (processDoubleReplacing)\n"
    "  --in-place             the same buffers for input and output\n"
    "  --speakers IN:OUT      send a speaker arrangement (1:1, 1:2, 2:2, ...; mono = 1:1, stereo = 2:2)\n"
    "  --pin1-disconnected    answer audioMasterPinConnected for pin 1 with 'not connected'\n"
    "  --no-time              answer audioMasterGetTime with 0\n"
    "  --host-version N       answer audioMasterVersion with N (default 2400)\n"
    "  --print-callbacks      print automate/beginEdit/endEdit/updateDisplay calls on stderr\n"
    "  --param I=V            set parameter I (index or name) to the normalised value V first\n";

// Decimal only, and the whole text must be used up: "12x" fails because end stops at the x.
// Leading blanks and a sign pass, as strtoll takes them. value may be overwritten even when the
// result is false.
bool parseInteger(const std::string& text, long long& value)
{
    // strtoll leaves end on the terminator of an empty text and returns 0, which the final test
    // would accept as a number.
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoll reports overflow through errno and does not reset it on success, so an older error
    // has to be cleared first.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end && *end == 0;
}

bool parseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // strtod also reads "nan", which would slip through a range check such as the sample rate's,
    // where both comparisons with it are false.
    return errno == 0 && end && *end == 0 && std::isfinite(value);
}

namespace {

// 1048576 frames. The messages of the block options spell this limit out and have to change with
// it. It also keeps randomMax + 1 in sizeOf far from overflowing.
constexpr long long kMaxBlock = 1 << 20;
constexpr VstInt32 kZeroBlockCompanion = 512;

bool parseBlockSize(const std::string& text, VstInt32& size)
{
    long long value;
    if (!parseInteger(text, value) || value < 0 || value > kMaxBlock)
        return false;
    size = (VstInt32)value;
    return true;
}

}  // namespace

VstInt32 CBlockPlan::largest() const
{
    // In random mode this is the upper bound, which the sizes actually drawn may not reach.
    if (random)
        return randomMax;
    return sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
}

// A list is indexed by the call number, so {0, 512} gives 0, 512, 0, 512. Random mode ignores the
// number and steps the seed, so asking twice about one call gives two different draws: ask once
// per process call, in order.
VstInt32 CBlockPlan::sizeOf(size_t call)
{
    if (!random)
        return sizes[call % sizes.size()];
    // xorshift: the same seed gives the same sizes everywhere.
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    // The modulus is randomMax + 1 so that randomMax itself can come up. Seed 1 becomes 270369
    // after the three shifts; with randomMax 512 the first size is 270369 % 513 = 18.
    return (VstInt32)(seed % (uint32_t)(randomMax + 1));
}

bool parseParamAssignment(const std::string& text, CParamAssignment& assignment, std::string& error)
{
    // Splitting at the last equals sign lets a name contain one: "A=B=0.5" sets the parameter
    // "A=B" to 0.5.
    size_t equals = text.rfind('=');
    double value;
    if (equals == std::string::npos || equals == 0 || !parseNumber(text.substr(equals + 1), value)) {
        error = "bad parameter setting '" + text + "' (want INDEX=VALUE or NAME=VALUE, VALUE normalised 0..1)";
        return false;
    }
    std::string key = text.substr(0, equals);
    long long index;
    // A key that reads as a whole number is taken as an index, so a parameter whose name is only
    // digits cannot be reached by that name.
    if (parseInteger(key, index)) {
        // Negative numbers are refused because applyParam reads a negative index as "look up the
        // name".
        if (index < 0 || index > 0x7fffffff) {
            error = "bad parameter index in '" + text + "'";
            return false;
        }
        assignment.index = (VstInt32)index;
    } else {
        assignment.index = -1;
        assignment.name = key;
    }
    assignment.value = (float)value;
    return true;
}

bool applyParam(CPluginInstance& plugin, const CParamAssignment& assignment, VstInt32& index, std::string& error)
{
    index = assignment.index;
    if (index < 0) {
        index = plugin.findParameter(assignment.name);
        if (index < 0) {
            error = "the plug-in has no parameter named '" + assignment.name + "'";
            return false;
        }
    }
    // The upper bound can only be checked now, since the count comes from the loaded plug-in.
    if (index >= plugin.numParams()) {
        error = "parameter index " + std::to_string(index) + " out of range (the plug-in has " +
                std::to_string(plugin.numParams()) + ")";
        return false;
    }
    plugin.setParameter(index, assignment.value);
    return true;
}

namespace {

// Each parser stores a good value into the options, or says what the value should be.
bool parseSampleRateOption(const std::string& value, CHostOptions& options, std::string& expected)
{
    double rate;
    if (!parseNumber(value, rate) || rate < 1000.0 || rate > 1536000.0) {
        expected = "1000 to 1536000";
        return false;
    }
    options.settings.sampleRate = rate;
    return true;
}

bool parseBlockOption(const std::string& value, CHostOptions& options, std::string& expected)
{
    VstInt32 size;
    if (!parseBlockSize(value, size)) {
        expected = "0 to 1048576";
        return false;
    }
    // A fresh plan drops what an earlier --blocks or --random-blocks left, above all the random
    // flag, which sizeOf tests first.
    options.blocks = CBlockPlan{};
    options.blocks.sizes = {size};
    if (size == 0) {
        // Block size 0: announced as such, with empty process calls between real blocks
        // so that the audio still gets through.
        options.blocks.sizes = {0, kZeroBlockCompanion};
        options.settings.blockSize = 0;
        // Without this mark finishHostOptions would replace the 0 with 512, the largest size in
        // the plan.
        options.blockAnnounced = true;
    }
    return true;
}

bool parseBlocksOption(const std::string& value, CHostOptions& options, std::string& expected)
{
    std::vector<VstInt32> sizes;
    size_t start = 0;
    for (;;) {
        size_t comma = value.find(',', start);
        VstInt32 size;
        // After the last comma the count is huge and substr simply stops at the end of the text.
        // An empty piece, as in "64,,128" or "64,", fails in parseInteger and refuses the whole
        // list.
        if (!parseBlockSize(value.substr(start, comma - start), size)) {
            expected = "a comma-separated list of sizes 0 to 1048576";
            return false;
        }
        sizes.push_back(size);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // A cycle of nothing but empty calls would never move any audio. sizes holds at least one
    // entry here, so the iterator can be dereferenced.
    if (*std::max_element(sizes.begin(), sizes.end()) == 0) {
        expected = "at least one size above 0";
        return false;
    }
    options.blocks = CBlockPlan{};
    options.blocks.sizes = sizes;
    return true;
}

bool parseRandomBlocksOption(const std::string& value, CHostOptions& options, std::string& expected)
{
    size_t colon = value.find(':');
    VstInt32 largest;
    long long seed = 1;
    // Without a colon the whole value is MAX and the seed stays 1. Seed 0 is refused because
    // xorshift maps 0 to 0, which would make each block empty; the upper limit is what the 32-bit
    // seed can hold.
    if (!parseBlockSize(value.substr(0, colon), largest) || largest == 0 ||
        (colon != std::string::npos &&
         (!parseInteger(value.substr(colon + 1), seed) || seed <= 0 || seed > 0xffffffffll))) {
        expected = "MAX 1 to 1048576, optional :SEED above 0";
        return false;
    }
    options.blocks = CBlockPlan{};
    options.blocks.random = true;
    options.blocks.randomMax = largest;
    options.blocks.seed = (uint32_t)seed;
    return true;
}

bool parseAnnounceBlockOption(const std::string& value, CHostOptions& options, std::string& expected)
{
    VstInt32 size;
    if (!parseBlockSize(value, size)) {
        expected = "0 to 1048576";
        return false;
    }
    // Changes only what the plug-in is told; the sizes really used stay with the block plan.
    options.settings.blockSize = size;
    options.blockAnnounced = true;
    return true;
}

bool parseSpeakersOption(const std::string& value, CHostOptions& options, std::string& expected)
{
    // The two words become ordinary pairs, so one check covers all spellings.
    std::string pair = value == "mono" ? "1:1" : value == "stereo" ? "2:2" : value;
    size_t colon = pair.find(':');
    long long in, out;
    if (colon == std::string::npos || !parseInteger(pair.substr(0, colon), in) ||
        !parseInteger(pair.substr(colon + 1), out) || in < 1 || in > 8 || out < 1 || out > 8) {
        expected = "IN:OUT with 1 to 8 channels each, or mono / stereo";
        return false;
    }
    options.speakerInputs = (int)in;
    options.speakerOutputs = (int)out;
    return true;
}

bool parseHostVersionOption(const std::string& value, CHostOptions& options, std::string& expected)
{
    long long version;
    if (!parseInteger(value, version) || version < 0 || version > 0x7fffffff) {
        expected = "a non-negative number";
        return false;
    }
    options.settings.versionAnswer = (VstInt32)version;
    return true;
}

// Fills `error` with the whole message itself (parseParamAssignment's).
bool parseParamOption(const std::string& value, CHostOptions& options, std::string& error)
{
    CParamAssignment assignment;
    if (!parseParamAssignment(value, assignment, error))
        return false;
    options.params.push_back(assignment);
    return true;
}

struct ValueOption {
    const char* name;
    bool (*parse)(const std::string& value, CHostOptions& options, std::string& message);
    bool parserSaysAll;  // the parser's message is the whole error, not what the value should be
};

constexpr ValueOption kValueOptions[] = {
    {"--sample-rate", parseSampleRateOption, false},
    {"--block", parseBlockOption, false},
    {"--blocks", parseBlocksOption, false},
    {"--random-blocks", parseRandomBlocksOption, false},
    {"--announce-block", parseAnnounceBlockOption, false},
    {"--speakers", parseSpeakersOption, false},
    {"--host-version", parseHostVersionOption, false},
    {"--param", parseParamOption, true},
};

// The flags without a value; true when `option` is one (and sets it).
bool parseHostFlag(const std::string& option, CHostOptions& options)
{
    // Some flags switch a default off, so the value to store is passed in. The chain below stops
    // at the first name that matches.
    auto flag = [&](const char* name, bool& target, bool value) {
        if (option != name)
            return false;
        target = value;
        return true;
    };
    return flag("--no-resume", options.resume, false) || flag("--double", options.doublePrecision, true) ||
           flag("--in-place", options.inPlace, true) ||
           flag("--pin1-disconnected", options.settings.pin1Connected, false) ||
           flag("--no-time", options.settings.answerTime, false) ||
           flag("--print-callbacks", options.settings.printCallbacks, true);
}

}  // namespace

// On 1, i rests on the last argument used, be it the flag or the value, so the caller's loop still
// has to step past it.
int parseHostOption(const std::vector<std::string>& args, size_t& i, CHostOptions& options, std::string& error)
{
    const std::string& option = args[i];
    if (parseHostFlag(option, options))
        return 1;
    const auto row = std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                                  [&](const ValueOption& candidate) { return option == candidate.name; });
    if (row == std::end(kValueOptions))
        return 0;
    if (i + 1 >= args.size()) {
        error = option + " needs a value";
        return -1;
    }
    // The next argument is taken whatever it looks like: "--block --double" is reported as a bad
    // value, not a missing one. option refers to the array element and still names the option
    // after i has moved.
    const std::string& value = args[++i];
    std::string message;
    if (!row->parse(value, options, message)) {
        // For "--block -1" this reads: bad value for --block: '-1' (0 to 1048576).
        error = row->parserSaysAll ? message : "bad value for " + option + ": '" + value + "' (" + message + ")";
        return -1;
    }
    return 1;
}

void finishHostOptions(CHostOptions& options)
{
    // With --blocks 64,256,128 the plug-in is told 256, so no call exceeds the announced size. An
    // explicit announcement is kept as given.
    if (!options.blockAnnounced)
        options.settings.blockSize = options.blocks.largest();
}
