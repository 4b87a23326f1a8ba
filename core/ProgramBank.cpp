/*
 * Owns the program records and keeps the selected program and program 0 in step with edits. If the
 * allocation fails, programs stays null and the methods here do nothing or return null or false.
 */
#include "core/ProgramBank.h"

#include "presets/FactoryPresets.h"

#include <new>

namespace core {

ProgramBank::ProgramBank()
{
    // The nothrow form yields null instead of throwing, which the checks below rely on.
    programs = new (std::nothrow) CProgram[kNumPrograms];
    loadFactoryPrograms();
}

ProgramBank::~ProgramBank()
{
    delete[] programs;
    programs = nullptr;
}

bool ProgramBank::isProgramIndex(int32_t index) const { return programs && index >= 0 && index < kNumPrograms; }

CProgram* ProgramBank::record(int32_t index) { return isProgramIndex(index) ? &programs[index] : nullptr; }

void ProgramBank::loadFactoryPrograms()
{
    if (!programs)
        return;
    for (int row = 0; row < kNumPrograms; ++row)
        applyFactoryPreset(programs[row], row);
}

void ProgramBank::storeValue(int32_t index, float value)
{
    if (!programs || index < 0 || index >= kProgramValueCount || recallInProgress.load(std::memory_order_relaxed))
        return;
    // With program 0 selected, both writes reach the same record.
    programs[selectedProgram.load(std::memory_order_relaxed)].setValue(index, value);
    programs[0].setValue(index, value);
}

void ProgramBank::renameSelectedAndCurrent(const char* name)
{
    if (!programs || !name)
        return;
    programs[selectedProgram.load(std::memory_order_relaxed)].setName(name);
    programs[0].setName(name);
}

}  // namespace core
