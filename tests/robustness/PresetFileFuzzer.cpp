/*
 * Keeps one live effect and feeds it file after file through a single scratch path, so the bank
 * left by one load is the starting point of the next. The constructor builds valid seed files from
 * the effect's own programs, and mutatedFile damages a copy of one. loadAndCheck writes the bytes
 * to disk, queues the path as the dialog's answer, runs the loader and compares the bank before
 * and after. A shown message means rejection, silence means acceptance, and the first broken rule
 * ends the check.
 */
#include "tests/robustness/PresetFileFuzzer.h"

#include "platform/headless/HeadlessFileDialogs.h"
#include "presets/CPresetFileOperations.h"
#include "presets/PresetFiles.h"
#include "shell/AutoComp.h"
#include "tests/robustness/FuzzRandom.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace headless = platform::headless;
using Bytes = std::vector<uint8_t>;

// Sums field by field, so a new counter must be added here too or it is lost when figures are
// merged.
void FileFuzzFigures::add(const FileFuzzFigures& other)
{
    files += other.files;
    bankLoads += other.bankLoads;
    presetLoads += other.presetLoads;
    accepted += other.accepted;
    rejected += other.rejected;
    changedOnRejection += other.changedOnRejection;
    badAcceptance += other.badAcceptance;
    nonFiniteAudio += other.nonFiniteAudio;
}

namespace {

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// What the preset bar would be told; every name it receives must fit the name field.
class CCheckingView : public PresetSystemView {
public:
    void updateProgramName(const char* name) override { check(name); }
    void programNameLoaded(int index, const char* name) override
    {
        // A later fault replaces an earlier one, so only the last complaint of a load is reported.
        if (index < 0 || index >= kNumPrograms)
            fault = "a bank load named program " + std::to_string(index);
        check(name);
    }
    void bankLoaded(const char* programZeroName) override { check(programZeroName); }

    std::string fault;

private:
    void check(const char* name)
    {
        // Looks at one character past the limit at most: a name that fits returns its length, a
        // longer or unterminated one returns the limit plus one.
        if (!name || strnlen(name, kProgramNameLength + 1) > (size_t)kProgramNameLength)
            fault = "the editor was given a name longer than 24 characters";
    }
};

// Every byte of the bank as its records hold it: the name field and the bit patterns of the values.
Bytes bankBytes(CPresetSystemEffect& effect)
{
    Bytes bytes;
    for (int j = 0; j < kNumPrograms; ++j) {
        char name[kProgramNameLength + 1];
        // getName may leave the rest of the buffer alone, so it is zeroed first; stack leftovers
        // would make two equal banks compare as different.
        memset(name, 0, sizeof name);
        effect.programs[j].getName(name);
        bytes.insert(bytes.end(), name, name + sizeof name);
        for (int p = 0; p < kProgramValueCount; ++p) {
            float value = effect.programs[j].getValue(p);
            uint8_t raw[4];
            // Copying the bits lets a NaN equal itself and tells -0 from 0, which comparing floats
            // would not.
            memcpy(raw, &value, 4);
            bytes.insert(bytes.end(), raw, raw + 4);
        }
    }
    // The selection is part of the snapshot, so a rejected file that only switches programs counts
    // as a change.
    bytes.push_back((uint8_t)effect.getSelectedProgram());
    return bytes;
}

// Stores the pattern lowest byte first, whatever the machine's order: 0x7FC00000 becomes 00 00 C0
// 7F. A field that would cross the end of the file is left out whole.
void putFloat(Bytes& bytes, size_t offset, uint32_t bits)
{
    if (offset + 4 <= bytes.size())
        for (int i = 0; i < 4; ++i)
            bytes[offset + (size_t)i] = (uint8_t)(bits >> (8 * i));
}

}  // namespace

struct CPresetFileFuzzer::State {
    AutoComp* effect = nullptr;
    CPresetFileOperations operations;
    CCheckingView view;
    std::string directory;
    std::string path;
};

