// The LV2 port values, the saved state's checks and the messages between plug-in and UI.
#include "lv2/Lv2Messages.h"
#include "lv2/Lv2Ports.h"
#include "lv2/SessionState.h"
#include "presets/FactoryPresets.h"
#include "shell/AutoComp.h"

#include <gtest/gtest.h>
#include <lv2/atom/util.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A factory program's value, as the bank holds it.
float factoryValue(int program, int32_t parameter)
{
    // Going through a record rather than the table means the tests compare the value that
    // applyFactoryPreset leaves in a program.
    CProgram record;
    applyFactoryPreset(record, program);
    return record.getValue(parameter);
}

// A float port in display units cannot hold every normalised value; every value of the
// factory table reads back whole, or at least gives the same engine value.
TEST(Lv2Ports, EveryFactoryValueAndDefaultSurvivesThePortUnits)
{
    // The two counts are only printed. A stepped parameter that moves from exact to sameStep does
    // not fail the test, as long as its engine value stays the same.
    int exact = 0, sameStep = 0;
    for (const lv2port::ControlPort& port : lv2port::kControlPorts) {
        const ParameterInfo& row = *parameterInfo(port.parameter);
        auto check = [&](float value, const char* what) {
            // The round trip a setting makes in a host: normalised to display units, stored as a
            // float, and back to normalised.
            const float back =
                lv2port::normalisedFromPort(port.parameter, lv2port::portFromNormalised(port.parameter, value));
            if (back == value) {
                ++exact;
                return;
            }
            ++sameStep;
            // This point is reached only when the value came back changed. For Time that alone is
            // a failure, because there are no steps to absorb a rounding difference.
            EXPECT_NE(port.parameter, kTime) << what << ": Time is continuous in the engine";
            // For the other parameters a rounding difference is accepted if both values convert to
            // the same engine value, since the sound then cannot differ.
            EXPECT_EQ(row.toEngine(back), row.toEngine(value)) << what << " " << port.symbol;
        };
        check(row.defaultValue, "default");
        for (int program = 0; program < kNumPrograms; ++program)
            check(factoryValue(program, port.parameter), kFactoryPresets[program].name);
    }
    std::printf("factory values through the port units: %d exact, %d on the same step\n", exact, sameStep);
}

TEST(Lv2Ports, PortValuesAreHeldToTheRangeAndNamedStepsAreWholeNumbers)
{
    // Process has the steps 0, 1 and 2, spread evenly over the normalised range: 2 gives 1.0 and 1
    // gives 0.5. Both are exact in a float, so plain equality is right.
    EXPECT_EQ(lv2port::normalisedFromPort(kProcess, 2.0f), 1.0f);
    EXPECT_EQ(lv2port::normalisedFromPort(kProcess, 1.0f), 0.5f);
    EXPECT_EQ(lv2port::normalisedFromPort(kRatio, 3.0f), ratioStep(3));
    // A host may write numbers outside the declared range. Too high ends at 1 and too low at 0.
    EXPECT_EQ(lv2port::normalisedFromPort(kOutput, 45.0f), 1.0f);
    EXPECT_EQ(lv2port::normalisedFromPort(kTime, -3.0f), 0.0f);
    // NaN compares false with everything, so a clamp made of plain comparisons can let it through.
    // The conversion has to turn it into 0 before it reaches a parameter.
    EXPECT_EQ(lv2port::normalisedFromPort(kCompression, NAN), 0.0f);
    // Each whole port value has to come back as the same step index. A conversion that landed just
    // below a step's boundary would select the neighbouring curve.
    for (int32_t k = 0; k <= 6; ++k)
        EXPECT_EQ(curveIndexFromValue(lv2port::normalisedFromPort(kRatio, static_cast<float>(k))), k);
    for (int32_t k = 0; k <= 2; ++k)
        EXPECT_EQ(processModeFromValue(lv2port::normalisedFromPort(kProcess, static_cast<float>(k))), k);
}

