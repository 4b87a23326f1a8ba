// The editor base of the preset system: the preset bar along the window's bottom edge
// (program-name field, program menu, previous/next rocker, four file buttons, four
// memory buttons) and the paths between it and the effect's program bank, preset files
// and memory slots. The concrete editor creates the frame and then calls open().
#pragma once

#include "editor/AEffGUIEditor.h"
#include "editor/CNameMailbox.h"
#include "editor/CPresetSystemListener.h"
#include "editor/EditorLayout.h"
#include "editor/PresetFileAction.h"
#include "gui/Toolkit.h"
#include "presets/CPresetFileOperations.h"
#include "presets/CPresetSystemEffect.h"
#include "presets/PresetSystemView.h"

class CPSRockerSwitch;

// Shown when a memory button's store was refused by the settings (the store's status says why).
constexpr char kMemoryStoreFailedMessage[] = "Error #04: The memory slot could not be stored!";

class CPresetSystemEditor : public AEffGUIEditor, public CPresetSystemListener, public PresetSystemView {
public:
    // Attaches itself to the effect as its editor and as the bank's name view.
    explicit CPresetSystemEditor(CPresetSystemEffect* effect);
    ~CPresetSystemEditor() override;

    // Builds the bar into the existing frame; false without a frame or an effect.
    bool open(void* parentWindow) override;
    // Forgets the bar's controls (the concrete editor destroys the frame).
    void close() override;
    // Shows names that changed elsewhere and moves the buttons' mouse-over highlight.
    void idle() override;
    void valueChanged(CDrawContext* context, CControl* control) override;

    // --- CPresetSystemListener: the rocker and the file buttons call these
    void loadBank() override;
    void saveBank() override;
    void loadPreset() override;
    void savePreset() override;
    void stepProgram(bool up) override;

    // --- the bar's own operations
    virtual void updateProgramName(const char* name) override;
    virtual void renameProgram(const char* name);
    virtual void selectProgram(long index, const char* name);

    // --- PresetSystemView, the rest (names a bank load stored)
    void programNameLoaded(int index, const char* name) override;
    void bankLoaded(const char* programZeroName) override;
    void programSelected(int index, const char* name) override;

    // The bar's control with this tag while the window is open, else null.
    CControl* getBarControl(long tag) const;
    CPresetFileOperations& fileOperations() { return files; }

protected:
    CPresetSystemEffect* presetEffect() const { return static_cast<CPresetSystemEffect*>(effect); }
    // Shows what the preset system reported since the last call (window thread only).
    void showPendingNames();
    void forgetBarControls();

private:
    void showSelectedName(const char* name);
    // A memory store's status (0 when stored): anything else is told to the user.
    void reportFailedStore(long status);
    void programName(long index, char* name);
    // The bar's controls of one kind while the window is open (null otherwise).
    CTextEdit* nameField() const;
    COptionMenu* programMenu() const;
    CPSRockerSwitch* programRocker() const;

    CPresetFileOperations files;  // lastDirectory, bankFileName, presetFileName
    // The bar's controls, one per row of editorLayout::kBarControls (null while closed).
    CControl* barControls[editorLayout::kBarControlCount] = {};
    CNameMailbox names;
};
