// The four file operations of the preset bar: load and save of banks and presets, with
// their dialogs, checks and messages. The editor owns one of these (its directory and
// file-name buffers live as long as the editor) and only calls the four operations.
#pragma once

#include "platform/FileDialogs.h"
#include "presets/CPresetSystemEffect.h"
#include "presets/PresetSystemView.h"

#include <functional>
#include <memory>

// Shown when a save could not be completed; the old file is then untouched.
constexpr char kSaveFailedMessage[] = "Error #03: The file could not be saved!";

class CPresetFileOperations {
public:
    // lastDirectory starts as the process's current directory; both names empty.
    CPresetFileOperations();

    // Each does nothing without an effect or a bank, or while another one's dialog is open.
    // `owner` is the editor's window (or null): its top-level window owns the dialogs and
    // the error boxes; `view` is told about changed names (or null when no editor is open).
    // Where the dialog runs beside the host (Linux), the operation finishes in a later
    // poll(); the effect and the view must then stay alive until it does or cancel() runs.
    void loadBank(CPresetSystemEffect* effect, void* owner, PresetSystemView* view);
    void saveBank(CPresetSystemEffect* effect, void* owner);
    void loadPreset(CPresetSystemEffect* effect, void* owner, PresetSystemView* view);
    void savePreset(CPresetSystemEffect* effect, void* owner);

    // Window thread, from the editor's idle: finishes the operation whose dialog answered.
    void poll();
    // Closes an open dialog; its operation does nothing (the editor's window goes away).
    void cancel();
    bool dialogOpen() const { return session != nullptr; }

    char lastDirectory[platform::kMaxPathLength];
    char bankFileName[platform::kMaxPathLength];
    char presetFileName[platform::kMaxPathLength];

private:
    enum class FileKind { bank, preset };
    // What an operation does with the full path of the chosen file.
    using Chosen = std::function<void(const char* fullPath)>;
    // Shows the dialog; once the user has chosen, splits the path and calls `chosen` with the
    // full path of the file to use (not at all for any of the silent stops).
    void chooseFile(FileKind kind, platform::FileDialogKind dialogKind, void* owner, Chosen chosen);
    // The chosen path split into the remembered directory and name; false for a silent stop.
    bool takeChosenPath(FileKind kind, char* fullPath);
    // Lets the user choose a file to open; `read` gets its head (what the formats need)
    // and its size.
    void readChosenFile(FileKind kind, void* owner,
                        std::function<void(const std::vector<uint8_t>& head, uint64_t fileSize)> read);
    void saveFile(const char* fullPath, const std::vector<uint8_t>& bytes, void* owner);

    std::unique_ptr<platform::FileDialogSession> session;  // the dialog that runs, if any
    FileKind sessionKind = FileKind::bank;
    Chosen sessionChosen;
};