TEST(Lv2Ports, GainChangeInDecibelsStaysInItsRangeAndReadsBackForTheMeter)
{
    EXPECT_EQ(lv2port::gainChangeDbFromGain(1.0), 0.0f);
    // 20 * log10(0.5) is -6.0206. The tolerance covers float rounding.
    EXPECT_NEAR(lv2port::gainChangeDbFromGain(0.5), -6.0206, 1e-4);
    // Zero has a logarithm of minus infinity and a negative gain has none, so both are reported as
    // the floor. NaN is treated differently: it reads as 0 dB, no gain change.
    EXPECT_EQ(lv2port::gainChangeDbFromGain(0.0), lv2port::kGainChangeFloorDb);
    EXPECT_EQ(lv2port::gainChangeDbFromGain(-1.0), lv2port::kGainChangeFloorDb);
    EXPECT_EQ(lv2port::gainChangeDbFromGain(NAN), 0.0f);
    // A gain of 1e9 would be 180 dB, so this reaches the upper limit.
    EXPECT_EQ(lv2port::gainChangeDbFromGain(1e9), lv2port::kGainChangeCeilingDb);
    // The meter's direction: 0.37 becomes about -8.636 dB and has to return to 0.37 within float
    // precision. A NaN from the port gives unity gain.
    EXPECT_NEAR(lv2port::gainFromGainChangeDb(lv2port::gainChangeDbFromGain(0.37)), 0.37, 1e-6);
    EXPECT_EQ(lv2port::gainFromGainChangeDb(NAN), 1.0);
}

// An effect with a user's bank: renamed, edited, another program selected, a reserved value set.
struct EffectFixture {
    // The smallest host that can create the effect: it answers the version query with 2400 and
    // every other opcode with 0.
    static VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
    {
        return opcode == audioMasterVersion ? 2400 : 0;
    }
    // Each fixture owns an effect of its own, so source and target in a test share no bank. The
    // cast is unchecked and relies on createEffectInstance making an AutoComp.
    std::unique_ptr<AutoComp> effect{static_cast<AutoComp*>(createEffectInstance(host))};

    void edit()
    {
        // The recall has to come first: the rename and the parameter changes below act on the
        // selected program, and the restore test looks for the new name in program 17.
        effect->recallProgram(17);
        effect->editorProgramNameChanged("My vocal, renamed here!!");  // 24 characters
        effect->setParameter(kCompression, 0.8125f);
        effect->setParameter(9, 0.25f);
        // These two records are changed without being selected. They show whether a snapshot
        // carries the whole bank, up to its last program, 32, and not just the selected one.
        effect->getProgramRecord(3)->setName("");
        effect->getProgramRecord(32)->setValue(kOutput, 0.999f);
    }
};

// Joins the parts of a snapshot into one string for comparison. The lengths are passed explicitly
// because the blocks are binary and may contain zero bytes.
std::string bytesOf(const lv2state::Snapshot& snapshot)
{
    return std::string(reinterpret_cast<const char*>(snapshot.bank.data()), snapshot.bank.size()) +
           std::to_string(snapshot.selectedProgram) +
           std::string(reinterpret_cast<const char*>(snapshot.current.data()), snapshot.current.size());
}

// The pieces only point into the snapshot and at the format number; nothing is copied. Both
// arguments must outlive the result, so callers pass named variables, not temporaries.
lv2state::SnapshotPieces piecesOf(const lv2state::Snapshot& snapshot, const int32_t& format)
{
    lv2state::SnapshotPieces pieces;
    pieces.format = &format;
    pieces.bank = snapshot.bank.data();
    pieces.bankSize = snapshot.bank.size();
    pieces.selectedProgram = &snapshot.selectedProgram;
    pieces.current = snapshot.current.data();
    pieces.currentSize = snapshot.current.size();
    return pieces;
}

