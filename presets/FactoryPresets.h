// The factory programs the bank is filled with when the effect is created.
#pragma once

#include "presets/CProgram.h"

// One program: its name and the five values that have a control (the other seven stay 0).
struct FactoryPreset {
    const char* name;
    float process;
    float ratio;
    float time;
    float compression;
    float output;
};

// One row per program of the bank.
extern const FactoryPreset kFactoryPresets[kNumPrograms];

// Position k of the ratio's seven (the float nearest k/6).
constexpr float ratioStep(int k) { return stepValue(kParameterTable[kRatio], k); }

// Writes row `row` of the table into `program` (values first, then the name).
void applyFactoryPreset(CProgram& program, int row);
