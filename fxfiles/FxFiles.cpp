/*
 * Turns program and bank structures into big-endian bytes and back. Encoding appends to a CWriter,
 * where a record starts with a zero size word that is patched once its length is known. Decoding
 * walks a CReader over the caller's bytes: readMagic takes the first three words, decodeProgram or
 * decodeBank chooses by the kind it finds, and readProgram or readChunk takes the rest. A list
 * bank nests whole program records, so writeProgram and readProgram serve both kinds of file. A
 * count or size that storage is resized to is first checked against the bytes left.
 */
#include "fxfiles/FxFiles.h"

#include <algorithm>
#include <cstring>

namespace fx {

namespace {

// Packs four characters with the first most significant, so "CcnK" gives 0x43636E4B and word()
// writes the letters in reading order. The casts to unsigned char keep a character above 127 from
// sign-extending into the bytes above it.
constexpr int32_t code(const char (&text)[5])
{
    return (int32_t)(((uint32_t)(unsigned char)text[0] << 24) | ((uint32_t)(unsigned char)text[1] << 16) |
                     ((uint32_t)(unsigned char)text[2] << 8) | (uint32_t)(unsigned char)text[3]);
}

constexpr int32_t kChunkMagic = code("CcnK");
constexpr int32_t kProgramListMagic = code("FxCk");
constexpr int32_t kProgramChunkMagic = code("FPCh");
constexpr int32_t kBankListMagic = code("FxBk");
constexpr int32_t kBankChunkMagic = code("FBCh");
constexpr int32_t kProgramFormat = 1;
constexpr int32_t kBankFormat = 2;
// Eight words take 32 bytes, and these 124 bring the bank header to the 156 of kBankHeaderSize.
constexpr size_t kBankReservedSize = 124;

class CWriter {
public:
    void word(int32_t value)
    {
        const uint32_t bits = (uint32_t)value;
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back((uint8_t)(bits >> shift));
    }
    // Copies the float's bit pattern instead of converting its value: 1.0f is 0x3F800000 and is
    // stored as 3F 80 00 00.
    void number(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        word((int32_t)bits);
    }
    void raw(const void* data, size_t size)
    {
        const auto* from = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), from, from + size);
    }
    void zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
    // byteSize: everything after the magic and the size field themselves.
    void patchByteSize(size_t at)
    {
        // Valid only once the record starting at `at` is complete and is the last thing in the
        // buffer, since the size runs to the end of bytes. A program with two parameters takes 56
        // + 8 = 64 bytes, so 56 is stored.
        const uint32_t size = (uint32_t)(bytes.size() - at - 8);
        for (int i = 0; i < 4; ++i)
            bytes[at + 4 + i] = (uint8_t)(size >> (24 - 8 * i));
    }
    std::vector<uint8_t> bytes;
};

