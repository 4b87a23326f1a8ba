// Runs the four file operations of the real effect through the real Win32 dialogs and
// message boxes. A driver script answers each dialog with keyboard input; this program
// then checks the files on disk and the bank. Writes "RESULT PASS" or the failures to the
// file named by its first argument.
#include "presets/CPresetFileOperations.h"
#include "presets/PresetFiles.h"
#include "shell/AutoComp.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

FILE* resultFile = nullptr;
int failures = 0;

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

void check(bool ok, const std::string& what)
{
    if (ok)
        return;
    ++failures;
    std::fprintf(resultFile, "FAIL %s\n", what.c_str());
    std::fflush(resultFile);
}

// Tells the driver which dialog comes next.
void announce(const char* step)
{
    std::fprintf(resultFile, "STEP %s\n", step);
    std::fflush(resultFile);
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

size_t filesIn(const std::string& directory)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + "*").c_str(), &found);
    size_t count = 0;
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do
        ++count;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

// A host's window with the editor's child window in it, as the editor passes its window.
struct HostWindows {
    HWND topLevel = nullptr;
    HWND editor = nullptr;
};

HostWindows createHostWindows()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "FileDialogsProgramHost";
    RegisterClassA(&windowClass);
    HostWindows windows;
    windows.topLevel = CreateWindowExA(0, windowClass.lpszClassName, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                       500, 400, nullptr, nullptr, windowClass.hInstance, nullptr);
    windows.editor = CreateWindowExA(0, windowClass.lpszClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 400, 309,
                                     windows.topLevel, nullptr, windowClass.hInstance, nullptr);
    return windows;
}

// Watches, from a thread of its own, for the "Error..." box and notes its owner window.
std::atomic<HWND> errorBoxOwner{nullptr};
std::atomic<bool> watching{true};

DWORD WINAPI watchErrorBoxes(void*)
{
    while (watching.load()) {
        if (HWND box = FindWindowA("#32770", "Error..."))
            errorBoxOwner.store(GetWindow(box, GW_OWNER));
        Sleep(20);
    }
    return 0;
}

std::string currentDirectory()
{
    char text[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, text);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    resultFile = std::fopen(argv[1], "wb");  // plain \n lines for the driver
    if (!resultFile)
        return 2;

    AutoComp effect(host);
    CPresetFileOperations files;
    const std::string start = currentDirectory();
    // The files go into a folder other than the current directory, so a dialog that
    // changed the current directory would show.
    const std::string directory = start + "\\chosen\\";
    CreateDirectoryA(directory.c_str(), nullptr);
    const Bytes factory = encodeBank(effect.programs);
    check(std::string(files.lastDirectory) == start, "lastDirectory starts at the current directory");

    announce("save-bank");
    files.saveBank(&effect, nullptr);
    check(readFile(directory + "first.zrb") == factory, "the saved bank is the factory table, 2381 bytes");
    check(std::string(files.bankFileName) == "first.zrb", "bankFileName holds the chosen name with its extension");
    check(std::string(files.lastDirectory) == directory,
          "lastDirectory holds the chosen directory: " + std::string(files.lastDirectory));
    check(currentDirectory() == start, "the current directory is unchanged after a save");

    effect.recallProgram(7);
    effect.setParameter(5, 0.9f);
    effect.editorProgramNameChanged("Changed");
    announce("load-bank");
    files.loadBank(&effect, nullptr, nullptr);
    check(encodeBank(effect.programs) == factory, "loading the bank restored the factory table");
    check(effect.getSelectedProgram() == 0, "program 0 is selected after a bank load");
    check(currentDirectory() == start, "the current directory is unchanged after a load");

    announce("cancel-save-preset");
    files.savePreset(&effect, nullptr);
    check(std::string(files.presetFileName).empty(), "a cancelled dialog leaves the name buffer empty");
    check(!exists(directory + "Current.zrk"), "a cancelled save writes nothing");

    Bytes bad = encodePreset(effect.programs[24]);
    bad[0] = 'X';
    std::ofstream(directory + "bad.zrk", std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), 77);
    // The editor's window asks: the box belongs to the host's top-level window, so it opens
    // over it and cannot hide behind it.
    const HostWindows host = createHostWindows();
    HANDLE watcher = CreateThread(nullptr, 0, watchErrorBoxes, nullptr, 0, nullptr);
    announce("load-bad-preset");
    files.loadPreset(&effect, host.editor, nullptr);
    check(encodeBank(effect.programs) == factory, "a rejected preset changes nothing");
    check(errorBoxOwner.load() == host.topLevel, "the error box is owned by the editor's top-level window");

    effect.recallProgram(24);
    announce("save-preset");
    files.savePreset(&effect, nullptr);
    check(readFile(directory + "vox.zrk") == encodePreset(effect.programs[24]), "the saved preset is 77 exact bytes");
    effect.editorProgramNameChanged("Renamed");
    effect.programs[24].setValue(4, 0.9f);
    announce("load-preset");
    files.loadPreset(&effect, nullptr, nullptr);
    check(readFile(directory + "vox.zrk") == encodePreset(effect.programs[24]), "the preset loaded back whole");
    check(effect.getSelectedProgram() == 24, "the selected program stays selected");

    announce("overwrite-bank");
    files.saveBank(&effect, nullptr);
    check(readFile(directory + "first.zrb") == encodeBank(effect.programs),
          "the confirmed overwrite replaced the bank");

    // A read-only file cannot be replaced: the old bytes stay, no temporary file is left,
    // and the user is told.
    const std::string locked = directory + "locked.zrb";
    std::ofstream(locked, std::ios::binary) << "old bytes";
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    const size_t filesBefore = filesIn(directory);
    errorBoxOwner.store(nullptr);
    announce("save-over-read-only");
    files.saveBank(&effect, host.editor);
    check(errorBoxOwner.load() == host.topLevel, "the failed save's box is owned by the editor's top-level window");
    watching.store(false);
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
    DestroyWindow(host.topLevel);
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    check(readFile(locked) == Bytes{'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'}, "the read-only file is untouched");
    check(filesIn(directory) == filesBefore, "no temporary file is left behind");

    check(currentDirectory() == start, "the current directory is unchanged at the end");
    std::fprintf(resultFile, failures ? "RESULT FAIL\n" : "RESULT PASS\n");
    std::fclose(resultFile);
    return failures ? 1 : 0;
}
