/*
 * Pins the preset and bank file formats from both ends: hand-written bytes fix what the encoders
 * write, and altered copies of encoded files show what the decoders accept or refuse. Programs
 * come from the factory table, are encoded, changed in place and handed to the decoders, and
 * storeRecord carries a decoded record on into a CProgram. The offsets below follow from a 5-byte
 * header (four id bytes and a kind byte) and 72-byte records, each a 24-byte name and twelve
 * 4-byte floats.
 */
#include "presets/PresetFiles.h"
#include "presets/FactoryPresets.h"
#include "presets/tests/TestEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A 24-byte name field: the text, zero-padded.
Bytes nameField(const std::string& name)
{
    Bytes field(name.begin(), name.end());
    // Pads a short name with zeros; a name of exactly 24 characters fills the field and has no
    // terminator.
    field.resize(24, 0);
    return field;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Floats as they lie in the file, low byte first, written by hand so that the expected bytes do
// not come from the code under test.
const Bytes kZero = {0x00, 0x00, 0x00, 0x00};
const Bytes kHalf = {0x00, 0x00, 0x00, 0x3F};
const Bytes kOne = {0x00, 0x00, 0x80, 0x3F};

// Factory program 24, "Vox": Clear, 3:1, Time 0.35, Compression 0.5, Output 0.1.
Bytes voxValues()
{
    // Written in parameter index order: the five values named above sit at indices 0, 2, 4, 5 and
    // 6, the other seven are zero.
    return concat({kHalf,
                   kZero,
                   kHalf,
                   kZero,
                   {0x33, 0x33, 0xB3, 0x3E},
                   kHalf,
                   {0xCD, 0xCC, 0xCC, 0x3D},
                   kZero,
                   kZero,
                   kZero,
                   kZero,
                   kZero});
}

CProgram factoryProgram(int row)
{
    CProgram program;
    applyFactoryPreset(program, row);
    return program;
}

std::string nameOf(CProgram& program)
{
    char name[kProgramNameLength + 1];
    program.getName(name);
    return name;
}

// Passes the size twice because the decoder takes the number of bytes at hand and the size of the
// whole file separately; here they are the same.
FileCheck decodePresetBytes(const Bytes& bytes, DecodedPreset& out)
{
    return decodePreset(bytes.data(), bytes.size(), bytes.size(), out);
}

FileCheck decodeBankBytes(const Bytes& bytes, DecodedBank& out)
{
    return decodeBank(bytes.data(), bytes.size(), bytes.size(), out);
}

}  // namespace

// A wrong offset shared by encoder and decoder would survive a round trip, so the output is
// compared with bytes built independently: 5 header + 24 name + 12 * 4 value bytes = 77.
TEST(PresetFilesTest, PresetBytesAreTheDocumentedLayout)
{
    CProgram vox = factoryProgram(24);
    const Bytes expected = concat({{'K', 'M', 'Z', 'Q', 33}, nameField("Vox"), voxValues()});
    ASSERT_EQ(expected.size(), 77u);
    EXPECT_EQ(encodePreset(vox), expected);
}

