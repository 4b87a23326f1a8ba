#include "platform/posix/FileSettingsStore.h"

#include "platform/StoredValues.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace settings {

namespace {

constexpr const char* kHeader = "# ZRK mossKeel settings";
constexpr const char* kEndMarker = "# end ";
constexpr const char* kLockName = ".lock";
constexpr size_t kMaxFileBytes = 1 << 20;  // far beyond any key this plug-in writes
constexpr Status kWriteFault = 29;  // ERROR_WRITE_FAULT
constexpr Status kBusy = 170;  // ERROR_BUSY: another process holds the settings lock
// Another process holding the lock is in the middle of a store that takes milliseconds; one
// that holds it for a second is stopped or hung, and the plug-in must not hang with it. After a
// wait that ran out, the store's next locks try once only for a while (creating a plug-in may
// write several defaults in a row).
constexpr int kLockAttempts = 100;
constexpr long kLockPauseNanoseconds = 10 * 1000 * 1000;  // 100 x 10 ms: a second
constexpr int64_t kOneTryAfterTimeoutNanoseconds = 5LL * 1000 * 1000 * 1000;

int64_t monotonicNanoseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

// Folds errno into three codes. ENOTDIR counts as not found because a path that runs through a
// plain file cannot lead to a key; whatever is not listed, a full disk for instance, becomes
// kWriteFault.
Status statusFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kAccessDenied;
    default:
        return kWriteFault;
    }
}

std::string directoryOf(const std::string& file) { return file.substr(0, file.rfind('/')); }

// --- file format: a header line, one line per value ("type<TAB>hex data<TAB>name"), and an
// end line with the count, so a file cut short anywhere is recognised as damaged.

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Type 4 with the bytes 01 00 00 00 under the name X becomes "4", a tab, "01000000", a tab and
// "X". The name is written as it is, so it must hold no newline; WriteKey::setValue sees to that.
std::string formatValues(const StoredValues& values)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [name, value] : values) {
        text += std::to_string(value.type) + "\t";
        for (uint8_t byte : value.data) {
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        }
        text += "\t" + name + "\n";
    }
    text += kEndMarker + std::to_string(values.size()) + "\n";
    return text;
}

bool parseValueLine(const std::string& line, StoredValues* values)
{
    const size_t firstTab = line.find('\t');
    const size_t secondTab = firstTab == std::string::npos ? firstTab : line.find('\t', firstTab + 1);
    // A 32-bit type has at most ten digits (4294967295); the limit also keeps the sum below from
    // overflowing its 64 bits.
    if (secondTab == std::string::npos || firstTab == 0 || firstTab > 10)
        return false;
    uint64_t type = 0;
    for (size_t i = 0; i < firstTab; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        type = type * 10 + (uint64_t)(line[i] - '0');
    }
    if (type > 0xffffffffu)
        return false;
    const size_t hexLength = secondTab - firstTab - 1;
    if (hexLength % 2)
        return false;
    StoredValue value;
    value.type = (uint32_t)type;
    value.data.reserve(hexLength / 2);
    for (size_t i = firstTab + 1; i < secondTab; i += 2) {
        const int high = hexDigit(line[i]);
        const int low = hexDigit(line[i + 1]);
        if (high < 0 || low < 0)
            return false;
        value.data.push_back((uint8_t)(high * 16 + low));
    }
    (*values)[line.substr(secondTab + 1)] = std::move(value);
    return true;
}

// Accepts the whole text or nothing: *values changes only after the last check.
bool parseValues(const std::string& text, StoredValues* values)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return false;  // the last line must be complete
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 2 || lines.front() != kHeader)
        return false;
    const std::string& last = lines.back();
    // Header and end line are not values: a file of three lines must end with "# end 1".
    const std::string count = std::to_string(lines.size() - 2);
    if (last != kEndMarker + count)
        return false;
    StoredValues parsed;
    for (size_t i = 1; i + 1 < lines.size(); ++i)
        if (!parseValueLine(lines[i], &parsed))
            return false;
    if (parsed.size() != lines.size() - 2)
        return false;  // a name written twice
    *values = std::move(parsed);
    return true;
}

