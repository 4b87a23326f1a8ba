// Feeds preset and bank files to the real loaders of the preset bar (through the headless
// file dialog of the native build) and checks what a user relies on: a rejected file leaves
// the bank byte for byte as it was; an accepted file leaves every value within 0..1 (never
// NaN) and every name at most 24 characters, and the engine still produces finite audio.
// Mutated files come from valid ones (factory bank, presets, name-only files) by seeded
// mutations; the libFuzzer target feeds its own inputs to the same check.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFuzzRandom;

struct FileFuzzFigures {
    uint64_t files = 0;
    uint64_t bankLoads = 0;
    uint64_t presetLoads = 0;
    uint64_t accepted = 0;
    uint64_t rejected = 0;
    uint64_t changedOnRejection = 0;  // a rejected file changed the bank
    uint64_t badAcceptance = 0;  // an accepted file left a value or a name out of range
    uint64_t nonFiniteAudio = 0;  // the engine produced non-finite audio after a load

    void add(const FileFuzzFigures& other);
    uint64_t faults() const { return changedOnRejection + badAcceptance + nonFiniteAudio; }
};

enum class FileLoader { bank, preset };

class CPresetFileFuzzer {
public:
    CPresetFileFuzzer();
    ~CPresetFileFuzzer();
    CPresetFileFuzzer(const CPresetFileFuzzer&) = delete;
    CPresetFileFuzzer& operator=(const CPresetFileFuzzer&) = delete;

    // Loads the bytes as a file through one loader and checks the result; false with a
    // description in `fault` when the plug-in broke a rule.
    bool loadAndCheck(const std::vector<uint8_t>& bytes, FileLoader loader, FileFuzzFigures& figures,
                      std::string& fault);

    // Valid files to start from: a saved factory bank, saved presets, name-only files.
    const std::vector<std::vector<uint8_t>>& validFiles() const { return seeds; }
    // One seeded mutation run over a copy of a valid file (or of two spliced).
    std::vector<uint8_t> mutatedFile(CFuzzRandom& random) const;
    // Selects a program as the editor would, so preset loads go to different programs.
    void selectProgram(int index);

private:
    struct State;
    std::unique_ptr<State> state;
    std::vector<std::vector<uint8_t>> seeds;
};