TEST(PresetFilesTest, BankBytesAreTheDocumentedLayout)
{
    TestEffect effect;
    const Bytes bank = encodeBank(effect.programs);
    // 5 header bytes and 33 records of 72 make 2381. It is an ASSERT because the iterator
    // arithmetic below would run outside a shorter vector.
    ASSERT_EQ(bank.size(), 2381u);
    const Bytes header = {'K', 'M', 'Z', 'Q', 55};
    const Bytes current = concat(
        {nameField("Current"), kOne, kZero, kHalf, kZero, kHalf, kHalf, kZero, kZero, kZero, kZero, kZero, kZero});
    const Bytes vox = concat({nameField("Vox"), voxValues()});
    const Bytes busComp3 = concat({nameField("Bus Comp 3"),
                                   kOne,
                                   kZero,
                                   {0xAB, 0xAA, 0xAA, 0x3E},
                                   kZero,
                                   {0x9A, 0x99, 0x19, 0x3E},
                                   {0x00, 0x00, 0x20, 0x3F},
                                   {0xE7, 0xFB, 0xA9, 0x3D},
                                   kZero,
                                   kZero,
                                   kZero,
                                   kZero,
                                   kZero});
    EXPECT_EQ(Bytes(bank.begin(), bank.begin() + 5), header);
    EXPECT_EQ(Bytes(bank.begin() + 5, bank.begin() + 5 + 72), current);
    // Record j starts at 5 + 72 * j, so Vox, program 24, fills bytes 1733 to 1804.
    EXPECT_EQ(Bytes(bank.begin() + 5 + 24 * 72, bank.begin() + 5 + 25 * 72), vox);
    EXPECT_EQ(Bytes(bank.end() - 72, bank.end()), busComp3);
    // Every record holds its factory program.
    for (int j = 0; j < kNumPrograms; ++j) {
        CProgram program = factoryProgram(j);
        const Bytes record = encodePreset(program);
        // A preset file after its header holds the same 72 bytes as the program's record in a
        // bank.
        EXPECT_TRUE(std::equal(record.begin() + 5, record.end(), bank.begin() + 5 + j * 72)) << j;
    }
}

TEST(PresetFilesTest, BothIdByteOrdersAreAccepted)
{
    CProgram vox = factoryProgram(24);
    TestEffect effect;
    for (const Bytes& id : {Bytes{'K', 'M', 'Z', 'Q'}, Bytes{'Q', 'Z', 'M', 'K'}}) {
        Bytes preset = encodePreset(vox);
        Bytes bank = encodeBank(effect.programs);
        std::copy(id.begin(), id.end(), preset.begin());
        std::copy(id.begin(), id.end(), bank.begin());
        DecodedPreset decodedPreset;
        DecodedBank decodedBank;
        EXPECT_EQ(decodePresetBytes(preset, decodedPreset), FileCheck::ok);
        EXPECT_EQ(decodeBankBytes(bank, decodedBank), FileCheck::ok);
        EXPECT_STREQ(decodedPreset.record.name, "Vox");
        EXPECT_EQ(decodedBank.recordCount, 33);
    }
}

