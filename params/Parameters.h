// The twelve host parameters: numbering, names, labels, display texts and the conversion of a
// normalised value (0..1) into the engine value it sets. One table holds all of it.
#pragma once

#include <cstdint>

constexpr int32_t kNumParams = 12;

constexpr int32_t kProcess = 0;
constexpr int32_t kRatio = 2;
constexpr int32_t kTime = 4;
constexpr int32_t kCompression = 5;
constexpr int32_t kOutput = 6;

// Which engine value a parameter sets.
enum class EngineValue { none, processMode, curveIndex, releaseScale, driveTarget, outputGainTarget };

// Longest display text the formatters write (without the terminator); fits the host's
// nominal 8-character parameter text.
constexpr int kMaxDisplayLength = 8;

struct ParameterInfo {
    int32_t index;
    const char* name;
    const char* label;
    EngineValue target;
    // Normalised value (already clamped) to engine value; null for the reserved slots.
    double (*toEngine)(float value);
    // Display text for the normalised value; writes at most kMaxDisplayLength characters.
    void (*display)(float value, char* text);
    float valueAtConstruction;
};

extern const ParameterInfo kParameterTable[kNumParams];

// Row of an index, or null outside 0..11.
const ParameterInfo* parameterInfo(int32_t index);

// The host's value made safe: NaN counts as 0, the rest is limited to 0..1.
float clampParameterValue(float value);

// Engine values, computed in double precision from the stored float.
int32_t processModeFromValue(float value);  // 0 Off, 1 Clear, 2 Valve
int32_t curveIndexFromValue(float value);  // 0..6
double releaseScaleFromValue(float value);  // 0.005..0.5
double driveTargetFromValue(float value);  // linear, 0.125..128
double outputGainTargetFromValue(float value);  // linear, 1..31.62

// Display names of the process modes and the gain curves, by engine value.
extern const char* const kProcessModeNames[3];
extern const char* const kCurveNames[7];

// Writes value with two decimals ("0.00", "2.50", "30.00"), rounding half away from zero;
// at most 8 characters plus the terminator. Leaves text untouched for magnitudes beyond
// 99999999 (9999999 when negative).
void formatTwoDecimals(float value, char* text);
