// The memory of the valve shaper's oversampling filters (High quality; the block kernel's
// engine/ValveOversamplerLanes.h steps them).
#pragma once

#include "engine/HalfBandTables.h"

#include <cstdint>
#include <cstring>

// The filters' memory: per stage and direction, the last input of every section and the last
// output of the cascade (sections share them: one section's output is the next one's input),
// four lanes each; the decimators also keep the odd samples of the last frame for their second
// branch. Cleared with the rest of the engine.
struct ValveOversamplerState {
    static constexpr int32_t kStage1Sections = halfBand::kStage1Coefficients / 2;
    static constexpr int32_t kStage2Sections = halfBand::kStage2Coefficients / 2;
    alignas(32) double up1[kStage1Sections + 1][4];
    alignas(32) double up2[kStage2Sections + 1][4];
    alignas(32) double down2[kStage2Sections + 1][4];
    alignas(32) double down1[kStage1Sections + 1][4];
    alignas(16) double down2Odd[2];
    alignas(16) double down1Odd[2];

    void clear() { std::memset(this, 0, sizeof *this); }
    bool isFinite() const;
};
