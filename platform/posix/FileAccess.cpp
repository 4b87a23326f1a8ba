// POSIX file access: reading a file's head, the atomic write, the current directory.
#include "platform/posix/FileAccess.h"

#include "platform/FileAccess.h"

#include <cerrno>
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

const WriteSteps kSystemWriteSteps{::mkstemp, writeAllBytes, ::fsync, ::rename};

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
    // mkstemp makes the file private: a replaced file keeps its permissions, a new one
    // gets the usual ones.
    if (exists) {
        ::fchmod(fd, existing.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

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
