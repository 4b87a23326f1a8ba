// Where every control of the editor window sits, what it shows and how it behaves: one
// table for the main area and one for the preset bar along the bottom edge. open() walks
// them in order (that is also the order in which the views are stacked), and valueChanged
// dispatches on the tags named here.
//
// The artwork is drawn from this file: resources/art/ArtTables.cpp compiles it and dumps the
// control rows, the meter geometry, the about screen's version box, the bar sizes and the
// name field colour for the drawing scripts, so the pictures follow what the editor places.
// A new constant the pictures need is one more line of that dump.
#pragma once

#include "editor/ControlMapping.h"
#include "editor/PresetFileAction.h"
#include "gui/CGeometry.h"
#include "params/Parameters.h"
#include "resources/ResourceTable.h"

namespace editorLayout {

// Control tags. A parameter's control has the parameter index as its tag; the others name
// the special controls.
constexpr int kProcessTag = kProcess;
constexpr int kQualityTag = kQuality;
constexpr int kRatioTag = kRatio;
constexpr int kTimeTag = kTime;
constexpr int kCompressionTag = kCompression;
constexpr int kOutputTag = kOutput;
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

struct Box {
    int left, top, right, bottom;
};

struct Size {
    int width, height;
};

struct Rgb {
    int red, green, blue;
};

// The bitmap row of an id; usable in constant expressions (an unknown id does not compile there).
constexpr const BitmapResource& bitmapResource(int id)
{
    for (const BitmapResource& row : kBitmapResources)
        if (row.id == id)
            return row;
    throw "no bitmap resource with this id";
}

// One image of a bitmap's strip.
constexpr Size frameSize(int bitmapId)
{
    const BitmapResource& row = bitmapResource(bitmapId);
    return {row.width, row.height / row.frames};
}

enum class MainKind { meter, processSwitch, toggle, knob, about };

// A control of the main area, at (left, top). Its size is the picture's, the switches' and
// the knobs' frames and defaults are their parameter's (the tag is the parameter index). A
// toggle is a two-position lever that a click flips (frame 0 for the parameter's first step).
struct MainControl {
    int tag;
    MainKind kind;
    int left, top;
    int bitmapId;
    double dragScale;  // knobs: full range per 1000 x dragScale pixels of drag
};

// In the order the views are added to the frame.
// clang-format off
constexpr MainControl kMainControls[] = {
    {kMeterTag, MainKind::meter, 150, 66, kBitmapMeterFace, 0.0},
    {kProcessTag, MainKind::processSwitch, 262, 46, kBitmapProcessSwitch, 0.0},
    {kQualityTag, MainKind::toggle, 368, 84, kBitmapQualitySwitch, 0.0},
    {kTimeTag, MainKind::knob, 28, 143, kBitmapTimeKnob, 0.5},
    {kCompressionTag, MainKind::knob, 143, 143, kBitmapCompressionKnob, 0.5},
    {kOutputTag, MainKind::knob, 258, 143, kBitmapOutputKnob, 0.5},
    {kRatioTag, MainKind::knob, 50, 50, kBitmapRatioKnob, 0.25},
    {kAboutTag, MainKind::about, 96, 22, kBitmapAbout, 0.0},
};
// clang-format on
constexpr size_t kMainControlCount = sizeof kMainControls / sizeof kMainControls[0];

// The row of a main-area tag, or -1.
constexpr int mainRowOfTag(long tag)
{
    for (size_t row = 0; row < kMainControlCount; ++row)
        if (kMainControls[row].tag == tag)
            return static_cast<int>(row);
    return -1;
}

// The switch and the knobs set their parameter (the tag); the meter and the about area set none.
constexpr bool setsParameter(const MainControl& control)
{
    return control.kind == MainKind::knob || control.kind == MainKind::processSwitch ||
           control.kind == MainKind::toggle;
}

// The about control is a click area over the title lettering; its picture covers the window.
constexpr Size kAboutClickSize{208, 24};
// Where the about picture shows the version text, in window pixels.
constexpr Box kAboutVersionBox{298, 70, 340, 81};
// What the meter control restores on a reset.
constexpr float kMeterDefaultValue = 1.0f;

constexpr Box mainRect(const MainControl& control)
{
    const Size size = control.kind == MainKind::about ? kAboutClickSize : frameSize(control.bitmapId);
    return {control.left, control.top, control.left + size.width, control.top + size.height};
}

// Film-strip frames: one per step position of the parameter; 0 for the meter and the about area.
constexpr int mainFrames(const MainControl& control)
{
    return setsParameter(control) ? kParameterTable[control.tag].steps + 1 : 0;
}

// What Ctrl+click and double click restore: the parameter's default as the control shows it.
constexpr float mainDefaultValue(const MainControl& control)
{
    switch (control.kind) {
    case MainKind::knob:
    case MainKind::toggle:
        return kParameterTable[control.tag].defaultValue;
    case MainKind::processSwitch:
        return controlMapping::processSwitchFromParameter(kParameterTable[control.tag].defaultValue);
    case MainKind::meter:
        return kMeterDefaultValue;
    case MainKind::about:
        break;
    }
    return 0.0f;
}

constexpr bool mainFramesMatchTheBitmaps()
{
    for (const MainControl& control : kMainControls)
        if (mainFrames(control) && mainFrames(control) != bitmapResource(control.bitmapId).frames)
            return false;
    return true;
}
static_assert(mainFramesMatchTheBitmaps(), "a knob or switch strip has one frame per parameter position");

// Meter geometry in window pixels.
constexpr int kMeterCoverX = 143;
constexpr int kMeterCoverY = 110;
constexpr int kNeedlePivotX = 200;
constexpr int kNeedlePivotY = 155;
constexpr float kNeedleInnerRadius = 3.0f;
constexpr float kNeedleOuterRadius = 86.0f;

enum class BarKind { nameField, programMenu, rocker, fileButton, memoryButton };

// A control of the preset bar at (left, H - topUp): vertical positions count up from the
// window's bottom edge H, so the bar stays on that edge. Controls with a picture take its
// frame size; the name field and the program menu have their own.
struct BarControl {
    int tag;
    BarKind kind;
    int left, topUp;
    int bitmapId;  // 0 when the control has none
    PresetFileAction action;  // what a file button runs; none for the others
};

// In the order the views are added to the frame.
// clang-format off
constexpr BarControl kBarControls[] = {
    {kNameFieldTag, BarKind::nameField, 138, 24, kBitmapBackground, PresetFileAction::none},
    {kProgramMenuTag, BarKind::programMenu, 254, 24, 0, PresetFileAction::none},
    {kRockerTag, BarKind::rocker, 269, 24, kBitmapRocker, PresetFileAction::none},
    {kLoadBankTag, BarKind::fileButton, 119, 15, kBitmapLoadBank, PresetFileAction::loadBank},
    {kSaveBankTag, BarKind::fileButton, 55, 15, kBitmapSaveBank, PresetFileAction::saveBank},
    {kLoadPresetTag, BarKind::fileButton, 119, 31, kBitmapLoadPreset, PresetFileAction::loadPreset},
    {kSavePresetTag, BarKind::fileButton, 55, 31, kBitmapSavePreset, PresetFileAction::savePreset},
    {kRecallATag, BarKind::memoryButton, 327, 31, kBitmapRecallA, PresetFileAction::none},
    {kRecallBTag, BarKind::memoryButton, 327, 15, kBitmapRecallB, PresetFileAction::none},
    {kStoreATag, BarKind::memoryButton, 302, 31, kBitmapStoreA, PresetFileAction::none},
    {kStoreBTag, BarKind::memoryButton, 302, 15, kBitmapStoreB, PresetFileAction::none},
};
// clang-format on
constexpr size_t kBarControlCount = sizeof kBarControls / sizeof kBarControls[0];

// The row of a preset-bar tag, or -1.
constexpr int barRowOfTag(long tag)
{
    for (size_t row = 0; row < kBarControlCount; ++row)
        if (kBarControls[row].tag == tag)
            return static_cast<int>(row);
    return -1;
}

constexpr Size kNameFieldSize{113, 14};
constexpr Size kProgramMenuSize{10, 14};
// The name field's fill, which the background under it is painted in too.
constexpr Rgb kNameFieldColour{kFieldBackCColor.red, kFieldBackCColor.green, kFieldBackCColor.blue};
// The preset bar's panel: this many pixels along the window's bottom edge.
constexpr int kPresetBarHeight = 35;

constexpr Box barRect(const BarControl& control, int windowHeight)
{
    const Size size = control.kind == BarKind::nameField     ? kNameFieldSize
                      : control.kind == BarKind::programMenu ? kProgramMenuSize
                                                             : frameSize(control.bitmapId);
    const int top = windowHeight - control.topUp;
    return {control.left, top, control.left + size.width, top + size.height};
}

// Preset-bar button and rocker images are this many pixels high.
constexpr int kBarImageHeight = frameSize(kBitmapRocker).height;

constexpr bool barImagesShareOneHeight()
{
    for (const BarControl& control : kBarControls)
        if (control.bitmapId && control.kind != BarKind::nameField &&
            frameSize(control.bitmapId).height != kBarImageHeight)
            return false;
    return true;
}
static_assert(barImagesShareOneHeight(), "every preset-bar picture is one bar image high");

// The program menu: entry 0 is program 0, entry 1 a separator, entries 2.. programs 1..32.
constexpr int kMenuItemsPerColumn = 16;
constexpr int kMenuSeparatorEntry = 1;
constexpr int menuEntryForProgram(int program) { return program == 0 ? 0 : program + 1; }

}  // namespace editorLayout
