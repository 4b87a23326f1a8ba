// File dialogs and error message boxes for the preset system (whole-file access is
// platform/FileAccess.h). Win32: the common dialogs and MessageBoxA (win32/). Linux plug-in:
// zenity's or kdialog's file dialog where one is installed, else the dialogs the GUI toolkit
// draws (x11/, DrawnDialogs below). Test programs: the headless backend, which shows nothing
// and answers from a script (headless/HeadlessFileDialogs.h).
#pragma once

#include "platform/FileAccess.h"

#include <cstddef>
#include <memory>

namespace platform {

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

enum class FileDialogAnswer { waiting, chosen, cancelled };

// A file dialog that runs beside the host (a chooser program on Linux), so that the host
// keeps running while the user chooses. Ending it while it waits closes the dialog.
class FileDialogSession {
public:
    virtual ~FileDialogSession() = default;
    // Window thread, from the editor's idle: waiting, or the answer (chosen: the request's
    // fileName holds the full path).
    virtual FileDialogAnswer poll() = 0;
};

// Asks as showFileDialog does. Where the dialog is modal (Windows' common dialogs, which keep
// the host's windows going, and the headless script) the answer comes back at once; on Linux
// (zenity, kdialog or the chooser the toolkit draws) `session` receives the running dialog
// and the answer is `waiting`. The request's fileName buffer and texts must stay valid as
// long as the session does.
FileDialogAnswer askFileDialog(FileDialogRequest& request, std::unique_ptr<FileDialogSession>& session);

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
    // The same chooser running beside the host (askFileDialog's session); null when its
    // window could not open.
    std::unique_ptr<FileDialogSession> (*startFileDialog)(const FileDialogRequest& request) = nullptr;
};
void setDrawnDialogs(const DrawnDialogs& dialogs);
const DrawnDialogs& drawnDialogs();

}  // namespace platform
