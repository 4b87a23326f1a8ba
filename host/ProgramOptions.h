// The program a host session starts from, and the files saved afterwards, all through the
// plug-in's interface: --fxb FILE (a VST 2 bank file), --program N (effSetProgram), --fxp
// FILE (a VST 2 program file into the chosen program), then after the session --save-fxp
// FILE and --save-fxb FILE; info --programs lists the plug-in's own programs.
#pragma once

#include "host/PluginInstance.h"

#include <string>
#include <vector>

struct CProgramChoice {
    int program = -1;  // --program N; -1: not given
    std::string programFile;
    std::string bankFile;
    std::string saveProgramFile;
    std::string saveBankFile;
    bool listPrograms = false;  // info --programs
};

// Text of these options for --help (literals, so that command help texts can include them).
#define MK_PROGRAM_OPTIONS_HELP                                                                                        \
    "  --fxb FILE.fxb         load this VST 2 bank file into the plug-in's programs first\n"                           \
    "  --program N            then choose the plug-in's program N (effSetProgram)\n"                                   \
    "  --fxp FILE.fxp         then load this VST 2 program file into the chosen program\n"
#define MK_SAVE_OPTIONS_HELP                                                                                           \
    "  --save-fxp FILE.fxp    afterwards, save the plug-in's current program as a program file\n"                      \
    "  --save-fxb FILE.fxb    afterwards, save the plug-in's programs as a bank file\n"
#define MK_PROGRAM_FILES_HELP                                                                                          \
    "Program and bank files hold parameter lists, or the plug-in's chunks where it keeps\n"                            \
    "its programs as chunks. (ZRK mossKeel's own .zrk and .zrb files: convert them with\n"                             \
    "mkpreset.)\n"

// Parses args[i] (and its value) if it is one of these options (the save options only
// when `withSave`): 1 and i advanced, 0 if it is not one, -1 with error on a bad value.
int parseProgramOption(const std::vector<std::string>& args, size_t& i, CProgramChoice& choice, bool withSave,
                       std::string& error);

// Loads the bank file, chooses the program and loads the program file, in that order
// (before any --param is set). False with error when a file or the program is refused.
bool applyProgramChoice(CPluginInstance& plugin, const CProgramChoice& choice, std::string& error);

// Writes the chosen program and bank files from what the plug-in holds now.
bool saveProgramFiles(CPluginInstance& plugin, const CProgramChoice& choice, std::string& error);
