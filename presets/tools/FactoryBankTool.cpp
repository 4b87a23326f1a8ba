// mk_factory_bank: the factory bank for the packages and the factory programs' table for the
// user manual, both from the one factory table (presets/FactoryPresets.cpp).
//   mk_factory_bank --bank FILE.zrb          writes the bank file a user can load back
//   mk_factory_bank --table PURPOSES.txt     prints the manual's table (Markdown); PURPOSES
//                                            holds one "NAME | what it is for" line per program
#include "params/Parameters.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The purpose lines in bank order, checked against the factory names.
bool readPurposes(const char* path, std::vector<std::string>& purposes)
{
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "mk_factory_bank: cannot read %s\n", path);
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t bar = line.find(" | ");
        const int row = (int)purposes.size();
        const std::string name = line.substr(0, bar);
        if (bar == std::string::npos || row >= kNumPrograms || name != kFactoryPresets[row].name) {
            std::fprintf(stderr, "mk_factory_bank: %s: line '%s' is not program %d, \"%s\"\n", path, line.c_str(), row,
                         row < kNumPrograms ? kFactoryPresets[row].name : "(none)");
            return false;
        }
        purposes.push_back(line.substr(bar + 3));
    }
    if ((int)purposes.size() != kNumPrograms) {
        std::fprintf(stderr, "mk_factory_bank: %s has %zu programs, the bank %d\n", path, purposes.size(),
                     kNumPrograms);
        return false;
    }
    return true;
}

std::string trimmed(const char* text)
{
    std::string result = text ? text : "";
    result.erase(0, result.find_first_not_of(' '));
    result.erase(result.find_last_not_of(' ') + 1);
    return result;
}

// The display text the host and the editor show for a value (the labels are blank).
std::string shown(int32_t index, float value)
{
    const ParameterInfo* info = parameterInfo(index);
    char text[kMaxDisplayLength + 1] = {};
    displayParameter(*info, value, text);
    const std::string label = trimmed(info->label);
    return label.empty() ? trimmed(text) : trimmed(text) + " " + label;
}

int printTable(const char* purposesPath)
{
    std::vector<std::string> purposes;
    if (!readPurposes(purposesPath, purposes))
        return 1;
    // A column per parameter that acts on the sound, in index order.
    std::vector<int32_t> columns;
    for (const ParameterInfo& row : kParameterTable)
        if (row.target != EngineInput::none)
            columns.push_back(row.index);
    std::printf("| # | Program | What it is for |");
    for (int32_t index : columns)
        std::printf(" %s |", parameterInfo(index)->name);
    std::printf("\n|---|---|---|");
    for (size_t i = 0; i < columns.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (int row = 0; row < kNumPrograms; ++row) {
        CProgram program;
        applyFactoryPreset(program, row);
        std::printf("| %d | %s | %s |", row, kFactoryPresets[row].name, purposes[row].c_str());
        for (int32_t index : columns)
            std::printf(" %s |", shown(index, program.getValue(index)).c_str());
        std::printf("\n");
    }
    return 0;
}

int writeBank(const char* path)
{
    std::vector<CProgram> programs(kNumPrograms);
    for (int row = 0; row < kNumPrograms; ++row)
        applyFactoryPreset(programs[row], row);
    const std::vector<uint8_t> bytes = encodeBank(programs.data());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    if (!file.flush()) {
        std::fprintf(stderr, "mk_factory_bank: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && !std::strcmp(argv[1], "--bank"))
        return writeBank(argv[2]);
    if (argc == 3 && !std::strcmp(argv[1], "--table"))
        return printTable(argv[2]);
    std::fprintf(stderr, "usage: mk_factory_bank --bank FILE.zrb | --table PURPOSES.txt\n");
    return 2;
}
