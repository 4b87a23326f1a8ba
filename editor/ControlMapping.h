// The value rules between the editor's controls and the effect's parameters, as pure
// functions so they can be checked without a window.
#pragma once

namespace controlMapping {

// A knob value rounded half up to the nearest of the film strip's `frames` positions:
// with d = frames - 1, int(d * value + 0.5) / d.
inline float quantiseToFrames(float value, int frames)
{
    const float d = static_cast<float>(frames - 1);
    if (d <= 0.0f)
        return 0.0f;
    return static_cast<float>(static_cast<int>(d * value + 0.5)) / d;
}

// The Process switch shows Valve on the left: control value 0 is parameter 1.0.
inline float processParameterFromSwitch(float switchValue)
{
    return static_cast<float>(1.0 - static_cast<double>(switchValue));
}
constexpr float processSwitchFromParameter(float parameter) { return 1.0f - parameter; }

// The needle's reading for the engine's smoothed gain (1.0 = no reduction): 1 - gain,
// held to 0..1; a gain that is not a number reads as rest.
inline float meterReading(double gain)
{
    const float m = static_cast<float>(1.0 - gain);
    if (!(m > 0.0f))
        return 0.0f;
    return m > 1.0f ? 1.0f : m;
}

}  // namespace controlMapping