// The effect is opened and switched on here, so every later load can be followed at once by
// processing.
CPresetFileFuzzer::CPresetFileFuzzer() : state(new State)
{
    AudioEffect* created = createEffectInstance(quietHost);
    state->effect = static_cast<AutoComp*>(created);
    AEffect* record = state->effect->getAeffect();
    record->dispatcher(record, effOpen, 0, 0, nullptr, 0.0f);
    record->dispatcher(record, effMainsChanged, 0, 1, nullptr, 0.0f);

    // Memory-backed when there is one: the file is rewritten for every input.
    const char* base = getenv("TMPDIR");
    if (!base || !*base)
        base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/mk-filefuzz-XXXXXX";
    // mkdtemp writes the chosen name over the XXXXXX in place, so it needs a mutable,
    // zero-terminated copy.
    std::vector<char> writable(pattern.begin(), pattern.end());
    writable.push_back(0);
    if (mkdtemp(writable.data()))
        state->directory = writable.data();
    state->path = state->directory + "/fuzzed.zrb";

    // Valid files to mutate: the factory bank, a preset of a few programs, the name-only sizes.
    Bytes bank = encodeBank(state->effect->programs);
    seeds.push_back(bank);
    for (int j : {0, 5, 32}) {
        Bytes preset = encodePreset(state->effect->programs[j]);
        seeds.push_back(preset);
        Bytes nameOnly = preset;
        // The header and name lead the record, so they survive the resize to the name-only size.
        nameOnly.resize(kNameOnlyPresetFileSize, 0);
        seeds.push_back(nameOnly);
    }
    // Borrows the full bank's header, then appends bare name fields with no values between them
    // and pads with zeros to the fixed size.
    Bytes nameOnlyBank(bank.begin(), bank.begin() + kFileHeaderSize);
    for (int j = 0; j < kNameOnlyBankNameCount; ++j) {
        char name[kProgramNameLength + 1] = {};
        state->effect->programs[j].getName(name);
        nameOnlyBank.insert(nameOnlyBank.end(), name, name + kNameFieldSize);
    }
    nameOnlyBank.resize(kNameOnlyBankFileSize, 0);
    seeds.push_back(nameOnlyBank);
    Bytes reversedId = bank;
    // Two swaps reverse the four ID bytes: 0 1 2 3 becomes 3 2 1 0.
    std::swap(reversedId[0], reversedId[3]);
    std::swap(reversedId[1], reversedId[2]);
    seeds.push_back(reversedId);
}

// The file goes before its directory because rmdir removes only empty ones. The effect is switched
// off before effClose, which must be the last call on it.
CPresetFileFuzzer::~CPresetFileFuzzer()
{
    unlink(state->path.c_str());
    if (!state->directory.empty())
        rmdir(state->directory.c_str());
    AEffect* record = state->effect->getAeffect();
    record->dispatcher(record, effMainsChanged, 0, 0, nullptr, 0.0f);
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
}

void CPresetFileFuzzer::selectProgram(int index) { state->effect->recallProgram(index); }

