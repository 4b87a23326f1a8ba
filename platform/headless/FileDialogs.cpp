// Headless dialogs and message boxes for tests: answers come from the script in
// HeadlessFileDialogs.h, and a scripted failure can stop the next atomic write at one of
// its steps. Only test programs link this backend.
#include "platform/FileDialogs.h"
#include "platform/headless/HeadlessFileDialogs.h"
#include "platform/posix/FileAccess.h"

#include <cstring>
#include <deque>
#include <optional>
#include <string>

#include <unistd.h>

namespace platform {

namespace {

// Long fuzzing runs show thousands of dialogs: only the latest are kept.
constexpr size_t kKeptRecords = 4096;

struct HeadlessState {
    // Used front first, in the order the test scripted them.
    std::deque<std::optional<std::string>> answers;  // nullopt: cancel
    headless::WriteFailure nextFailure = headless::WriteFailure::none;
    std::vector<headless::ShownDialog> dialogs;
    std::vector<std::string> messages;
    void* lastMessageOwner = nullptr;
};

// Built on first use, so it is ready however early a caller runs. There is no lock.
HeadlessState& state()
{
    static HeadlessState instance;
    return instance;
}

// Fails before a descriptor exists, so writeAtomically returns with nothing to close or unlink.
int refuseCreate(char*) { return -1; }
// Really writes the first half, so the temporary file holds partial data when the failure is
// reported: of 5 bytes, 2 are written.
bool writeHalf(int fd, const uint8_t* data, size_t size)
{
    posixFiles::kSystemWriteSteps.writeAll(fd, data, size / 2);
    return false;
}
// Any result but 0 makes writeAtomically skip the replace step and unlink the temporary file.
int refuseFlush(int) { return -1; }
int refuseReplace(const char*, const char*) { return -1; }

}  // namespace

FileDialogAnswer askFileDialog(FileDialogRequest& request, std::unique_ptr<FileDialogSession>& session)
{
    // The scripted answer is there at once, so the caller is left with no session to follow.
    session.reset();
    return showFileDialog(request) ? FileDialogAnswer::chosen : FileDialogAnswer::cancelled;
}

bool showFileDialog(FileDialogRequest& request)
{
    // The strings are copied because the request's pointers belong to the caller, and fileName may
    // be overwritten below. Null becomes "", since a std::string must not be built from a null
    // pointer.
    headless::ShownDialog shown{request.kind,
                                request.title ? request.title : "",
                                {},
                                request.selectedFilter,
                                request.initialDirectory ? request.initialDirectory : "",
                                request.fileName ? request.fileName : "",
                                request.fileNameSize,
                                request.defaultExtension ? request.defaultExtension : "",
                                request.owner};
    for (int i = 0; i < request.filterCount; ++i)
        shown.filters.emplace_back(request.filters[i].description, request.filters[i].pattern);
    if (state().dialogs.size() >= kKeptRecords)
        state().dialogs.erase(state().dialogs.begin());
    state().dialogs.push_back(shown);

    // Returns before the pop, so a request without a usable buffer leaves the scripted answer for
    // the next dialog.
    if (state().answers.empty() || !request.fileName || request.fileNameSize == 0)
        return false;
    const std::optional<std::string> answer = state().answers.front();
    state().answers.pop_front();
    // The terminating zero needs room too: with a 260-byte buffer, 259 characters fit and 260
    // count as a cancel. The answer is used up either way, and the buffer stays untouched.
    if (!answer || answer->size() + 1 > request.fileNameSize)
        return false;
    std::memcpy(request.fileName, answer->c_str(), answer->size() + 1);
    return true;
}

void showErrorMessage(void* owner, const char* text)
{
    state().lastMessageOwner = owner;
    if (state().messages.size() >= kKeptRecords)
        state().messages.erase(state().messages.begin());
    state().messages.emplace_back(text ? text : "");
}

bool writeFileAtomically(const char* path, const uint8_t* data, size_t size)
{
    // A copy, so that replacing one step leaves the shared system steps intact.
    posixFiles::WriteSteps steps = posixFiles::kSystemWriteSteps;
    switch (state().nextFailure) {
    case headless::WriteFailure::none:
        break;
    case headless::WriteFailure::create:
        steps.createTemporary = refuseCreate;
        break;
    case headless::WriteFailure::write:
        steps.writeAll = writeHalf;
        break;
    case headless::WriteFailure::flush:
        steps.flush = refuseFlush;
        break;
    case headless::WriteFailure::replace:
        steps.replace = refuseReplace;
        break;
    }
    // Cleared before the write, so the failure is spent even if writeAtomically refuses the target
    // before reaching that step.
    state().nextFailure = headless::WriteFailure::none;
    return posixFiles::writeAtomically(path, data, size, steps);
}

namespace headless {

void answerNextDialog(const std::string& path) { state().answers.emplace_back(path); }
void cancelNextDialog() { state().answers.emplace_back(std::nullopt); }
void failNextWrite(WriteFailure stage) { state().nextFailure = stage; }

std::vector<ShownDialog> takeShownDialogs()
{
    std::vector<ShownDialog> shown;
    // The swap empties the record, so the next call returns only what was shown since.
    shown.swap(state().dialogs);
    return shown;
}

std::vector<std::string> takeShownMessages()
{
    std::vector<std::string> shown;
    shown.swap(state().messages);
    return shown;
}

// Taking the messages does not clear this; the next message or reset() does.
void* lastMessageOwner() { return state().lastMessageOwner; }

void reset() { state() = HeadlessState{}; }

}  // namespace headless
}  // namespace platform