// Reads a key file. A missing, unreadable or damaged file gives a failure status, and so does
// anything that is not a regular file (opened without blocking, so a FIFO does not wait for a
// writer, and its type checked before the first read).
Status loadValues(const std::string& file, StoredValues* values)
{
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return statusFromErrno(errno);
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return kNotFound;
    }
    std::string text;
    char buffer[4096];
    Status status = kOk;
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            status = statusFromErrno(errno);
            break;
        }
        if (got == 0)
            break;
        text.append(buffer, (size_t)got);
        // Tested after the append, so an oversized file stops the loop at most one buffer past the
        // limit.
        if (text.size() > kMaxFileBytes) {
            status = kNotFound;
            break;
        }
    }
    close(fd);
    if (status == kOk && !parseValues(text, values))
        status = kNotFound;
    return status;
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += (size_t)wrote;
    }
    return true;
}

// Creates the missing levels from the top down: for /a/b it tries /a, then /a/b. When no slash is
// left, find returns npos, substr gives the full path and the loop ends there. Levels that exist
// keep their permissions.
Status makeDirectories(const std::string& directory)
{
    for (size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        const std::string part = directory.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return statusFromErrno(errno);
        if (slash == std::string::npos)
            return kOk;
    }
}

// Holds the exclusive lock of a key's directory for as long as it lives; status says when
// it could not be had (kBusy when another process held it for the whole wait).
class DirectoryLock {
public:
    DirectoryLock(const std::string& directory, std::atomic<int64_t>& lastTimeout)
    {
        fd = open((directory + "/" + kLockName).c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            status = statusFromErrno(errno);
            return;
        }
        const bool waitedInVain =
            monotonicNanoseconds() - lastTimeout.load(std::memory_order_relaxed) < kOneTryAfterTimeoutNanoseconds;
        for (int attempt = 1;; ++attempt) {
            if (flock(fd, LOCK_EX | LOCK_NB) == 0)
                return;
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK) {
                status = statusFromErrno(errno);
                return;
            }
            if (waitedInVain || attempt >= kLockAttempts)
                break;
            const struct timespec pause = {0, kLockPauseNanoseconds};
            nanosleep(&pause, nullptr);
        }
        lastTimeout.store(monotonicNanoseconds(), std::memory_order_relaxed);
        status = kBusy;
    }
    ~DirectoryLock()
    {
        if (fd >= 0)
            close(fd);  // releases the lock
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    Status status = kOk;

private:
    int fd = -1;
};

// A store writes "<key file>.XXXXXX" (mkostemp's pattern) and renames it while it holds the
// directory's lock, so one that is there while this process holds the lock was left by a
// store that was killed on the way.
bool isTemporaryKeyFileName(const char* name)
{
    const size_t length = strlen(name);
    constexpr size_t kSuffix = 6;
    constexpr const char* kKeyEnding = ".conf.";
    const size_t endingLength = strlen(kKeyEnding);
    if (length <= kSuffix + endingLength || strncmp(name + length - kSuffix - endingLength, kKeyEnding, endingLength))
        return false;
    for (size_t i = length - kSuffix; i < length; ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

void removeStaleTemporaryFiles(const std::string& directory)
{
    DIR* listing = opendir(directory.c_str());
    if (!listing)
        return;
    while (const struct dirent* entry = readdir(listing)) {
        struct stat info;
        if (isTemporaryKeyFileName(entry->d_name) &&
            fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            unlinkat(dirfd(listing), entry->d_name, 0);
    }
    closedir(listing);
}

// Merges the changes into the file's current values and replaces the file in one rename.
Status commitValues(const std::string& file, const StoredValues& changes, std::atomic<int64_t>& lastLockTimeout)
{
    const std::string directory = directoryOf(file);
    DirectoryLock lock(directory, lastLockTimeout);
    if (lock.status != kOk)
        return lock.status;
    removeStaleTemporaryFiles(directory);
    StoredValues values;
    loadValues(file, &values);  // a damaged file is replaced by the new values alone
    for (const auto& [name, value] : changes)
        values[name] = value;
    std::string temporary = file + ".XXXXXX";
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0)
        return statusFromErrno(errno);
    const bool written = writeAll(fd, formatValues(values)) && fsync(fd) == 0;
    const int writeError = errno;
    if (close(fd) != 0 || !written || rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = written ? errno : writeError;
        unlink(temporary.c_str());
        return statusFromErrno(error ? error : EIO);
    }
    const int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        fsync(directoryFd);
        close(directoryFd);
    }
    return kOk;
}

// Answers from the values loaded when the key was opened; later commits do not reach it.
class ReadKey : public SettingsKey {
public:
    explicit ReadKey(StoredValues values) : values(std::move(values)) { }

    Status queryValue(const char* name, void* data, uint32_t* size, uint32_t* type) override
    {
        return queryStoredValue(values, name, data, size, type);
    }

    Status setValue(const char*, uint32_t, const void*, uint32_t) override { return kAccessDenied; }
    Status close() override { return kOk; }

private:
    StoredValues values;
};

class WriteKey : public SettingsKey {
public:
    WriteKey(std::string file, std::atomic<int64_t>& lastLockTimeout)
        : file(std::move(file)), lastLockTimeout(lastLockTimeout)
    {
    }
    ~WriteKey() override { close(); }

    Status queryValue(const char*, void*, uint32_t*, uint32_t*) override { return kAccessDenied; }

    Status setValue(const char* name, uint32_t type, const void* data, uint32_t size) override
    {
        // Names are kept on one line of the file.
        if (closed || !name || strpbrk(name, "\t\n") || (size && !data))
            return kInvalidParameter;
        changes[name] = makeStoredValue(type, data, size);
        return kOk;
    }

    Status close() override
    {
        if (closed)
            return kOk;
        closed = true;
        return commitValues(file, changes, lastLockTimeout);
    }

private:
    std::string file;
    std::atomic<int64_t>& lastLockTimeout;
    StoredValues changes;
    bool closed = false;
};

// Refuses "." and "..", with which a key path could leave the base directory, and empty names,
// such as the one between two backslashes in a row or after a final one.
bool isPathComponent(const std::string& part)
{
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos &&
           part.find('\0') == std::string::npos;
}

}  // namespace

