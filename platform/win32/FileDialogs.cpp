// The common file dialogs and MessageBoxA.
#include "platform/FileDialogs.h"

#include <windows.h>

#include <commdlg.h>

#include <string>

namespace platform {

namespace {

// "description\0pattern\0...\0\0", as the dialogs take their filters.
std::string filterList(const FileDialogRequest& request)
{
    std::string list;
    for (int i = 0; i < request.filterCount; ++i) {
        list += request.filters[i].description;
        list.push_back(0);
        list += request.filters[i].pattern;
        list.push_back(0);
    }
    list.push_back(0);
    return list;
}

// Dialogs and message boxes belong to the top-level window of the window that asks for
// them (the host's window holding the editor), never to a child window.
HWND topLevelOwner(void* window)
{
    HWND handle = static_cast<HWND>(window);
    return handle && IsWindow(handle) ? GetAncestor(handle, GA_ROOT) : nullptr;
}

}  // namespace

FileDialogAnswer askFileDialog(FileDialogRequest& request, std::unique_ptr<FileDialogSession>& session)
{
    session.reset();
    return showFileDialog(request) ? FileDialogAnswer::chosen : FileDialogAnswer::cancelled;
}

bool showFileDialog(FileDialogRequest& request)
{
    if (!request.fileName || request.fileNameSize == 0)
        return false;
    const std::string filters = filterList(request);
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = topLevelOwner(request.owner);
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = static_cast<DWORD>(request.selectedFilter);
    dialog.lpstrFile = request.fileName;
    dialog.nMaxFile = static_cast<DWORD>(request.fileNameSize);
    dialog.lpstrInitialDir = request.initialDirectory;
    dialog.lpstrTitle = request.title;
    dialog.lpstrDefExt = request.defaultExtension;
    // A plug-in shares the process with the host: the current directory stays where it was.
    dialog.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (request.kind == FileDialogKind::open) {
        dialog.Flags |= OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        return GetOpenFileNameA(&dialog) != 0;
    }
    dialog.Flags |= OFN_OVERWRITEPROMPT;
    return GetSaveFileNameA(&dialog) != 0;
}

void showErrorMessage(void* owner, const char* text)
{
    MessageBoxA(topLevelOwner(owner), text, "Error...", MB_ICONERROR | MB_OK);
}

}  // namespace platform
