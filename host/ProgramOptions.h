// The program a host session starts from, and saving the plug-in's program afterwards:
// --program N, --preset FILE.zrk, --bank FILE.zrb, --save-preset FILE, --save-bank FILE.
// The host keeps its own copy of the bank (the factory programs, or a bank file) built
// with the plug-in's own preset code; through the plug-in interface it can only reach
// the plug-in's program 0, so the chosen program is applied through setParameter (all
// twelve values, before any --param) and effSetProgramName.
#pragma once

#include "host/HostOptions.h"
#include "host/PluginInstance.h"
#include "presets/CProgram.h"

#include <memory>
#include <string>
#include <vector>

struct CProgramChoice {
    int program = -1;  // --program N (0..32); -1: not given
    std::string presetFile;
    std::string bankFile;
    std::string savePresetFile;
    std::string saveBankFile;
    bool listPrograms = false;  // info --programs

    bool applies() const { return program >= 0 || !presetFile.empty() || !bankFile.empty(); }
};

// The host's copy of the bank: 33 programs.
class CHostBank {
public:
    CHostBank();
    CProgram& operator[](int index) { return programs[index]; }
    CProgram* data() { return programs.get(); }
    std::string name(int index);

private:
    std::unique_ptr<CProgram[]> programs;
};

// Text of these options for --help (literals, so that command help texts can include them).
#define MK_PROGRAM_OPTIONS_HELP                                                                                        \
    "  --program N            start from program N (0..32) of the factory bank or of --bank\n"                         \
    "  --bank FILE.zrb        use the programs of this bank file (program 0 unless --program)\n"                       \
    "  --preset FILE.zrk      load this preset file into the chosen program first\n"
#define MK_SAVE_OPTIONS_HELP                                                                                           \
    "  --save-preset FILE     afterwards, save the plug-in's program as a preset file\n"                               \
    "  --save-bank FILE       afterwards, save the bank with the plug-in's program as program 0\n"

// Parses args[i] (and its value) if it is one of these options (the save options only
// when `withSave`): 1 and i advanced, 0 if it is not one, -1 with error on a bad value.
int parseProgramOption(const std::vector<std::string>& args, size_t& i, CProgramChoice& choice, bool withSave,
                       std::string& error);

// Loads the bank and preset files into `bank` and puts the chosen program's twelve values
// in front of the options' parameters. `name` gets the chosen program's name.
bool resolveProgramChoice(const CProgramChoice& choice, CHostBank& bank, CHostOptions& options, std::string& name,
                          std::string& error);

// Gives the plug-in's program the chosen name (effSetProgramName).
void applyProgramName(CPluginInstance& plugin, const std::string& name);

// Writes the plug-in's program 0 (its name and the twelve values it reports) as a preset
// file and/or, in place of program 0 of the host's bank, as a bank file.
bool saveProgramFiles(CPluginInstance& plugin, const CProgramChoice& choice, CHostBank& bank, std::string& error);
