// The VST 2 program (.fxp) and bank (.fxb) files that hosts save and load for any plug-in.
// Every field is big-endian. A program file is a header of 56 bytes:
//   'CcnK', byteSize (bytes after this field), 'FxCk' or 'FPCh', format version 1,
//   fxID (the plug-in's unique ID), fxVersion (its version), numParams, prgName[28]
// then numParams floats ('FxCk'), or a chunk size and the plug-in's opaque chunk ('FPCh').
// A bank file is a header of 156 bytes:
//   'CcnK', byteSize, 'FxBk' or 'FBCh', format version 1 or 2, fxID, fxVersion,
//   numPrograms, currentProgram (format 2; else reserved), 124 reserved bytes
// then numPrograms program records ('FxBk'), or a chunk size and the chunk ('FBCh').
// Plain bytes in and out; loading into a plug-in is the host's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fx {

constexpr size_t kProgramHeaderSize = 56;
constexpr size_t kBankHeaderSize = 156;
constexpr size_t kProgramNameSize = 28;
// The longest file read: chunks of sample-based plug-ins can be large, but not this large.
constexpr uint64_t kLargestFile = 256ull << 20;

// One program: the name as stored (at most 27 characters) and either the parameter list
// or the opaque chunk.
struct CProgramFile {
    int32_t pluginId = 0;
    int32_t pluginVersion = 0;
    std::string name;
    bool isChunk = false;
    std::vector<float> parameters;  // list form
    int32_t chunkParameterCount = 0;  // chunk form: numParams as stored
    std::vector<uint8_t> chunk;  // chunk form
};

struct CBankFile {
    int32_t pluginId = 0;
    int32_t pluginVersion = 0;
    int32_t currentProgram = -1;  // format 2 only; -1 when the file does not say
    bool isChunk = false;
    std::vector<CProgramFile> programs;  // list form
    int32_t chunkProgramCount = 0;  // chunk form: numPrograms as stored
    std::vector<uint8_t> chunk;  // chunk form
};

std::vector<uint8_t> encodeProgram(const CProgramFile& program);
std::vector<uint8_t> encodeBank(const CBankFile& bank);

// False with a user-facing reason when the bytes are not a sound file of that kind.
// byteSize is not trusted (hosts are known to write other values there): the lengths
// come from the counts and chunk sizes, checked against the bytes there are.
bool decodeProgram(const uint8_t* data, size_t size, CProgramFile& program, std::string& error);
bool decodeBank(const uint8_t* data, size_t size, CBankFile& bank, std::string& error);

// "QZMK"-style text of an ID, dots for unprintable bytes.
std::string idText(int32_t id);

// The ID of a four-character text, first character most significant (as hosts count it).
constexpr int32_t idOfText(const char (&text)[5])
{
    return static_cast<int32_t>((uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
                                (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3])));
}

}  // namespace fx