// Reads forward through bytes it does not own, which must outlive it. A read that would pass the
// end returns false and leaves the position where it was, so at never exceeds size and left()
// cannot wrap round.
class CReader {
public:
    CReader(const uint8_t* data, size_t size) : data(data), size(size) { }
    size_t left() const { return size - at; }
    bool word(int32_t& value)
    {
        if (left() < 4)
            return false;
        value = (int32_t)(((uint32_t)data[at] << 24) | ((uint32_t)data[at + 1] << 16) | ((uint32_t)data[at + 2] << 8) |
                          (uint32_t)data[at + 3]);
        at += 4;
        return true;
    }
    bool number(float& value)
    {
        int32_t bits;
        if (!word(bits))
            return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool raw(void* target, size_t count)
    {
        if (left() < count)
            return false;
        if (count == 0)
            return true;  // an empty target vector may have no storage at all: memcpy needs a pointer
        std::memcpy(target, data + at, count);
        at += count;
        return true;
    }
    bool skip(size_t count)
    {
        if (left() < count)
            return false;
        at += count;
        return true;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

void writeProgram(CWriter& out, const CProgramFile& program)
{
    // Inside a bank the record does not begin at byte 0, so its start is kept for the size patch.
    const size_t start = out.bytes.size();
    out.word(kChunkMagic);
    out.word(0);
    out.word(program.isChunk ? kProgramChunkMagic : kProgramListMagic);
    out.word(kProgramFormat);
    out.word(program.pluginId);
    out.word(program.pluginVersion);
    out.word(program.isChunk ? program.chunkParameterCount : (int32_t)program.parameters.size());
    // The zeroed array and the limit of 27 bytes guarantee a terminator: a name of 30 characters
    // loses its last three, a shorter one is padded with zeros.
    char name[kProgramNameSize] = {};
    std::memcpy(name, program.name.data(), std::min(program.name.size(), kProgramNameSize - 1));
    out.raw(name, sizeof name);
    if (program.isChunk) {
        out.word((int32_t)program.chunk.size());
        out.raw(program.chunk.data(), program.chunk.size());
    } else {
        for (float value : program.parameters)
            out.number(value);
    }
    out.patchByteSize(start);
}

bool truncated(std::string& error, const char* what)
{
    error = std::string("the file ends inside ") + what;
    return false;
}

bool readChunk(CReader& in, std::vector<uint8_t>& chunk, std::string& error)
{
    int32_t size;
    if (!in.word(size))
        return truncated(error, "the chunk size");
    // The sign is tested first because a negative size cast to size_t would become huge. Checking
    // before the resize means a damaged size cannot ask for more memory than the input has bytes.
    if (size < 0 || (size_t)size > in.left())
        return truncated(error, "the chunk");
    chunk.resize((size_t)size);
    return in.raw(chunk.data(), chunk.size());
}

// After 'CcnK' and byteSize: what a program record holds.
bool readProgram(CReader& in, int32_t magic, CProgramFile& program, std::string& error)
{
    int32_t format, count;
    char name[kProgramNameSize];
    if (!in.word(format) || !in.word(program.pluginId) || !in.word(program.pluginVersion) || !in.word(count) ||
        !in.raw(name, sizeof name))
        return truncated(error, "the program header");
    // strnlen stops at the field's end, so a name that fills all 28 bytes is not read past.
    program.name.assign(name, strnlen(name, sizeof name));
    if (program.name.size() == sizeof name)
        program.name.pop_back();  // no terminator stored: keep 27 characters
    program.isChunk = magic == kProgramChunkMagic;
    if (program.isChunk) {
        program.chunkParameterCount = count;
        return readChunk(in, program.chunk, error);
    }
    // Dividing the bytes left avoids a multiplication that could overflow where size_t is narrow.
    // With 10 bytes left, 10 / 4 allows two parameters and a count of 3 is refused. The reads
    // below therefore cannot run out, and their results need no check.
    if (count < 0 || (size_t)count > in.left() / 4)
        return truncated(error, "the parameter list");
    program.parameters.resize((size_t)count);
    for (float& value : program.parameters)
        in.number(value);
    return true;
}

// Takes the 12 bytes that open both files and each record nested in a bank. byteSize is read only
// to step over it. Input shorter than four bytes gets the 'CcnK' message, not the one about a
// truncated file.
bool readMagic(CReader& in, int32_t& magic, std::string& error)
{
    int32_t chunkMagic, byteSize;
    if (!in.word(chunkMagic) || chunkMagic != kChunkMagic) {
        error = "not a VST 2 program or bank file (it does not start with 'CcnK')";
        return false;
    }
    if (!in.word(byteSize) || !in.word(magic))
        return truncated(error, "the header");
    return true;
}

}  // namespace

std::string idText(int32_t id)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Narrowing keeps the low eight bits. Bytes from 128 up become a dot whether char is
        // signed or not: as negative values they fail the first test, as positive ones the second.
        const char c = (char)((uint32_t)id >> shift);
        text += c >= 32 && c < 127 ? c : '.';
    }
    return text;
}

std::vector<uint8_t> encodeProgram(const CProgramFile& program)
{
    CWriter out;
    writeProgram(out, program);
    return out.bytes;
}

