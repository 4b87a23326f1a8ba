/*
 * Carries a load or save from the file dialog to the finished file or the changed programs. Each
 * operation wraps its work in a callback: chooseFile runs it at once when the dialog answers
 * immediately, otherwise the callback waits in sessionChosen until poll() gets the answer. Either
 * way takeChosenPath first splits the path, so the next dialog starts in the same directory with
 * the same name. Loads decode completely before they change a program, and end with a recall;
 * saves encode only once the path is known.
 */
#include "presets/CPresetFileOperations.h"

#include "presets/PresetFiles.h"

#include <cstring>

namespace {

constexpr platform::FileFilter kBankFilters[] = {{"All Files", "*.*"}, {"ZRK Banks", "*.zrb"}};
constexpr platform::FileFilter kPresetFilters[] = {{"All Files", "*.*"}, {"ZRK Presets", "*.zrk"}};
// The product's own file type, the second filter, is selected at first.
constexpr int kOwnFilter = 2;

// Copies at most size - 1 characters and ends them with a zero. The size must be at least 1, or
// size - 1 wraps around. It uses memmove because takeChosenPath moves the tail of a buffer to its
// own front, where source and destination can overlap.
void copyText(char* destination, const char* source, size_t size)
{
    const size_t length = std::strlen(source);
    const size_t kept = length < size ? length : size - 1;
    std::memmove(destination, source, kept);
    destination[kept] = 0;
}

// Decodes a file's head with `decode`; a file that is not sound is reported to the user.
template <typename Decoded>
bool decodeOrReport(FileCheck (*decode)(const uint8_t*, size_t, size_t, Decoded&), const std::vector<uint8_t>& head,
                    uint64_t fileSize, void* owner, Decoded& decoded)
{
    // The decoder gets the file's size as well as the head, because at most kLongestFileNeeded
    // bytes were asked for and the head alone does not tell how long the file is.
    const FileCheck check = decode(head.data(), head.size(), static_cast<size_t>(fileSize), decoded);
    if (check != FileCheck::ok) {
        platform::showErrorMessage(owner, fileCheckMessage(check));
        return false;
    }
    return true;
}

}  // namespace

CPresetFileOperations::CPresetFileOperations() : lastDirectory{}, bankFileName{}, presetFileName{}
{
    platform::getCurrentDirectory(lastDirectory, sizeof lastDirectory);
}

void CPresetFileOperations::chooseFile(FileKind kind, platform::FileDialogKind dialogKind, void* owner, Chosen chosen)
{
    if (session)
        return;  // one dialog at a time, as a modal one allows
    const bool bank = kind == FileKind::bank;
    const bool open = dialogKind == platform::FileDialogKind::open;
    // The dialog works on a member buffer, not a local one, so the name is still there when a
    // waiting dialog answers after this call has returned. Banks and presets each remember their
    // own last name.
    char* fileName = bank ? bankFileName : presetFileName;

    platform::FileDialogRequest request;
    request.kind = dialogKind;
    request.title = bank ? (open ? "Select bank to load..." : "Save bank as...")
                         : (open ? "Select preset to load..." : "Save preset as...");
    request.filters = bank ? kBankFilters : kPresetFilters;
    request.filterCount = 2;
    request.selectedFilter = kOwnFilter;
    request.initialDirectory = lastDirectory;
    request.fileName = fileName;
    request.fileNameSize = platform::kMaxPathLength;
    request.defaultExtension = bank ? "zrb" : "zrk";
    request.owner = owner;
    const platform::FileDialogAnswer answer = platform::askFileDialog(request, session);
    // poll() has no arguments, so the kind and the callback are kept for it here. The callback has
    // been moved from after this, hence the return before the lines that call it.
    if (answer == platform::FileDialogAnswer::waiting) {
        sessionKind = kind;
        sessionChosen = std::move(chosen);
        return;
    }
    // Directory and name each hold at most kMaxPathLength - 1 characters, so both joined fit with
    // the terminator.
    char fullPath[2 * platform::kMaxPathLength];
    if (answer == platform::FileDialogAnswer::chosen && takeChosenPath(kind, fullPath))
        chosen(fullPath);
}

void CPresetFileOperations::poll()
{
    if (!session)
        return;
    const platform::FileDialogAnswer answer = session->poll();
    if (answer == platform::FileDialogAnswer::waiting)
        return;
    // The session and the stored callback are cleared before the callback runs. It may show an
    // error box or start another operation, and clearing afterwards would then wipe the new
    // operation's state. A moved-from std::function has an unspecified content, so sessionChosen
    // is set to null explicitly.
    session.reset();
    const Chosen chosen = std::move(sessionChosen);
    sessionChosen = nullptr;
    char fullPath[2 * platform::kMaxPathLength];
    if (answer == platform::FileDialogAnswer::chosen && takeChosenPath(sessionKind, fullPath))
        chosen(fullPath);
}

void CPresetFileOperations::cancel()
{
    // Dropping the callback as well releases the effect and view pointers it captured, so a later
    // poll() can't reach them.
    session.reset();
    sessionChosen = nullptr;
}