TEST(Lv2State, ASnapshotCarriesTheWholeBankTheSelectionAndTheCurrentValues)
{
    EffectFixture source;
    source.edit();
    lv2state::Snapshot saved;
    lv2state::takeSnapshot(source.effect->effectCore(), saved);

    EffectFixture target;
    const int32_t format = lv2state::kFormat;
    lv2state::CheckedSnapshot checked;
    // A null result means accepted; otherwise it is the text of the refusal. The assertion stops
    // the test here, so an unchecked snapshot is never applied.
    ASSERT_EQ(lv2state::checkSnapshot(piecesOf(saved, format), checked), nullptr);
    lv2state::applySnapshot(target.effect->effectCore(), checked, target.effect->getPresetSystemView());

    lv2state::Snapshot restored;
    lv2state::takeSnapshot(target.effect->effectCore(), restored);
    // The target was never edited, so equal bytes can only come from the snapshot. Anything
    // takeSnapshot left out would be missing on both sides and go unnoticed here, which is why the
    // checks below ask the effect directly.
    EXPECT_EQ(bytesOf(restored), bytesOf(saved));
    EXPECT_EQ(target.effect->getSelectedProgram(), 17);
    char name[32] = {};
    target.effect->getProgramRecord(17)->getName(name);
    EXPECT_STREQ(name, "My vocal, renamed here!!");
    EXPECT_EQ(target.effect->getParameter(kCompression), 0.8125f);
    EXPECT_EQ(target.effect->getParameter(9), 0.25f);
    // The stored parameter is not enough: the engine's own drive target must have followed the
    // restored value too.
    EXPECT_EQ(target.effect->engine.driveTarget(), driveTargetFromValue(0.8125f));
    EXPECT_EQ(target.effect->getProgramRecord(32)->getValue(kOutput), 0.999f);
}

TEST(Lv2State, AnOlderOrDamagedStateIsRefusedWithNothingApplied)
{
    EffectFixture source;
    source.edit();
    lv2state::Snapshot saved;
    lv2state::takeSnapshot(source.effect->effectCore(), saved);

    struct Damage {
        const char* name;
        void (*apply)(lv2state::SnapshotPieces& pieces, lv2state::Snapshot& copy, int32_t& format);
    };
    // Each entry spoils one thing, either in the pieces (a null pointer, a length off by one) or
    // in the copied bytes they point to. Programs 33 and -1 lie just outside the valid 0 to 32.
    const Damage damages[] = {
        {"no format (an older state)", [](auto& p, auto&, auto&) { p.format = nullptr; }},
        {"another format", [](auto&, auto&, auto& format) { format = lv2state::kFormat + 1; }},
        {"no bank", [](auto& p, auto&, auto&) { p.bank = nullptr; }},
        {"a short bank", [](auto& p, auto&, auto&) { p.bankSize -= 1; }},
        {"a bank that is a preset", [](auto&, auto& copy, auto&) { copy.bank[4] = kPresetKind; }},
        {"a bank of another plug-in", [](auto&, auto& copy, auto&) { copy.bank[0] = 'X'; }},
        {"no program number", [](auto& p, auto&, auto&) { p.selectedProgram = nullptr; }},
        {"program 33", [](auto&, auto& copy, auto&) { copy.selectedProgram = 33; }},
        {"program -1", [](auto&, auto& copy, auto&) { copy.selectedProgram = -1; }},
        {"no current values", [](auto& p, auto&, auto&) { p.current = nullptr; }},
        {"current values of a bank", [](auto&, auto& copy, auto&) { copy.current[4] = kBankKind; }},
        {"long current values", [](auto& p, auto&, auto&) { p.currentSize += 1; }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // A fresh copy for each case keeps one damage from leaking into the next. The pieces point
        // into this copy, so a change made to its bytes after piecesOf is still seen by the check.
        lv2state::Snapshot copy = saved;
        int32_t format = lv2state::kFormat;
        lv2state::SnapshotPieces pieces = piecesOf(copy, format);
        damage.apply(pieces, copy, format);
        lv2state::CheckedSnapshot checked;
        const char* refusal = lv2state::checkSnapshot(pieces, checked);
        // This must be an assertion that stops the test, because strlen below needs a non-null
        // pointer. The length check asks for a real explanation rather than an empty string.
        ASSERT_NE(refusal, nullptr);
        EXPECT_GT(std::strlen(refusal), 10u);
    }
}

// A map of its own, as a host's.
struct TestMap {
    std::map<std::string, LV2_URID> ids;
    // The handle is this object's own address, so a TestMap must not be copied or moved once its
    // map is in use.
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID {
                         auto& ids = static_cast<TestMap*>(handle)->ids;
                         // The first URI gets 1, the second 2, and so on; 0 is never handed out
                         // because LV2 reserves it for failure. For a known URI emplace inserts
                         // nothing and returns the existing entry, so its number stays the same.
                         return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
                     }};
};