std::vector<uint8_t> encodeBank(const CBankFile& bank)
{
    CWriter out;
    out.word(kChunkMagic);
    out.word(0);
    out.word(bank.isChunk ? kBankChunkMagic : kBankListMagic);
    out.word(kBankFormat);
    out.word(bank.pluginId);
    out.word(bank.pluginVersion);
    out.word(bank.isChunk ? bank.chunkProgramCount : (int32_t)bank.programs.size());
    // The file has no value for an unknown current program, so -1 is stored as 0 and reads back as
    // program 0.
    out.word(bank.currentProgram < 0 ? 0 : bank.currentProgram);
    out.zeros(kBankReservedSize);
    if (bank.isChunk) {
        out.word((int32_t)bank.chunk.size());
        out.raw(bank.chunk.data(), bank.chunk.size());
    } else {
        for (const CProgramFile& program : bank.programs)
            writeProgram(out, program);
    }
    out.patchByteSize(0);
    return out.bytes;
}

bool decodeProgram(const uint8_t* data, size_t size, CProgramFile& program, std::string& error)
{
    CReader in(data, size);
    int32_t magic;
    if (!readMagic(in, magic, error))
        return false;
    if (magic == kBankListMagic || magic == kBankChunkMagic) {
        error = "this is a bank file (.fxb), not a program file";
        return false;
    }
    if (magic != kProgramListMagic && magic != kProgramChunkMagic) {
        error = "not a VST 2 program file (kind '" + idText(magic) + "', want 'FxCk' or 'FPCh')";
        return false;
    }
    // Drops what an earlier decode left in the structure. A wrong kind of file returns before this
    // and leaves program untouched, while a later failure can leave it partly filled.
    program = CProgramFile();
    return readProgram(in, magic, program, error);
}

bool decodeBank(const uint8_t* data, size_t size, CBankFile& bank, std::string& error)
{
    CReader in(data, size);
    int32_t magic;
    if (!readMagic(in, magic, error))
        return false;
    if (magic == kProgramListMagic || magic == kProgramChunkMagic) {
        error = "this is a program file (.fxp), not a bank file";
        return false;
    }
    if (magic != kBankListMagic && magic != kBankChunkMagic) {
        error = "not a VST 2 bank file (kind '" + idText(magic) + "', want 'FxBk' or 'FBCh')";
        return false;
    }
    bank = CBankFile();
    int32_t format, count, current;
    if (!in.word(format) || !in.word(bank.pluginId) || !in.word(bank.pluginVersion) || !in.word(count) ||
        !in.word(current) || !in.skip(kBankReservedSize))
        return truncated(error, "the bank header");
    // In format 1 this word is reserved, so its value is dropped, but it still has to be read to
    // keep the position right.
    bank.currentProgram = format >= 2 ? current : -1;
    bank.isChunk = magic == kBankChunkMagic;
    if (bank.isChunk) {
        bank.chunkProgramCount = count;
        return readChunk(in, bank.chunk, error);
    }
    // A record is at least a 56-byte header, which bounds the resize: with 200 bytes left, at most
    // three programs are accepted.
    if (count < 0 || (size_t)count > in.left() / kProgramHeaderSize)
        return truncated(error, "the program list");
    bank.programs.resize((size_t)count);
    for (int32_t j = 0; j < count; ++j) {
        int32_t programMagic;
        // The comma operator sets the error, then returns false. The right-hand side is built
        // before the assignment, so the inner reason survives behind the program's index, which
        // counts from 0.
        if (!readMagic(in, programMagic, error))
            return error = "program " + std::to_string(j) + " of the bank: " + error, false;
        if (programMagic != kProgramListMagic) {
            error = "program " + std::to_string(j) + " of the bank is not a parameter list ('FxCk')";
            return false;
        }
        if (!readProgram(in, programMagic, bank.programs[(size_t)j], error))
            return error = "program " + std::to_string(j) + " of the bank: " + error, false;
    }
    return true;
}

}  // namespace fx
