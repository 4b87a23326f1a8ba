// The VST 2 program and bank file format: what is written reads back as it was, every
// field at its big-endian place, and no cut or damaged file is taken for a sound one.
#include "fxfiles/FxFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Bytes = std::vector<uint8_t>;

// Each byte is widened to uint32_t before its shift, since a byte of 0x80 or more shifted by 24
// would not fit a signed int. Nothing checks the length, so at + 3 must lie inside the bytes.
int32_t wordAt(const Bytes& bytes, size_t at)
{
    return (int32_t)(((uint32_t)bytes[at] << 24) | ((uint32_t)bytes[at + 1] << 16) | ((uint32_t)bytes[at + 2] << 8) |
                     (uint32_t)bytes[at + 3]);
}

std::string textAt(const Bytes& bytes, size_t at) { return std::string(bytes.begin() + at, bytes.begin() + at + 4); }

// The last parameter is -0.0f because it equals 0.0f under == and differs only in its sign bit. A
// conversion that loses the sign therefore shows up only when bits are compared.
fx::CProgramFile listProgram(const std::string& name, float first)
{
    fx::CProgramFile program;
    program.pluginId = 0x51414243;  // 'QABC'
    program.pluginVersion = 7;
    program.name = name;
    program.parameters = {first, 0.5f, 1.0f, -0.0f};
    return program;
}

// The parameter list is emptied and its length kept in chunkParameterCount, so the count word at
// byte 24 is 4 for both kinds of program. The data holds a 0 in the middle and a 255 at the end,
// which would expose handling as text or as signed characters.
fx::CProgramFile chunkProgram()
{
    fx::CProgramFile program = listProgram("Chunky", 0.0f);
    program.parameters.clear();
    program.isChunk = true;
    program.chunkParameterCount = 4;
    program.chunk = {1, 2, 3, 0, 255};
    return program;
}

// The current program is 1, so a stored index can be told from a word left at zero. The third
// program has an empty name, which must survive as well.
fx::CBankFile listBank()
{
    fx::CBankFile bank;
    bank.pluginId = 0x51414243;
    bank.pluginVersion = 7;
    bank.currentProgram = 1;
    bank.programs = {listProgram("One", 0.25f), listProgram("Two", 0.75f), listProgram("", 0.0f)};
    return bank;
}

// The count of 3 repeats the number of programs in listBank, so both kinds of bank share the
// expectation for the word at byte 24.
fx::CBankFile chunkBank()
{
    fx::CBankFile bank = listBank();
    bank.programs.clear();
    bank.isChunk = true;
    bank.chunkProgramCount = 3;
    bank.chunk = Bytes(1000, 0x5a);
    return bank;
}

// The size check is an ASSERT because the loop indexes both vectors. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void expectSame(const fx::CProgramFile& a, const fx::CProgramFile& b)
{
    EXPECT_EQ(a.pluginId, b.pluginId);
    EXPECT_EQ(a.pluginVersion, b.pluginVersion);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.isChunk, b.isChunk);
    ASSERT_EQ(a.parameters.size(), b.parameters.size());
    // Comparing the bytes of each float tells -0.0f from 0.0f, which EXPECT_EQ on the values would
    // let pass.
    for (size_t p = 0; p < a.parameters.size(); ++p)
        EXPECT_EQ(std::memcmp(&a.parameters[p], &b.parameters[p], sizeof(float)), 0) << p;
    EXPECT_EQ(a.chunkParameterCount, b.chunkParameterCount);
    EXPECT_EQ(a.chunk, b.chunk);
}

}  // namespace