bool CPresetFileFuzzer::loadAndCheck(const Bytes& bytes, FileLoader loader, FileFuzzFigures& figures,
                                     std::string& fault)
{
    AutoComp& effect = *state->effect;
    FILE* file = fopen(state->path.c_str(), "wb");
    // Empty input is a legal case: fwrite is skipped and a zero-length file remains. A write
    // failure returns false before any figure is counted, so it does not appear in faults().
    if (!file || (bytes.size() && fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())) {
        if (file)
            fclose(file);
        fault = "cannot write the fuzzed file into " + state->directory;
        return false;
    }
    fclose(file);

    const Bytes before = bankBytes(effect);
    headless::reset();
    headless::answerNextDialog(state->path);
    // The view lives as long as the fuzzer, so an old fault left here would be blamed on the next
    // accepted file.
    state->view.fault.clear();
    ++figures.files;
    if (loader == FileLoader::bank) {
        ++figures.bankLoads;
        state->operations.loadBank(&effect, nullptr, &state->view);
    } else {
        ++figures.presetLoads;
        state->operations.loadPreset(&effect, nullptr, &state->view);
    }
    const bool rejected = !headless::takeShownMessages().empty();
    const Bytes after = bankBytes(effect);

    if (rejected) {
        ++figures.rejected;
        // Nothing may differ, not even the selected program or the sign of a zero.
        if (after != before) {
            ++figures.changedOnRejection;
            fault = "a rejected file changed the bank";
            return false;
        }
        return true;
    }
    ++figures.accepted;
    if (!state->view.fault.empty()) {
        ++figures.badAcceptance;
        fault = state->view.fault;
        return false;
    }
    for (int j = 0; j < kNumPrograms; ++j) {
        char name[64];
        // The filler is not zero, so a missing terminator shows: a name of 24 characters without
        // one reads on through the filler and measures 64.
        memset(name, 0x55, sizeof name);
        effect.programs[j].getName(name);
        if (strnlen(name, sizeof name) > (size_t)kProgramNameLength) {
            ++figures.badAcceptance;
            fault = "program " + std::to_string(j) + " has a name longer than 24 characters";
            return false;
        }
        for (int p = 0; p < kProgramValueCount; ++p) {
            const float value = effect.programs[j].getValue(p);
            // Written as a negated range because a NaN fails both comparisons and so lands here;
            // testing for below 0 or above 1 would let it pass.
            if (!(value >= 0.0f && value <= 1.0f)) {
                ++figures.badAcceptance;
                fault = "program " + std::to_string(j) + " value " + std::to_string(p) + " is " + std::to_string(value);
                return false;
            }
        }
    }
    // The stored programs have passed; now the values are read back as a host sees them.
    AEffect* record = effect.getAeffect();
    for (VstInt32 p = 0; p < kProgramValueCount; ++p) {
        const float value = record->getParameter(record, p);
        if (!(value >= 0.0f && value <= 1.0f)) {
            ++figures.badAcceptance;
            fault = "parameter " + std::to_string(p) + " is " + std::to_string(value) + " after a load";
            return false;
        }
    }
    // The loaded settings must still make sound, not NaN.
    double left[64], right[64];
    // About one cycle of a sine at half scale, as 63 steps of 0.1 make 6.3 radians. It is
    // processed in place, so the checks below read the output.
    for (int i = 0; i < 64; ++i)
        left[i] = right[i] = 0.5 * std::sin(0.1 * i);
    double* channels[2] = {left, right};
    record->processDoubleReplacing(record, channels, channels, 64);
    for (int i = 0; i < 64; ++i)
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) {
            ++figures.nonFiniteAudio;
            fault = "the engine produced non-finite audio after a load";
            return false;
        }
    return true;
}

