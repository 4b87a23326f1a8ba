// Control of the headless file dialogs and message boxes of the native build, for tests.
// Without a scripted answer every dialog is cancelled.
#pragma once

#include "platform/FileDialogs.h"

#include <string>
#include <vector>

namespace platform::headless {

// What a dialog was asked to show (copied when it was shown).
struct ShownDialog {
    FileDialogKind kind;
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters;
    int selectedFilter;
    std::string initialDirectory;
    std::string proposedFileName;
    size_t fileNameSize;
    std::string defaultExtension;
    void* owner;
};

// Where a scripted write fails.
enum class WriteFailure {
    none,
    create,  // the temporary file cannot be created
    write,  // the disk fills up halfway through the data
    flush,  // the data cannot be flushed to disk
    replace,  // the temporary file cannot replace the target
};

// The next dialog returns this full path (as if typed and confirmed).
void answerNextDialog(const std::string& path);
// The next dialog is cancelled.
void cancelNextDialog();
// The next write fails at this stage (once).
void failNextWrite(WriteFailure stage);

std::vector<ShownDialog> takeShownDialogs();
std::vector<std::string> takeShownMessages();
// The owner window the last message box was given.
void* lastMessageOwner();
// Forgets answers, injected failures and what was shown.
void reset();

}  // namespace platform::headless
