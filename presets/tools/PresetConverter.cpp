// mkpreset: ZRK mossKeel's preset converter. The plug-in reads and writes its own preset
// (.zrk) and bank (.zrb) files from its editor; hosts load VST 2 program (.fxp) and bank
// (.fxb) files, and the VST 2 interface has no call that hands a plug-in its own file. So
// this tool turns one into the other, reading and writing our files with the plug-in's own
// preset code (the same decoding, clamping and encoding) and the VST 2 files with the
// host's file format code.
#include "fxfiles/FxFiles.h"
#include "fxfiles/WholeFiles.h"
#include "mk/Version.h"
#include "platform/FileDialogs.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// AEffect::version of the plug-in (the fxVersion of the files it saves through a host).
constexpr int32_t kEffectRecordVersion = 1;
// The plug-in's unique ID (shell/Identity.h reads the same one).
constexpr int32_t kUniqueId = fx::idOfText(MK_UNIQUE_ID);

// The extension pairs listed here are the ones main and the two converters accept, so a new
// direction must be added in both places.
const char kUsage[] = "usage: mkpreset IN OUT [--program N]\n"
                      "       mkpreset --factory OUT [--program N]\n"
                      "\n"
                      "ZRK mossKeel's preset converter: turns the plug-in's own preset (.zrk) and bank (.zrb)\n"
                      "files into the VST 2 program (.fxp) and bank (.fxb) files that any host loads into the\n"
                      "plug-in (mkhost render --fxp / --fxb), and back, with the plug-in's own preset code.\n"
                      "The file names' extensions choose the direction:\n"
                      "  IN.zrk    -> OUT.fxp   the preset\n"
                      "  IN.zrb    -> OUT.fxb   the bank's 33 programs\n"
                      "  IN.zrb    -> OUT.fxp   program N of the bank (--program N, default 0)\n"
                      "  --factory -> OUT.fxb   the factory bank, or OUT.fxp: factory program N\n"
                      "  IN.fxp    -> OUT.zrk   a program file of ZRK mossKeel (parameter list)\n"
                      "  IN.fxb    -> OUT.zrb   its programs, then factory programs up to 33\n"
                      "\n"
                      "ZRK mossKeel shows a host one program, its current settings: a host loads program 0\n"
                      "of a bank file into it. To start from another program of a bank, convert that program\n"
                      "to a program file with --program N.\n";

// As an input, none also stands for the factory bank, which has no file to read.
enum class Kind { none, zrk, zrb, fxp, fxb };

// Looks only at the text after the last dot, ignoring case: "Lead.ZRB" gives zrb. A dot in a
// folder name does no harm, since "my.zrk/lead" yields "zrk/lead", which matches nothing.
Kind kindOf(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return Kind::none;
    std::string extension = path.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, which a plain char can hold for
    // non-ASCII bytes, hence the cast.
    for (char& c : extension)
        c = (char)std::tolower((unsigned char)c);
    return extension == "zrk"   ? Kind::zrk
           : extension == "zrb" ? Kind::zrb
           : extension == "fxp" ? Kind::fxp
           : extension == "fxb" ? Kind::fxb
                                : Kind::none;
}

// Returns the exit status 1, so that callers can report and leave in one statement.
int failed(const std::string& message)
{
    std::fprintf(stderr, "mkpreset: %s\n", message.c_str());
    return 1;
}

// Both directions start from this bank, so programs that an input doesn't supply keep their
// factory content. Its fixed size of 33 is what makes indices 0 to 32 valid later.
std::vector<CProgram> factoryBank()
{
    std::vector<CProgram> bank(kNumPrograms);
    for (int j = 0; j < kNumPrograms; ++j)
        applyFactoryPreset(bank[(size_t)j], j);
    return bank;
}

std::string nameOf(CProgram& program)
{
    char name[kProgramNameLength + 1];
    program.getName(name);
    return name;
}

// Parameters are appended in index order; storeProgramFile relies on position being the index when
// it reads such a list back.
fx::CProgramFile programFile(CProgram& program)
{
    fx::CProgramFile file;
    file.pluginId = kUniqueId;
    file.pluginVersion = kEffectRecordVersion;
    file.name = nameOf(program);
    for (int32_t p = 0; p < kProgramValueCount; ++p)
        file.parameters.push_back(program.getValue(p));
    return file;
}