// Stacks one to eight edits on a copy of a seed. Each edit works on what the last one left, so the
// size is read afresh every round and may be zero.
Bytes CPresetFileFuzzer::mutatedFile(CFuzzRandom& random) const
{
    Bytes bytes = seeds[(size_t)random.range(0, (int64_t)seeds.size() - 1)];
    static const uint32_t kFloatPatterns[] = {0x7FC00000u, 0xFFC00000u, 0x7F800000u, 0xFF800000u, 0x7F800001u,
                                              0x00000001u, 0x80000000u, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x3F800001u,
                                              0xBF800000u, 0x3F000000u, 0x00800000u, 0x4F000000u, 0xFFFFFFFFu};
    // Mostly runs of one below, at and one above a size, such as 4324, 4325 and 4326, to catch
    // size checks that are off by one.
    static const size_t kSizes[] = {0,   1,   3,   4,    5,    6,    28,   29,   30,   76,   77,   78,
                                    148, 149, 150, 2380, 2381, 2382, 4324, 4325, 4326, 8192, 65536};
    static const uint8_t kBytes[] = {0, 0xFF, 0x7F, 0x80, 33, 55, 'Q', 'Z', 'M', 'K', ' ', 1};
    const int mutations = (int)random.range(1, 8);
    for (int m = 0; m < mutations; ++m) {
        const size_t size = bytes.size();
        switch (random.range(0, 9)) {
        case 0:  // flip a bit
            // An earlier cut may have emptied the file, and then there is no index to draw.
            if (size)
                bytes[(size_t)random.range(0, (int64_t)size - 1)] ^= (uint8_t)(1u << random.range(0, 7));
            break;
        case 1:  // set a byte to an interesting value
            if (size)
                bytes[(size_t)random.range(0, (int64_t)size - 1)] = random.pick(kBytes);
            break;
        case 2:  // random byte
            if (size)
                bytes[(size_t)random.range(0, (int64_t)size - 1)] = (uint8_t)random.next();
            break;
        case 3: {  // a value field holds NaN, an infinity, a subnormal, a huge or a negative number
            if (size > kFileHeaderSize + kNameFieldSize) {
                const size_t record = (size_t)random.range(0, 32) * kProgramRecordSize;
                // Skips the header, whole records, the name field and the earlier values: record
                // 2, value 3 lies 12 bytes past the name field of the third record. In a short
                // file this may be past the end, where putFloat does nothing.
                const size_t offset = kFileHeaderSize + record + kNameFieldSize + 4 * (size_t)random.range(0, 11);
                putFloat(bytes, offset, random.pick(kFloatPatterns));
            }
            break;
        }
        case 4: {  // a name field without a terminator, with high bytes
            if (size > kFileHeaderSize) {
                const size_t record = (size_t)random.range(0, 32) * kProgramRecordSize;
                for (size_t i = 0; i < kNameFieldSize; ++i) {
                    const size_t at = kFileHeaderSize + record + i;
                    // The record is drawn as if the file were a full bank, so each byte is checked
                    // against the real size. Drawing from 1 keeps terminators out.
                    if (at < size)
                        bytes[at] = (uint8_t)random.range(1, 255);
                }
            }
            break;
        }
        case 5:  // cut or extend to a telling size
            bytes.resize(random.chance(0.7) ? random.pick(kSizes) : (size_t)random.range(0, 5000),
                         (uint8_t)(random.chance(0.5) ? 0 : random.next()));
            break;
        case 6:  // kind byte
            // 33 and 55 are each picked outright a quarter of the time; otherwise the byte is
            // random.
            if (size > 4)
                bytes[4] = random.chance(0.5) ? (random.chance(0.5) ? 33 : 55) : (uint8_t)random.next();
            break;
        case 7:  // ID in the other byte order, or broken
            if (size >= 4) {
                // On the seed whose ID is already reversed, this restores the usual order.
                if (random.chance(0.5)) {
                    std::swap(bytes[0], bytes[3]);
                    std::swap(bytes[1], bytes[2]);
                } else {
                    bytes[(size_t)random.range(0, 3)] = (uint8_t)random.next();
                }
            }
            break;
        case 8: {  // splice another valid file in
            const Bytes& other = seeds[(size_t)random.range(0, (int64_t)seeds.size() - 1)];
            const size_t at = (size_t)random.range(0, (int64_t)size);
            const size_t from = (size_t)random.range(0, (int64_t)other.size() - 1);
            const size_t count = (size_t)random.range(0, (int64_t)(other.size() - from));
            // Grows the file only when the splice runs past its end: size 100, at 90, count 30
            // gives 120, while a shorter splice keeps the tail. The start is at most size, so no
            // gap opens.
            bytes.resize(std::max(size, at + count));
            memcpy(bytes.data() + at, other.data() + from, count);
            break;
        }
        case 9:  // insert or delete a run
            if (random.chance(0.5)) {
                const size_t at = (size_t)random.range(0, (int64_t)size);
                bytes.insert(bytes.begin() + (long)at, (size_t)random.range(1, 80), (uint8_t)random.next());
            } else if (size) {
                const size_t at = (size_t)random.range(0, (int64_t)size - 1);
                // Clipped to what is left: size 50, at 40 and a draw of 80 removes 10 bytes.
                const size_t count = std::min(size - at, (size_t)random.range(1, 80));
                bytes.erase(bytes.begin() + (long)at, bytes.begin() + (long)(at + count));
            }
            break;
        }
    }
    return bytes;
}
