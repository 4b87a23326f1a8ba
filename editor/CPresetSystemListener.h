// The preset system's listener: a control listener that the preset bar's rocker and file
// buttons also call directly. The preset-system editor implements it.
#pragma once

#include "gui/CControl.h"

class CPresetSystemListener : public CControlListener {
public:
    // The four file operations, each showing its file dialog.
    virtual void loadBank() = 0;
    virtual void saveBank() = 0;
    virtual void loadPreset() = 0;
    virtual void savePreset() = 0;
    // The next (up) or previous program.
    virtual void stepProgram(bool up) = 0;
};
