// The factory programs the bank is filled with when the effect is created.
#pragma once

#include "presets/CProgram.h"

// One program: its name and all twelve values by parameter index (the reserved slots hold 0).
struct FactoryPreset {
    const char* name;
    float values[kNumParams];
};

// One row per program of the bank.
extern const FactoryPreset kFactoryPresets[kNumPrograms];

// Position k of the ratio's seven (the float nearest k/6).
constexpr float ratioStep(int k) { return stepValue(kParameterTable[kRatio], k); }

// Writes row `row` of the table into `program` (values first, then the name).
void applyFactoryPreset(CProgram& program, int row);
