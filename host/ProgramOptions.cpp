#include "host/ProgramOptions.h"

#include "platform/FileDialogs.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"

CHostBank::CHostBank() : programs(new CProgram[kNumPrograms])
{
    for (int j = 0; j < kNumPrograms; ++j)
        applyFactoryPreset(programs[j], j);
}

std::string CHostBank::name(int index)
{
    char text[kProgramNameLength + 1];
    programs[index].getName(text);
    return text;
}

int parseProgramOption(const std::vector<std::string>& args, size_t& i, CProgramChoice& choice, bool withSave,
                       std::string& error)
{
    const std::string& option = args[i];
    std::string* file = option == "--preset"                    ? &choice.presetFile
                        : option == "--bank"                    ? &choice.bankFile
                        : withSave && option == "--save-preset" ? &choice.savePresetFile
                        : withSave && option == "--save-bank"   ? &choice.saveBankFile
                                                                : nullptr;
    if (!file && option != "--program")
        return 0;
    if (i + 1 >= args.size()) {
        error = "missing value for " + option;
        return -1;
    }
    const std::string& value = args[++i];
    if (file) {
        *file = value;
        return 1;
    }
    long long number = -1;
    if (!parseInteger(value, number) || number < 0 || number >= kNumPrograms) {
        error = "bad value for --program: '" + value + "' (0 to 32)";
        return -1;
    }
    choice.program = static_cast<int>(number);
    return 1;
}

namespace {

bool readWhole(const std::string& path, std::vector<uint8_t>& head, size_t& size, std::string& error)
{
    uint64_t fileSize = 0;
    if (!platform::readFileHead(path.c_str(), kLongestFileNeeded, head, fileSize)) {
        error = "cannot read '" + path + "'";
        return false;
    }
    size = static_cast<size_t>(fileSize);
    return true;
}

}  // namespace

bool resolveProgramChoice(const CProgramChoice& choice, CHostBank& bank, CHostOptions& options, std::string& name,
                          std::string& error)
{
    std::vector<uint8_t> head;
    size_t size = 0;
    if (!choice.bankFile.empty()) {
        DecodedBank decoded;
        if (!readWhole(choice.bankFile, head, size, error))
            return false;
        const FileCheck check = decodeBank(head.data(), head.size(), size, decoded);
        if (check != FileCheck::ok) {
            error = choice.bankFile + ": " + fileCheckMessage(check);
            return false;
        }
        for (int j = 0; j < decoded.recordCount; ++j)
            storeRecord(decoded.records[j], bank[j]);
    }
    const int target = choice.program >= 0 ? choice.program : 0;
    if (!choice.presetFile.empty()) {
        DecodedPreset decoded;
        if (!readWhole(choice.presetFile, head, size, error))
            return false;
        const FileCheck check = decodePreset(head.data(), head.size(), size, decoded);
        if (check != FileCheck::ok) {
            error = choice.presetFile + ": " + fileCheckMessage(check);
            return false;
        }
        storeRecord(decoded.record, bank[target]);
    }
    if (!choice.applies())
        return true;
    std::vector<CParamAssignment> values;
    for (VstInt32 p = 0; p < kProgramValueCount; ++p) {
        CParamAssignment assignment;
        assignment.index = p;
        assignment.value = bank[target].getValue(p);
        values.push_back(assignment);
    }
    // Explicit --param settings still win: they come after the program's values.
    options.params.insert(options.params.begin(), values.begin(), values.end());
    name = bank.name(target);
    return true;
}

void applyProgramName(CPluginInstance& plugin, const std::string& name)
{
    char text[kVstMaxProgNameLen + 1] = {};
    name.copy(text, kProgramNameLength);
    plugin.dispatch(effSetProgramName, 0, 0, text);
}

bool saveProgramFiles(CPluginInstance& plugin, const CProgramChoice& choice, CHostBank& bank, std::string& error)
{
    if (choice.savePresetFile.empty() && choice.saveBankFile.empty())
        return true;
    CProgram current;
    current.setName(plugin.dispatchText(effGetProgramName).c_str());
    for (VstInt32 p = 0; p < kProgramValueCount; ++p)
        current.setValue(p, plugin.getParameter(p));
    const auto save = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
        if (platform::writeFileAtomically(path.c_str(), bytes.data(), bytes.size()))
            return true;
        error = "cannot save '" + path + "'";
        return false;
    };
    if (!choice.savePresetFile.empty() && !save(choice.savePresetFile, encodePreset(current)))
        return false;
    bank[0] = current;
    return choice.saveBankFile.empty() || save(choice.saveBankFile, encodeBank(bank.data()));
}
