// The factory programs the bank is filled with when the effect is created.
#pragma once

#include "presets/CProgram.h"

// One program: its name and the five values that have a control (the other seven stay 0).
struct FactoryPreset {
    const char* name;
    float process;  // index 0
    float ratio;  // index 2
    float time;  // index 4
    float compression;  // index 5
    float output;  // index 6
};

constexpr int kNumFactoryPresets = 33;
extern const FactoryPreset kFactoryPresets[kNumFactoryPresets];

// The ratio control has seven positions: position k is the float nearest k/6.
constexpr float ratioStep(int k) { return static_cast<float>(k / 6.0); }

// Writes row `row` of the table into `program` (values first, then the name).
void applyFactoryPreset(CProgram& program, int row);
