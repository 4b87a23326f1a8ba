/*
 * Writes a file under a temporary name and renames it to the target once all bytes are out.
 */
#include "host/HostFiles.h"

#include <cstdio>
#include <filesystem>

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    const std::string temporary = path + ".partial";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that it runs even after a short write; buffered bytes may fail to
    // reach the disk only here.
    if (file)
        written = std::fclose(file) == 0 && written;
    std::error_code renameError;
    if (written)
        std::filesystem::rename(temporary, path, renameError);
    if (!written || renameError) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}
