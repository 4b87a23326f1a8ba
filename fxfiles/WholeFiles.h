// Whole files for the host and the preset converter: read only when the path is a regular
// file (a FIFO or a device never blocks the program), written through the plug-in's own atomic
// write (platform/FileAccess.h: a temporary file flushed to disk, then renamed into place), so
// that a failed write leaves the old file as it was. CMake picks the system's implementation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False with a reason when the path is not a readable regular file or is larger than
// `largest` bytes.
bool readRegularFile(const std::string& path, uint64_t largest, std::vector<uint8_t>& bytes, std::string& error);

// False with "cannot write 'path'" when the file could not be written whole.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
