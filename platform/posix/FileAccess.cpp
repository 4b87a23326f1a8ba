// POSIX file access: reading a file's head, the atomic write, the current directory.
#include "platform/posix/FileAccess.h"

#include "platform/FileAccess.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

const char kPathSeparator = '/';

namespace {

bool writeAllBytes(int fd, const uint8_t* data, size_t size)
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

// Creates the temporary file from the XXXXXX pattern as mkstemp does, but with the mode a new
// file usually gets (0666 less the process umask, which open applies): reading the umask
// would mean setting it, for every thread of the host at once.
int createTemporaryFile(char* pattern)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<uint64_t> counter{0};
    const size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t bits = (uint64_t)std::chrono::steady_clock::now().time_since_epoch().count() ^
                        ((uint64_t)::getpid() << 32) ^
                        (counter.fetch_add(1, std::memory_order_relaxed) * 0x9e3779b97f4a7c15u);
        for (size_t i = length - 6; i < length; ++i, bits /= 62)
            pattern[i] = kLetters[bits % 62];
        const int fd = ::open(pattern, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

std::string directoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool readFileHead(const char* path, size_t maxBytes, std::vector<uint8_t>& head, uint64_t& fileSize)
{
    head.clear();
    fileSize = 0;
    // Without O_NONBLOCK, opening a FIFO waits for a writer; the type is checked on the open
    // descriptor before the first read.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

void getCurrentDirectory(char* text, size_t size)
{
    if (!text || size == 0)
        return;
    if (!::getcwd(text, size))
        text[0] = 0;
}

namespace posixFiles {

const WriteSteps kSystemWriteSteps{createTemporaryFile, writeAllBytes, ::fsync, ::rename};

bool writeAtomically(const char* path, const uint8_t* data, size_t size, const WriteSteps& steps)
{
    // A rename would replace a file that may not be written (or that nobody may write,
    // even when running as root): such a file is the user's way of keeping it.
    struct stat existing;
    const bool exists = ::stat(path, &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || (existing.st_mode & 0222) == 0 || ::access(path, W_OK) != 0))
        return false;
    const std::string target = path;
    const std::string directory = directoryOf(target);
    std::string temporary = target + ".XXXXXX";
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back(0);

    const int fd = steps.createTemporary(pattern.data());
    if (fd < 0)
        return false;
    temporary = pattern.data();
    // A replaced file keeps its permissions; a new one has the usual ones from its creation.
    if (exists)
        ::fchmod(fd, existing.st_mode & 07777);

    bool ok = steps.writeAll(fd, data, size);
    ok = ok && steps.flush(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && steps.replace(temporary.c_str(), target.c_str()) == 0;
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

}  // namespace posixFiles

}  // namespace platform
