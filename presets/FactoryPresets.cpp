/*
 * Holds the built-in bank as a constant table and copies single rows of it into programs. A row's
 * position is its number, and a value's position in the row is its parameter index:
 * applyFactoryPreset uses one index both to read the row and to call setValue, so a shifted column
 * would set the wrong parameter. The copy touches only the given program; informing the host or
 * the view is left to the caller.
 */
#include "presets/FactoryPresets.h"

namespace {
// The top of the normalised range, held in slot 0 by every row except the three that use kClear.
constexpr float kValve = 1.0f;
// The middle of the normalised range, used by "Vox", "Bus Comp 1" and "Bus Comp 2".
constexpr float kClear = 0.5f;
}  // namespace

// Program 0 is the live mirror the effect starts with; program 1 holds the same values.
// clang-format off
const FactoryPreset kFactoryPresets[kNumPrograms] = {
    // name, then the twelve values by parameter index (0 Process, 1 Quality, 2 Ratio, 4 Time, 5 Compression,
    // 6 Output; the reserved slots 3 and 7..11 hold 0; every program plays in Normal quality)
    {"Current",              {kValve, 0.0f, ratioStep(3), 0.0f, 0.5f,  0.5f,   0.0f,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Default",              {kValve, 0.0f, ratioStep(3), 0.0f, 0.5f,  0.5f,   0.0f,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"CompressLite1",        {kValve, 0.0f, ratioStep(0), 0.0f, 0.5f,  0.5f,   0.15f,  0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"CompressLite2",        {kValve, 0.0f, ratioStep(1), 0.0f, 0.5f,  0.5f,   0.15f,  0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"CompressMed1",         {kValve, 0.0f, ratioStep(2), 0.0f, 0.5f,  0.5f,   0.15f,  0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"CompressMed2",         {kValve, 0.0f, ratioStep(3), 0.0f, 0.5f,  0.5f,   0.15f,  0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"CompressHeavy1",       {kValve, 0.0f, ratioStep(4), 0.0f, 0.5f,  0.5f,   0.15f,  0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"CompressHeavy2",       {kValve, 0.0f, ratioStep(5), 0.0f, 0.5f,  0.5f,   0.15f,  0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"SlowLim",              {kValve, 0.0f, ratioStep(6), 0.0f, 0.5f,  0.5f,   0.1f,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"FastLim",              {kValve, 0.0f, ratioStep(6), 0.0f, 0.2f,  0.5f,   0.1f,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Leveller",             {kValve, 0.0f, ratioStep(3), 0.0f, 0.8f,  0.75f,  0.3f,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Glue Things Together", {kValve, 0.0f, ratioStep(3), 0.0f, 0.6f,  0.375f, 0.133f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Hats Smasher",         {kValve, 0.0f, ratioStep(6), 0.0f, 0.0f,  0.775f, 0.425f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Kick Fattener",        {kValve, 0.0f, ratioStep(5), 0.0f, 0.15f, 0.5f,   0.25f,  0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Make it Pump",         {kValve, 0.0f, ratioStep(2), 0.0f, 0.0f,  0.65f,  0.183f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Snare Puncher",        {kValve, 0.0f, ratioStep(5), 0.0f, 0.35f, 0.375f, 0.166f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Kick",                 {kValve, 0.0f, ratioStep(3), 0.0f, 0.3f,  0.5f,   0.133f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Pop Rock Vocal",       {kValve, 0.0f, ratioStep(3), 0.0f, 0.8f,  0.75f,  0.3f,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Room Ambience",        {kValve, 0.0f, ratioStep(4), 0.0f, 0.7f,  0.275f, 0.166f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Snare Bottom",         {kValve, 0.0f, ratioStep(3), 0.0f, 0.35f, 0.225f, 0.133f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Snare Piccolo Top 1",  {kValve, 0.0f, ratioStep(4), 0.0f, 0.6f,  0.3f,   0.183f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Snare Piccolo Top 2",  {kValve, 0.0f, ratioStep(3), 0.0f, 0.4f,  0.5f,   0.216f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Stereo Drums Over",    {kValve, 0.0f, ratioStep(4), 0.0f, 0.55f, 0.6f,   0.233f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Stereo Toms",          {kValve, 0.0f, ratioStep(4), 0.0f, 0.5f,  0.625f, 0.233f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Vox",                  {kClear, 0.0f, ratioStep(3), 0.0f, 0.35f, 0.5f,   0.1f,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Genty Wips",           {kValve, 0.0f, ratioStep(0), 0.0f, 0.1f,  0.325f, 0.0f,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Punchy Kick",          {kValve, 0.0f, ratioStep(6), 0.0f, 0.45f, 0.575f, 0.15f,  0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Kick 2",               {kValve, 0.0f, ratioStep(5), 0.0f, 0.35f, 0.4f,   0.133f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Loud Bass",            {kValve, 0.0f, ratioStep(3), 0.0f, 0.15f, 0.675f, 0.2f,   0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"4k",                   {kValve, 0.0f, ratioStep(2), 0.0f, 0.35f, 0.575f, 0.083f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Bus Comp 1",           {kClear, 0.0f, ratioStep(2), 0.0f, 0.4f,  0.525f, 0.116f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Bus Comp 2",           {kClear, 0.0f, ratioStep(5), 0.0f, 0.25f, 0.525f, 0.083f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Bus Comp 3",           {kValve, 0.0f, ratioStep(2), 0.0f, 0.15f, 0.625f, 0.083f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
};
// clang-format on

void applyFactoryPreset(CProgram& program, int row)
{
    // Valid rows are 0 to 32. For -1 or 33 the program keeps its values and its name, and nothing
    // is read outside the table.
    if (row < 0 || row >= kNumPrograms)
        return;
    // Row 11, for example, is "Glue Things Together": index 2 gets ratioStep(3), index 4 gets 0.6,
    // index 5 gets 0.375 and index 6 gets 0.133.
    const FactoryPreset& preset = kFactoryPresets[row];
    // All twelve values are written, the reserved zeros too, so nothing of the program's earlier
    // settings remains. Each value is a separate atomic, not the row as a whole: another thread
    // that reads during the loop can see new values at the low indices and old ones above.
    for (int32_t index = 0; index < kNumParams; ++index)
        program.setValue(index, preset.values[index]);
    // setName keeps 24 characters. The longest name in the table has 20, so none is cut; a longer
    // one added later would lose its end without notice.
    program.setName(preset.name);
}