// A parameter list of ZRK mossKeel into a program, through its clamping setters.
bool storeProgramFile(const fx::CProgramFile& file, CProgram& program, std::string& error)
{
    // Both checks come before the first setter, so a refused file leaves the program untouched.
    if (file.pluginId != kUniqueId) {
        error = "the file is for the plug-in with ID '" + fx::idText(file.pluginId) + "', not ZRK mossKeel ('" +
                fx::idText(kUniqueId) + "')";
        return false;
    }
    if (file.isChunk || file.parameters.size() != (size_t)kProgramValueCount) {
        error = "the file does not hold ZRK mossKeel's " + std::to_string(kProgramValueCount) + " parameter values";
        return false;
    }
    // The setters may alter what the file holds: a name is cut to 24 characters, and a value of
    // 1.5 is stored as 1.
    program.setName(file.name.c_str());
    for (int32_t p = 0; p < kProgramValueCount; ++p)
        program.setValue(p, file.parameters[(size_t)p]);
    return true;
}

// Our own files, read as the plug-in reads them.
bool readOwnFile(const std::string& path, Kind kind, std::vector<CProgram>& bank, std::string& error)
{
    std::vector<uint8_t> head;
    uint64_t fileSize = 0;
    // Only the leading bytes are loaded, but the true length goes to the decoder too, because it
    // tells the name-only formats by exact size. A longer file would otherwise look like a
    // 4325-byte bank.
    if (!platform::readFileHead(path.c_str(), kLongestFileNeeded, head, fileSize)) {
        error = "cannot read '" + path + "'";
        return false;
    }
    FileCheck check;
    if (kind == Kind::zrk) {
        DecodedPreset decoded;
        check = decodePreset(head.data(), head.size(), (size_t)fileSize, decoded);
        if (check == FileCheck::ok)
            storeRecord(decoded.record, bank[0]);
    } else {
        DecodedBank decoded;
        check = decodeBank(head.data(), head.size(), (size_t)fileSize, decoded);
        // A rejected file stores nothing. A name-only bank has 32 records without values, so
        // programs 0 to 31 get the file's names over their factory values, and program 32 stays
        // wholly factory.
        for (int j = 0; check == FileCheck::ok && j < decoded.recordCount; ++j)
            storeRecord(decoded.records[j], bank[(size_t)j]);
    }
    if (check == FileCheck::ok)
        return true;
    error = path + ": " + fileCheckMessage(check);
    return false;
}

// Main passes only fxp or fxb as outKind and a program from 0 to 32, so the index below needs no
// check and whatever gets past the fxp branch is a bank.
int toVstFile(const std::string& in, Kind inKind, const std::string& out, Kind outKind, int program)
{
    std::vector<CProgram> bank = factoryBank();
    std::string error;
    if (inKind != Kind::none && !readOwnFile(in, inKind, bank, error))
        return failed(error);
    // Only program 0 of the working bank comes from a preset file; the rest are factory programs,
    // which must not be written out as if the file held them.
    if (inKind == Kind::zrk && (outKind != Kind::fxp || program > 0))
        return failed("a preset file holds one program: convert it to a .fxp file");
    if (outKind == Kind::fxp) {
        if (!writeWholeFile(out, fx::encodeProgram(programFile(bank[(size_t)program])), error))
            return failed(error);
        std::printf("program %d, \"%s\" -> %s\n", program, nameOf(bank[(size_t)program]).c_str(), out.c_str());
        return 0;
    }
    // An explicit --program 0 gets through, because main has already turned a missing option into
    // 0.
    if (program > 0)
        return failed("--program chooses one program: convert it to a .fxp file");
    fx::CBankFile file;
    file.pluginId = kUniqueId;
    file.pluginVersion = kEffectRecordVersion;
    file.currentProgram = 0;
    for (CProgram& entry : bank)
        file.programs.push_back(programFile(entry));
    if (!writeWholeFile(out, fx::encodeBank(file), error))
        return failed(error);
    std::printf("%d programs -> %s\n", kNumPrograms, out.c_str());
    return 0;
}

