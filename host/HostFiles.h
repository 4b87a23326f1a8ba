// Whole files for the host: read only when the path is a regular file (a FIFO or a device
// never blocks the host), written through a temporary file renamed into place, so that a
// failed write leaves the old file as it was. CMake picks the reading implementation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False with a reason when the path is not a readable regular file or is larger than
// `largest` bytes.
bool readRegularFile(const std::string& path, uint64_t largest, std::vector<uint8_t>& bytes, std::string& error);

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
