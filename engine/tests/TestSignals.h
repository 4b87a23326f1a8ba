// Generated test signals: a music-like stereo signal and plain tones.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

struct StereoSignal {
    std::vector<double> left, right;
    int32_t frames() const { return static_cast<int32_t>(left.size()); }
};

// Notes with decaying envelopes, a bass line, noise bursts, a loud section and silent gaps:
// exercises attack, release, both power averages and the floors.
inline StereoSignal musicLikeSignal(int32_t frames, double rate = 44100.0)
{
    StereoSignal s;
    s.left.resize(frames);
    s.right.resize(frames);
    uint32_t noise = 12345;
    const double twoPi = 6.283185307179586;
    for (int32_t i = 0; i < frames; ++i) {
        const double t = i / rate;
        const double beat = std::fmod(t, 0.5);
        const double env = std::exp(-beat * 6.0);
        const double bass = 0.5 * env * std::sin(twoPi * 55.0 * t);
        const double lead = 0.25 * std::sin(twoPi * (440.0 + 110.0 * std::floor(std::fmod(t * 2, 4))) * t) *
                            std::exp(-std::fmod(t, 0.25) * 3.0);
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (noise / 4294967296.0 - 0.5) * (beat < 0.02 ? 0.8 : 0.02);
        const double section = std::fmod(t, 4.0) < 1.0 ? 1.8 : (std::fmod(t, 4.0) > 3.6 ? 0.0 : 0.6);
        s.left[i] = section * (bass + lead + hiss);
        s.right[i] = section * (bass - 0.7 * lead + hiss * 0.5);
    }
    return s;
}

inline std::vector<double> sine(int32_t frames, double frequency, double amplitude, double rate = 44100.0)
{
    std::vector<double> v(frames);
    for (int32_t i = 0; i < frames; ++i)
        v[i] = amplitude * std::sin(6.283185307179586 * frequency * i / rate);
    return v;
}