// Everything is decoded into a local bank first and the output is written last, so a bad input
// never touches an existing output file.
int toOwnFile(const std::string& in, Kind inKind, const std::string& out, Kind outKind)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readRegularFile(in, fx::kLargestFile, bytes, error))
        return failed(error);
    std::vector<CProgram> bank = factoryBank();
    if (inKind == Kind::fxp) {
        fx::CProgramFile file;
        if (outKind != Kind::zrk)
            return failed("a program file holds one program: convert it to a .zrk file");
        if (!fx::decodeProgram(bytes.data(), bytes.size(), file, error) || !storeProgramFile(file, bank[0], error))
            return failed(in + ": " + error);
        // The vector returned by encodePreset is a temporary that lives until the end of this full
        // expression. Keeping only its data pointer for a later statement would leave it dangling.
        if (!platform::writeFileAtomically(out.c_str(), encodePreset(bank[0]).data(), kPresetFileSize))
            return failed("cannot write '" + out + "'");
        std::printf("\"%s\" -> %s\n", nameOf(bank[0]).c_str(), out.c_str());
        return 0;
    }
    fx::CBankFile file;
    if (outKind != Kind::zrb)
        return failed("a bank file converts to a .zrb file");
    if (!fx::decodeBank(bytes.data(), bytes.size(), file, error))
        return failed(in + ": " + error);
    // Each program in the bank carries its own ID and chunk flag, which storeProgramFile checks
    // again in the loop below.
    if (file.pluginId != kUniqueId || file.isChunk)
        return failed(in + ": not a bank of ZRK mossKeel's parameter lists (ID '" + fx::idText(file.pluginId) + "')");
    // This must precede the loop, which indexes the 33-entry bank by the file's program number.
    if (file.programs.size() > (size_t)kNumPrograms)
        return failed(in + ": the bank holds " + std::to_string(file.programs.size()) + " programs, a .zrb file " +
                      std::to_string(kNumPrograms));
    for (size_t j = 0; j < file.programs.size(); ++j)
        if (!storeProgramFile(file.programs[j], bank[j], error))
            return failed(in + ": program " + std::to_string(j) + ": " + error);
    if (!platform::writeFileAtomically(out.c_str(), encodeBank(bank.data()).data(), kBankFileSize))
        return failed("cannot write '" + out + "'");
    std::printf("%zu program%s", file.programs.size(), file.programs.size() == 1 ? "" : "s");
    // A file with 5 programs reports "5 programs and factory programs 5 to 32".
    if (file.programs.size() < (size_t)kNumPrograms)
        std::printf(" and factory programs %zu to %d", file.programs.size(), kNumPrograms - 1);
    std::printf(" -> %s\n", out.c_str());
    return 0;
}

}  // namespace

// Parses all arguments before choosing a direction, so options may stand before or after the file
// names. Returns 0 on success or help, and 1 on any failure.
int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    bool factory = false;
    // -1 means the option was not given, which must stay distinct from 0: conversions to .zrk or
    // .zrb refuse even --program 0.
    int program = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("%s", kUsage);
            return 0;
        } else if (arg == "--factory") {
            factory = true;
        } else if (arg == "--program" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // Rejects an empty argument, trailing text such as "12x", and anything outside 0 to
            // 32. A number too large for long is caught as well, since strtol then returns the
            // limit of the type.
            if (!*argv[i] || *end || value < 0 || value >= kNumPrograms)
                return failed(std::string("bad value for --program: '") + argv[i] + "' (0 to " +
                              std::to_string(kNumPrograms - 1) + ")");
            program = (int)value;
        } else if (arg.rfind("--", 0) == 0) {
            return failed("unknown option or missing value: '" + arg + "'\n" + kUsage);
        } else {
            positional.push_back(arg);
        }
    }
    // Guarantees that positional is not empty, which the back() call below needs.
    if (positional.size() != (factory ? 1u : 2u))
        return failed(std::string("want IN and OUT, or --factory and OUT\n") + kUsage);
    const std::string in = factory ? std::string() : positional[0], out = positional.back();
    const Kind inKind = factory ? Kind::none : kindOf(in), outKind = kindOf(out);
    const bool toVst = factory || inKind == Kind::zrk || inKind == Kind::zrb;
    const bool fromVst = inKind == Kind::fxp || inKind == Kind::fxb;
    if (toVst && (outKind == Kind::fxp || outKind == Kind::fxb))
        return toVstFile(in, inKind, out, outKind, std::max(program, 0));
    if (fromVst && (outKind == Kind::zrk || outKind == Kind::zrb) && program < 0)
        return toOwnFile(in, inKind, out, outKind);
    // Reached by unknown extensions, by pairs on the same side such as .zrk to .zrb, and by
    // --program with a VST 2 input.
    return failed("cannot convert '" + (factory ? std::string("--factory") : in) + "' to '" + out +
                  "' (see mkpreset --help)");
}
