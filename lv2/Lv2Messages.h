// The messages between the plug-in and its UI, and the keys of the saved state: atom
// objects built and read by hand (no library), with every size checked on the way in.
#pragma once

#include "lv2/SessionState.h"

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstddef>
#include <cstdint>

namespace lv2msg {

struct Uris {
    explicit Uris(LV2_URID_Map* map);  // all 0 without a map
    LV2_URID atomChunk, atomInt, atomObject, atomSequence, atomEventTransfer, atomString;
    LV2_URID stateFormat, stateBank, stateSelectedProgram, stateCurrent;
    LV2_URID stateProgramName;  // a host preset's name for the current program (presets carry no bank)
    LV2_URID stateRequest, snapshot;  // message types
};

// The atom of each event that lies wholly inside the sequence, in order: visit(atom). Reading
// stops at the first event whose header or atom claims more than the sequence holds (the
// sequence's own size is the host's).
template <typename Visit> void forEachWholeEvent(const LV2_Atom_Sequence* sequence, Visit visit);

// An atom is read only within its own size: callers pass atoms that are whole (as
// forEachWholeEvent gives them).
enum class Kind { stateRequest, snapshot, other };
Kind classify(const Uris& uris, const LV2_Atom* atom);

// A snapshot message as received: its pieces copied when they have the sizes a sound
// snapshot has, so that checking it later needs nothing of the message.
struct SnapshotMessage {
    int32_t format = 0;
    bool hasFormat = false;
    BankBytes bank;
    size_t bankSize = 0;
    int32_t selectedProgram = 0;
    bool hasSelectedProgram = false;
    PresetBytes current;
    size_t currentSize = 0;

    lv2state::SnapshotPieces pieces() const;
};
bool copySnapshot(const Uris& uris, const LV2_Atom* atom, SnapshotMessage& out);

// Largest message: a snapshot object.
constexpr size_t kSnapshotAtomCapacity = 4096;

// Writes the whole atom (header and body) at `out`; its total size, or 0 when it does not fit.
size_t writeSnapshot(const Uris& uris, const lv2state::Snapshot& snapshot, uint8_t* out, size_t capacity);
size_t writeStateRequest(const Uris& uris, uint8_t* out, size_t capacity);

// An empty sequence in an output port's buffer.
void startSequence(const Uris& uris, LV2_Atom_Sequence* sequence);
// Appends a snapshot event at frame 0; `capacity` is the body size the host offered.
bool appendSnapshot(const Uris& uris, LV2_Atom_Sequence* sequence, uint32_t capacity,
                    const lv2state::Snapshot& snapshot);

template <typename Visit> void forEachWholeEvent(const LV2_Atom_Sequence* sequence, Visit visit)
{
    if (sequence->atom.size < sizeof(LV2_Atom_Sequence_Body))
        return;
    const auto* body = reinterpret_cast<const uint8_t*>(&sequence->body);
    size_t at = sizeof(LV2_Atom_Sequence_Body);
    const size_t end = sequence->atom.size;
    while (end - at >= sizeof(LV2_Atom_Event)) {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + at);
        const size_t whole = sizeof(LV2_Atom_Event) + static_cast<size_t>(event->body.size);
        if (whole > end - at)
            return;
        visit(&event->body);
        at += (whole + 7) & ~static_cast<size_t>(7);
        if (at > end)
            return;
    }
}

}  // namespace lv2msg
