// Whole-file access: reading a file's head, writing a whole file atomically, the current
// directory. One implementation per system in mk_file_access (win32/FileAccess.cpp,
// posix/FileAccess.cpp), which the plug-in, its tools and the host share, so every whole file
// any of them writes goes through one write. On POSIX the window backend defines
// writeFileAtomically over posixFiles::writeAtomically: x11/ with the system's steps,
// headless/ with the failures a test scripts; programs without a backend (mkhost) call
// posixFiles::writeAtomically with the system's steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// File names and directories hold at most this many bytes with their terminator.
constexpr size_t kMaxPathLength = 260;

// The separator the dialogs put between a directory and a file name.
extern const char kPathSeparator;

// Reads at most `maxBytes` leading bytes of the file at the full `path` into `head`,
// and its true length into `fileSize`. False when the file cannot be opened or read.
bool readFileHead(const char* path, size_t maxBytes, std::vector<uint8_t>& head, uint64_t& fileSize);

// Writes the whole file through a temporary file in the same directory, flushed to disk
// before it replaces `path`. On any failure the old file is left as it was, the temporary
// file is removed and false is returned.
bool writeFileAtomically(const char* path, const uint8_t* data, size_t size);

// The process's current directory (with no trailing separator), or an empty text when it
// does not fit into `size` bytes.
void getCurrentDirectory(char* text, size_t size);

}  // namespace platform
