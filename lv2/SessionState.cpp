/*
 * Carries an effect's bank, selected program and live values out as encoded bytes and back in.
 * takeSnapshot encodes them; bytes that return go through checkSnapshot, which decodes them into a
 * CheckedSnapshot and reports the first problem as text. applySnapshot does no checks of its own,
 * so it may run only after checkSnapshot has returned null.
 */
#include "lv2/SessionState.h"

namespace lv2state {

void takeSnapshot(core::EffectCore& effect, Snapshot& out)
{
    core::ProgramBank& bank = effect.programBank();
    encodeBank(bank.programs, out.bank);
    out.selectedProgram = bank.selectedProgram.load(std::memory_order_relaxed);
    // A copy by value: the live values land in it, and the bank's own record 0 stays as it is.
    CProgram current = *bank.record(0);
    for (int32_t index = 0; index < kNumParams; ++index)
        current.setValue(index, effect.parameter(index));
    encodePreset(current, out.current);
}

const char* checkSnapshot(const SnapshotPieces& pieces, CheckedSnapshot& out)
{
    if (!pieces.format)
        return "the saved state is from an older version of the plug-in";
    if (*pieces.format != kFormat)
        return "the saved state is of another version of the plug-in";
    if (!pieces.bank || pieces.bankSize != kBankFileSize ||
        decodeBank(static_cast<const uint8_t*>(pieces.bank), pieces.bankSize, pieces.bankSize, out.bank) !=
            FileCheck::ok ||
        out.bank.recordCount != kNumPrograms)
        return "the saved bank is damaged";
    // applySnapshot uses this number as an index into the records, so it must lie between 0 and
    // kNumPrograms - 1.
    if (!pieces.selectedProgram || *pieces.selectedProgram < 0 || *pieces.selectedProgram >= kNumPrograms)
        return "the saved program number is damaged";
    out.selectedProgram = *pieces.selectedProgram;
    if (!pieces.current || pieces.currentSize != kPresetFileSize ||
        decodePreset(static_cast<const uint8_t*>(pieces.current), pieces.currentSize, pieces.currentSize,
                     out.current) != FileCheck::ok)
        return "the saved current values are damaged";
    return nullptr;
}

void applySnapshot(core::EffectCore& effect, const CheckedSnapshot& snapshot, PresetSystemView* view)
{
    core::ProgramBank& bank = effect.programBank();
    for (int j = 0; j < kNumPrograms; ++j) {
        storeRecord(snapshot.bank.records[j], *bank.record(j));
        if (view)
            view->programNameLoaded(j, snapshot.bank.records[j].name);
    }
    // The flag stays up across the selection and every setParameter, so that the live values are
    // not stored into the bank just loaded.
    bank.recallInProgress.store(true);
    bank.selectedProgram.store(snapshot.selectedProgram);
    for (int32_t index = 0; index < kNumParams; ++index)
        effect.setParameter(index, snapshot.current.record.values[index]);
    bank.recallInProgress.store(false);
    if (view)
        view->programSelected(snapshot.selectedProgram, snapshot.bank.records[snapshot.selectedProgram].name);
}

}  // namespace lv2state