FileSettingsStore::FileSettingsStore(std::string baseDirectory) : base(std::move(baseDirectory)) { }

std::string FileSettingsStore::keyFile(Scope scope, const char* path) const
{
    if (!path || base.empty() || base[0] != '/')
        return {};
    std::vector<std::string> parts;
    const char* start = path;
    for (const char* p = path;; ++p) {
        if (*p == '\\' || *p == 0) {
            parts.emplace_back(start, p);
            if (*p == 0)
                break;
            start = p + 1;
        }
    }
    // Every key here lives below SOFTWARE; the configuration directory already says so.
    if (parts.size() > 1 && strcasecmp(parts.front().c_str(), "SOFTWARE") == 0)
        parts.erase(parts.begin());
    std::string file = base;
    for (const std::string& part : parts) {
        if (!isPathComponent(part))
            return {};
        file += "/" + part;
    }
    return file + (scope == Scope::kUser ? ".user.conf" : ".conf");
}

Status FileSettingsStore::createKey(Scope scope, const char* path, KeyHandle* key)
{
    const std::string file = keyFile(scope, path);
    if (file.empty() || !key)
        return kInvalidParameter;
    Status status = makeDirectories(directoryOf(file));
    if (status != kOk)
        return status;
    // Proves that the directory takes the lock file, and so the key's file.
    DirectoryLock lock(directoryOf(file), lastLockTimeout);
    if (lock.status != kOk)
        return lock.status;
    *key = std::make_unique<WriteKey>(file, lastLockTimeout);
    return kOk;
}

Status FileSettingsStore::openKey(Scope scope, const char* path, KeyHandle* key)
{
    const std::string file = keyFile(scope, path);
    if (file.empty() || !key)
        return kInvalidParameter;
    StoredValues values;
    Status status = loadValues(file, &values);
    if (status == kOk)
        *key = std::make_unique<ReadKey>(std::move(values));
    return status;
}

Status FileSettingsStore::deleteKey(Scope scope, const char* path)
{
    const std::string file = keyFile(scope, path);
    if (file.empty())
        return kInvalidParameter;
    struct stat info;
    if (stat(file.c_str(), &info) != 0)
        return statusFromErrno(errno);
    DirectoryLock lock(directoryOf(file), lastLockTimeout);
    if (lock.status != kOk)
        return lock.status;
    return unlink(file.c_str()) == 0 ? kOk : statusFromErrno(errno);
}

std::string userConfigDirectory()
{
    const char* configHome = getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/')
        return configHome;
    const char* home = getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config";
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // getpwuid_r returns 0 with found null when the user has no entry, so both are tested. pw_dir
    // points into buffer; the returned string is a copy and outlives it.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return std::string(found->pw_dir) + "/.config";
    return {};
}

// The directory is worked out on the first call and kept, so later changes of the environment have
// no effect. With no home the base is empty, and key calls fail with kInvalidParameter.
SettingsStore& platformSettingsStore()
{
    static FileSettingsStore store(userConfigDirectory());
    return store;
}

}  // namespace settings
