// mkhost info: everything a host can ask a plug-in about itself.
#include "host/Commands.h"
#include "host/PluginPrograms.h"
#include "host/ProgramOptions.h"
#include "host/RenderSession.h"

#include <cstdio>

namespace {

// Loads a plug-in and prints what it reports about itself as plain text on stdout. runInfo parses
// the arguments, loads the plug-in and prints the fields of its AEffect structure, then opens it,
// applies the chosen program and parameter values, and only then sends the queries for names,
// category, pins, canDo answers and parameters. The later output therefore shows the plug-in after
// those changes. The tables here turn numeric answers into words or supply the questions, and the
// small helpers format one kind of answer each.
constexpr const char* kCanDoTexts[] = {
    "offline",
    "plugAsChannelInsert",
    "plugAsSend",
    "mixDryWet",
    "1in1out",
    "1in2out",
    "2in1out",
    "2in2out",
    "2in4out",
    "4in4out",
    "noRealTime",
    "bypass",
    "sendVstEvents",
    "sendVstMidiEvent",
    "receiveVstEvents",
    "receiveVstMidiEvent",
    "receiveVstTimeInfo",
    "midiProgramNames",
    "conformsToWindowRules",
};

// A fixed number of pin indices is tried whatever numInputs and numOutputs say; indices the
// plug-in does not answer print nothing.
constexpr VstInt32 kPinsAsked = 8;

struct CFlagName {
    VstInt32 flag;
    const char* name;
};
// Table order is print order: flags 0x11 give "hasEditor canReplacing". A bit without an entry
// here shows up only in the hexadecimal value.
constexpr CFlagName kFlagNames[] = {
    {effFlagsHasEditor, "hasEditor"},         {effFlagsCanReplacing, "canReplacing"},
    {effFlagsProgramChunks, "programChunks"}, {effFlagsIsSynth, "isSynth"},
    {effFlagsNoSoundInStop, "noSoundInStop"}, {effFlagsCanDoubleReplacing, "canDoubleReplacing"},
};

// Indexed directly by the plug-in's category number, so the order must follow the SDK's category
// enum: 2 is "synth". A name inserted in the middle would mislabel all categories after it.
constexpr const char* kCategoryNames[] = {"unknown",     "effect",         "synth",  "analysis",
                                          "mastering",   "spacializer",    "roomFx", "surroundFx",
                                          "restoration", "offlineProcess", "shell",  "generator"};

// Spells a 32-bit code as four characters, highest byte first: 0x56737450 gives 0x56, 0x73, 0x74,
// 0x50, which is "VstP". Bytes outside printable ASCII become '.', so the result is four
// characters long for any code and cannot upset the terminal.
std::string fourChars(VstInt32 code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // The unsigned cast keeps the shift free of sign extension. Where char is signed, bytes
        // from 0x80 up turn negative and fail the c >= 32 test; where it is unsigned they fail c <
        // 127.
        char c = (char)((uint32_t)code >> shift);
        text += c >= 32 && c < 127 ? c : '.';
    }
    return text;
}

void printPins(CPluginInstance& plugin, VstInt32 opcode, const char* kind)
{
    for (VstInt32 index = 0; index < kPinsAsked; ++index) {
        // Zeroed for each index, so a field the plug-in leaves unset prints as empty or 0 rather
        // than as the previous pin's data.
        VstPinProperties pin{};
        if (!plugin.dispatch(opcode, index, 0, &pin))
            continue;
        // The plug-in fills this fixed-size array itself and may leave no terminator; without the
        // forced zero, %s could read beyond it.
        pin.label[sizeof pin.label - 1] = 0;
        pin.shortLabel[sizeof pin.shortLabel - 1] = 0;
        std::printf("%s pin %d: \"%s\" flags %d\n", kind, index, pin.label, pin.flags);
    }
}

void printParameter(CPluginInstance& plugin, VstInt32 index)
{
    std::printf("param %2d: name \"%s\" label \"%s\" display \"%s\" value %.6g\n", index,
                plugin.parameterName(index).c_str(), plugin.parameterLabel(index).c_str(),
                plugin.parameterDisplay(index).c_str(), plugin.getParameter(index));
}

