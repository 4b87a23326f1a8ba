// Reading only what the system calls a disk file: named pipes and devices are refused
// before the first read.
#include "fxfiles/WholeFiles.h"

#include "platform/FileAccess.h"

#include <windows.h>

// The vector is left alone until the type and size checks have passed. An empty file skips the
// loop and succeeds with no bytes.
bool readRegularFile(const std::string& path, uint64_t largest, std::vector<uint8_t>& bytes, std::string& error)
{
    // Sharing for writing lets the open succeed while another program holds the file open to
    // write.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot read '" + path + "'";
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = true;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        error = "'" + path + "' is not a regular file";
        ok = false;
    } else if ((uint64_t)size.QuadPart > largest) {
        error = "'" + path + "' is too large (" + std::to_string((long long)size.QuadPart) + " bytes)";
        ok = false;
    }
    if (ok) {
        bytes.resize((size_t)size.QuadPart);
        size_t done = 0;
        while (ok && done < bytes.size()) {
            DWORD got = 0;
            const size_t rest = bytes.size() - done;
            // ReadFile takes a 32-bit count, so large files are read in pieces of at most 1 GiB:
            // 2.5 GiB takes at least three calls.
            const DWORD wanted = (DWORD)(rest < (1u << 30) ? rest : (1u << 30));
            // Success with zero bytes means the end of the file, which comes early if the file
            // shrank after its size was taken. Counting it as failure also keeps the loop from
            // running forever.
            if (ReadFile(file, bytes.data() + done, wanted, &got, nullptr) && got > 0)
                done += got;
            else
                ok = false;
        }
        if (!ok)
            error = "cannot read '" + path + "'";
    }
    CloseHandle(file);
    return ok;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    if (platform::writeFileAtomically(path.c_str(), bytes.data(), bytes.size()))
        return true;
    error = "cannot write '" + path + "'";
    return false;
}