TEST(Lv2Messages, ASnapshotMessageCarriesTheBankAndIsReadOnlyWhole)
{
    TestMap map;
    const lv2msg::Uris uris(&map.map);
    EffectFixture source;
    source.edit();
    lv2state::Snapshot saved;
    lv2state::takeSnapshot(source.effect->effectCore(), saved);

    alignas(8) uint8_t buffer[lv2msg::kSnapshotAtomCapacity];
    const size_t size = lv2msg::writeSnapshot(uris, saved, buffer, sizeof buffer);
    ASSERT_GT(size, saved.bank.size());
    const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
    // An atom's size field leaves out its own header, so header plus size must equal the number of
    // bytes written.
    EXPECT_EQ(sizeof(LV2_Atom) + atom->size, size);
    EXPECT_EQ(lv2msg::classify(uris, atom), lv2msg::Kind::snapshot);
    auto message = std::make_unique<lv2msg::SnapshotMessage>();
    ASSERT_TRUE(lv2msg::copySnapshot(uris, atom, *message));
    lv2state::CheckedSnapshot checked;
    ASSERT_EQ(lv2state::checkSnapshot(message->pieces(), checked), nullptr);
    EffectFixture target;
    lv2state::applySnapshot(target.effect->effectCore(), checked, target.effect->getPresetSystemView());
    lv2state::Snapshot received;
    lv2state::takeSnapshot(target.effect->effectCore(), received);
    EXPECT_EQ(bytesOf(received), bytesOf(saved));

    // Too small a buffer writes nothing; a request is a bare object.
    EXPECT_EQ(lv2msg::writeSnapshot(uris, saved, buffer, 1000), 0u);
    // The request overwrites the snapshot in the same buffer, so atom now points at the request.
    // It must be classified as such and not be copied as a snapshot.
    ASSERT_GT(lv2msg::writeStateRequest(uris, buffer, sizeof buffer), 0u);
    EXPECT_EQ(lv2msg::classify(uris, atom), lv2msg::Kind::stateRequest);
    EXPECT_FALSE(lv2msg::copySnapshot(uris, atom, *message));
}

TEST(Lv2Messages, ASequenceTakesASnapshotOnlyWhenItFits)
{
    TestMap map;
    const lv2msg::Uris uris(&map.map);
    EffectFixture source;
    lv2state::Snapshot saved;
    lv2state::takeSnapshot(source.effect->effectCore(), saved);
    alignas(8) uint8_t buffer[lv2port::kMessageBufferSize];
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer);
    lv2msg::startSequence(uris, sequence);
    EXPECT_FALSE(lv2msg::appendSnapshot(uris, sequence, 2000, saved));
    // An empty sequence still counts its body header in the size. Finding exactly that shows the
    // refused append left nothing half written.
    EXPECT_EQ(sequence->atom.size, sizeof(LV2_Atom_Sequence_Body));
    // The capacity is counted like the atom's size field, without the sequence's own atom header,
    // so that header is subtracted from the buffer.
    ASSERT_TRUE(lv2msg::appendSnapshot(uris, sequence, sizeof buffer - sizeof(LV2_Atom), saved));
    int events = 0;
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
    {
        ++events;
        EXPECT_EQ(lv2msg::classify(uris, &event->body), lv2msg::Kind::snapshot);
    }
    EXPECT_EQ(events, 1);
}