int runInfo(const std::vector<std::string>& args)
{
    CHostOptions options;
    CProgramChoice programChoice;
    std::string path, error;
    for (size_t i = 0; i < args.size(); ++i) {
        // A negative result is an error, 0 means the argument is not one of the parser's options,
        // and a positive one means it was handled. The program parser is asked only after a 0, so
        // an error from the first parser is kept.
        int parsed = parseHostOption(args, i, options, error);
        if (parsed == 0)
            parsed = parseProgramOption(args, i, programChoice, false, error);
        if (parsed == 0 && args[i] == "--programs") {
            programChoice.listPrograms = true;
            continue;
        }
        if (parsed < 0)
            return commandFailed("info", error);
        if (parsed > 0)
            continue;
        if (!path.empty() || args[i].rfind("--", 0) == 0)
            return commandFailed("info", "unexpected argument '" + args[i] + "' (see mkhost info --help)");
        path = args[i];
    }
    if (path.empty())
        return commandFailed("info", "no plug-in given (see mkhost info --help)");
    finishHostOptions(options);

    auto plugin = CPluginInstance::load(path, options.settings, error);
    if (!plugin)
        return commandFailed("info", error);
    // The structure's fields are read directly here, before the open, so the values printed down
    // to initialDelay are those the plug-in had once loaded.
    AEffect* effect = plugin->effect();
    std::printf("plug-in: %s\n", path.c_str());
    std::printf("magic: %s (0x%08x)\n", fourChars(effect->magic).c_str(), (unsigned)effect->magic);
    std::printf("unique ID: %s (0x%08x)\n", fourChars(effect->uniqueID).c_str(), (unsigned)effect->uniqueID);
    std::printf("version: %d\n", effect->version);
    std::string flagNames;
    for (const CFlagName& f : kFlagNames)
        if (effect->flags & f.flag)
            flagNames += std::string(flagNames.empty() ? "" : " ") + f.name;
    std::printf("flags: 0x%x (%s)\n", (unsigned)effect->flags, flagNames.c_str());
    std::printf("inputs: %d\noutputs: %d\nprograms: %d\nparams: %d\ninitialDelay: %d\n", effect->numInputs,
                effect->numOutputs, effect->numPrograms, effect->numParams, effect->initialDelay);

    // After creation a host opens the effect before asking anything else.
    openPlugin(*plugin, options);
    // The program goes first because loading one can replace parameter values; in the other order
    // it could undo a --param. The || stops at the first failure, leaving its message in error.
    if (!applyProgramChoice(*plugin, programChoice, error) ||
        !setParameters(*plugin, options, error, [&](VstInt32 index, float value) {
            std::printf("set param %d (%s) to %.6g: display \"%s\" label \"%s\"\n", index,
                        plugin->parameterName(index).c_str(), value, plugin->parameterDisplay(index).c_str(),
                        plugin->parameterLabel(index).c_str());
        }))
        return commandFailed("info", error);

    std::printf("effect name: \"%s\"\n", plugin->dispatchText(effGetEffectName).c_str());
    std::printf("vendor: \"%s\"\n", plugin->dispatchText(effGetVendorString).c_str());
    std::printf("product: \"%s\"\n", plugin->dispatchText(effGetProductString).c_str());
    std::printf("vendor version: %ld\n", (long)plugin->dispatch(effGetVendorVersion));
    std::printf("VST version: %ld\n", (long)plugin->dispatch(effGetVstVersion));
    VstIntPtr category = plugin->dispatch(effGetPlugCategory);
    // The range check guards the table lookup: the twelve names cover 0 to 11, so 12 or -1 prints
    // "?" beside the raw number.
    std::printf("category: %ld (%s)\n", (long)category,
                category >= 0 && category < (VstIntPtr)(sizeof kCategoryNames / sizeof *kCategoryNames)
                    ? kCategoryNames[category]
                    : "?");
    std::printf("tail size: %ld\n", (long)plugin->dispatch(effGetTailSize));
    printPins(*plugin, effGetInputProperties, "input");
    printPins(*plugin, effGetOutputProperties, "output");
    // The cast only satisfies the non-const pointer parameter of dispatch. Answers are printed
    // raw; by VST 2 convention 1 is yes, -1 is no and 0 is don't know.
    for (const char* text : kCanDoTexts)
        std::printf("canDo \"%s\": %ld\n", text, (long)plugin->dispatch(effCanDo, 0, 0, const_cast<char*>(text)));
    std::printf("program %d: \"%s\"\n", (int)plugin->dispatch(effGetProgram),
                plugin->dispatchText(effGetProgramName).c_str());
    // numParams is read again on each pass, after the open, so this count may differ from the one
    // printed above.
    for (VstInt32 index = 0; index < effect->numParams; ++index)
        printParameter(*plugin, index);
    if (programChoice.listPrograms)
        for (VstInt32 j = 0; j < effect->numPrograms; ++j)
            std::printf("program name %2d: \"%s\"\n", j, programName(*plugin, j).c_str());
    plugin->close();
    return 0;
}

}  // namespace

// The MK_ macros are joined to the text as adjacent string literals, so they must expand to
// literals, with no comma before them.
const CCommand kInfoCommand = {
    "info",
    "identity, pins, canDo answers and parameters of a plug-in",
    "usage: mkhost info PLUGIN [--programs] [--fxb F] [--program N] [--fxp F] [--param I=V ...]\n"
    "       [host options]\n"
    "\n"
    "Loads PLUGIN, opens it and prints its identity (magic, unique ID, version, flags,\n"
    "channels, programs, parameters, latency), names, category, pin properties, canDo\n"
    "answers and every parameter's name, label, display text and value. Each --param\n"
    "(index or name = normalised value) is applied in order and its display text printed.\n"
    "\n"
    "  --programs             list the names of the plug-in's programs\n" MK_PROGRAM_OPTIONS_HELP MK_PROGRAM_FILES_HELP,
    true,
    runInfo,
};
