// Where every control of the editor window sits, what it shows and how it behaves: one
// table for the main area and one for the preset bar along the bottom edge. open() walks
// them in order (that is also the order in which the views are stacked), and valueChanged
// dispatches on the tags named here.
#pragma once

#include "resources/ResourceTable.h"

namespace editorLayout {

// Control tags. 0..11 are parameter indices; the others name the special controls.
constexpr int kProcessTag = 0;
constexpr int kRatioTag = 2;
constexpr int kTimeTag = 4;
constexpr int kCompressionTag = 5;
constexpr int kOutputTag = 6;
constexpr int kAboutTag = 13;
constexpr int kMeterTag = 14;
constexpr int kNameFieldTag = 43;
constexpr int kRockerTag = 44;
constexpr int kLoadBankTag = 45;
constexpr int kSaveBankTag = 46;
constexpr int kLoadPresetTag = 47;
constexpr int kSavePresetTag = 48;
constexpr int kProgramMenuTag = 49;
constexpr int kRecallATag = 50;
constexpr int kRecallBTag = 51;
constexpr int kStoreATag = 52;
constexpr int kStoreBTag = 53;

constexpr int kNumParameters = 12;

struct Box {
    int left, top, right, bottom;
};

enum class MainKind { meter, processSwitch, knob, about };

// A control of the main area. The rectangle is what the bitmap's size gives at the
// control's origin (open() computes it from the bitmap; the tests hold the two together).
struct MainControl {
    int tag;
    MainKind kind;
    Box rect;
    int bitmapId;
    int frames;  // film-strip frames (knobs, switch); 0 for the others
    float defaultValue;  // what Ctrl+click and double click restore
    double dragScale;  // knobs: full range per 1000 x dragScale pixels of drag
};

// In the order the views are added to the frame.
constexpr MainControl kMainControls[] = {
    {kMeterTag, MainKind::meter, {150, 66, 250, 109}, kBitmapMeterFace, 0, 1.0f, 0.0},
    {kProcessTag, MainKind::processSwitch, {262, 46, 368, 124}, kBitmapProcessSwitch, 3, 0.0f, 0.0},
    {kTimeTag, MainKind::knob, {28, 143, 142, 257}, kBitmapTimeKnob, 21, 0.5f, 0.5},
    {kCompressionTag, MainKind::knob, {143, 143, 257, 257}, kBitmapCompressionKnob, 41, 0.5f, 0.5},
    {kOutputTag, MainKind::knob, {258, 143, 372, 257}, kBitmapOutputKnob, 61, 0.0f, 0.5},
    {kRatioTag, MainKind::knob, {50, 50, 120, 120}, kBitmapRatioKnob, 7, 0.5f, 0.25},
    {kAboutTag, MainKind::about, {96, 22, 304, 46}, kBitmapAbout, 0, 0.0f, 0.0},
};

// Meter geometry in window pixels.
constexpr int kMeterCoverX = 143, kMeterCoverY = 110;
constexpr int kNeedlePivotX = 200, kNeedlePivotY = 155;
constexpr float kNeedleInnerRadius = 3.0f, kNeedleOuterRadius = 86.0f;

enum class BarKind { nameField, programMenu, rocker, fileButton, memoryButton };

// A control of the preset bar. Vertical positions count up from the window's bottom
// edge H, so the bar stays on that edge: the rectangle is (left, H - topUp, right, H - bottomUp).
struct BarControl {
    int tag;
    BarKind kind;
    int left, topUp, right, bottomUp;
    int bitmapId;  // 0 when the control has none
    int action;  // file buttons: 0 load bank, 1 save bank, 2 load preset, 3 save preset
};

// In the order the views are added to the frame.
constexpr BarControl kBarControls[] = {
    {kNameFieldTag, BarKind::nameField, 138, 24, 251, 10, kBitmapBackground, -1},
    {kProgramMenuTag, BarKind::programMenu, 254, 24, 264, 10, 0, -1},
    {kRockerTag, BarKind::rocker, 269, 24, 300, 10, kBitmapRocker, -1},
    {kLoadBankTag, BarKind::fileButton, 119, 15, 131, 1, kBitmapLoadBank, 0},
    {kSaveBankTag, BarKind::fileButton, 55, 15, 67, 1, kBitmapSaveBank, 1},
    {kLoadPresetTag, BarKind::fileButton, 119, 31, 131, 17, kBitmapLoadPreset, 2},
    {kSavePresetTag, BarKind::fileButton, 55, 31, 67, 17, kBitmapSavePreset, 3},
    {kRecallATag, BarKind::memoryButton, 327, 31, 339, 17, kBitmapRecallA, -1},
    {kRecallBTag, BarKind::memoryButton, 327, 15, 339, 1, kBitmapRecallB, -1},
    {kStoreATag, BarKind::memoryButton, 302, 31, 314, 17, kBitmapStoreA, -1},
    {kStoreBTag, BarKind::memoryButton, 302, 15, 314, 1, kBitmapStoreB, -1},
};

constexpr Box barRect(const BarControl& control, int windowHeight)
{
    return {control.left, windowHeight - control.topUp, control.right, windowHeight - control.bottomUp};
}

// Preset-bar button and rocker images are this many pixels high.
constexpr int kBarImageHeight = 14;

// The program menu: entry 0 is program 0, entry 1 a separator, entries 2.. programs 1..32.
constexpr int kMenuItemsPerColumn = 16;
constexpr int kMenuSeparatorEntry = 1;
constexpr int menuEntryForProgram(int program) { return program == 0 ? 0 : program + 1; }

}  // namespace editorLayout