// A host's buffer holds exactly the sequence; events and properties that claim more than it
// holds are left unread (under AddressSanitizer any byte read past the buffer fails the test).
TEST(Lv2Messages, AtomsThatClaimMoreThanTheirEventHoldsAreNotRead)
{
    TestMap map;
    const lv2msg::Uris uris(&map.map);
    EffectFixture source;
    lv2state::Snapshot saved;
    lv2state::takeSnapshot(source.effect->effectCore(), saved);
    alignas(8) uint8_t whole[lv2msg::kSnapshotAtomCapacity];
    const size_t snapshotSize = lv2msg::writeSnapshot(uris, saved, whole, sizeof whole);
    ASSERT_GT(snapshotSize, 0u);

    struct Case {
        const char* name;
        size_t keptBytes;  // of the snapshot atom, in the event
        uint32_t claimedExtra;  // added to the event atom's size
        bool shrinkObject;  // the object's size says only the kept bytes (its properties claim more)
        int wholeEvents;  // that the reading visits
    };
    const Case cases[] = {
        {"the whole snapshot", snapshotSize, 0, false, 1},
        {"an event that claims 4 kB more than the sequence holds", 64, 4096, false, 0},
        {"an event that claims the largest size", 64, 0xFFFFFFFFu - 64, false, 0},
        {"an object whose bank claims more than the object holds", 64, 0, true, 1},
        {"half an event header", 4, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sequence header, one event header, and the kept bytes, in a buffer of exactly that size.
        const size_t eventBytes = sizeof(LV2_Atom_Event) - sizeof(LV2_Atom) + c.keptBytes;
        // With 64 kept bytes the event takes 8 bytes of time stamp plus 64, and the 16-byte
        // sequence header makes 88 in total. With 4 kept bytes it is 28.
        const size_t size = sizeof(LV2_Atom_Sequence) + eventBytes;
        // The sequence is built in whole 8-byte words, rounded up (28 bytes use 4 words), for
        // alignment and so that writing the headers stays inside the storage. Only the exact size
        // is copied to the host's buffer.
        std::vector<uint64_t> storage((size + 7) / 8);
        auto* bytes = reinterpret_cast<uint8_t*>(storage.data());
        std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);  // the host's buffer, to the byte
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(bytes);
        lv2msg::startSequence(uris, sequence);
        auto* event = reinterpret_cast<LV2_Atom_Event*>(sequence + 1);
        event->time.frames = 0;
        // A cut copy keeps the size field of the full snapshot, so the atom claims more than the
        // event holds even before anything is added.
        std::memcpy(&event->body, whole, std::min(c.keptBytes, snapshotSize));
        // With only 4 bytes kept there is no complete atom header to adjust.
        if (c.keptBytes >= sizeof(LV2_Atom)) {
            event->body.size += c.claimedExtra;
            if (c.shrinkObject)
                event->body.size = static_cast<uint32_t>(c.keptBytes - sizeof(LV2_Atom));
        }
        // The sequence's own size is truthful in every case; only the sizes nested inside it are
        // wrong.
        sequence->atom.size = static_cast<uint32_t>(sizeof(LV2_Atom_Sequence_Body) + eventBytes);
        std::memcpy(exact.get(), bytes, size);
        const auto* hosted = reinterpret_cast<const LV2_Atom_Sequence*>(exact.get());
        int visited = 0;
        lv2msg::forEachWholeEvent(hosted, [&](const LV2_Atom* atom) {
            // Counted before the atom is classified, so the total covers each event handed out,
            // whatever its content.
            ++visited;
            auto message = std::make_unique<lv2msg::SnapshotMessage>();
            if (lv2msg::classify(uris, atom) == lv2msg::Kind::snapshot && lv2msg::copySnapshot(uris, atom, *message)) {
                lv2state::CheckedSnapshot checked;
                const bool sound = lv2state::checkSnapshot(message->pieces(), checked) == nullptr;
                // If a cut snapshot gets through copySnapshot, checkSnapshot still has to refuse
                // it; only the complete one may pass both.
                EXPECT_EQ(sound, c.keptBytes == snapshotSize);
            }
        });
        EXPECT_EQ(visited, c.wholeEvents);
    }
}

}  // namespace
