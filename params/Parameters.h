// The twelve host parameters: numbering, names, labels, steps, defaults, display texts, the
// engine input each sets with the conversion of a normalised value (0..1) into it, and the
// LV2 port symbol. One row per parameter; the shell, the LV2 plug-in, the editor's layout,
// the factory programs and the generated plug-in descriptions read it. Adding a parameter is
// docs/architecture.md's checklist: this row, its DSP, its control and its artwork.
#pragma once

#include "engine/EngineInputs.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t kNumParams = 12;

constexpr int32_t kProcess = 0;
constexpr int32_t kQuality = 1;
constexpr int32_t kRatio = 2;
constexpr int32_t kTime = 4;
constexpr int32_t kCompression = 5;
constexpr int32_t kOutput = 6;

// Longest display text the formatters write (without the terminator): the host's parameter
// text buffer holds 8 bytes, the terminator included.
constexpr int kMaxDisplayLength = 7;

// Display names of the process modes and the gain curves, by engine value.
extern const char* const kProcessModeNames[3];
extern const char* const kQualityNames[2];
extern const char* const kCurveNames[7];

// The row functions. Stepped ones read their step count from the parameter's row.
int32_t processModeFromValue(float value);  // 0 Off, 1 Clear, 2 Valve
int32_t curveIndexFromValue(float value);  // 0..6
double releaseScaleFromValue(float value);  // 0.005..0.5
double driveTargetFromValue(float value);  // linear, 0.125..128
double outputGainTargetFromValue(float value);  // linear, 1..31.62
double processModeEngineValue(float value);
double curveIndexEngineValue(float value);
double highQualityEngineValue(float value);  // 0 Normal, 1 High (from 0.5 on)
struct ParameterInfo;
void displayBlank(const ParameterInfo& row, float value, char* text);
void displayStepName(const ParameterInfo& row, float value, char* text);  // the name of the nearest step
// The nearest step as a number of the display range, with two decimals.
void displayStepNumber(const ParameterInfo& row, float value, char* text);

struct ParameterInfo {
    int32_t index;
    const char* name;
    const char* label;  // the unit text beside the display, as getParameterLabel reports it
    EngineInput target;  // what the engine takes from it; none for a reserved slot
    // Equal steps across 0..1 (the value has steps + 1 positions); 0 for a reserved slot.
    int32_t steps;
    float defaultValue;  // normalised: the value a new effect starts with and a control's reset restores
    // Display numbers run from 0 at value 0 to displayMax at value 1 (0 when the display is a name).
    double displayMax;
    const char* displayUnit;  // unit of the display number ("dB"), "" when it has none
    const char* const* stepNames;  // one name per position when the display is a name; else null
    // Normalised value (already clamped) to engine value; null for the reserved slots.
    double (*toEngine)(float value);
    // Display text for the normalised value of this row; writes at most kMaxDisplayLength characters.
    void (*display)(const ParameterInfo& row, float value, char* text);
    // The LV2 control port: its symbol (null: no port) and its number. Port numbers stay as
    // they are once shipped (hosts may keep them): a new port takes the next free one, and
    // lv2/Lv2Ports.h places it after the ports of the first release.
    const char* lv2Symbol;
    int32_t lv2Port;
};

inline constexpr ParameterInfo reservedParameter(int32_t index)
{
    return {index, " ", " ", EngineInput::none, 0, 0.0f, 0.0, "", nullptr, nullptr, displayBlank, nullptr, -1};
}

// clang-format off
inline constexpr ParameterInfo kParameterTable[kNumParams] = {
    // index, name, label, engine input, steps, default, display max, unit, step names, to engine, display,
    // LV2 symbol, LV2 port
    {kProcess, "Process", " ", EngineInput::processMode, 2, 1.0f, 0.0, "", kProcessModeNames, processModeEngineValue,
     displayStepName, "process", 0},
    {kQuality, "Quality", " ", EngineInput::highQuality, 1, 0.0f, 0.0, "", kQualityNames, highQualityEngineValue,
     displayStepName, "quality", 5},
    {kRatio, "Ratio", " ", EngineInput::curveIndex, 6, 0.5f, 0.0, "", kCurveNames, curveIndexEngineValue,
     displayStepName, "ratio", 1},
    reservedParameter(3),
    {kTime, "Time", " ", EngineInput::releaseScale, 20, 0.5f, 10.0, "", nullptr, releaseScaleFromValue,
     displayStepNumber, "time", 2},
    {kCompression, "Compression", " ", EngineInput::driveTarget, 40, 0.5f, 10.0, "", nullptr, driveTargetFromValue,
     displayStepNumber, "compression", 3},
    {kOutput, "Output", " ", EngineInput::outputGainTarget, 60, 0.0f, 30.0, "dB", nullptr, outputGainTargetFromValue,
     displayStepNumber, "output", 4},
    reservedParameter(7),
    reservedParameter(8),
    reservedParameter(9),
    reservedParameter(10),
    reservedParameter(11),
};
// clang-format on

// Each engine input is set by exactly one parameter, and only the rows that set one have a port.
constexpr bool eachEngineInputHasOneRow()
{
    for (int32_t input = 0; input < kEngineInputCount; ++input) {
        int rows = 0;
        for (const ParameterInfo& row : kParameterTable)
            rows += static_cast<int32_t>(row.target) == input;
        if (rows != 1)
            return false;
    }
    for (const ParameterInfo& row : kParameterTable)
        if ((row.target == EngineInput::none) != (row.lv2Symbol == nullptr))
            return false;
    return true;
}
static_assert(eachEngineInputHasOneRow(), "one row per engine input, and a port for each such row");

// One name per position for the named steps.
static_assert(sizeof kProcessModeNames / sizeof kProcessModeNames[0] == size_t(kParameterTable[kProcess].steps) + 1);
static_assert(sizeof kQualityNames / sizeof kQualityNames[0] == size_t(kParameterTable[kQuality].steps) + 1);
static_assert(sizeof kCurveNames / sizeof kCurveNames[0] == size_t(kParameterTable[kRatio].steps) + 1);

// Display text of a row for a normalised value.
inline void displayParameter(const ParameterInfo& row, float value, char* text) { row.display(row, value, text); }

// Row of an index, or null outside 0..11.
const ParameterInfo* parameterInfo(int32_t index);

// The host's value made safe: NaN and -0 count as +0, the rest is limited to 0..1.
float clampParameterValue(float value);

// The position of a normalised value on a row's steps, rounded half up: int(steps v + 0.5).
int32_t stepIndex(const ParameterInfo& row, float value);

// Normalised value of position k of a stepped row: the float nearest k / steps.
constexpr float stepValue(const ParameterInfo& row, int32_t k)
{
    return static_cast<float>(k / static_cast<double>(row.steps));
}

// Writes value with two decimals ("0.00", "2.50", "30.00"), rounding half away from zero;
// at most kMaxDisplayLength characters plus the terminator, fewer decimals where the
// integer part leaves no room for two. Leaves text untouched for magnitudes beyond 999999
// (99999 when negative).
void formatTwoDecimals(float value, char* text);
