// The bank of 33 programs behind the effect's single current program, in no plug-in format:
// program 0 mirrors the live settings, edits go to the selected program and to program 0.
#pragma once

#include "presets/CProgram.h"

#include <atomic>
#include <cstdint>

namespace core {

class ProgramBank {
public:
    // The factory programs (no bank at all when its memory cannot be had).
    ProgramBank();
    ~ProgramBank();
    ProgramBank(const ProgramBank&) = delete;
    ProgramBank& operator=(const ProgramBank&) = delete;

    bool isProgramIndex(int32_t index) const;
    // The program record at `index`, or null outside 0..32 or without a bank.
    CProgram* record(int32_t index);
    // Every program back to its factory settings.
    void loadFactoryPrograms();
    // A parameter's new value into the selected program and program 0, unless a program is
    // being recalled (then the recall writes program 0 itself).
    void storeValue(int32_t index, float value);
    // The selected program and program 0 take the name (its first 24 characters).
    void renameSelectedAndCurrent(const char* name);

    CProgram* programs = nullptr;  // kNumPrograms records
    // Read where parameters are set (the host's parameter thread, the audio thread) while the
    // editor's thread recalls programs.
    std::atomic<int32_t> selectedProgram{0};
    std::atomic<bool> recallInProgress{false};
};

}  // namespace core
