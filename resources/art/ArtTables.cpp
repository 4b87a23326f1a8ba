// mk_art_tables: writes what the artwork is drawn from as JSON, read from the tables the code
// itself compiles (resources/ResourceTable.h, editor/EditorLayout.h, gui/Zoom.h): the bitmap
// rows, the control rows, the layout constants the pictures follow and the zoom levels they
// are drawn for. The build compiles and runs it
// with the build machine's compiler (also in the cross builds) before drawing the artwork,
// so the pictures never read a header by pattern. Usage: mk_art_tables OUT.json
#include "editor/EditorLayout.h"
#include "gui/Zoom.h"
#include "resources/ResourceTable.h"

#include <cstdio>

using namespace editorLayout;

namespace {

const char* kindName(MainKind kind)
{
    switch (kind) {
    case MainKind::meter:
        return "meter";
    case MainKind::processSwitch:
        return "processSwitch";
    case MainKind::toggle:
        return "toggle";
    case MainKind::knob:
        return "knob";
    case MainKind::about:
        return "about";
    }
    return "?";
}

const char* kindName(BarKind kind)
{
    switch (kind) {
    case BarKind::nameField:
        return "nameField";
    case BarKind::programMenu:
        return "programMenu";
    case BarKind::rocker:
        return "rocker";
    case BarKind::fileButton:
        return "fileButton";
    case BarKind::memoryButton:
        return "memoryButton";
    }
    return "?";
}

void writeControl(FILE* out, bool& first, int tag, const char* table, const char* kind, int left, int top, int bitmapId)
{
    std::fprintf(
        out, "%s\n    {\"tag\": %d, \"table\": \"%s\", \"kind\": \"%s\", \"left\": %d, \"top\": %d, \"bitmap\": %d}",
        first ? "" : ",", tag, table, kind, left, top, bitmapId);
    first = false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mk_art_tables OUT.json\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "mk_art_tables: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out, "{\n  \"bitmaps\": [");
    for (int i = 0; i < kNumBitmapResources; ++i) {
        const BitmapResource& row = kBitmapResources[i];
        std::fprintf(out, "%s\n    {\"id\": %d, \"width\": %d, \"height\": %d, \"frames\": %d, \"name\": \"%s\"}",
                     i ? "," : "", row.id, row.width, row.height, row.frames, row.name);
    }
    std::fprintf(out, "\n  ],\n  \"zoomLevels\": [");
    for (int i = 0; i < kNumZoomLevels; ++i)
        std::fprintf(out, "%s%d", i ? ", " : "", kZoomLevels[i]);
    std::fprintf(out, "],\n  \"controls\": [");
    bool first = true;
    // Bar rows give their top counted up from the window's bottom edge, as the table does.
    for (const MainControl& row : kMainControls)
        writeControl(out, first, row.tag, "MainKind", kindName(row.kind), row.left, row.top, row.bitmapId);
    for (const BarControl& row : kBarControls)
        writeControl(out, first, row.tag, "BarKind", kindName(row.kind), row.left, row.topUp, row.bitmapId);
    std::fprintf(out, "\n  ],\n  \"scalars\": {\n");
    std::fprintf(out, "    \"kMeterCoverX\": %d,\n    \"kMeterCoverY\": %d,\n", kMeterCoverX, kMeterCoverY);
    std::fprintf(out, "    \"kNeedlePivotX\": %d,\n    \"kNeedlePivotY\": %d,\n", kNeedlePivotX, kNeedlePivotY);
    std::fprintf(out, "    \"kNeedleInnerRadius\": %.9g,\n    \"kNeedleOuterRadius\": %.9g,\n",
                 static_cast<double>(kNeedleInnerRadius), static_cast<double>(kNeedleOuterRadius));
    std::fprintf(out, "    \"kPresetBarHeight\": %d\n  },\n  \"aggregates\": {\n", kPresetBarHeight);
    std::fprintf(out, "    \"kNameFieldSize\": [%d, %d],\n", kNameFieldSize.width, kNameFieldSize.height);
    std::fprintf(out, "    \"kProgramMenuSize\": [%d, %d],\n", kProgramMenuSize.width, kProgramMenuSize.height);
    std::fprintf(out, "    \"kAboutVersionBox\": [%d, %d, %d, %d],\n", kAboutVersionBox.left, kAboutVersionBox.top,
                 kAboutVersionBox.right, kAboutVersionBox.bottom);
    std::fprintf(out, "    \"kNameFieldColour\": [%d, %d, %d]\n  }\n}\n", kNameFieldColour.red, kNameFieldColour.green,
                 kNameFieldColour.blue);
    return std::fclose(out) == 0 ? 0 : 1;
}
