// Headless dialogs and message boxes, POSIX file access.
#include "platform/FileDialogs.h"
#include "platform/posix/HeadlessFileDialogs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

const char kPathSeparator = '/';

namespace {

constexpr size_t kKeptRecords = 4096;

struct HeadlessState {
    std::deque<std::optional<std::string>> answers;  // nullopt: cancel
    headless::WriteFailure nextFailure = headless::WriteFailure::none;
    std::vector<headless::ShownDialog> dialogs;
    std::vector<std::string> messages;
    void* lastMessageOwner = nullptr;
};

// Built on the first call and shared by the functions below that record, answer or inject. Nothing
// locks it, so they must not run on two threads at the same time.
HeadlessState& state()
{
    static HeadlessState instance;
    return instance;
}

// Clears the failure while reading it, so an injected failure hits one write and the next goes
// through.
headless::WriteFailure takeInjectedFailure()
{
    const headless::WriteFailure failure = state().nextFailure;
    state().nextFailure = headless::WriteFailure::none;
    return failure;
}

// A short write is no error: the loop moves on by what was taken. A size of zero succeeds without
// a system call.
bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// "x.zrb" gives ".", "/x.zrb" gives "/" and "/a/x.zrb" gives "/a".
std::string directoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Records the request, then plays the user by taking the next queued answer. With none queued it
// returns false, as if cancelled, and does not wait.
bool showFileDialog(FileDialogRequest& request)
{
    // Copied before the answer overwrites fileName, so the record holds the name the caller
    // proposed. Null texts become empty, as a std::string cannot be built from null.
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
    // Kept for a test to look at; a plug-in in a long session keeps only the latest.
    if (state().dialogs.size() >= kKeptRecords)
        state().dialogs.erase(state().dialogs.begin());
    state().dialogs.push_back(shown);

    // A request without a name buffer leaves the queue as it is.
    if (state().answers.empty() || !request.fileName || request.fileNameSize == 0)
        return false;
    const std::optional<std::string> answer = state().answers.front();
    state().answers.pop_front();
    // The terminating zero needs room: a buffer of 10 takes 9 characters. An answer that is too
    // long is already off the queue and counts as a cancel.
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

// On success fileSize is the full length and head holds at most maxBytes of it: a 5000-byte file
// with maxBytes 100 gives 100 bytes and fileSize 5000.
bool readFileHead(const char* path, size_t maxBytes, std::vector<uint8_t>& head, uint64_t& fileSize)
{
    head.clear();
    fileSize = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        fileSize = static_cast<uint64_t>(info.st_size);
        const size_t wanted = fileSize < maxBytes ? static_cast<size_t>(fileSize) : maxBytes;
        head.resize(wanted);
        size_t got = 0;
        while (ok && got < wanted) {
            const ssize_t n = ::read(fd, head.data() + got, wanted - got);
            if (n < 0 && errno == EINTR)
                continue;
            // Zero here means the file shrank after fstat; a partial head is not returned.
            if (n <= 0)
                ok = false;
            else
                got += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    if (!ok)
        head.clear();
    return ok;
}

bool writeFileAtomically(const char* path, const uint8_t* data, size_t size)
{
    // Taken before the checks, so a write refused below uses up the injected failure too.
    const headless::WriteFailure failure = takeInjectedFailure();
    // A rename would replace a file that may not be written (or that nobody may write,
    // even when running as root): such a file is the user's way of keeping it.
    struct stat existing;
    const bool exists = ::stat(path, &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || (existing.st_mode & 0222) == 0 || ::access(path, W_OK) != 0))
        return false;
    const std::string target = path;
    const std::string directory = directoryOf(target);
    // In the target's own directory, since rename cannot move a file across file systems.
    std::string temporary = target + ".XXXXXX";
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back(0);

    const int fd = failure == headless::WriteFailure::create ? -1 : ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    temporary = pattern.data();
    // mkstemp makes the file private: a replaced file keeps its permissions, a new one
    // gets the usual ones.
    if (exists) {
        ::fchmod(fd, existing.st_mode & 07777);
    } else {
        // umask can be read only by setting it, hence the two calls. A mask of 022 gives a new
        // file 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    // The injected failure writes the first half for real, so the cleanup below meets a partly
    // filled temporary file.
    bool ok =
        failure == headless::WriteFailure::write ? (writeAll(fd, data, size / 2), false) : writeAll(fd, data, size);
    // Flushed before the rename: otherwise a crash could leave the target's name on incomplete
    // data.
    ok = ok && failure != headless::WriteFailure::flush && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && failure != headless::WriteFailure::replace && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Makes the rename itself durable.
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void getCurrentDirectory(char* text, size_t size)
{
    if (!text || size == 0)
        return;
    if (!::getcwd(text, size))
        text[0] = 0;
}

namespace headless {

void answerNextDialog(const std::string& path) { state().answers.emplace_back(path); }
void cancelNextDialog() { state().answers.emplace_back(std::nullopt); }
// Replaces a failure that is still pending; passing none clears it.
void failNextWrite(WriteFailure stage) { state().nextFailure = stage; }

// Swapping hands over the records and leaves an empty list, so a call returns only what came since
// the last one.
std::vector<ShownDialog> takeShownDialogs()
{
    std::vector<ShownDialog> shown;
    shown.swap(state().dialogs);
    return shown;
}

std::vector<std::string> takeShownMessages()
{
    std::vector<std::string> shown;
    shown.swap(state().messages);
    return shown;
}

void* lastMessageOwner() { return state().lastMessageOwner; }

void reset() { state() = HeadlessState{}; }

}  // namespace headless
}  // namespace platform
