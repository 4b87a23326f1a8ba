// The preset (.zrk) and bank (.zrb) file formats: encoding, and decoding that checks the
// whole file before anything is handed back. Plain bytes in, plain bytes out.
//
// Preset, 77 bytes: ID (4, "QZMK" least significant byte first), kind 33, name (24),
// 12 little-endian floats. Bank, 2381 bytes: ID, kind 55, then 33 records of name (24)
// and 12 floats (48).
#pragma once

#include "mk/Version.h"
#include "presets/CProgram.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint8_t kPresetKind = 33;
constexpr uint8_t kBankKind = 55;
constexpr size_t kFileHeaderSize = 5;
constexpr size_t kNameFieldSize = kProgramNameLength;
constexpr size_t kProgramRecordSize = kNameFieldSize + 4 * kProgramValueCount;  // 72
constexpr size_t kPresetFileSize = kFileHeaderSize + kProgramRecordSize;  // 77
constexpr size_t kBankFileSize = kFileHeaderSize + kNumPrograms * kProgramRecordSize;  // 2381
// Stored files must keep reading: the sizes are the formats'.
static_assert(kPresetFileSize == 77 && kBankFileSize == 2381, "the preset and bank file formats");
// Older files of these exact lengths carry names only: a preset its name, a bank 32 names.
constexpr size_t kNameOnlyPresetFileSize = 149;
constexpr size_t kNameOnlyBankFileSize = 4325;
constexpr int kNameOnlyBankNameCount = 32;
// No valid file needs more than this many leading bytes.
constexpr size_t kLongestFileNeeded = kNameOnlyBankFileSize;

// The four ID bytes as written: the effect's unique ID ("QZMK") as a little-endian 32-bit integer.
constexpr uint8_t kFileIdBytes[4] = {MK_UNIQUE_ID[3], MK_UNIQUE_ID[2], MK_UNIQUE_ID[1], MK_UNIQUE_ID[0]};

enum class FileCheck {
    ok,
    invalidFile,  // bad ID in both byte orders, or the file ends before what its header promises
    notABank,  // a bank was expected, the kind byte says otherwise
    notAPreset,  // a preset was expected, the kind byte says otherwise
};

// The user-facing text for a rejected file.
const char* fileCheckMessage(FileCheck check);

// A decoded program record: the name as stored (at most 24 characters) and raw values.
struct ProgramRecord {
    char name[kProgramNameLength + 1] = {};
    float values[kProgramValueCount] = {};
    bool hasValues = true;
};

struct DecodedPreset {
    ProgramRecord record;
};

struct DecodedBank {
    ProgramRecord records[kNumPrograms];
    int recordCount = 0;  // 33, or 32 for a name-only bank (then hasValues is false)
};

// `fileSize` is the file's true length; `data` holds at least its first
// min(fileSize, kLongestFileNeeded) bytes. Bytes beyond what the format needs are ignored.
FileCheck decodePreset(const uint8_t* data, size_t dataSize, size_t fileSize, DecodedPreset& out);
FileCheck decodeBank(const uint8_t* data, size_t dataSize, size_t fileSize, DecodedBank& out);

std::vector<uint8_t> encodePreset(CProgram& program);
// `programs` points at kNumPrograms records.
std::vector<uint8_t> encodeBank(CProgram* programs);
// The same into fixed buffers, for callers that must not allocate (the audio thread).
using PresetBytes = std::array<uint8_t, kPresetFileSize>;
using BankBytes = std::array<uint8_t, kBankFileSize>;
void encodePreset(CProgram& program, PresetBytes& out);
void encodeBank(CProgram* programs, BankBytes& out);

// Stores a decoded record into a program through setName/setValue (so values are clamped
// and NaN becomes 0). A record without values changes only the name.
void storeRecord(const ProgramRecord& record, CProgram& program);
