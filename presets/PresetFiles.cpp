/*
 * Translates between program records and the bytes of preset and bank files. Decoding checks the
 * ID, the kind byte and the length before it writes to the result, so a rejected file leaves the
 * result as it was. Each kind has a full form and a name-only form, told apart by the exact file
 * size. Encoding produces the full form only, as a header followed by records laid end to end,
 * each writer returning the position where the next one starts.
 */
#include "presets/PresetFiles.h"

#include <cstring>

namespace {

bool hasFileId(const uint8_t* data)
{
    // Accepted in either byte order: as written, or first character first.
    bool asWritten = true;
    // Both orders are followed at once, because either may still match until a byte differs.
    // Callers must have four readable bytes.
    bool reversed = true;
    for (int i = 0; i < 4; ++i) {
        asWritten = asWritten && data[i] == kFileIdBytes[i];
        reversed = reversed && data[i] == kFileIdBytes[3 - i];
    }
    return asWritten || reversed;
}

// Checks the ID and the kind byte (`wrongKind` is the answer for a foreign kind) and sets
// `available` to the bytes that may be read: those both in memory and in the file.
FileCheck checkHeader(const uint8_t* data, size_t dataSize, size_t fileSize, uint8_t kind, FileCheck wrongKind,
                      size_t& available)
{
    // The smaller size wins: 100 bytes in memory for a file of 40 gives 40. Null data counts as 0
    // bytes and so fails the next check.
    available = data ? (dataSize < fileSize ? dataSize : fileSize) : 0;
    if (available < 4 || !hasFileId(data))
        return FileCheck::invalidFile;
    if (available < kFileHeaderSize)
        return FileCheck::invalidFile;
    // The kind is judged only once the ID matches, so an unrelated file is reported as invalid and
    // not as the wrong kind.
    return data[4] == kind ? FileCheck::ok : wrongKind;
}

void readName(const uint8_t* field, char* name)
{
    // The field is 24 bytes; a name of 24 characters has no terminator, and whatever
    // follows a terminator carries no meaning.
    std::memset(name, 0, kProgramNameLength + 1);
    for (size_t i = 0; i < kNameFieldSize && field[i] != 0; ++i)
        name[i] = static_cast<char>(field[i]);
}

float readFloat(const uint8_t* bytes)
{
    // Built by shifts, lowest byte first, so the result does not depend on the machine's byte
    // order: 00 00 80 3F gives 0x3F800000, which is 1.0.
    const uint32_t bits =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Writes at `out` and returns the position after what was written.
uint8_t* writeFloat(float value, uint8_t* out)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The reverse of readFloat: 0.5 is 0x3F000000 and is written as 00 00 00 3F.
    for (int shift = 0; shift < 32; shift += 8)
        *out++ = static_cast<uint8_t>(bits >> shift);
    return out;
}

void readRecord(const uint8_t* record, ProgramRecord& out)
{
    // The values follow the 24-byte name at four bytes each, so value 0 is at offset 24 and value
    // 11 at 68. They are taken as found; storeRecord brings them into range.
    readName(record, out.name);
    for (int p = 0; p < kProgramValueCount; ++p)
        out.values[p] = readFloat(record + kNameFieldSize + 4 * p);
    out.hasValues = true;
}

uint8_t* writeHeader(uint8_t kind, uint8_t* out)
{
    std::memcpy(out, kFileIdBytes, 4);
    out[4] = kind;
    return out + kFileHeaderSize;
}

uint8_t* writeRecord(CProgram& program, uint8_t* out)
{
    // getName writes only up to the terminator, so the zeros set here are what pads a short name
    // in the file.
    char name[kProgramNameLength + 1] = {};
    program.getName(name);
    // The 24-byte field: the name, zero-padded; a 24-character name fills it.
    std::memcpy(out, name, kNameFieldSize);
    out += kNameFieldSize;
    for (int p = 0; p < kProgramValueCount; ++p)
        out = writeFloat(program.getValue(p), out);
    return out;
}

}  // namespace

const char* fileCheckMessage(FileCheck check)
{
    switch (check) {
    case FileCheck::invalidFile:
        return "Error #01: Invalid preset file!";
    case FileCheck::notABank:
        return "Not a bank file!";
    case FileCheck::notAPreset:
        return "Error #02: Not a preset file!";
    case FileCheck::ok:
        break;
    }
    return "";
}

FileCheck decodePreset(const uint8_t* data, size_t dataSize, size_t fileSize, DecodedPreset& out)
{
    size_t available = 0;
    const FileCheck header = checkHeader(data, dataSize, fileSize, kPresetKind, FileCheck::notAPreset, available);
    if (header != FileCheck::ok)
        return header;
    const uint8_t* record = data + kFileHeaderSize;
    // Only this exact size means name-only. Any other size must supply a complete preset, and
    // bytes beyond it are ignored.
    if (fileSize == kNameOnlyPresetFileSize) {
        if (available < kFileHeaderSize + kNameFieldSize)
            return FileCheck::invalidFile;
        readName(record, out.record.name);
        // The record's values are left unset here; hasValues tells storeRecord not to read them.
        out.record.hasValues = false;
        return FileCheck::ok;
    }
    if (available < kPresetFileSize)
        return FileCheck::invalidFile;
    readRecord(record, out.record);
    return FileCheck::ok;
}

FileCheck decodeBank(const uint8_t* data, size_t dataSize, size_t fileSize, DecodedBank& out)
{
    size_t available = 0;
    const FileCheck header = checkHeader(data, dataSize, fileSize, kBankKind, FileCheck::notABank, available);
    if (header != FileCheck::ok)
        return header;
    const uint8_t* body = data + kFileHeaderSize;
    if (fileSize == kNameOnlyBankFileSize) {
        if (available < kFileHeaderSize + kNameOnlyBankNameCount * kNameFieldSize)
            return FileCheck::invalidFile;
        // In this form the names lie back to back, 24 bytes apart, with no values between them.
        for (int j = 0; j < kNameOnlyBankNameCount; ++j) {
            readName(body + j * kNameFieldSize, out.records[j].name);
            out.records[j].hasValues = false;
        }
        out.recordCount = kNameOnlyBankNameCount;
        return FileCheck::ok;
    }
    if (available < kBankFileSize)
        return FileCheck::invalidFile;
    for (int j = 0; j < kNumPrograms; ++j)
        readRecord(body + j * kProgramRecordSize, out.records[j]);
    out.recordCount = kNumPrograms;
    return FileCheck::ok;
}

void encodePreset(CProgram& program, PresetBytes& out) { writeRecord(program, writeHeader(kPresetKind, out.data())); }

void encodeBank(CProgram* programs, BankBytes& out)
{
    // programs must point to kNumPrograms records, as the bank's size is not passed; program 0 is
    // written like the others.
    uint8_t* cursor = writeHeader(kBankKind, out.data());
    for (int j = 0; j < kNumPrograms; ++j)
        cursor = writeRecord(programs[j], cursor);
}

std::vector<uint8_t> encodePreset(CProgram& program)
{
    PresetBytes bytes;
    encodePreset(program, bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> encodeBank(CProgram* programs)
{
    BankBytes bytes;
    encodeBank(programs, bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void storeRecord(const ProgramRecord& record, CProgram& program)
{
    program.setName(record.name);
    if (!record.hasValues)
        return;
    // setValue clamps what the file held, so 1.5 is stored as 1 and NaN as 0.
    for (int p = 0; p < kProgramValueCount; ++p)
        program.setValue(p, record.values[p]);
}
