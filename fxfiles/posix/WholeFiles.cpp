// Reading without blocking: the file is opened with O_NONBLOCK and its type checked on the
// open descriptor before the first read. Writing: the system's steps of the atomic write.
#include "fxfiles/WholeFiles.h"

#include "platform/posix/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool readRegularFile(const std::string& path, uint64_t largest, std::vector<uint8_t>& bytes, std::string& error)
{
    // With O_NONBLOCK, opening a FIFO that has no writer returns at once instead of waiting.
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        error = "cannot read '" + path + "'";
        return false;
    }
    struct stat status;
    bool ok = ::fstat(file, &status) == 0;
    // The type comes before the size because st_size gives a length to read only for a regular
    // file. A file of exactly `largest` bytes is accepted.
    if (ok && !S_ISREG(status.st_mode)) {
        error = "'" + path + "' is not a regular file";
        ok = false;
    } else if (ok && (uint64_t)status.st_size > largest) {
        error = "'" + path + "' is too large (" + std::to_string((long long)status.st_size) + " bytes)";
        ok = false;
    }
    if (ok) {
        bytes.resize((size_t)status.st_size);
        size_t done = 0;
        // read may deliver fewer bytes than asked, so the loop continues from done. A result of 0
        // here means the file became shorter after fstat, which counts as a failure. An empty file
        // skips the loop and succeeds.
        while (ok && done < bytes.size()) {
            const ssize_t got = ::read(file, bytes.data() + done, bytes.size() - done);
            if (got > 0)
                done += (size_t)got;
            else
                ok = false;
        }
        if (!ok)
            error = "cannot read '" + path + "'";
    }
    ::close(file);
    return ok;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    // On success error is left as it was, so callers should go by the return value.
    if (platform::posixFiles::writeAtomically(path.c_str(), bytes.data(), bytes.size(),
                                              platform::posixFiles::kSystemWriteSteps))
        return true;
    error = "cannot write '" + path + "'";
    return false;
}
