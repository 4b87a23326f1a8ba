// Win32 file access: reading a file's head, the atomic write, the current directory.
#include "platform/FileAccess.h"

#include <windows.h>

#include <string>

namespace platform {

const char kPathSeparator = '\\';

namespace {

std::string directoryOf(const std::string& path)
{
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string(".") : path.substr(0, separator + 1);
}

}  // namespace

bool readFileHead(const char* path, size_t maxBytes, std::vector<uint8_t>& head, uint64_t& fileSize)
{
    head.clear();
    fileSize = 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Named pipes and devices are refused before the first read, which could wait for ever.
    LARGE_INTEGER size;
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) != 0 && size.QuadPart >= 0;
    if (ok) {
        fileSize = static_cast<uint64_t>(size.QuadPart);
        const size_t wanted = fileSize < maxBytes ? static_cast<size_t>(fileSize) : maxBytes;
        head.resize(wanted);
        size_t got = 0;
        while (ok && got < wanted) {
            DWORD n = 0;
            ok = ReadFile(file, head.data() + got, static_cast<DWORD>(wanted - got), &n, nullptr) != 0 && n > 0;
            got += n;
        }
    }
    CloseHandle(file);
    if (!ok)
        head.clear();
    return ok;
}

bool writeFileAtomically(const char* path, const uint8_t* data, size_t size)
{
    // A read-only file is the user's way of keeping it: never replace one.
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return false;
    char temporary[MAX_PATH + 1];
    // Creates a unique empty file in the target's directory, so the final move stays on
    // one volume and cannot leave a half-written target behind.
    if (GetTempFileNameA(directoryOf(path).c_str(), "zrk", 0, temporary) == 0)
        return false;
    HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileA(temporary);
        return false;
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < size) {
        DWORD n = 0;
        ok = WriteFile(file, data + done, static_cast<DWORD>(size - done), &n, nullptr) != 0 && n > 0;
        done += n;
    }
    ok = ok && FlushFileBuffers(file) != 0;
    ok = CloseHandle(file) != 0 && ok;
    ok = ok && MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok)
        DeleteFileA(temporary);
    return ok;
}

void getCurrentDirectory(char* text, size_t size)
{
    if (!text || size == 0)
        return;
    const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), text);
    if (length == 0 || length >= size)
        text[0] = 0;
}

}  // namespace platform
