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
    LV2_URID atomChunk, atomInt, atomObject, atomSequence, atomEventTransfer;
    LV2_URID stateFormat, stateBank, stateSelectedProgram, stateCurrent;
    LV2_URID stateRequest, snapshot;  // message types
};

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

}  // namespace lv2msg