TEST(FxFiles, ProgramsHaveThePublishedLayoutAndReadBack)
{
    for (const fx::CProgramFile& program : {listProgram("Lead", 0.125f), chunkProgram()}) {
        SCOPED_TRACE(program.name);
        const Bytes bytes = fx::encodeProgram(program);
        // A list takes four bytes a parameter, here 16; a chunk takes its four-byte size word and
        // then its data, here 4 + 5 = 9.
        const size_t payload = program.isChunk ? 4 + program.chunk.size() : 4 * program.parameters.size();
        ASSERT_EQ(bytes.size(), fx::kProgramHeaderSize + payload);
        EXPECT_EQ(textAt(bytes, 0), "CcnK");
        // The size word leaves out the first eight bytes, which are the magic and the word itself.
        EXPECT_EQ(wordAt(bytes, 4), (int32_t)bytes.size() - 8);
        EXPECT_EQ(textAt(bytes, 8), program.isChunk ? "FPCh" : "FxCk");
        EXPECT_EQ(wordAt(bytes, 12), 1);
        EXPECT_EQ(textAt(bytes, 16), "QABC");
        EXPECT_EQ(wordAt(bytes, 20), 7);
        EXPECT_EQ(wordAt(bytes, 24), 4);
        // The string is built up to the first zero byte, so this also relies on the encoder ending
        // the name inside its field.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[28])), program.name);
        if (program.isChunk) {
            EXPECT_EQ(wordAt(bytes, 56), 5);
        } else {
            // 0.125 is 2^-3, so the biased exponent is 127 - 3 = 124, and 124 << 23 gives
            // 0x3e000000.
            EXPECT_EQ(wordAt(bytes, 56), 0x3e000000);  // 0.125f
            // The fourth parameter starts at 56 + 3 x 4 = 68.
            EXPECT_EQ(wordAt(bytes, 68), (int32_t)0x80000000);  // -0.0f keeps its sign
        }
        fx::CProgramFile back;
        std::string error;
        ASSERT_TRUE(fx::decodeProgram(bytes.data(), bytes.size(), back, error)) << error;
        expectSame(back, program);
    }
}

TEST(FxFiles, BanksHaveThePublishedLayoutAndReadBack)
{
    for (const fx::CBankFile& bank : {listBank(), chunkBank()}) {
        const Bytes bytes = fx::encodeBank(bank);
        EXPECT_EQ(textAt(bytes, 0), "CcnK");
        EXPECT_EQ(wordAt(bytes, 4), (int32_t)bytes.size() - 8);
        EXPECT_EQ(textAt(bytes, 8), bank.isChunk ? "FBCh" : "FxBk");
        EXPECT_EQ(wordAt(bytes, 12), 2);
        EXPECT_EQ(wordAt(bytes, 24), 3);
        EXPECT_EQ(wordAt(bytes, 28), 1);  // the current program
        // A list bank holds three complete programs, each with its own header and 4 x 4 = 16 bytes
        // of parameters. A chunk bank holds one size word and the 1000 bytes.
        EXPECT_EQ(bytes.size(), bank.isChunk ? fx::kBankHeaderSize + 4 + 1000
                                             : fx::kBankHeaderSize + 3 * (fx::kProgramHeaderSize + 16));
        if (!bank.isChunk) {
            // The first program starts right after the bank header, so its own type word lies
            // eight bytes further on.
            EXPECT_EQ(textAt(bytes, fx::kBankHeaderSize + 8), "FxCk");
        }
        fx::CBankFile back;
        std::string error;
        ASSERT_TRUE(fx::decodeBank(bytes.data(), bytes.size(), back, error)) << error;
        EXPECT_EQ(back.currentProgram, 1);
        EXPECT_EQ(back.isChunk, bank.isChunk);
        EXPECT_EQ(back.chunk, bank.chunk);
        EXPECT_EQ(back.chunkProgramCount, bank.chunkProgramCount);
        // The loop below indexes both vectors by the expected count, so a different size has to
        // end the test here.
        ASSERT_EQ(back.programs.size(), bank.programs.size());
        for (size_t j = 0; j < bank.programs.size(); ++j)
            expectSame(back.programs[j], bank.programs[j]);
    }
}

// A host may save an empty chunk; it reads back as one (the empty vector has no storage).
TEST(FxFiles, EmptyChunksReadBackEmpty)
{
    fx::CProgramFile program = chunkProgram();
    program.chunk.clear();
    fx::CBankFile bank = chunkBank();
    bank.chunk.clear();
    const Bytes programBytes = fx::encodeProgram(program);
    const Bytes bankBytes = fx::encodeBank(bank);
    // The size word is written even when no data follows it, hence the four bytes beyond the
    // header.
    EXPECT_EQ(programBytes.size(), fx::kProgramHeaderSize + 4);
    EXPECT_EQ(bankBytes.size(), fx::kBankHeaderSize + 4);
    fx::CProgramFile programBack;
    fx::CBankFile bankBack;
    std::string error;
    ASSERT_TRUE(fx::decodeProgram(programBytes.data(), programBytes.size(), programBack, error)) << error;
    expectSame(programBack, program);
    ASSERT_TRUE(fx::decodeBank(bankBytes.data(), bankBytes.size(), bankBack, error)) << error;
    EXPECT_TRUE(bankBack.isChunk);
    EXPECT_TRUE(bankBack.chunk.empty());
}

