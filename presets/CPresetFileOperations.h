// The four file operations of the preset bar: load and save of banks and presets, with
// their dialogs, checks and messages. The editor owns one of these (its directory and
// file-name buffers live as long as the editor) and only calls the four operations.
#pragma once

#include "platform/FileDialogs.h"
#include "presets/CPresetSystemEffect.h"
#include "presets/PresetSystemView.h"

// Shown when a save could not be completed; the old file is then untouched.
constexpr char kSaveFailedMessage[] = "Error #03: The file could not be saved!";

class CPresetFileOperations {
public:
    // lastDirectory starts as the process's current directory; both names empty.
    CPresetFileOperations();

    // Each does nothing without an effect or a bank. `owner` is the editor's window (or
    // null): its top-level window owns the dialogs and the error boxes; `view` is told about changed names (or null
    // when no editor is open).
    void loadBank(CPresetSystemEffect* effect, void* owner, PresetSystemView* view);
    void saveBank(CPresetSystemEffect* effect, void* owner);
    void loadPreset(CPresetSystemEffect* effect, void* owner, PresetSystemView* view);
    void savePreset(CPresetSystemEffect* effect, void* owner);

    char lastDirectory[platform::kMaxPathLength];
    char bankFileName[platform::kMaxPathLength];
    char presetFileName[platform::kMaxPathLength];

private:
    enum class FileKind { bank, preset };
    // Shows the dialog and splits the chosen path; the full path of the file to use, or
    // false for any of the silent stops.
    bool chooseFile(FileKind kind, platform::FileDialogKind dialogKind, void* owner, char* fullPath);
    // Lets the user choose a file to open and reads its head (what the formats need) and
    // its size; false for any of the silent stops.
    bool readChosenFile(FileKind kind, void* owner, std::vector<uint8_t>& head, uint64_t& fileSize);
    void saveFile(const char* fullPath, const std::vector<uint8_t>& bytes, void* owner);
};
