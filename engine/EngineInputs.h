// The values the engine takes from outside, by number. A parameter's row names the input it
// sets (params/Parameters.h); the engine keeps one atomic per input and reads each once per
// block. A new input is one more name here, read where the engine uses it.
#pragma once

#include <cstdint>

enum class EngineInput : int32_t {
    none = -1,  // a parameter that sets nothing (a reserved slot)
    processMode,  // 0 Off, 1 Clear, 2 Valve
    curveIndex,  // the gain curve, 0..6
    releaseScale,  // the opto cell's release time factor
    driveTarget,  // linear drive the glide moves toward
    outputGainTarget,  // linear make-up gain the glide moves toward
    highQuality,  // 0 Normal, 1 High: the valve shaper at four times the rate
};

constexpr int32_t kEngineInputCount = static_cast<int32_t>(EngineInput::highQuality) + 1;
