// What an LV2 host keeps of one instance in its project, and what the plug-in and its UI
// exchange: the whole bank (33 names and values), the selected program and the current
// values. Taking a snapshot allocates nothing; a snapshot is checked whole, as our files
// are, before any of it is applied.
#pragma once

#include "core/EffectCore.h"
#include "presets/PresetFiles.h"
#include "presets/PresetSystemView.h"

#include <cstddef>
#include <cstdint>

namespace lv2state {

// Raised whenever the layout below changes; a state of another format is refused.
constexpr int32_t kFormat = 1;

struct Snapshot {
    BankBytes bank;  // the bank file's bytes
    int32_t selectedProgram = 0;
    PresetBytes current;  // a preset file: program 0's name with the effect's current twelve values
};

void takeSnapshot(core::EffectCore& effect, Snapshot& out);

// The pieces as a host or a message hands them back (null or any size when missing or odd).
struct SnapshotPieces {
    const int32_t* format = nullptr;
    const void* bank = nullptr;
    size_t bankSize = 0;
    const int32_t* selectedProgram = nullptr;
    const void* current = nullptr;
    size_t currentSize = 0;
};

struct CheckedSnapshot {
    DecodedBank bank;
    int32_t selectedProgram = 0;
    DecodedPreset current;
};

// Null when the pieces form a sound state; otherwise why not, for the user.
const char* checkSnapshot(const SnapshotPieces& pieces, CheckedSnapshot& out);

// Replaces the bank, selects the program (without recalling it) and sets the current values
// through the core's setParameter without storing them into the bank. A view, when given,
// hears of every name.
void applySnapshot(core::EffectCore& effect, const CheckedSnapshot& snapshot, PresetSystemView* view = nullptr);

}  // namespace lv2state
