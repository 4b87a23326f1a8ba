// File dialogs, error message boxes and whole-file access for the preset system.
// Win32: the common dialogs and MessageBoxA. Native build: a headless implementation
// (no dialog is shown; tests script the answers, see platform/headless/HeadlessFileDialogs.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// File names and directories hold at most this many bytes with their terminator.
constexpr size_t kMaxPathLength = 260;

// The separator the dialogs put between a directory and a file name.
extern const char kPathSeparator;

enum class FileDialogKind {
    open,  // path and file must exist
    save,  // ask before overwriting
};

struct FileFilter {
    const char* description;
    const char* pattern;
};

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::open;
    const char* title = "";
    const FileFilter* filters = nullptr;
    int filterCount = 0;
    int selectedFilter = 1;  // 1-based, as the dialogs count
    const char* initialDirectory = "";
    char* fileName = nullptr;  // in: proposed name; out: the chosen full path
    size_t fileNameSize = kMaxPathLength;
    const char* defaultExtension = "";
    void* owner = nullptr;  // a window of the owner (its top-level window owns the dialog), or null
};

// Shows the modal dialog; false when the user cancelled (or the dialog failed).
// The process's current directory is left as it was.
bool showFileDialog(FileDialogRequest& request);

// A modal message box with the caption "Error...", the error icon and an OK button, owned
// by the top-level window of `owner` (the editor's window, or null for none), so that it
// opens over the host's window and the host cannot hide it.
void showErrorMessage(void* owner, const char* text);

// Where the system has no dialog of its own to offer (X11 without zenity or kdialog, and
// message boxes there), the GUI toolkit draws them; it registers its drawing here.
struct DrawnDialogs {
    // A modal "Error..." box with an OK button over the owner window (or the screen).
    void (*errorMessage)(const char* text, void* owner) = nullptr;
    // A modal file chooser, answering as showFileDialog does.
    bool (*fileDialog)(FileDialogRequest& request) = nullptr;
};
void setDrawnDialogs(const DrawnDialogs& dialogs);
const DrawnDialogs& drawnDialogs();

// Reads at most `maxBytes` leading bytes of the file at the full `path` into `head`,
// and its true length into `fileSize`. False when the file cannot be opened or read.
bool readFileHead(const char* path, size_t maxBytes, std::vector<uint8_t>& head, uint64_t& fileSize);

// Writes the whole file through a temporary file in the same directory, flushed to disk
// before it replaces `path`. On any failure the old file is left as it was, the temporary
// file is removed and false is returned.
bool writeFileAtomically(const char* path, const uint8_t* data, size_t size);

// The process's current directory (with no trailing separator), or an empty text when it
// does not fit into `size` bytes.
void getCurrentDirectory(char* text, size_t size);

}  // namespace platform