bool CPresetFileOperations::takeChosenPath(FileKind kind, char* fullPath)
{
    char* fileName = kind == FileKind::bank ? bankFileName : presetFileName;
    // Split at the last separator: the name goes back into the dialog's buffer, the
    // directory (with its separator) into lastDirectory.
    fileName[platform::kMaxPathLength - 1] = 0;
    const char* separator = std::strrchr(fileName, platform::kPathSeparator);
    // The separator counts as part of the directory: in "/home/a/x.zrk" the last one is at index
    // 7, so the length is 8, the directory "/home/a/" and the name "x.zrk". Without a separator
    // the length is 0 and the whole text is the name.
    const size_t directoryLength = separator ? static_cast<size_t>(separator - fileName) + 1 : 0;
    char directory[platform::kMaxPathLength];
    // The directory is saved first, since the next step overwrites the front of fileName with the
    // name.
    std::memcpy(directory, fileName, directoryLength);
    directory[directoryLength] = 0;
    copyText(fileName, fileName + directoryLength, platform::kMaxPathLength);
    copyText(lastDirectory, directory, sizeof lastDirectory);
    // An empty directory means a path without a separator, an empty name a path that ends in one.
    // Neither gives a file to use.
    if (lastDirectory[0] == 0 || fileName[0] == 0)
        return false;

    // The file is used by its full path; the process's current directory is not touched.
    std::strcpy(fullPath, lastDirectory);
    std::strcat(fullPath, fileName);
    return true;
}

void CPresetFileOperations::saveFile(const char* fullPath, const std::vector<uint8_t>& bytes, void* owner)
{
    if (!platform::writeFileAtomically(fullPath, bytes.data(), bytes.size()))
        platform::showErrorMessage(owner, kSaveFailedMessage);
}

void CPresetFileOperations::readChosenFile(
    FileKind kind, void* owner, std::function<void(const std::vector<uint8_t>& head, uint64_t fileSize)> read)
{
    chooseFile(kind, platform::FileDialogKind::open, owner, [read = std::move(read)](const char* path) {
        std::vector<uint8_t> head;
        uint64_t fileSize = 0;
        // When the head can't be read, the operation ends here without a message; the programs
        // stay as they were.
        if (platform::readFileHead(path, kLongestFileNeeded, head, fileSize))
            read(head, fileSize);
    });
}

void CPresetFileOperations::loadBank(CPresetSystemEffect* effect, void* owner, PresetSystemView* view)
{
    if (!effect || !effect->programs)
        return;
    // The pointers are captured by value because the callback may run from a later poll(), long
    // after this call has returned.
    readChosenFile(FileKind::bank, owner, [=](const std::vector<uint8_t>& head, uint64_t fileSize) {
        // The whole file is checked before the bank changes at all.
        DecodedBank decoded;
        if (!decodeOrReport(decodeBank, head, fileSize, owner, decoded))
            return;
        for (int j = 0; j < decoded.recordCount; ++j) {
            CProgram& program = effect->programs[j];
            storeRecord(decoded.records[j], program);
            if (view) {
                // The name is read back from the program, not from the record, so the view shows
                // what the program really kept.
                char name[kProgramNameLength + 1];
                program.getName(name);
                view->programNameLoaded(j, name);
            }
        }
        if (view) {
            char name[kProgramNameLength + 1];
            effect->programs[0].getName(name);
            view->bankLoaded(name);
        }
        // Storing the records only fills the bank. The recall makes program 0 the selected one and
        // sends its values through setParameter and to the host, so it has to come after the last
        // record.
        effect->recallProgram(0);
    });
}

void CPresetFileOperations::loadPreset(CPresetSystemEffect* effect, void* owner, PresetSystemView* view)
{
    if (!effect || !effect->programs)
        return;
    readChosenFile(FileKind::preset, owner, [=](const std::vector<uint8_t>& head, uint64_t fileSize) {
        // The program selected when the file is read (the host may have changed it meanwhile).
        const VstInt32 selected = effect->getSelectedProgram();
        // Without a record for the selection the load stops before decoding, so no file error is
        // shown either.
        CProgram* program = effect->getProgramRecord(selected);
        if (!program)
            return;
        DecodedPreset decoded;
        if (!decodeOrReport(decodePreset, head, fileSize, owner, decoded))
            return;
        storeRecord(decoded.record, *program);
        if (view) {
            char name[kProgramNameLength + 1];
            program->getName(name);
            view->updateProgramName(name);
        }
        effect->recallProgram(selected);
    });
}

void CPresetFileOperations::saveBank(CPresetSystemEffect* effect, void* owner)
{
    if (!effect || !effect->programs)
        return;
    // The bank is encoded inside the callback, so the file holds the programs as they are when the
    // user has answered, not as they were when the dialog opened.
    chooseFile(FileKind::bank, platform::FileDialogKind::save, owner,
               [=](const char* path) { saveFile(path, encodeBank(effect->programs), owner); });
}

void CPresetFileOperations::savePreset(CPresetSystemEffect* effect, void* owner)
{
    if (!effect || !effect->programs)
        return;
    chooseFile(FileKind::preset, platform::FileDialogKind::save, owner, [=](const char* path) {
        // The program selected when the user has chosen (the host may have changed it meanwhile).
        if (CProgram* program = effect->getProgramRecord(effect->getSelectedProgram()))
            saveFile(path, encodePreset(*program), owner);
    });
}