TEST(FxFiles, NamesKeepTwentySevenCharactersAndFormatOneBanksNoCurrentProgram)
{
    // Forty characters exceed the 28-byte field. The encoder has to cut the name to 27 and leave
    // room for the terminator.
    fx::CProgramFile program = listProgram(std::string(40, 'n'), 0.0f);
    Bytes bytes = fx::encodeProgram(program);
    fx::CProgramFile back;
    std::string error;
    ASSERT_TRUE(fx::decodeProgram(bytes.data(), bytes.size(), back, error));
    EXPECT_EQ(back.name, std::string(27, 'n'));
    // A name field of 28 characters without a terminator, as some hosts write it.
    std::memset(&bytes[28], 'x', fx::kProgramNameSize);
    // Bytes 28 to 55 are now all 'x', so a search for the terminator alone would run on into the
    // parameters at byte 56. The decoder has to stop at 27 by itself.
    ASSERT_TRUE(fx::decodeProgram(bytes.data(), bytes.size(), back, error));
    EXPECT_EQ(back.name, std::string(27, 'x'));

    Bytes bank = fx::encodeBank(listBank());
    // Byte 15 is the low byte of the big-endian format word at 12, so this turns 2 into 1. The
    // word at 28 still holds 1, yet the result must be -1.
    bank[15] = 1;  // format 1: the word after numPrograms is reserved
    fx::CBankFile bankBack;
    ASSERT_TRUE(fx::decodeBank(bank.data(), bank.size(), bankBack, error));
    EXPECT_EQ(bankBack.currentProgram, -1);
}

TEST(FxFiles, EveryCutAndWrongKindIsRefusedWithAReason)
{
    struct {
        const char* name;
        Bytes bytes;
        bool bank;
        size_t sizeField;  // the count or chunk size that says how long the rest is
    } const kFiles[] = {
        {"list program", fx::encodeProgram(listProgram("P", 0.5f)), false, 24},
        {"chunk program", fx::encodeProgram(chunkProgram()), false, fx::kProgramHeaderSize},
        {"list bank", fx::encodeBank(listBank()), true, 24},
        {"chunk bank", fx::encodeBank(chunkBank()), true, fx::kBankHeaderSize},
    };
    for (const auto& file : kFiles) {
        SCOPED_TRACE(file.name);
        std::string error;
        fx::CProgramFile program;
        fx::CBankFile bank;
        // The error is cleared before each call, so a message found afterwards belongs to the
        // latest decode. The check inside ties the two results together: success leaves the error
        // empty and failure fills it.
        const auto decode = [&](const Bytes& bytes, bool asBank) {
            error.clear();
            const bool ok = asBank ? fx::decodeBank(bytes.data(), bytes.size(), bank, error)
                                   : fx::decodeProgram(bytes.data(), bytes.size(), program, error);
            EXPECT_EQ(ok, error.empty()) << error;
            return ok;
        };
        EXPECT_TRUE(decode(file.bytes, file.bank));
        // The bytes are sound but go to the other decoder, which has to name the kind it was given
        // instead of reporting damage.
        EXPECT_FALSE(decode(file.bytes, !file.bank));
        EXPECT_NE(error.find(file.bank ? "this is a bank file" : "this is a program file"), std::string::npos);
        // Each proper prefix is tried, from no bytes to one byte short, so a cut inside the
        // header, a name or the data is covered.
        for (size_t length = 0; length < file.bytes.size(); ++length)
            EXPECT_FALSE(decode(Bytes(file.bytes.begin(), file.bytes.begin() + length), file.bank)) << length;
        // A count or size that promises more than the file holds, or less than nothing.
        for (int32_t count : {-1, 0x7fffffff, (int32_t)0x80000000, 100000}) {
            // The count is stored big-endian over the sound one: 100000 is 0x000186a0 and becomes
            // the bytes 00 01 86 a0. The other values are the extremes of a signed word, where a
            // careless size calculation would wrap.
            Bytes damaged = file.bytes;
            for (int b = 0; b < 4; ++b)
                damaged[file.sizeField + b] = (uint8_t)((uint32_t)count >> (24 - 8 * b));
            EXPECT_FALSE(decode(damaged, file.bank)) << count;
        }
        // Only the first byte changes, so a refusal can come from nothing but the magic, and the
        // message has to name the one expected.
        Bytes wrongMagic = file.bytes;
        wrongMagic[0] = 'X';
        EXPECT_FALSE(decode(wrongMagic, file.bank));
        EXPECT_NE(error.find("'CcnK'"), std::string::npos);
    }
}
