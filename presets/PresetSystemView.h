// What the preset system tells the editor's preset bar, when an editor is attached.
// Implemented by the preset-system editor; presets/ does not depend on editor/.
#pragma once

class PresetSystemView {
public:
    virtual ~PresetSystemView() = default;
    // The selected program's name changed elsewhere (host rename, memory recall, preset load).
    virtual void updateProgramName(const char* name) = 0;
    // A bank load stored a new name for program `index` (0..32).
    virtual void programNameLoaded(int index, const char* name) = 0;
    // A bank load finished: select program 0 in the menu and show its name.
    virtual void bankLoaded(const char* programZeroName) = 0;
    // A whole bank came back with another program selected (a host restored its project):
    // select program `index` in the menu and show its name.
    virtual void programSelected(int index, const char* name) { (void)index, (void)name; }
};
