/*
 * Turns command-line options into a CProgramChoice, then carries that choice out on a loaded
 * plug-in before and after the session. parseProgramOption only records paths and a number, so
 * neither a file nor the plug-in is touched while the command line is being read.
 * applyProgramChoice and saveProgramFiles act on the record later, and an empty path or a program
 * of -1 skips that step. Failures come back through error; only the note about a bank goes to
 * standard error.
 */
#include "host/ProgramOptions.h"

#include "fxfiles/FxFiles.h"
#include "fxfiles/WholeFiles.h"
#include "host/HostOptions.h"
#include "host/PluginPrograms.h"

#include <cstdio>

namespace {

// Options of earlier versions that read the plug-in's own files in the host.
constexpr const char* kRetiredOptions[] = {"--preset", "--bank", "--save-preset", "--save-bank"};

// The caller's decode fills file from the bytes. Only its message gets the path put in front here;
// a failed read returns readRegularFile's error unchanged.
template <typename File, typename Decode>
bool readFxFile(const std::string& path, File& file, Decode decode, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!readRegularFile(path, fx::kLargestFile, bytes, error))
        return false;
    if (decode(bytes.data(), bytes.size(), file, error))
        return true;
    error = path + ": " + error;
    return false;
}

}  // namespace

int parseProgramOption(const std::vector<std::string>& args, size_t& i, CProgramChoice& choice, bool withSave,
                       std::string& error)
{
    const std::string& option = args[i];
    for (const char* retired : kRetiredOptions)
        if (option == retired) {
            error = option + " is gone: the host loads and saves VST 2 program and bank files (--fxp, --fxb, " +
                    "--save-fxp, --save-fxb); convert ZRK mossKeel's .zrk and .zrb files with mkpreset";
            return -1;
        }
    // Without withSave the save options leave this null and end in the return of 0, like any
    // unknown option.
    std::string* file = option == "--fxp"                    ? &choice.programFile
                        : option == "--fxb"                  ? &choice.bankFile
                        : withSave && option == "--save-fxp" ? &choice.saveProgramFile
                        : withSave && option == "--save-fxb" ? &choice.saveBankFile
                                                             : nullptr;
    if (!file && option != "--program")
        return 0;
    if (i + 1 >= args.size()) {
        error = "missing value for " + option;
        return -1;
    }
    // Leaves i on the value, not past it: for {"--program", "3"} and i = 0 it ends at 1, and the
    // caller's own step moves on.
    const std::string& value = args[++i];
    if (file) {
        *file = value;
        return 1;
    }
    long long number = -1;
    // The upper bound keeps the cast to int below exact: 2147483647 passes, 2147483648 is refused.
    if (!parseInteger(value, number) || number < 0 || number > 0x7fffffff) {
        error = "bad value for --program: '" + value + "' (a program number from 0)";
        return -1;
    }
    choice.program = static_cast<int>(number);
    return 1;
}

bool applyProgramChoice(CPluginInstance& plugin, const CProgramChoice& choice, std::string& error)
{
    // The bank must come first, since loading it overwrites programs and chooses one itself. A
    // failure in a later step doesn't undo the earlier ones.
    if (!choice.bankFile.empty()) {
        fx::CBankFile bank;
        std::string note;
        if (!readFxFile(choice.bankFile, bank, fx::decodeBank, error))
            return false;
        if (!loadBankFile(plugin, bank, note, error))
            return error = choice.bankFile + ": " + error, false;
        if (!note.empty())
            std::fprintf(stderr, "note: %s: %s\n", choice.bankFile.c_str(), note.c_str());
    }
    if (choice.program >= 0 && !selectProgram(plugin, choice.program, error))
        return false;
    if (!choice.programFile.empty()) {
        fx::CProgramFile program;
        if (!readFxFile(choice.programFile, program, fx::decodeProgram, error))
            return false;
        if (!loadProgramFile(plugin, program, error))
            return error = choice.programFile + ": " + error, false;
    }
    return true;
}

bool saveProgramFiles(CPluginInstance& plugin, const CProgramChoice& choice, std::string& error)
{
    if (!choice.saveProgramFile.empty()) {
        fx::CProgramFile program;
        // The order matters: the output file is written only once the plug-in has delivered its
        // program.
        if (!saveProgramFile(plugin, program, error) ||
            !writeWholeFile(choice.saveProgramFile, fx::encodeProgram(program), error))
            return false;
    }
    if (!choice.saveBankFile.empty()) {
        fx::CBankFile bank;
        if (!saveBankFile(plugin, bank, error) || !writeWholeFile(choice.saveBankFile, fx::encodeBank(bank), error))
            return false;
    }
    return true;
}
