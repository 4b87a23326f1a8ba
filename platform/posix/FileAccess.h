// POSIX file access shared by the X11 and the headless backends. An atomic write runs as
// four steps that a backend passes in: the system's own in the product, steps that fail
// on purpose in tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::posixFiles {

struct WriteSteps {
    // Creates the temporary file from the XXXXXX pattern (as mkstemp); a descriptor or -1.
    int (*createTemporary)(char* pattern);
    // Writes the whole buffer; false when the disk refused any of it.
    bool (*writeAll)(int fd, const uint8_t* data, size_t size);
    // fsync: 0 when the data is on disk.
    int (*flush)(int fd);
    // rename: 0 when the temporary file replaced the target.
    int (*replace)(const char* from, const char* to);
};

// The system calls themselves.
extern const WriteSteps kSystemWriteSteps;

// writeFileAtomically (platform/FileDialogs.h) through the given steps.
bool writeAtomically(const char* path, const uint8_t* data, size_t size, const WriteSteps& steps);

}  // namespace platform::posixFiles