TEST(PresetFilesTest, EachWrongHeaderGetsItsMessage)
{
    CProgram vox = factoryProgram(24);
    TestEffect effect;
    const Bytes preset = encodePreset(vox);
    const Bytes bank = encodeBank(effect.programs);
    auto withByte = [](Bytes bytes, size_t at, uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    // The id is judged before the kind, and the kind before the length: a 77-byte preset given to
    // the bank decoder is reported as notABank, not as too short. The mixed case ends up as Q M Z
    // Q, neither of the accepted orders. Kind 34 is neither 33 nor 55, so each decoder answers
    // with its own message.
    struct Case {
        const char* what;
        Bytes bytes;
        FileCheck asPreset;
        FileCheck asBank;
    } cases[] = {
        {"preset", preset, FileCheck::ok, FileCheck::notABank},
        {"bank", bank, FileCheck::notAPreset, FileCheck::ok},
        {"other id", withByte(preset, 0, 'X'), FileCheck::invalidFile, FileCheck::invalidFile},
        {"mixed id order", withByte(withByte(preset, 0, 'Q'), 3, 'Q'), FileCheck::invalidFile, FileCheck::invalidFile},
        {"other kind", withByte(bank, 4, 34), FileCheck::notAPreset, FileCheck::notABank},
    };
    for (const Case& c : cases) {
        DecodedPreset decodedPreset;
        DecodedBank decodedBank;
        EXPECT_EQ(decodePresetBytes(c.bytes, decodedPreset), c.asPreset) << c.what;
        EXPECT_EQ(decodeBankBytes(c.bytes, decodedBank), c.asBank) << c.what;
    }
    EXPECT_STREQ(fileCheckMessage(FileCheck::invalidFile), "Error #01: Invalid preset file!");
    EXPECT_STREQ(fileCheckMessage(FileCheck::notABank), "Not a bank file!");
    EXPECT_STREQ(fileCheckMessage(FileCheck::notAPreset), "Error #02: Not a preset file!");
}

TEST(PresetFilesTest, EveryTruncationIsRejectedAsInvalid)
{
    CProgram vox = factoryProgram(24);
    TestEffect effect;
    const Bytes preset = encodePreset(vox);
    const Bytes bank = encodeBank(effect.programs);
    // The pointer still leads to the complete file, so only the length arguments tell the decoder
    // where to stop. The loop runs from an empty file to one byte short of the full size.
    for (size_t length = 0; length < preset.size(); ++length) {
        DecodedPreset decoded;
        EXPECT_EQ(decodePreset(preset.data(), length, length, decoded), FileCheck::invalidFile) << length;
    }
    for (size_t length = 0; length < bank.size(); ++length) {
        DecodedBank decoded;
        EXPECT_EQ(decodeBank(bank.data(), length, length, decoded), FileCheck::invalidFile) << length;
    }
    // A header that promises more than could be read is just as short.
    DecodedBank decoded;
    // 100 bytes cover the header, record 0 and 23 bytes of record 1; the stated size of 2381 must
    // not lead the decoder past them.
    EXPECT_EQ(decodeBank(bank.data(), 100, bank.size(), decoded), FileCheck::invalidFile);
}

TEST(PresetFilesTest, SpecialAndLongerLengths)
{
    CProgram vox = factoryProgram(24);
    TestEffect effect;
    Bytes preset = encodePreset(vox);
    Bytes bank = encodeBank(effect.programs);

    // 149 bytes: a preset that carries only its name.
    Bytes nameOnlyPreset = preset;
    // Vox's encoded values are still at bytes 29 to 76, so it is the length alone that makes
    // hasValues false.
    nameOnlyPreset.resize(149, 0x7F);
    DecodedPreset decodedPreset;
    ASSERT_EQ(decodePresetBytes(nameOnlyPreset, decodedPreset), FileCheck::ok);
    EXPECT_STREQ(decodedPreset.record.name, "Vox");
    EXPECT_FALSE(decodedPreset.record.hasValues);

    // 4325 bytes: a bank of 32 names one after the other, no values.
    Bytes nameOnlyBank = {'K', 'M', 'Z', 'Q', 55};
    for (int j = 0; j < 32; ++j) {
        const Bytes field = nameField("Name " + std::to_string(j));
        nameOnlyBank.insert(nameOnlyBank.end(), field.begin(), field.end());
    }
    // Names follow each other every 24 bytes here, not every 72, so they end at 5 + 32 * 24 = 773
    // and the rest is filler.
    nameOnlyBank.resize(4325, 0x7F);
    DecodedBank decodedBank;
    ASSERT_EQ(decodeBankBytes(nameOnlyBank, decodedBank), FileCheck::ok);
    ASSERT_EQ(decodedBank.recordCount, 32);
    EXPECT_STREQ(decodedBank.records[31].name, "Name 31");
    EXPECT_FALSE(decodedBank.records[0].hasValues);

    // Any other longer file: the format's bytes count, whatever follows is ignored.
    for (size_t extra : {1u, 72u, 148u - 77u, 1000u}) {
        Bytes longer = preset;
        longer.resize(preset.size() + extra, 0xFF);
        // Adding 72 gives exactly the name-only length checked above. Adding 71 gives 148, one
        // byte short of it, which must still decode with values.
        if (longer.size() == 149)
            continue;
        ASSERT_EQ(decodePresetBytes(longer, decodedPreset), FileCheck::ok) << extra;
        EXPECT_TRUE(decodedPreset.record.hasValues);
        EXPECT_EQ(decodedPreset.record.values[4], vox.getValue(4));
        Bytes longerBank = bank;
        longerBank.resize(bank.size() + extra, 0xFF);
        ASSERT_EQ(decodeBankBytes(longerBank, decodedBank), FileCheck::ok) << extra;
        EXPECT_EQ(decodedBank.recordCount, 33);
    }
}

TEST(PresetFilesTest, NamesNeverReadPastTheirField)
{
    CProgram program;
    program.setName("Exactly twenty-four char");
    ASSERT_EQ(nameOf(program).size(), 24u);
    Bytes bytes = encodePreset(program);
    // The last name byte is at 28 and the first value starts at 29, so a decoder that searched on
    // for a terminator would run into the values.
    EXPECT_NE(bytes[5 + 23], 0) << "a 24-character name has no terminator";
    DecodedPreset decoded;
    ASSERT_EQ(decodePresetBytes(bytes, decoded), FileCheck::ok);
    EXPECT_STREQ(decoded.record.name, "Exactly twenty-four char");

    // Bytes after a terminator carry no meaning.
    const std::string junk("Ab\0garbage-after-zero!!", 24);
    // The explicit length keeps the zero inside the literal and takes in its closing zero too,
    // making exactly 24 bytes, so the values behind the name are untouched.
    std::copy(junk.begin(), junk.end(), bytes.begin() + 5);
    ASSERT_EQ(decodePresetBytes(bytes, decoded), FileCheck::ok);
    EXPECT_STREQ(decoded.record.name, "Ab");
}

TEST(PresetFilesTest, ValuesThatAreNotNumbersBecomeZeroAndOthersClamp)
{
    CProgram vox = factoryProgram(24);
    Bytes bytes = encodePreset(vox);
    const uint32_t patterns[kProgramValueCount] = {0x7FC00000u /* NaN */,
                                                   0xFFFFFFFFu /* NaN */,
                                                   0x7F800001u /* sNaN */,
                                                   0x7F800000u /* +inf */,
                                                   0xFF800000u /* -inf */,
                                                   0x3FC00000u /* 1.5 */,
                                                   0xBF000000u /* -0.5 */,
                                                   0x3E800000u /* 0.25 */,
                                                   0x80000000u /* -0 */,
                                                   0x00000001u /* tiny */,
                                                   0x3F800000u,
                                                   0x00000000u};
    // Numbers are limited to 0..1, so +inf becomes 1 and -inf 0, but the smallest positive float
    // must not be flushed to zero.
    const float stored[kProgramValueCount] = {0, 0, 0, 1, 0, 1, 0, 0.25f, 0, 1.4e-45f, 1, 0};
    // Values start at 5 + 24 = 29 and go low byte first: 0x3E800000 at p = 7 puts 00 00 80 3E in
    // bytes 57 to 60.
    for (int p = 0; p < kProgramValueCount; ++p)
        for (int b = 0; b < 4; ++b)
            bytes[29 + 4 * p + b] = static_cast<uint8_t>(patterns[p] >> (8 * b));
    DecodedPreset decoded;
    ASSERT_EQ(decodePresetBytes(bytes, decoded), FileCheck::ok);
    CProgram program;
    storeRecord(decoded.record, program);
    for (int p = 0; p < kProgramValueCount; ++p) {
        EXPECT_FALSE(std::isnan(program.getValue(p))) << p;
        EXPECT_EQ(program.getValue(p), stored[p]) << p;
        // -0 and +0 compare equal, so the check above cannot tell them apart and the sign bit is
        // tested on its own.
        EXPECT_FALSE(std::signbit(program.getValue(p))) << p << ": a -0 in the file is kept as +0";
    }
    // And a save of that program holds no NaN either.
    const Bytes saved = encodePreset(program);
    DecodedPreset reread;
    ASSERT_EQ(decodePresetBytes(saved, reread), FileCheck::ok);
    for (float v : reread.record.values)
        EXPECT_FALSE(std::isnan(v));
}
