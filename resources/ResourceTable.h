// The editor's bitmap resources: one row per picture, with its id, its size and the
// number of images stacked in it (frame 0 at the top, each height / frames pixels high).
//
// This table is the one source of these facts. The artwork generator
// (resources/art/make_artwork.py) draws the rows below, as resources/art/ArtTables.cpp dumps
// them, at their size and under their file name, and writes the Windows resource script and
// the embedded copies for the native build from them.
#pragma once

constexpr int kBitmapBackground = 12128;
constexpr int kBitmapProcessSwitch = 12129;
constexpr int kBitmapQualitySwitch = 12130;
constexpr int kBitmapMeterFace = 12151;
constexpr int kBitmapMeterCover = 12152;
constexpr int kBitmapCompressionKnob = 12171;
constexpr int kBitmapTimeKnob = 12173;
constexpr int kBitmapOutputKnob = 12177;
constexpr int kBitmapRatioKnob = 12181;
constexpr int kBitmapAbout = 12200;
constexpr int kBitmapRecallA = 19991;
constexpr int kBitmapRecallB = 19992;
constexpr int kBitmapLoadBank = 19993;
constexpr int kBitmapSaveBank = 19994;
constexpr int kBitmapStoreA = 19995;
constexpr int kBitmapStoreB = 19996;
constexpr int kBitmapRocker = 19997;
constexpr int kBitmapLoadPreset = 19998;
constexpr int kBitmapSavePreset = 19999;

struct BitmapResource {
    int id;
    int width;
    int height;  // of the whole strip
    int frames;  // images stacked vertically
    const char* name;  // file stem of the generated picture
};

inline constexpr BitmapResource kBitmapResources[] = {
    {kBitmapBackground, 400, 309, 1, "background"},
    {kBitmapProcessSwitch, 106, 234, 3, "process_switch"},
    {kBitmapQualitySwitch, 24, 96, 2, "quality_switch"},
    {kBitmapMeterFace, 100, 43, 1, "meter_face"},
    {kBitmapMeterCover, 113, 46, 1, "meter_cover"},
    {kBitmapCompressionKnob, 114, 4674, 41, "knob_compression"},
    {kBitmapTimeKnob, 114, 2394, 21, "knob_time"},
    {kBitmapOutputKnob, 114, 6954, 61, "knob_output"},
    {kBitmapRatioKnob, 70, 490, 7, "knob_ratio"},
    {kBitmapAbout, 400, 276, 1, "about"},
    {kBitmapRecallA, 12, 56, 4, "button_recall_a"},
    {kBitmapRecallB, 12, 56, 4, "button_recall_b"},
    {kBitmapLoadBank, 12, 56, 4, "button_load_bank"},
    {kBitmapSaveBank, 12, 56, 4, "button_save_bank"},
    {kBitmapStoreA, 12, 56, 4, "button_store_a"},
    {kBitmapStoreB, 12, 56, 4, "button_store_b"},
    {kBitmapRocker, 31, 70, 5, "rocker"},
    {kBitmapLoadPreset, 12, 56, 4, "button_load_preset"},
    {kBitmapSavePreset, 12, 56, 4, "button_save_preset"},
};

constexpr int kNumBitmapResources = static_cast<int>(sizeof(kBitmapResources) / sizeof(kBitmapResources[0]));

// The row of a resource id, or null for an id that is not in the table.
const BitmapResource* findBitmapResource(int id);
