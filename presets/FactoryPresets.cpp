/*
 * Holds the table of factory programs and copies a row of it into a program. The effect's
 * loadFactoryPresets runs through the rows in order, so a row's position is its program's index in
 * the bank. Moving a row therefore moves the program. A table with too few rows would still
 * compile, the rest being filled with zeros and a null name, which setName turns into an empty
 * one.
 */
#include "presets/FactoryPresets.h"

namespace {
// The two process settings the table uses; three rows take kClear, the others kValve.
constexpr float kValve = 1.0f;
constexpr float kClear = 0.5f;
}  // namespace

// Program 0 is the live mirror the effect starts with; program 1 holds the same values.
const FactoryPreset kFactoryPresets[kNumPrograms] = {
    // name                     process  ratio         time   compr.  output
    {"Current", kValve, ratioStep(3), 0.5f, 0.5f, 0.0f},
    {"Default", kValve, ratioStep(3), 0.5f, 0.5f, 0.0f},
    {"CompressLite1", kValve, ratioStep(0), 0.5f, 0.5f, 0.15f},
    {"CompressLite2", kValve, ratioStep(1), 0.5f, 0.5f, 0.15f},
    {"CompressMed1", kValve, ratioStep(2), 0.5f, 0.5f, 0.15f},
    {"CompressMed2", kValve, ratioStep(3), 0.5f, 0.5f, 0.15f},
    {"CompressHeavy1", kValve, ratioStep(4), 0.5f, 0.5f, 0.15f},
    {"CompressHeavy2", kValve, ratioStep(5), 0.5f, 0.5f, 0.15f},
    {"SlowLim", kValve, ratioStep(6), 0.5f, 0.5f, 0.1f},
    {"FastLim", kValve, ratioStep(6), 0.2f, 0.5f, 0.1f},
    {"Leveller", kValve, ratioStep(3), 0.8f, 0.75f, 0.3f},
    {"Glue Things Together", kValve, ratioStep(3), 0.6f, 0.375f, 0.133f},
    {"Hats Smasher", kValve, ratioStep(6), 0.0f, 0.775f, 0.425f},
    {"Kick Fattener", kValve, ratioStep(5), 0.15f, 0.5f, 0.25f},
    {"Make it Pump", kValve, ratioStep(2), 0.0f, 0.65f, 0.183f},
    {"Snare Puncher", kValve, ratioStep(5), 0.35f, 0.375f, 0.166f},
    {"Kick", kValve, ratioStep(3), 0.3f, 0.5f, 0.133f},
    {"Pop Rock Vocal", kValve, ratioStep(3), 0.8f, 0.75f, 0.3f},
    {"Room Ambience", kValve, ratioStep(4), 0.7f, 0.275f, 0.166f},
    {"Snare Bottom", kValve, ratioStep(3), 0.35f, 0.225f, 0.133f},
    {"Snare Piccolo Top 1", kValve, ratioStep(4), 0.6f, 0.3f, 0.183f},
    {"Snare Piccolo Top 2", kValve, ratioStep(3), 0.4f, 0.5f, 0.216f},
    {"Stereo Drums Over", kValve, ratioStep(4), 0.55f, 0.6f, 0.233f},
    {"Stereo Toms", kValve, ratioStep(4), 0.5f, 0.625f, 0.233f},
    {"Vox", kClear, ratioStep(3), 0.35f, 0.5f, 0.1f},
    {"Genty Wips", kValve, ratioStep(0), 0.1f, 0.325f, 0.0f},
    {"Punchy Kick", kValve, ratioStep(6), 0.45f, 0.575f, 0.15f},
    {"Kick 2", kValve, ratioStep(5), 0.35f, 0.4f, 0.133f},
    {"Loud Bass", kValve, ratioStep(3), 0.15f, 0.675f, 0.2f},
    {"4k", kValve, ratioStep(2), 0.35f, 0.575f, 0.083f},
    {"Bus Comp 1", kClear, ratioStep(2), 0.4f, 0.525f, 0.116f},
    {"Bus Comp 2", kClear, ratioStep(5), 0.25f, 0.525f, 0.083f},
    {"Bus Comp 3", kValve, ratioStep(2), 0.15f, 0.625f, 0.083f},
};

// A row outside the table leaves the program as it was. Row 11, "Glue Things Together", sets
// process 1, ratio 0.5 (step 3 of 6), time 0.6, compression 0.375 and output 0.133.
void applyFactoryPreset(CProgram& program, int row)
{
    if (row < 0 || row >= kNumPrograms)
        return;
    const FactoryPreset& preset = kFactoryPresets[row];
    // Only these five parameters are written. The others keep what the program already held, so
    // applying a row to a program that was edited does not reset them. setValue clamps to 0..1, so
    // a table entry beyond that range would be cut without notice.
    program.setValue(kProcess, preset.process);
    program.setValue(kRatio, preset.ratio);
    program.setValue(kTime, preset.time);
    program.setValue(kCompression, preset.compression);
    program.setValue(kOutput, preset.output);
    // setName keeps 24 characters; the longest name in the table has 20.
    program.setName(preset.name);
}
